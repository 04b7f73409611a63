// Text fields with a fixed limit.
//
// The records that cross threads keep the byte limits of the originals' char[N] buffers: the merge
// matches hotels by the site's name as cut to 63 bytes, and the service's alias lists hold those cut
// names. FixedText<N> holds bytes like std::string but never more than N - 1 of them: every
// assignment cuts (through the one cut rule, CutToField), so no writer can forget the limit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/TextUtil.h"

namespace rf {

template <std::size_t N>
class FixedText {
    static_assert(N >= 2, "a text field holds at least one byte");

public:
    // The most bytes the field keeps (the buffer size less its terminating NUL).
    static constexpr std::size_t kMax = N - 1;

    FixedText() = default;
    FixedText(std::string_view text) : text_(CutToField(text, N)) {}  // NOLINT: implicit on purpose
    FixedText(const char* text) : FixedText(std::string_view(text ? text : "")) {}
    FixedText(const std::string& text) : FixedText(std::string_view(text)) {}

    FixedText& operator=(std::string_view text) {
        text_ = CutToField(text, N);
        return *this;
    }
    FixedText& operator=(const char* text) { return *this = std::string_view(text ? text : ""); }
    FixedText& operator=(const std::string& text) { return *this = std::string_view(text); }

    // Assigns at most `max` bytes (for the fields an engine cuts shorter than the buffer).
    void Assign(std::string_view text, std::size_t max) { text_ = CutToField(text, std::min(max, kMax) + 1); }

    // Hands the text over and leaves the field empty (for a record that is done with).
    std::string Take() {
        std::string out = std::move(text_);
        text_.clear();
        return out;
    }

    const std::string& str() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    void clear() { text_.clear(); }

    operator const std::string&() const { return text_; }  // NOLINT
    operator std::string_view() const { return text_; }    // NOLINT

    friend bool operator==(const FixedText& a, std::string_view b) { return std::string_view(a.text_) == b; }

private:
    std::string text_;
};

}  // namespace rf
