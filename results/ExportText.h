// Small text builders the export writers share (inside results/ only).
#pragma once

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "results/ExportInput.h"
#include "results/ExportWriter.h"
#include "results/ResultTable.h"

namespace rf::exporttext {

// "%.2lf" of a value, locale-free.
inline void AppendFixed2(std::string& out, double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    out.append(buf, r.ec == std::errc{} ? static_cast<std::size_t>(r.ptr - buf) : 0);
}

inline void AppendInt(std::string& out, long long value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

// "%d/%d/%d" of a month, day and year.
template <class T>
void AppendMdy(std::string& out, const T& t, char sep = '/') {
    AppendInt(out, t.wMonth);
    out += sep;
    AppendInt(out, t.wDay);
    out += sep;
    AppendInt(out, t.wYear);
}

// "%02d/%02d/%d".
template <class T>
void AppendMdyPadded(std::string& out, const T& t) {
    if (t.wMonth < 10) out += '0';
    AppendInt(out, t.wMonth);
    out += '/';
    if (t.wDay < 10) out += '0';
    AppendInt(out, t.wDay);
    out += '/';
    AppendInt(out, t.wYear);
}

// The units of a layout: written to the sink as each is complete, the progress moved per unit.
struct UnitWriter {
    ExportSink& sink;
    ExportProgress* progress;

    void Range(int upper) const {
        if (progress) progress->SetRange(0, upper);
    }
    void Pos(int pos) const {
        if (progress) progress->SetPos(pos);
    }
    // Writes the unit and empties it.
    bool Flush(std::string& text) const {
        const bool ok = sink.Write(text);
        text.clear();
        return ok;
    }
};

constexpr int kNightsPerSection = 16;

// The condensed layout's nights: the first row's (the page's without a result), at least 1.
inline int CondensedNights(const ExportInput& in) {
    int n = in.pageNights;
    if (!in.rows.empty() && in.rows.front().result) n = in.rows.front().result->nNights;
    return std::max(n, 1);
}

// The sections of the condensed layout: as many sites side by side as fit into 16 night columns,
// a stay longer than 16 nights in chunks of 16.
template <class Section>
bool ForEachCondensedSection(const ExportInput& in, int siteCount, ExportProgress* progress, Section section) {
    const int nights = CondensedNights(in);
    const int sitesPerSection = nights > kNightsPerSection ? 1 : kNightsPerSection / nights;
    const int chunks = (nights - 1) / kNightsPerSection + 1;
    for (int first = 0; first < siteCount; first += sitesPerSection) {
        if (progress) progress->SetPos(first);
        for (int c = 0; c < chunks; ++c)
            if (!section(first, sitesPerSection, c * kNightsPerSection, nights, kNightsPerSection)) return false;
    }
    return true;
}

}  // namespace rf::exporttext
