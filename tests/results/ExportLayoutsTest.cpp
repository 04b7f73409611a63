#include "results/ExportLayouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "results/ExportDates.h"
#include "tests/results/ExportFixture.h"

namespace {

std::string Csv(const rf::ExportInput& in, int format) {
    rf::StringExportSink sink;
    EXPECT_TRUE(rf::WriteResultsCsv(in, format, sink, nullptr));
    return sink.text;
}

std::string Html(const rf::ExportInput& in, int format) {
    rf::StringExportSink sink;
    EXPECT_TRUE(rf::WriteResultsHtml(in, format, sink, nullptr));
    return sink.text;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST(ExportDates, EnglishWhateverTheLocale) {
    ExportFixture::FixZone();
    struct Case {
        int hour, minute;
        const char* text;
    } cases[] = {{0, 5, "12:05 AM"}, {9, 5, "9:05 AM"}, {12, 30, "12:30 PM"}, {23, 59, "11:59 PM"}};
    for (const Case& c : cases) {
        SYSTEMTIME t = ExportFixture::Date(2026, 3, 7);
        t.wHour = static_cast<std::uint16_t>(c.hour);
        t.wMinute = static_cast<std::uint16_t>(c.minute);
        EXPECT_EQ(c.text, rf::FormatTime12(t));
    }
    EXPECT_EQ("03/07/2026", rf::FormatDatePadded(ExportFixture::Date(2026, 3, 7)));
    EXPECT_EQ("3/7/2026", rf::FormatDateShort(ExportFixture::Date(2026, 3, 7)));
    // Night 1 crosses the spring change of the clocks and is still the next day; night 25 is in April.
    EXPECT_EQ("Sat Mar 07", rf::NightOf(ExportFixture::Date(2026, 3, 7), 0).title);
    EXPECT_EQ("Sun Mar 08", rf::NightOf(ExportFixture::Date(2026, 3, 7), 1).title);
    EXPECT_EQ("Wed Apr 01", rf::NightOf(ExportFixture::Date(2026, 3, 7), 25).title);
}

// The seven layouts of both kinds and the grid page, byte for byte.
TEST(ExportLayouts, GoldenFiles) {
    ExportFixture f;
    for (int format = 0; format <= 6; ++format) {
        ExpectGolden("layout" + std::to_string(format) + ".csv", Csv(f.in, format));
        ExpectGolden("layout" + std::to_string(format) + ".html", Html(f.in, format));
    }
    rf::StringExportSink grid;
    EXPECT_TRUE(rf::WriteResultsGridHtml(f.in, grid));
    ExpectGolden("grid.html", grid.text);
}

// The condensed layout: a 20-night stay in two chunks of one site, a 3-night stay in sections of
// five sites; every hotel row has as many cells as its header.
TEST(ExportLayouts, CondensedSections) {
    struct Case {
        int nights, sites;
        const char* golden;
        std::size_t sections;
    } cases[] = {{20, 4, "condensed-20-nights", 8}, {3, 6, "condensed-3-nights", 2}};
    for (const Case& c : cases) {
        ExportFixture f(c.nights, c.sites);
        const std::string csv = Csv(f.in, rf::kCondensedData);
        ExpectGolden(std::string(c.golden) + ".csv", csv);
        ExpectGolden(std::string(c.golden) + ".html", Html(f.in, rf::kCondensedData));
        EXPECT_EQ(c.sections, Count(csv, "\r\nCompany")) << c.golden;
        std::istringstream lines(csv);
        std::string line;
        std::size_t header = 0;
        int rows = 0;
        while (std::getline(lines, line)) {
            if (line.starts_with("Company")) header = static_cast<std::size_t>(std::count(line.begin(), line.end(), ','));
            if (line.starts_with("Inn") || line.starts_with("\"Inn") || line.starts_with("The") || line.starts_with("<b>")) {
                // A quoted name holds one comma of its own.
                const std::size_t own = line.starts_with("\"") ? 1 : 0;
                EXPECT_EQ(header, static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) - own) << line;
                ++rows;
            }
        }
        EXPECT_EQ(static_cast<int>(c.sections) * 3, rows) << c.golden;
    }
}

// A row with fewer nights than the first keeps one cell per header column; a shorter nightly array
// is never read past its end.
TEST(ExportLayouts, CondensedRowOfFewerNights) {
    ExportFixture f(3, 2);
    f.results[1]->nNights = 1;
    f.results[2]->Slot(0)->pNightlyRates.resize(1);
    const std::string csv = Csv(f.in, rf::kCondensedData);
    EXPECT_NE(std::string::npos, csv.find("The \"Grand\" Hotel,110.00,,,,,\r\n")) << csv;
    EXPECT_NE(std::string::npos, csv.find("<b>Bold</b> Suites,120.00,,,121.00,121.25,121.50\r\n")) << csv;
}

TEST(ExportLayouts, NothingForAnEmptyLocationOrGrid) {
    ExportFixture f;
    f.in.locationName.clear();
    for (int format = 0; format <= 6; ++format) {
        EXPECT_EQ("", Csv(f.in, format));
        EXPECT_EQ("", Html(f.in, format));
    }
    rf::StringExportSink grid;
    rf::WriteResultsGridHtml(f.in, grid);
    EXPECT_EQ("", grid.text);
    ExportFixture g;
    g.in.rows.clear();
    EXPECT_EQ("", Csv(g.in, rf::kGroupByHotel));
    rf::StringExportSink emptyGrid;
    rf::WriteResultsGridHtml(g.in, emptyGrid);
    EXPECT_NE(std::string::npos, emptyGrid.text.find("Savings</font></th>"));  // the header row only
    EXPECT_EQ(std::string::npos, emptyGrid.text.find("<td"));
}

// The names follow the search's slots, not the sites' current order or flags.
TEST(ExportLayouts, SiteHeaderNames) {
    ExportFixture f(2, 5);
    EXPECT_EQ((std::vector<std::string>{"Expedia", "Hotel Website", "HotelsCom", "WorldChoiceTravel", "WorldRes"}),
              rf::SiteHeaderNames(f.in));
    EXPECT_EQ("Premire Travel Company", rf::SiteHeaderNames(f.in, true)[3]);
}

TEST(ExportLayouts, CsvAppendTwice) {
    ExportFixture f;
    f.in.automationRun = true;
    for (int format : {rf::kGroupByHotel, rf::kRawAverages}) {
        rf::StringExportSink sink;
        ASSERT_TRUE(rf::WriteResultsCsv(f.in, format, sink, nullptr));
        const std::string once = sink.text;
        sink.existed = true;
        ASSERT_TRUE(rf::WriteResultsCsv(f.in, format, sink, nullptr));
        if (format == rf::kGroupByHotel) {
            EXPECT_EQ(once + once, sink.text);  // the header block again
        } else {
            EXPECT_EQ(1u, Count(sink.text, "Check-in Date,"));
            EXPECT_EQ(once.size() * 2 - once.find("\r\n") - 2, sink.text.size());
        }
    }
}

TEST(ExportLayouts, HtmlAppendContinuesThePage) {
    ExportFixture f;
    f.in.automationRun = true;
    for (int format : {rf::kGroupByHotel, rf::kRawAverages}) {
        rf::StringExportSink sink;
        ASSERT_TRUE(rf::WriteResultsHtml(f.in, format, sink, nullptr));
        const std::string once = sink.text;
        sink.existed = true;
        ASSERT_TRUE(rf::WriteResultsHtml(f.in, format, sink, nullptr));
        const std::string closing = rf::HtmlClosingText(format);
        const std::string kept = once.substr(0, once.size() - closing.size());
        ASSERT_TRUE(sink.text.starts_with(kept));
        EXPECT_TRUE(sink.text.ends_with("</center>\r\n</body>\r\n</html>"));
        EXPECT_EQ(1u, Count(sink.text, "</html>"));
        EXPECT_EQ(1u, Count(sink.text, "<html>"));
        const std::string added = sink.text.substr(kept.size());
        if (format == rf::kGroupByHotel) {
            EXPECT_TRUE(added.starts_with("<br><br>\r\n\r\n\r\n<center>")) << added.substr(0, 40);
            EXPECT_EQ(2u, Count(sink.text, "Roomfinch Search Results</u>"));
        } else {
            EXPECT_EQ(1u, Count(sink.text, "Check-in Date"));
            EXPECT_EQ(1u, Count(sink.text, "</table>"));
            EXPECT_TRUE(added.starts_with("<tr>")) << added.substr(0, 40);
        }
    }
}

// A page of another layout (or any other file) keeps all it holds; the new page follows it.
TEST(ExportLayouts, HtmlAppendOntoAnotherLayoutKeepsIt) {
    ExportFixture f;
    f.in.automationRun = true;
    rf::StringExportSink sink;
    ASSERT_TRUE(rf::WriteResultsHtml(f.in, rf::kGroupByHotel, sink, nullptr));
    const std::string first = sink.text;
    sink.existed = true;
    ASSERT_TRUE(rf::WriteResultsHtml(f.in, rf::kRawAverages, sink, nullptr));
    ASSERT_TRUE(sink.text.starts_with(first));
    const std::string added = sink.text.substr(first.size());
    EXPECT_TRUE(added.starts_with("<html>"));
    EXPECT_EQ(1u, Count(added, "Check-in Date"));
}

// Prices are read after the whole prefix: with "$A" only the sites at or below the best price are
// yellow; one cent more is plain.
TEST(ExportLayouts, GridPageCheapestSitesWithATwoCharacterPrefix) {
    ExportFixture f(2, 3);
    f.in.currency = "$A";
    f.in.rows.resize(1);
    f.grid.SetCellText(0, 7, "$A100.00");
    f.grid.SetCellText(0, 9, "$A100.00");
    f.grid.SetCellText(0, 10, "$A100.01");
    f.grid.SetCellText(0, 11, "");
    const std::string page = rf::ResultsGridHtml(f.in);
    EXPECT_NE(std::string::npos, page.find("\t<td bgcolor=#ffff00 align=right>\r\n\t\t<font size=-1>$A100.00</font>"));
    EXPECT_NE(std::string::npos, page.find("\t<td align=right>\r\n\t\t<font size=-1>$A100.01</font>"));
    EXPECT_NE(std::string::npos, page.find("\t<td align=right>\r\n\t\t<font size=-1>&nbsp;</font>"));
    EXPECT_NE(std::string::npos, page.find("<font size=-2>Inn,&nbsp;Downtown</font>"));
}

}  // namespace
