/*
 * Writes hotel search results as CSV text in one of several layouts. WriteResultsCsv gathers the
 * input, the site names and the dated nights in a CsvContext, writes the criteria block unless the
 * layout is a raw one, and hands over to one layout function. A layout builds one unit of text (a
 * hotel, a website, a night or a condensed section) and writes it out before starting the next. A
 * failed write ends the export and comes back as false. Site k has the same index in the names and
 * in ExportSlot, which keeps headings and prices in step.
 */
#include <algorithm>

#include "foundation/NameValue.h"
#include "foundation/Utilities.h"
#include "results/ExportDates.h"
#include "results/ExportLayouts.h"
#include "results/ExportText.h"
#include "results/ResultTable.h"

namespace rf {

using exporttext::AppendFixed2;
using exporttext::AppendInt;
using exporttext::AppendMdy;
using exporttext::AppendMdyPadded;
using exporttext::ForEachCondensedSection;

namespace {

// What the layout functions share. The base part is built from the sink and the progress, and the
// layouts write through its Flush. The input is held by reference, so a context must not outlive
// the ExportInput it was made from.
struct CsvContext : exporttext::UnitWriter {
    const ExportInput& in;
    // One heading for each site slot; the size of this list is the slot count that the layouts
    // loop over.
    std::vector<std::string> names;
    std::vector<ExportNight> nights;  // the N nights of the layouts
    // ",%s%.2lf" above 1.0, else ",".
    void Price(std::string& out, double value) const {
        out += ',';
        // The comma is already out at this point, so a missing price still takes up its column.
        // The test is strict: with the currency "$", 89.5 gives ",$89.50", while exactly 1.0 gives
        // just ",".
        if (value > 1.0) {
            out += in.currency;
            AppendFixed2(out, value);
        }
    }
    // Ends a line begun by the caller with subtotal, taxes and total. The total alone decides:
    // either three amounts are written or three empty fields, so the line has the same number of
    // columns both ways. A null rate counts as having no total.
    void Totals(std::string& out, const SiteRate* rate) const {
        if (rate && rate->dTotal > 1.0) {
            for (double v : {rate->dSubtotal, rate->dTaxes, rate->dTotal}) {
                out += ',';
                out += in.currency;
                AppendFixed2(out, v);
            }
            out += "\r\n";
        } else {
            out += ",,,\r\n";
        }
    }
    // The first heading is passed with its leading comma (",Website", ",Hotel"). That leaves
    // column one empty, matching the data lines, which start with a comma too.
    void NightHeader(std::string& out, const char* first) const {
        out += first;
        for (const ExportNight& n : nights) {
            out += ',';
            out += n.title;
        }
        out += ",Subtotal,Taxes & Fees,Total\r\n";
    }
};

// Goes through CsvQuote because names and addresses can hold commas that would otherwise split the
// field.
std::string Field(const CNameValue& hotel, const char* key) { return CsvQuote(hotel.Get(key)); }

// Ends the line as well as adding the five address fields, so it must be the last call for a raw
// line. The order of the keys has to match the last five headings in RawAverages and RawNightly.
void AddressBlock(std::string& out, const CNameValue& hotel) {
    for (const char* key : {"Address", "City", "State", "Zip", "Country"}) {
        out += ',';
        out += Field(hotel, key);
    }
    out += "\r\n";
}

void HeaderBlock(std::string& out, const ExportInput& in) {
    // The leading line breaks set the block apart from whatever an earlier run left at the end of
    // the file.
    out += "\r\n\r\nRoomfinch Search Results\r\n";
    // The name is quoted once, with or without a comma in it.
    out += "Location:,\"";
    out += in.locationName;
    out += "\"\r\nArrival date:,";
    AppendMdy(out, in.checkIn);
    out += "\r\nDeparture date:,";
    AppendMdy(out, in.checkOut);
    out += "\r\nSearch mode:,";
    out += in.quickSearch ? "Quick Search" : "Full Search";
    out += "\r\nAdults:,";
    AppendInt(out, in.adults);
    const auto yes = [](bool b) { return b ? "Yes" : "No"; };
    out += "\r\nInclude AAA rates:,";
    out += yes(in.aaa);
    out += "\r\nInclude AARP rates:,";
    out += yes(in.senior);
    out += "\r\nInclude Amex rates:,";
    out += yes(in.amex);
    out += "\r\nInclude Corporate rates:,";
    out += yes(in.corporate);
    out += "\r\nSearch date:,";
    out += FormatDatePadded(in.searchTime);
    out += ' ';
    out += FormatTime12(in.searchTime);
    out += "\r\n";
}

// Writes one small table per hotel: its name and address, the night headings, then a line for each
// site slot. The text is flushed once per hotel, and the loop never clears it itself, so it relies
// on Flush to leave it empty.
bool GroupByHotel(const CsvContext& c) {
    const int slots = static_cast<int>(c.names.size());
    c.Range(static_cast<int>(c.in.rows.size()));
    std::string text;
    for (std::size_t r = 0; r < c.in.rows.size(); ++r) {
        // The position is set before the skip test, so it counts skipped rows too and matches the
        // range, which is the number of all rows.
        c.Pos(static_cast<int>(r));
        const ExportRow& row = c.in.rows[r];
        // This test has to come before the hotel and result pointers are dereferenced below.
        if (!IsExportedHotel(row)) continue;
        const CNameValue& h = *row.hotel;
        const bool noState = h.Get("State") == "n/a";
        text += "\r\n";
        text += Field(h, "Name");
        text += ',';
        text += Field(h, "Address");
        text += ',';
        text += Field(h, "City");
        text += ',';
        // A state of "n/a" is left blank, but the comma after it is still written, so the zip code
        // stays in the fifth column.
        if (!noState) text += Field(h, "State");
        text += ',';
        text += Field(h, "Zip");
        text += "\r\n";
        c.NightHeader(text, ",Website");
        for (int k = 0; k < slots; ++k) {
            const SiteRate* rate = ExportSlot(*row.result, k);
            text += ',';
            text += c.names[static_cast<std::size_t>(k)];
            for (std::size_t n = 0; n < c.nights.size(); ++n) c.Price(text, NightRate(rate, static_cast<int>(n)));
            c.Totals(text, rate);
        }
        if (!c.Flush(text)) return false;
    }
    return true;
}

// The same table turned round: one block per site slot, with a line for each hotel in it. The
// outer loop runs over the slots, so the progress range is the slot count and not the row count.
bool GroupByWebsite(const CsvContext& c) {
    const int slots = static_cast<int>(c.names.size());
    c.Range(slots);
    std::string text;
    for (int k = 0; k < slots; ++k) {
        c.Pos(k);
        text += "\r\n";
        text += c.names[static_cast<std::size_t>(k)];
        text += "\r\n";
        c.NightHeader(text, ",Hotel");
        for (const ExportRow& row : c.in.rows) {
            if (!row.result) continue;
            const SiteRate* rate = ExportSlot(*row.result, k);
            text += ',';
            text += row.result->szName;
            for (std::size_t n = 0; n < c.nights.size(); ++n) c.Price(text, NightRate(rate, static_cast<int>(n)));
            c.Totals(text, rate);
        }
        if (!c.Flush(text)) return false;
    }
    return true;
}

// Writes one line per hotel and site slot, even where the site has no rate, so the number of lines
// depends only on the hotels and the slots. When the file is being continued the heading line is
// left out, and the new lines follow the old ones under the heading already there.
bool RawAverages(const CsvContext& c, bool existed) {
    std::string text;
    if (!existed) {
        text = "Check-in Date,Check-out Date,Hotel,Website,Average Rate,Taxes & Fees,Total Cost,Address,City,State,Zip,Country\r\n";
        if (!c.Flush(text)) return false;
    }
    const int slots = static_cast<int>(c.names.size());
    c.Range(static_cast<int>(c.in.rows.size()));
    for (std::size_t r = 0; r < c.in.rows.size(); ++r) {
        c.Pos(static_cast<int>(r));
        const ExportRow& row = c.in.rows[r];
        if (!IsExportedHotel(row)) continue;
        // Quoted once per hotel, since the same name is repeated on the line of each site.
        const std::string name = Field(*row.hotel, "Name");
        for (int k = 0; k < slots; ++k) {
            const SiteRate* rate = ExportSlot(*row.result, k);
            AppendMdyPadded(text, c.in.checkIn);
            text += ',';
            AppendMdyPadded(text, c.in.checkOut);
            text += ',';
            text += name;
            text += ',';
            text += c.names[static_cast<std::size_t>(k)];
            // The night count is tested before it is used as a divisor. A subtotal of 300.00 over
            // 3 nights gives an average of 100.00.
            if (rate && rate->dSubtotal > 0 && row.result->nNights > 0) {
                text += ',';
                AppendFixed2(text, rate->dSubtotal / row.result->nNights);
                for (double v : {rate->dTaxes, rate->dTotal}) {
                    text += ',';
                    text += c.in.currency;
                    AppendFixed2(text, v);
                }
            } else {
                // Three empty fields stand in for the average, the taxes and the total, so the
                // address still starts in the eighth column.
                text += ",,,";
            }
            AddressBlock(text, *row.hotel);
        }
        if (!c.Flush(text)) return false;
    }
    return true;
}

// Writes one line per hotel, site slot and night. A night without a rate still gets its line, with
// the rate field empty.
bool RawNightly(const CsvContext& c, bool existed) {
    std::string text;
    if (!existed) {
        text = "Date,Hotel,Website,Rate,Address,City,State,Zip,Country\r\n";
        if (!c.Flush(text)) return false;
    }
    const int slots = static_cast<int>(c.names.size());
    // The night dates of the longest stay a row can have.
    std::vector<ExportNight> dates;
    // The dates are worked out once for the whole export rather than again for each hotel and
    // site. A negative search length gives an empty list.
    for (int n = 0; n < std::max(c.in.searchNights, 0); ++n) dates.push_back(NightOf(c.in.checkIn, n));
    c.Range(static_cast<int>(c.in.rows.size()));
    for (std::size_t r = 0; r < c.in.rows.size(); ++r) {
        c.Pos(static_cast<int>(r));
        const ExportRow& row = c.in.rows[r];
        if (!IsExportedHotel(row)) continue;
        const std::string name = Field(*row.hotel, "Name");
        // Keeps the night index inside the date list whatever the row claims. With 3 dates, a row
        // of 5 nights is cut to 3, and a row of -1 nights gets no lines.
        const int nights = std::clamp(row.result->nNights, 0, static_cast<int>(dates.size()));
        for (int k = 0; k < slots; ++k) {
            const SiteRate* rate = ExportSlot(*row.result, k);
            for (int n = 0; n < nights; ++n) {
                AppendMdyPadded(text, dates[static_cast<std::size_t>(n)].date);
                text += ',';
                text += name;
                text += ',';
                text += c.names[static_cast<std::size_t>(k)];
                text += ',';
                // The limit here is 0, not the 1.0 that Price uses, so a rate of 0.50 is written
                // in this layout. No currency goes before it.
                if (const double v = NightRate(rate, n); v > 0) AppendFixed2(text, v);
                AddressBlock(text, *row.hotel);
            }
        }
        if (!c.Flush(text)) return false;
    }
    return true;
}

// Writes one table per night. The flag picks which way the table runs: false puts the sites in the
// columns and the hotels in the lines, true swaps them.
bool ByDate(const CsvContext& c, bool hotelsAcross) {
    const int slots = static_cast<int>(c.names.size());
    c.Range(static_cast<int>(c.nights.size()));
    // Indexed by row, with an empty string left for skipped rows, so that hotelNames[r] always
    // belongs to rows[r].
    std::vector<std::string> hotelNames(c.in.rows.size());
    for (std::size_t r = 0; r < c.in.rows.size(); ++r)
        if (IsExportedHotel(c.in.rows[r])) hotelNames[r] = Field(*c.in.rows[r].hotel, "Name");
    std::string text;
    for (std::size_t n = 0; n < c.nights.size(); ++n) {
        c.Pos(static_cast<int>(n));
        const int night = static_cast<int>(n);
        // Lines in this layout start with their line break instead of ending with one. The first
        // break here therefore closes the last line of the night before, and the second leaves a
        // blank line between the tables.
        text += "\r\n\r\n";
        text += c.nights[n].title;
        text += "\r\nHotel";
        if (!hotelsAcross) {
            for (const std::string& s : c.names) {
                text += ',';
                text += s;
            }
            for (std::size_t r = 0; r < c.in.rows.size(); ++r) {
                const ExportRow& row = c.in.rows[r];
                if (!IsExportedHotel(row)) continue;
                text += "\r\n";
                text += hotelNames[r];
                for (int k = 0; k < slots; ++k) c.Price(text, NightRate(ExportSlot(*row.result, k), night));
            }
        } else {
            // The heading and the price lines below must skip the same rows, or the prices would
            // slide under the wrong hotel.
            for (std::size_t r = 0; r < c.in.rows.size(); ++r) {
                if (!IsExportedHotel(c.in.rows[r])) continue;
                text += ',';
                text += hotelNames[r];
            }
            for (int k = 0; k < slots; ++k) {
                text += "\r\n";
                text += c.names[static_cast<std::size_t>(k)];
                for (const ExportRow& row : c.in.rows)
                    if (IsExportedHotel(row)) c.Price(text, NightRate(ExportSlot(*row.result, k), night));
            }
        }
        if (!c.Flush(text)) return false;
    }
    return true;
}

}  // namespace

// Both writers test this first and report success without writing when it is false, so an empty
// search is not an error.
bool HasExportContent(const ExportInput& in) { return !in.locationName.empty() && !in.rows.empty(); }

// Writes one block of the condensed layout: a slice of the sites by a slice of the nights, with a
// line per hotel. Anything already in text is written out ahead of the block, and text is left
// empty even if the write fails.
bool WriteCondensedCsvSection(const ExportInput& in, std::string& text, int firstSite, int siteCount,
                              int sitesPerSection, int firstNight, int nights, int nightsPerSection,
                              const std::vector<std::string>& siteNames, ExportSink& sink) {
    // The last slice may be short. With 6 sites taken 4 at a time, the slice that starts at 4 ends
    // at 6 and holds two sites.
    const int lastSite = std::min(firstSite + sitesPerSection, siteCount);
    const int lastNight = std::min(firstNight + nightsPerSection, nights);
    text += "\r\nDate";
    std::vector<ExportNight> dates;
    for (int n = firstNight; n < lastNight; ++n) dates.push_back(NightOf(in.checkIn, n));
    // Sites are the outer loop and nights the inner one here, in the company line and in the price
    // lines. Two sites over two nights give the dates d1,d2,d1,d2 above A,A,B,B.
    for (int s = firstSite; s < lastSite; ++s) {
        for (const ExportNight& d : dates) {
            text += ',';
            AppendMdyPadded(text, d.date);
        }
    }
    text += "\r\nCompany";
    for (int s = firstSite; s < lastSite; ++s) {
        for (int n = firstNight; n < lastNight; ++n) {
            text += ',';
            text += siteNames[static_cast<std::size_t>(s)];
        }
    }
    text += "\r\n\r\nHotels\r\n";
    for (const ExportRow& row : in.rows) {
        if (!IsExportedHotel(row)) continue;
        text += CsvQuote(row.hotel->Get("Name"));
        for (int s = firstSite; s < lastSite; ++s) {
            const SiteRate* rate = ExportSlot(*row.result, s);
            for (int n = firstNight; n < lastNight; ++n) {
                text += ',';
                // Nights past the end of this row's own stay are settled here as 0, without asking
                // NightRate, and come out as empty fields.
                const double v = n < row.result->nNights ? NightRate(rate, n) : 0;
                if (v > 0) AppendFixed2(text, v);
            }
        }
        text += "\r\n";
    }
    const bool ok = sink.Write(text);
    text.clear();
    return ok;
}

// Returns false only when a write or a layout fails. Having nothing to export and having an
// unknown layout number both count as success.
bool WriteResultsCsv(const ExportInput& in, int format, ExportSink& sink, ExportProgress* progress) {
    if (!HasExportContent(in)) return true;
    CsvContext c{{sink, progress}, in, SiteHeaderNames(in), {}};
    for (int n = 0; n < ExportNights(in); ++n) c.nights.push_back(NightOf(in.checkIn, n));
    // Used by the raw layouts alone, to decide whether the heading line is needed. Outside an
    // automation run it is false whatever the file held.
    const bool existed = in.automationRun && sink.Existed();
    if (format != kRawAverages && format != kRawNightlyRates) {
        std::string head;
        HeaderBlock(head, in);
        if (!sink.Write(head)) return false;
    }
    switch (format) {
        case kGroupByHotel: return GroupByHotel(c);
        case kGroupByWebsite: return GroupByWebsite(c);
        case kCondensedData: {
            const int sites = static_cast<int>(c.names.size());
            c.Range(sites);
            // Lives outside the lambda so that one buffer serves all the sections; each call hands
            // it back empty.
            std::string text;
            return ForEachCondensedSection(in, sites, progress, [&](int first, int per, int night, int nights, int perSection) {
                return WriteCondensedCsvSection(in, text, first, sites, per, night, nights, perSection, c.names, sink);
            });
        }
        case kRawAverages: return RawAverages(c, existed);
        case kRawNightlyRates: return RawNightly(c, existed);
        case kByDateWebsitesAcross: return ByDate(c, false);
        case kByDateHotelsAcross: return ByDate(c, true);
        default: return true;  // no such layout: nothing more
    }
}

}  // namespace rf
