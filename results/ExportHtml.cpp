/*
 * Writes the search results as HTML pages and runs the export to a file. WriteResultsHtml builds a
 * page in order: head, criteria, one layout, closing tags. In an automation run it can instead cut
 * the closing tags off an existing page and carry on from there, so the closing constants must
 * match what the layouts really write last. ResultsGridHtml is a separate path that builds a whole
 * page in memory from the texts of the on-screen grid. ExportToFile opens the file, runs the
 * writer it is given and turns the result into an ExportOutcome.
 */
#include <sys/stat.h>

#include <algorithm>
#include <charconv>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "results/ExportDates.h"
#include "results/ExportLayouts.h"
#include "results/ExportText.h"
#include "results/ListModel.h"
#include "results/ResultTable.h"

namespace rf {

using exporttext::AppendFixed2;
using exporttext::AppendInt;
using exporttext::AppendMdy;
using exporttext::AppendMdyPadded;
using exporttext::ForEachCondensedSection;

namespace {

// Both macros are string literals, so they join with the literals beside them at compile time.
// Each one opens a font element that the code using it has to close.
#define RF_FONT "<font face=\"Tahoma, Verdana, Arial, Helvetica\" size=-1>"
#define RF_LABEL "<font face=\"Tahoma, Verdana, Arial, Helvetica\" color=#1146C1 size=-1>"

// Goes between the old content and the new criteria when a page is continued.
constexpr char kSeparator[] = "<br><br>\r\n\r\n";
constexpr char kTitle[] =
    "\r\n<center>\r\n\r\n<font face=\"Tahoma, Verdana, Arial, Helvetica\" size=+1 color=#1146C1>\r\n\r\n"
    "<b><u>Roomfinch Search Results</u></b></font>\r\n<br><br>\r\n";
// Must equal kTableEnd followed by kPageEnd, which is how a raw page ends. Cutting it off reopens
// the table, so that the rows of the next run land in the same one.
constexpr char kRawClosing[] = "</table>\r\n</center>\r\n</body>\r\n</html>";
// The tail of kPageEnd without the closing center tag. Cutting it off leaves the old centred part
// closed, and kTitle then opens a new one for the next results.
constexpr char kClosing[] = "</body>\r\n</html>";
// Closes the center element opened by kTitle, or by the raw table's start, along with the body and
// the page.
constexpr char kPageEnd[] = "</center>\r\n</body>\r\n</html>";
constexpr char kGridTableStart[] = "<table border=1 cellpadding=0 cellspacing=0>\r\n<tr>\r\n";
constexpr char kEmptyCell[] = "<td>&nbsp;</td>";
// Includes the end of the row, unlike kEmptyCell, so nothing may be added to the row after it.
constexpr char kNoTotals[] = "<td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>\r\n";
constexpr char kRowEnd[] = "</tr>\r\n";
constexpr char kGridTableEnd[] = "</table>\r\n\r\n";
constexpr char kTableEnd[] = "</table>\r\n";

// Every text of the records goes in escaped.
void Text(std::string& out, std::string_view text) { AppendEscapedHtml(out, text); }

// With escape off the text goes in as it stands. That is used for the fixed label "Taxes & Fees",
// not for text from the records.
void HeaderCell(std::string& out, std::string_view text, bool escape = true) {
    out += "<th>" RF_FONT;
    if (escape) Text(out, text); else out += text;
    out += "</font></th>";
}
void TextCell(std::string& out, std::string_view text) {
    out += "<td>" RF_FONT;
    Text(out, text);
    out += "</font></td>";
}
void RightTextCell(std::string& out, std::string_view text) {
    out += "<td align=right>" RF_FONT;
    Text(out, text);
    out += "</font></td>";
}
void BoldLabelCell(std::string& out, std::string_view text) {
    out += "<td align=left><b>" RF_FONT;
    Text(out, text);
    out += "</font></b></td>";
}
// Only opens the row. The caller flips the flag after each row to get alternating stripes.
void RowStart(std::string& out, bool shaded) { out += shaded ? "<tr bgcolor=#C0C0C0>" : "<tr>"; }

// Leaves the body open for what follows. A continued page must not get a second head, so the call
// is skipped there.
void PageHead(std::string& out, const ExportInput& in) {
    out += "<html>\r\n<head>\r\n<title> Roomfinch Search Results: ";
    Text(out, in.locationName);
    out += ' ';
    AppendMdy(out, in.checkIn);
    out += " to ";
    AppendMdy(out, in.checkOut);
    out += " </title>\r\n</head>\r\n\r\n<body bgcolor=#ffffff text=#000000 link=#0000ff vlink=#0000ff alink=#0000ff>\r\n";
}

// The HTML counterpart of the CSV context: the same input, names and nights, plus the cells that
// depend on the currency. It refers to the input and must not outlive it.
struct HtmlContext : exporttext::UnitWriter {
    const ExportInput& in;
    std::vector<std::string> names;
    std::vector<ExportNight> nights;  // the N nights of the layouts
    void PriceCell(std::string& out, double value) const {
        out += "<td align=right>" RF_FONT;
        Text(out, in.currency);
        AppendFixed2(out, value);
        out += "</font></td>";
    }
    // A price cell above 1.0, else the empty cell.
    void NightCell(std::string& out, double value) const {
        if (value > 1.0) PriceCell(out, value); else out += kEmptyCell;
    }
    // For the raw tables: aligned left, and with no lower limit of its own, so the caller decides
    // beforehand whether there is a price to show.
    void RawCell(std::string& out, double value) const {
        out += "<td>" RF_FONT;
        Text(out, in.currency);
        AppendFixed2(out, value);
        out += "</font></td>";
    }
    // Opens the table and writes its heading row: hotel, the nights, then three totals.
    // NightsAndTotals has to write the same columns in the same order after the first cell.
    void GridHeader(std::string& out) const {
        out += kGridTableStart;
        HeaderCell(out, "Hotel");
        for (const ExportNight& n : nights) HeaderCell(out, n.title);
        HeaderCell(out, "Subtotal");
        HeaderCell(out, "Taxes & Fees", false);
        out += "<th>" RF_FONT "Total</font></th></tr>\r\n";
    }
    // Completes a row that the caller has opened and given its first cell. It writes one cell per
    // night and three for the totals, then closes the row on both branches. The totals are shown
    // or left blank together, depending on the total alone.
    void NightsAndTotals(std::string& out, const SiteRate* rate) const {
        for (std::size_t n = 0; n < nights.size(); ++n) NightCell(out, NightRate(rate, static_cast<int>(n)));
        if (rate && rate->dTotal > 1.0) {
            PriceCell(out, rate->dSubtotal);
            PriceCell(out, rate->dTaxes);
            PriceCell(out, rate->dTotal);
            out += kRowEnd;
        } else {
            out += kNoTotals;
        }
    }
};

void Criteria(std::string& out, const ExportInput& in) {
    out += kTitle;
    out += "<table border=0>\r\n";
    // The value goes into the page unescaped. Text from the search must be escaped first, as is
    // done for the location below; the other values are fixed words, numbers and dates.
    const auto row = [&out](const char* label, std::string_view value) {
        out += "<tr><td align=right>" RF_LABEL;
        out += label;
        out += "</font></td><td>" RF_LABEL;
        out += value;
        out += "</font></td></tr>\r\n";
    };
    const auto yes = [](bool b) { return b ? "Yes" : "No"; };
    std::string v;
    Text(v, in.locationName);
    row("Location:", v);
    // The buffer is shared by several rows and the helpers append to it, so without clearing it
    // the old value would run into the next.
    v.clear();
    AppendMdy(v, in.checkIn);
    row("Arrival date:", v);
    v.clear();
    AppendMdy(v, in.checkOut);
    row("Departure date:", v);
    row("Search mode:", in.quickSearch ? "Quick Search" : "Full Search");
    v.clear();
    AppendInt(v, in.adults);
    row("Adults:", v);
    row("Include AAA rates:", yes(in.aaa));
    row("Include AARP rates:", yes(in.senior));
    row("Include Amex rates:", yes(in.amex));
    row("Include Corporate rates:", yes(in.corporate));
    row("Search date:", FormatDatePadded(in.searchTime) + " " + FormatTime12(in.searchTime));
    out += "</table>\r\n\r\n";
}

// Writes a heading line and a complete table per hotel, and flushes after each. A page cut short
// by a failed write therefore ends between hotels, as far as this function goes.
bool GroupByHotel(const HtmlContext& c) {
    const int slots = static_cast<int>(c.names.size());
    c.Range(static_cast<int>(c.in.rows.size()));
    std::string text;
    for (std::size_t r = 0; r < c.in.rows.size(); ++r) {
        c.Pos(static_cast<int>(r));
        const ExportRow& row = c.in.rows[r];
        if (!IsExportedHotel(row)) continue;
        const CNameValue& h = *row.hotel;
        const bool noState = h.Get("State") == "n/a";
        text += "<br>\r\n" RF_LABEL "<b>";
        Text(text, h.Get("Name"));
        text += " (";
        Text(text, h.Get("Address"));
        text += ' ';
        Text(text, h.Get("City"));
        // Without a state the comma goes too: "Denver 80202" against "Denver, CO 80202".
        if (noState) {
            text += ' ';
        } else {
            text += ", ";
            Text(text, h.Get("State"));
            text += ' ';
        }
        Text(text, h.Get("Zip"));
        text += ")</b></font><br>\r\n";
        c.GridHeader(text);
        for (int k = 0; k < slots; ++k) {
            text += "<tr>";
            RightTextCell(text, c.names[static_cast<std::size_t>(k)]);
            c.NightsAndTotals(text, ExportSlot(*row.result, k));
        }
        text += kGridTableEnd;
        if (!c.Flush(text)) return false;
    }
    return true;
}

// Writes one table per site slot with the hotels as rows. The table is written even if there is no
// hotel to list, and then holds just its heading.
bool GroupByWebsite(const HtmlContext& c) {
    const int slots = static_cast<int>(c.names.size());
    c.Range(slots);
    std::string text;
    for (int k = 0; k < slots; ++k) {
        c.Pos(k);
        text += "<br>\r\n" RF_LABEL "<b>";
        Text(text, c.names[static_cast<std::size_t>(k)]);
        text += "</b></font><br>\r\n";
        c.GridHeader(text);
        for (const ExportRow& row : c.in.rows) {
            if (!IsExportedHotel(row)) continue;
            text += "<tr>";
            TextCell(text, row.hotel->Get("Name"));
            c.NightsAndTotals(text, ExportSlot(*row.result, k));
        }
        text += kGridTableEnd;
        if (!c.Flush(text)) return false;
    }
    return true;
}

// Adds the five address cells and closes the row, so it has to come last.
void RawAddress(std::string& out, const CNameValue& hotel) {
    for (const char* key : {"Address", "City", "State", "Zip", "Country"}) TextCell(out, hotel.Get(key));
    out += kRowEnd;
}

void RawDate(std::string& out, const SYSTEMTIME& date) {
    out += "<td>" RF_FONT;
    AppendMdyPadded(out, date);
    out += "</font></td>";
}

// Writes both raw layouts as one long table, which is striped from the first row to the last of
// this run. A row has 9 cells in the nightly form and 12 in the averages form, and the headings
// must agree with that.
bool Raw(const HtmlContext& c, bool existed, bool nightly) {
    std::string text;
    // In a continued file the table was left open by cutting its closing tags, so the start of the
    // table and the headings are skipped and rows follow directly.
    if (!existed) {
        text += "<center>\r\n<table border=0 cellspacing=0 cellpadding=2><tr>";
        if (nightly) {
            for (const char* h : {"Date", "Hotel", "Website", "Rate", "Address", "City", "State", "Zip"}) HeaderCell(text, h);
        } else {
            for (const char* h : {"Check-in Date", "Check-out Date", "Hotel", "Website", "Average Rate"}) HeaderCell(text, h);
            HeaderCell(text, "Taxes & Fees", false);
            for (const char* h : {"Total Cost", "Address", "City", "State", "Zip"}) HeaderCell(text, h);
        }
        // Kept out of the lists above because this last heading also closes the row.
        text += "<th>" RF_FONT "Country</font></th></tr>\r\n";
        if (!c.Flush(text)) return false;
    }
    const int slots = static_cast<int>(c.names.size());
    // Stays empty for the averages, which makes the night count below 0; that form never reads it.
    std::vector<ExportNight> dates;
    if (nightly)
        for (int n = 0; n < std::max(c.in.searchNights, 0); ++n) dates.push_back(NightOf(c.in.checkIn, n));
    bool shaded = false;
    c.Range(static_cast<int>(c.in.rows.size()));
    for (std::size_t r = 0; r < c.in.rows.size(); ++r) {
        c.Pos(static_cast<int>(r));
        const ExportRow& row = c.in.rows[r];
        if (!IsExportedHotel(row)) continue;
        const std::string name = row.hotel->Get("Name");
        // Limits the stay to the dates at hand, so that the index into the list below stays valid.
        // A negative count becomes 0.
        const int nights = std::clamp(row.result->nNights, 0, static_cast<int>(dates.size()));
        for (int k = 0; k < slots; ++k) {
            const SiteRate* rate = ExportSlot(*row.result, k);
            const std::string& site = c.names[static_cast<std::size_t>(k)];
            if (!nightly) {
                RowStart(text, shaded);
                shaded = !shaded;
                RawDate(text, c.in.checkIn);
                RawDate(text, c.in.checkOut);
                TextCell(text, name);
                TextCell(text, site);
                // The night count must be above 0 before the division. If there is no usable
                // subtotal, all three amounts are left blank, not just the average.
                if (rate && rate->dSubtotal > 0 && row.result->nNights > 0) {
                    c.RawCell(text, rate->dSubtotal / row.result->nNights);
                    c.RawCell(text, rate->dTaxes);
                    c.RawCell(text, rate->dTotal);
                } else {
                    text += kEmptyCell;
                    text += kEmptyCell;
                    text += kEmptyCell;
                }
                RawAddress(text, *row.hotel);
                // The averages form is done with this site after one row; the loop over the nights
                // below belongs to the nightly form.
                continue;
            }
            for (int n = 0; n < nights; ++n) {
                RowStart(text, shaded);
                shaded = !shaded;
                RawDate(text, dates[static_cast<std::size_t>(n)].date);
                TextCell(text, name);
                TextCell(text, site);
                if (const double v = NightRate(rate, n); v > 0) c.RawCell(text, v); else text += kEmptyCell;
                RawAddress(text, *row.hotel);
            }
        }
        if (!c.Flush(text)) return false;
    }
    // Closes the table even if no hotel was written. Together with the page end it forms the
    // closing text that a later run looks for.
    text += kTableEnd;
    return c.Flush(text);
}

// Writes one table per night, with sites or hotels across the top depending on the flag. The
// header cells and the price cells apply the same row test, which keeps each price under its own
// heading.
bool ByDate(const HtmlContext& c, bool hotelsAcross) {
    const int slots = static_cast<int>(c.names.size());
    c.Range(static_cast<int>(c.nights.size()));
    // With three rows a night the stripes go shaded, plain, shaded, and the next night starts with
    // a plain row.
    bool shaded = true;  // runs on across the nights
    std::string text;
    for (std::size_t n = 0; n < c.nights.size(); ++n) {
        c.Pos(static_cast<int>(n));
        const int night = static_cast<int>(n);
        text += "<br><br><b>" RF_FONT "<u>";
        // Needs no escaping, as NightOf builds the title from its own day and month names and a
        // number.
        text += c.nights[n].title;
        text += "</u></font></b><br>";
        text += "<table border=1 cellspacing=0 cellpadding=2>\r\n<tr><th>" RF_FONT "Hotel</font></th>";
        if (!hotelsAcross) {
            for (const std::string& s : c.names) HeaderCell(text, s);
            text += kRowEnd;
            for (const ExportRow& row : c.in.rows) {
                if (!IsExportedHotel(row)) continue;
                RowStart(text, shaded);
                shaded = !shaded;
                BoldLabelCell(text, row.hotel->Get("Name"));
                for (int k = 0; k < slots; ++k) c.NightCell(text, NightRate(ExportSlot(*row.result, k), night));
                text += kRowEnd;
            }
        } else {
            for (const ExportRow& row : c.in.rows)
                if (IsExportedHotel(row)) HeaderCell(text, row.hotel->Get("Name"));
            text += kRowEnd;
            for (int k = 0; k < slots; ++k) {
                RowStart(text, shaded);
                shaded = !shaded;
                BoldLabelCell(text, c.names[static_cast<std::size_t>(k)]);
                for (const ExportRow& row : c.in.rows)
                    if (IsExportedHotel(row)) c.NightCell(text, NightRate(ExportSlot(*row.result, k), night));
                text += kRowEnd;
            }
        }
        text += kTableEnd;
        if (!c.Flush(text)) return false;
    }
    return true;
}

// The raw layouts have no criteria and are continued inside their table. The choice of closing
// text and the start of the page both depend on this test, so they cannot disagree.
bool IsRaw(int format) { return format == kRawAverages || format == kRawNightlyRates; }

// The number after the currency prefix of a price text; 0 when there is none.
double PriceAfterPrefix(std::string_view text, std::string_view prefix) {
    // A text without the prefix is read from its first character, so "$89.50" and "89.50" both
    // give 89.5 when the prefix is "$".
    if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
    double v = 0;
    // from_chars ignores the user's locale, so the decimal mark is always a point.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc{} ? v : 0;
}

// The text escaped, each blank then written "&nbsp;".
void NbspText(std::string& out, std::string_view text) {
    // Escaping comes first. The other way round, the ampersand of each "&nbsp;" would be escaped
    // itself and show up as text.
    std::string escaped;
    AppendEscapedHtml(escaped, text);
    for (char ch : escaped) {
        if (ch == ' ') out += "&nbsp;"; else out += ch;
    }
}

// The opening tag comes from the caller, with its colour and alignment, and is closed here. The
// body is inserted as it stands, so it has to be escaped already.
void GridCell(std::string& out, const char* open, const char* size, std::string_view body) {
    out += open;
    out += "\r\n\t\t<font size=";
    out += size;
    out += '>';
    out += body;
    out += "</font>\r\n\t</td>\r\n";
}

}  // namespace

// The text a finished page of this layout ends with, and therefore the text to cut off before
// continuing it. Change it together with the page-end constants.
const char* HtmlClosingText(int format) { return IsRaw(format) ? kRawClosing : kClosing; }

// Writes one table for a slice of sites and nights and sends it straight to the sink. The buffer
// is emptied whether or not the write succeeds, so the next section starts clean.
bool WriteCondensedHtmlSection(const ExportInput& in, std::string& text, int firstSite, int siteCount,
                               int sitesPerSection, int firstNight, int nights, int nightsPerSection,
                               const std::vector<std::string>& siteNames, ExportSink& sink) {
    // Both ends are cut to what exists. With 7 nights taken 5 at a time, the second slice starts
    // at 5 and ends at 7, which gives two columns per site.
    const int lastSite = std::min(firstSite + sitesPerSection, siteCount);
    const int lastNight = std::min(firstNight + nightsPerSection, nights);
    std::vector<ExportNight> dates;
    for (int n = firstNight; n < lastNight; ++n) dates.push_back(NightOf(in.checkIn, n));
    text += "<br>\r\n<br>\r\n<table border=1 cellspacing=0 cellpadding=2><tr><th align=right>" RF_FONT "Date</font></th>";
    // Goes through the sites first and the nights within each, as the company row and the price
    // rows do. Changing the order in one place would put prices under the wrong date or site.
    for (int s = firstSite; s < lastSite; ++s) {
        for (const ExportNight& d : dates) {
            text += "<td align=right>" RF_FONT;
            AppendMdyPadded(text, d.date);
            text += "</font></td>";
        }
    }
    text += "</tr>\r\n<tr><th align=right>" RF_FONT "Company</font></th>";
    for (int s = firstSite; s < lastSite; ++s)
        for (int n = firstNight; n < lastNight; ++n) RightTextCell(text, siteNames[static_cast<std::size_t>(s)]);
    text += "</tr>\r\n<tr><th align=left>" RF_FONT "Hotels</font></th></tr>\r\n";
    // Starts afresh in each section, so the first hotel is shaded in all of them.
    bool shaded = true;
    for (const ExportRow& row : in.rows) {
        if (!IsExportedHotel(row)) continue;
        RowStart(text, shaded);
        shaded = !shaded;
        TextCell(text, CsvQuote(row.hotel->Get("Name")));
        for (int s = firstSite; s < lastSite; ++s) {
            const SiteRate* rate = ExportSlot(*row.result, s);
            for (int n = firstNight; n < lastNight; ++n) {
                // A night beyond the row's own stay counts as no price, without NightRate being
                // asked for it.
                const double v = n < row.result->nNights ? NightRate(rate, n) : 0;
                if (v > 0) {
                    text += "<td align=right>" RF_FONT;
                    AppendFixed2(text, v);
                    text += "</font></td>";
                } else {
                    text += kEmptyCell;
                }
            }
        }
        text += kRowEnd;
    }
    text += kGridTableEnd;
    const bool ok = sink.Write(text);
    text.clear();
    return ok;
}

bool WriteResultsHtml(const ExportInput& in, int format, ExportSink& sink, ExportProgress* progress) {
    if (!HasExportContent(in)) return true;
    HtmlContext c{{sink, progress}, in, SiteHeaderNames(in), {}};
    for (int n = 0; n < ExportNights(in); ++n) c.nights.push_back(NightOf(in.checkIn, n));
    // A page is continued only where it ends as this layout ends its pages; any other file keeps
    // all it holds and gets a new page after it.
    const bool existed = in.automationRun && sink.Existed() && sink.ReplaceTail(HtmlClosingText(format));
    std::string text;
    // A continued page has its head already. A raw one gets nothing at all here, since its next
    // output must be a table row.
    if (existed) {
        if (!IsRaw(format)) text += kSeparator;
    } else {
        PageHead(text, in);
    }
    if (!IsRaw(format)) Criteria(text, in);
    // The opening goes out before the layout starts, which also leaves the buffer free for the
    // condensed sections.
    if (!c.Flush(text)) return false;
    bool ok = true;
    switch (format) {
        case kGroupByHotel: ok = GroupByHotel(c); break;
        case kGroupByWebsite: ok = GroupByWebsite(c); break;
        case kCondensedData: {
            const int sites = static_cast<int>(c.names.size());
            c.Range(static_cast<int>(in.rows.size()));
            // The lambda borrows the context, the buffer and the sink by reference, so it is only
            // good for the length of this call.
            ok = ForEachCondensedSection(in, sites, progress, [&](int first, int per, int night, int nights, int perSection) {
                return WriteCondensedHtmlSection(in, text, first, sites, per, night, nights, perSection, c.names, sink);
            });
            break;
        }
        case kRawAverages: ok = Raw(c, existed, false); break;
        case kRawNightlyRates: ok = Raw(c, existed, true); break;
        case kByDateWebsitesAcross: ok = ByDate(c, false); break;
        case kByDateHotelsAcross: ok = ByDate(c, true); break;
        // An unknown layout number still gives a complete page, with the head and the criteria but
        // no table.
        default: break;
    }
    // The closing tags are written only after the layout has succeeded; a failure skips them and
    // returns false.
    return ok && sink.Write(kPageEnd);
}

// Shows the texts the grid holds rather than the rates behind them, and lists the rows without the
// IsExportedHotel test. Site names start at grid column 9, in the order of the names.
std::string ResultsGridHtml(const ExportInput& in) {
    const std::vector<std::string> names = SiteHeaderNames(in, true);
    std::string out;
    // The page is built whole: room for it at once, rather than growing through copies.
    out.reserve(2048 + names.size() * 48 + in.rows.size() * (400 + names.size() * 72));
    PageHead(out, in);
    out += "\r\n<center>\r\n\r\n<font face=\"Tahoma, Verdana, Arial, Helvetica\" size=+1 color=#1146C1>\r\n\r\n"
           "<b><u>Roomfinch Search Results</u></b>\r\n<br><br>\r\n<b>";
    Text(out, in.locationName);
    out += "</b>\r\n<br><br>\r\n";
    AppendMdy(out, in.checkIn);
    out += " to ";
    AppendMdy(out, in.checkOut);
    out += "\r\n\r\n</font>\r\n\r\n<br><br>\r\n\r\n";
    out += "<table border=1 cellpadding=0 cellspacing=0>\r\n<tr>\r\n\t<th><font size=-2>Hotel</font></th>\r\n"
           "\t\t<th><font size=-2>Rating</font></th>\r\n\t\t<th><font size=-2>Distance</font></th>\r\n"
           "\t\t<th><font size=-2>Best Price</font></th>\r\n\t\t<th><font size=-2>Savings</font></th>\r\n";
    for (const std::string& name : names) {
        out += "\t<th>\r\n\t\t<font size=-2>";
        Text(out, name);
        out += "</font>\r\n\t</th>\r\n";
    }
    out += "</tr>\r\n";
    // Static so that the lambda below can return a reference to it; a local temporary would be
    // gone by the time the caller reads it.
    static const std::string kEmpty;
    std::string cell;
    for (const ExportRow& row : in.rows) {
        const auto text = [&](int column) -> const std::string& {
            return in.grid ? in.grid->CellText(row.gridRow, column) : kEmpty;
        };
        out += "\r\n\r\n<tr>\r\n";
        // Grid columns 0, 4 and 6 fill the Hotel, Rating and Distance headings. Their blanks are
        // made non-breaking so the cells stay on one line.
        for (int column : {0, 4, 6}) {
            cell.clear();
            NbspText(cell, text(column));
            GridCell(out, "\t<td>", "-2", cell);
        }
        const std::string& bestText = text(7);
        // Read back from the text shown, as are the site prices below. Equal texts therefore give
        // equal numbers in the comparison.
        const double best = PriceAfterPrefix(bestText, in.currency);
        cell.clear();
        Text(cell, bestText);
        GridCell(out, "\t<td bgcolor=#80ff80 align=right>", "-1", cell);
        cell.clear();
        // An empty saving gets a non-breaking space so that the cell has some content.
        if (text(8).empty()) cell = "&nbsp;"; else Text(cell, text(8));
        GridCell(out, "\t<td bgcolor=#80c0ff align=right>", "-1", cell);
        for (std::size_t k = 0; k < names.size(); ++k) {
            const std::string& price = text(9 + static_cast<int>(k));
            if (price.empty()) {
                GridCell(out, "\t<td align=right>", "-1", "&nbsp;");
                continue;
            }
            cell.clear();
            Text(cell, price);
            // Marks each site at the best price, so ties are marked together. With a best price of
            // $89.00, two sites at $89.00 turn yellow and one at $95.00 stays plain.
            const bool cheapest = PriceAfterPrefix(price, in.currency) <= best;
            GridCell(out, cheapest ? "\t<td bgcolor=#ffff00 align=right>" : "\t<td align=right>", "-1", cell);
        }
        out += kRowEnd;
    }
    out += "\r\n\r\n</table>\r\n\r\n<br><br>\r\n\r\n<font face=\"Tahoma, Verdana, Arial, Helvetica\" size=-1 color=#1146C1>\r\n\r\n";
    out += "This search was performed using Roomfinch on ";
    out += FormatDateShort(in.searchTime);
    out += " at ";
    out += FormatTime12(in.searchTime);
    out += ".\r\n<br>\r\n<br>\r\nPrices are subject to change and are not guaranteed until booked through a travel website.\r\n"
           "</font>\r\n\r\n</center>\r\n\r\n</body>\r\n\r\n</html>";
    return out;
}

// Asks only for a location name. Without rows it still writes a page, whose table holds just the
// headings.
bool WriteResultsGridHtml(const ExportInput& in, ExportSink& sink) {
    if (in.locationName.empty()) return true;
    return sink.Write(ResultsGridHtml(in));
}

// Opens the file, calls write with it as the sink and reports how it went. With requireRows false
// an export without rows goes ahead. An error code comes along only when opening or writing
// failed.
ExportOutcome ExportToFile(const ExportInput& in, const std::string& path, const std::function<bool(ExportSink&)>& write,
                           bool requireRows) {
    // Tested before the file is opened, so an export with no content does not touch a file at that
    // path.
    if (in.locationName.empty() || (requireRows && in.rows.empty())) return {ExportOutcome::Nothing, 0};
    // An automation run adds to the file, and any other run replaces it.
    ExportFile file(path, in.automationRun ? ExportFile::Mode::Append : ExportFile::Mode::Replace, in.folder);
    if (!file.IsOpen()) return {ExportOutcome::CannotOpen, file.Error()};
    const bool wrote = write(file);
    // Commit stands on the left and so is called even when write returned false. A failure of
    // either one gives WriteFailed.
    if (!file.Commit() || !wrote) return {ExportOutcome::WriteFailed, file.Error()};
    return {ExportOutcome::Written, 0};
}

// Picks the first free number: with pages 1 and 2 present it returns the name with 3, and if page
// 1 is later removed it returns 1 again. The folder is joined on directly, so it must end with its
// separator. Nothing is created here.
std::string NextViewPrintPage(const std::string& folder) {
    for (int n = 1;; ++n) {
        std::string path = folder + "RoomfinchResults" + FormatInt(n) + ".html";
        struct stat st {};
        // Any failure of stat ends the search, not just a missing file.
        if (::stat(path.c_str(), &st) != 0) return path;
    }
}

}  // namespace rf
