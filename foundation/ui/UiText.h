// Text at the edge of the user interface: the core keeps bytes as the peers send them
// (Windows-1252), the widgets take wxString.
//
// Every byte maps to one character, as the Windows conversion does: the five bytes Windows-1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 code points of the same value, and
// a NUL stays a character, so no text is lost on the way in. On the way out a character has a
// byte only when it is one of those 256 characters.
#pragma once

#include <wx/string.h>

#include <optional>
#include <string>
#include <string_view>

namespace rf {

namespace ui_text_detail {

// The characters of the bytes 0x80..0x9F.
inline constexpr wchar_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// The byte of a character; false when Windows-1252 has none for it.
inline bool ByteOf(wxUniChar::value_type c, char& byte) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        byte = static_cast<char>(c);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (static_cast<wxUniChar::value_type>(kHigh[i]) == c) {
            byte = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

}  // namespace ui_text_detail

inline wxString FromBytes(std::string_view bytes) {
    std::wstring wide;
    wide.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        wide[i] = (b >= 0x80 && b < 0xA0) ? ui_text_detail::kHigh[b - 0x80] : static_cast<wchar_t>(b);
    }
    return wxString(wide.data(), wide.size());
}

// The same for text of several lines: CR LF becomes the LF the widgets break lines at.
inline wxString FromByteLines(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
    return FromBytes(text);
}

// The bytes of a text, or nothing when it holds a character outside Windows-1252. What the user
// typed goes through this one: such text is refused, never changed.
inline std::optional<std::string> ToBytesExact(const wxString& text) {
    std::string out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        char byte = 0;
        if (!ui_text_detail::ByteOf((*it).GetValue(), byte)) return std::nullopt;
        out += byte;
    }
    return out;
}

// The bytes of a text that came from the core or a page (measuring a caption, searching a page):
// a character outside Windows-1252 becomes '?'.
inline std::string ToBytes(const wxString& text) {
    std::string out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        char byte = '?';
        ui_text_detail::ByteOf((*it).GetValue(), byte);
        out += byte;
    }
    return out;
}

// The same for a field that refuses such text: false, with `out` untouched.
inline bool ToBytesExact(const wxString& text, std::string& out) {
    std::optional<std::string> bytes = ToBytesExact(text);
    if (!bytes) return false;
    out = std::move(*bytes);
    return true;
}

}  // namespace rf
