// The role outputs on the shared export fixture: golden files, the field counts of every line, the
// partner cases as tables and appends.
#include "results/RoleExports.h"

#include <gtest/gtest.h>

#include <sstream>

#include "foundation/Globals.h"
#include "tests/results/ExportFixture.h"

namespace {

// The export fixture with the partners' sites, aliases and figures: twelve sites (the fixture's
// seven first, then LodgingCom, Galileo, OctopusTravel, HotelClub and Travelweb), so Orbitz is
// slot 6, Expedia 0, HotelsCom (HotelDiscounts) 2 and Travelocity 5.
//   101 is known on every site and holds every figure;
//   102 has keys without ':', an Expedia alias over an empty Expedia slot, no Orbitz alias, an
//       Orbitz status code for its saver total, a LodgingCom slot without an offer and no distance;
//   103 has no alias at all; the fourth row has no result.
struct RoleFixture : ExportFixture {
    CNameValue aliases;
    rf::RoleExportInput role;

    explicit RoleFixture(int nights = 2, int sites = 12) : ExportFixture(nights, sites) {
        static const char* kNames[] = {"LodgingCom", "Galileo", "OctopusTravel", "HotelClub", "Travelweb"};
        for (int k = 7; k < sites && k < 12; ++k) in.sites[static_cast<std::size_t>(k)].name = kNames[k - 7];
        role.aliases = &aliases;
        role.daysToCheckIn = 2;
        for (int site : {11, 27}) aliases.Set(Key(site, 101), "HI:70315");
        for (int site : {30, 17, 2, 15, 14, 40, 41, 42, 43}) aliases.Set(Key(site, 101), "x");
        aliases.Set(Key(14, 101), "Inn, Downtown LC");
        for (int site : {11, 27}) aliases.Set(Key(site, 102), "70315");
        for (int site : {17, 14}) aliases.Set(Key(site, 102), "y");

        HotelResult& a = *results[0];
        a.nStars = 4;
        a.dOrbitzSaverTotal = 240;
        a.dOrbitzSaverAverage = 110;
        a.dOrbitzSaverExtras = 20;
        a.dOrbitzRegularTotal = 300;
        a.dOrbitzRegularAverage = 140;
        a.dOrbitzRegularExtras = 20;
        a.szOrbitzSaverDescription = "Saver room";
        a.szOrbitzRegularDescription = "Regular room";
        a.nOrbitzRank = 21;
        a.nExpediaRank = 25;
        a.nHotelsComRank = 26;
        a.nTravelocityRank = 16;
        a.nExpediaStars = 4;
        a.dStars = 3.5;
        a.nTravelocityDiamonds = 3;
        a.nOrbitzStars = 5;
        a.nOctopusTravelStars = 2;
        a.dRating = 4.4;
        a.dDistance = 1.25;
        a.tUpdated = 1772705100;  // 03/05/26 05:05:00 in the fixture's zone
        a.szChainCode = "LC";
        a.szPropertyCode = "P101";
        a.szRoomMasterID = "GAL101";
        a.szLowestRateDescription = "Lowest, king";
        a.dHighestTotal = 500;
        a.dHighestTotalWithTax = 550;
        a.szHighestRateDescription = "Suite";
        a.dAAATotal = 300;
        a.dAAATotalWithTax = 330;
        a.szAAARateDescription = "AAA rate";
        if (nights > 0 && sites >= 12) {
            SiteRate& orbitz = *a.Slot(6);
            orbitz.szRateSource = "AB";
            orbitz.bOrbitzPromotion = 1;
            a.Slot(0)->bExpediaSpecialRate = 1;
            a.Slot(0)->pszRoomType = "Two queens";
            a.Slot(0)->pszCancellation = "72 hours";
            a.Slot(0)->bExpediaPromotion = 1;
            a.Slot(5)->pszRoomType = "One king";
            a.Slot(7)->bRateSourceLDP = 1;
        }

        HotelResult& b = *results[1];
        b.dOrbitzSaverTotal = -1;
        b.dDistance = -1;
        b.tUpdated = 1772791500;
        results[2]->tUpdated = 1772791501;
        if (sites >= 12) {
            Clear(*b.Slot(0));
            Clear(*b.Slot(7));
        }
    }

    static std::string Key(int site, int hotel) { return std::to_string(site) + "-" + std::to_string(hotel); }
    static void Clear(SiteRate& s) {
        std::fill(s.pNightlyRates.begin(), s.pNightlyRates.end(), 0.0);
        s.dSubtotal = s.dTaxes = s.dTotal = 0;
    }
};

// The Orbitz status texts as the login gives them, and the switch, put back after each test.
class RoleExports : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {g_strNoRoomsText, g_strNoMappingText, g_strNoLocationText, g_strNoHotelsText, g_strNoHotelsText2};
        savedSwitch_ = g_bOrbitzErrorCodes;
        g_strNoRoomsText = "n/r";
        g_strNoMappingText = "n/m";
        g_strNoLocationText = "n/l";
        g_strNoHotelsText = "n/h";
        g_strNoHotelsText2 = "m/l";
        g_bOrbitzErrorCodes = 1;
    }
    void TearDown() override {
        g_strNoRoomsText = saved_[0];
        g_strNoMappingText = saved_[1];
        g_strNoLocationText = saved_[2];
        g_strNoHotelsText = saved_[3];
        g_strNoHotelsText2 = saved_[4];
        g_bOrbitzErrorCodes = savedSwitch_;
    }

private:
    std::vector<std::string> saved_;
    std::uint8_t savedSwitch_ = 0;
};

using Writer = bool (*)(const rf::ExportInput&, const rf::RoleExportInput&, rf::ExportSink&);
bool VegasCom(const rf::ExportInput& in, const rf::RoleExportInput&, rf::ExportSink& s) { return rf::WriteVegasComExport(in, s); }
bool Nightly(const rf::ExportInput& in, const rf::RoleExportInput&, rf::ExportSink& s) { return rf::WriteNightlyRateCsv(in, s); }

std::string Write(Writer writer, const RoleFixture& f) {
    rf::StringExportSink sink;
    EXPECT_TRUE(writer(f.in, f.role, sink));
    return sink.text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The fields of a line; a separator inside double quotes belongs to its field.
std::vector<std::string> Fields(const std::string& line, char separator) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (char ch : line) {
        if (ch == '"') quoted = !quoted;
        if (ch == separator && !quoted) fields.emplace_back();
        else fields.back() += ch;
    }
    return fields;
}

TEST_F(RoleExports, GoldenFiles) {
    const RoleFixture wide;
    ExpectGolden("orbitzuser.txt", Write(rf::WriteOrbitzUserExport, wide));
    ExpectGolden("travelweb.txt", Write(rf::WriteTravelwebExport, wide));
    ExpectGolden("cendant.csv", Write(rf::WriteCendantExport, wide));
    RoleFixture descriptions;
    descriptions.role.galileoDescriptions = true;
    ExpectGolden("cendant-descriptions.csv", Write(rf::WriteCendantExport, descriptions));
    // The nightly lines on the fixture's four sites: the sites' export names, "Las Vegas, NV"
    // quoted in the nightly-rate lines, no line for hotel 102 at " Direct", which has no offer.
    const RoleFixture four(2, 4);
    // Without Orbitz and Travelocity slots: fields 5, 6, 11, 12, 17, 18, 23, 24 and 29 are empty.
    ExpectGolden("orbitzuser-4-sites.txt", Write(rf::WriteOrbitzUserExport, four));
    ExpectGolden("vegascom.txt", Write(VegasCom, four));
    ExpectGolden("nightlyrate.csv", Write(Nightly, four));
}

// 41, 56 and 20N + 69 fields on every line, whatever the stay and the sites; the Travelweb and
// Cendant rows without a hotel are empty lines.
TEST_F(RoleExports, FieldCountsOfEveryLine) {
    for (auto [nights, sites] : {std::pair{2, 12}, std::pair{20, 12}, std::pair{3, 16}, std::pair{1, 4}}) {
        const RoleFixture f(nights, sites);
        SCOPED_TRACE(std::to_string(nights) + " nights, " + std::to_string(sites) + " sites");
        const std::vector<std::string> orbitz = Lines(Write(rf::WriteOrbitzUserExport, f));
        ASSERT_EQ(4u, orbitz.size());
        for (const std::string& line : orbitz) EXPECT_EQ(41u, Fields(line, ',').size()) << line;
        const std::vector<std::string> travelweb = Lines(Write(rf::WriteTravelwebExport, f));
        ASSERT_EQ(4u, travelweb.size());
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(56u, Fields(travelweb[i], '|').size()) << travelweb[i];
        EXPECT_EQ("", travelweb[3]);
        const std::vector<std::string> cendant = Lines(Write(rf::WriteCendantExport, f));
        ASSERT_EQ(5u, cendant.size());
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(static_cast<std::size_t>(20 * nights + 69), Fields(cendant[i], ',').size()) << cendant[i];
        EXPECT_EQ("", cendant[4]);
    }
}

// A result whose nights differ from the search's (and whose arrays are shorter) still gives the
// header's fields, padded with empty nights.
TEST_F(RoleExports, CendantKeepsTheSearchsNightsOnEveryLine) {
    RoleFixture f(3);
    f.results[0]->nNights = 1;
    f.results[0]->Slot(0)->pNightlyRates.resize(1);
    f.results[2]->nNights = 5;
    const std::vector<std::string> lines = Lines(Write(rf::WriteCendantExport, f));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(129u, Fields(lines[i], ',').size()) << lines[i];
    // The Galileo AAA subtotal of 300.00 over three nights: 100.00 each night and on average.
    EXPECT_NE(std::string::npos, lines[1].find(",550.00,,100.00,100.00,100.00,100.00,330.00,")) << lines[1];
}

TEST_F(RoleExports, OrbitzUserPartnerFields) {
    struct Case {
        const char* what;
        std::size_t row, field;  // field counted from 1
        const char* text;
    } cases[] = {
        {"alias HI:70315: chain", 0, 13, "HI"},        {"alias HI:70315: property", 0, 14, "70315"},
        {"alias 70315: chain", 1, 13, "XX"},           {"alias 70315: property", 1, 14, "70315"},
        {"no alias: chain", 2, 13, "XX"},              {"no alias: property", 2, 14, "XXXX"},
        {"Orbitz saver 240.00", 0, 5, "240.00"},       {"Orbitz code -1", 1, 5, "n/r"},
        {"Expedia special rate", 0, 7, "111.10"},      {"Expedia position 25: page 1", 0, 39, "1"},
        {"HotelsCom position 26: page 2", 0, 40, "2"}, {"Travelocity position 16: page 2", 0, 41, "2"},
        {"Orbitz position 21: page 2", 0, 38, "2"},    {"second Travelocity rating", 0, 27, "3"},
        {"Orbitz promotion and code", 0, 29, "PAB"},   {"no distance", 1, 28, "n/a"},
        {"row without result: X", 3, 15, "X"},         {"row without result: rating", 3, 25, "0"},
    };
    const RoleFixture f;
    const std::vector<std::string> lines = Lines(Write(rf::WriteOrbitzUserExport, f));
    for (const Case& c : cases) EXPECT_EQ(c.text, Fields(lines[c.row], ',')[c.field - 1]) << c.what;
    // Expedia's special-rate total went to field 7: the plain field 8 stays empty.
    EXPECT_EQ("", Fields(lines[0], ',')[7]);
    // Without the partners' slots their rate kinds (fields 29 to 31) are empty as well.
    RoleFixture none(2, 4);
    for (rf::ExportSite& site : none.in.sites) site.name = "Priceline";
    const std::vector<std::string> bare = Fields(Lines(Write(rf::WriteOrbitzUserExport, none))[0], ',');
    EXPECT_EQ(",,,S,S", bare[28] + "," + bare[29] + "," + bare[30] + "," + bare[31] + "," + bare[32]);
}

// Field 5 of an Orbitz total that holds a status code: a text only while the switch is on, and
// only when it has at least two characters.
TEST_F(RoleExports, OrbitzStatusTexts) {
    struct Case {
        std::uint8_t on;
        double code;
        const char* noRooms;
        const char* text;
    } cases[] = {{0, -1, "n/r", ""}, {1, -1, "n/r", "n/r"}, {1, -1, "x", ""},    {1, -3, "n/r", "n/m"},
                 {1, -4, "n/r", "n/l"}, {1, -5, "n/r", "n/h"}, {1, -6, "n/r", "m/l"}, {1, -2, "n/r", ""},
                 {1, -7, "n/r", ""}, {1, 0, "n/r", ""}};
    for (const Case& c : cases) {
        g_bOrbitzErrorCodes = c.on;
        g_strNoRoomsText = c.noRooms;
        RoleFixture f;
        f.results[0]->dOrbitzSaverTotal = c.code;
        const std::vector<std::string> lines = Lines(Write(rf::WriteOrbitzUserExport, f));
        EXPECT_EQ(c.text, Fields(lines[0], ',')[4]) << "code " << c.code << " switch " << int(c.on);
    }
}

// The stay is counted from the day of writing: a day later, both dates are a day later.
TEST_F(RoleExports, OrbitzUserDatesCountFromTheDayOfWriting) {
    RoleFixture f;
    auto dates = [&] {
        const std::vector<std::string> fields = Fields(Lines(Write(rf::WriteOrbitzUserExport, f))[0], ',');
        return fields[0] + " " + fields[1] + " " + fields[2];
    };
    EXPECT_EQ("03/05/2026 03/07/2026 03/09/2026", dates());
    f.in.now += 86400;
    EXPECT_EQ("03/05/2026 03/08/2026 03/10/2026", dates());
}

// When two sites match a partner, the later one counts.
TEST_F(RoleExports, PartnerSlotsTakeTheLastMatch) {
    const std::vector<std::string> names = {"Travelocity", "orbitz merchant", "HotelDiscounts", "TRAVELOCITY",
                                            "Orbitz",      "hotelscom",       "expedia"};
    const rf::PartnerSlots p = rf::OrbitzUserPartnerSlots(names);
    EXPECT_EQ(3, p.travelocity);
    EXPECT_EQ(4, p.orbitz);
    EXPECT_EQ(5, p.hotelsCom);
    EXPECT_EQ(-1, p.expedia);  // only "Expedia" itself, or "Expedia Merchant" in any case
}

TEST_F(RoleExports, TravelwebGroups) {
    RoleFixture f;
    f.in.pageNights = 5;  // the page's dates changed after the search: the averages keep its nights
    const std::vector<std::string> lines = Lines(Write(rf::WriteTravelwebExport, f));
    auto range = [&](std::size_t row, std::size_t first, std::size_t last) {
        const std::vector<std::string> fields = Fields(lines[row], '|');
        std::string out;
        for (std::size_t i = first; i <= last; ++i) out += (i > first ? "|" : "") + fields[i - 1];
        return out;
    };
    // The saver of 240.00 at 110.00 over two nights: 20.00 of extras.
    EXPECT_EQ("110.00|240.00|20.00|USD", range(0, 20, 23));
    EXPECT_EQ("HI|70315", range(0, 3, 4));
    EXPECT_EQ("XX|XXXX", range(1, 3, 4));  // a key without ':'
    // Hotel 102: no Orbitz alias (-1), an Expedia alias over an empty slot (-2, also in 37-38).
    EXPECT_EQ("-1|-1|-1|-1|-1|-1|-1|-1", range(1, 20, 27));
    EXPECT_EQ("-2|-2|-2|-2|-2", range(1, 28, 32));
    EXPECT_EQ("-2|-2|-1|-1", range(1, 37, 40));
    EXPECT_EQ("|||||||||", range(1, 47, 56));
    EXPECT_EQ("25|4|26|3.5", range(0, 37, 40));
    EXPECT_EQ("Saver room|$25 to 100%|Regular room|$25 to 100%|Two queens|72 hours", range(0, 47, 52));
    EXPECT_EQ("One king|Cancel by 6PM host inn time date of arrival to avoid charges", range(0, 53, 54));
    EXPECT_EQ("03/05/26 05:05:00|3/7/2026|3/9/2026", range(0, 13, 15));
}

TEST_F(RoleExports, CendantBlocks) {
    const RoleFixture f;
    const std::vector<std::string> lines = Lines(Write(rf::WriteCendantExport, f));
    const std::vector<std::string> header = Fields(lines[0], ',');
    auto block = [&](std::size_t row, const std::string& firstTitle, std::size_t count) {
        const std::size_t at = static_cast<std::size_t>(std::find(header.begin(), header.end(), firstTitle) - header.begin());
        const std::vector<std::string> fields = Fields(lines[row], ',');
        std::string out;
        for (std::size_t i = at; i < at + count; ++i) out += (i > at ? "," : "") + fields[i];
        return out;
    };
    // Two nights: LodgingCom 19 fields, of which only the (P) group of the LDP offer is filled.
    EXPECT_EQ("4,LC,P101,,,,,107.00,107.25,107.12,235.68,,,,,,,,", block(1, "LodgingCom Rating", 19));
    // Hotel 102's LodgingCom slot without an offer: "n/a" in its kind's group.
    EXPECT_EQ(",,,,,,,,,,,,n/a,n/a,n/a,n/a", block(2, "LodgingCom Rating", 19).substr(3));
    // Expedia's special rate fills (M); without the flag (hotel 103, no alias) the block is empty.
    EXPECT_EQ("4,100.00,1.00,50.50,111.10,,,,", block(1, "Expedia Rating", 9));
    EXPECT_EQ(",,,,,,,,", block(3, "Expedia Rating", 9));
    // Galileo: 32 fields; AAA's subtotal of 300.00 over two nights.
    EXPECT_EQ(",150.00,150.00,150.00,330.00", block(1, "Rate Description (AAA)", 5));
}

// An automated run appends: the four line writers add their lines, Cendant its header again.
TEST_F(RoleExports, AppendTwice) {
    RoleFixture f;
    f.in.automationRun = true;
    for (Writer writer : {Writer(rf::WriteOrbitzUserExport), Writer(rf::WriteTravelwebExport), Writer(VegasCom),
                          Writer(Nightly), Writer(rf::WriteCendantExport)}) {
        rf::StringExportSink sink;
        writer(f.in, f.role, sink);
        const std::string once = sink.text;
        sink.existed = true;
        writer(f.in, f.role, sink);
        EXPECT_EQ(once + once, sink.text);
    }
    EXPECT_EQ(2u, [&] {
        rf::StringExportSink sink;
        rf::WriteCendantExport(f.in, f.role, sink);
        rf::WriteCendantExport(f.in, f.role, sink);
        std::size_t n = 0;
        for (const std::string& line : Lines(sink.text)) n += line.starts_with("Average Rating,");
        return n;
    }());
}

// A missing location name writes nothing; an empty grid gives an empty text (Cendant: its header).
TEST_F(RoleExports, NamelessLocationAndEmptyGrid) {
    RoleFixture f;
    f.in.locationName.clear();
    for (Writer writer : {Writer(rf::WriteOrbitzUserExport), Writer(rf::WriteTravelwebExport), Writer(VegasCom),
                          Writer(Nightly), Writer(rf::WriteCendantExport)})
        EXPECT_EQ("", Write(writer, f));
    RoleFixture empty;
    empty.in.rows.clear();
    for (Writer writer : {Writer(rf::WriteOrbitzUserExport), Writer(rf::WriteTravelwebExport), Writer(VegasCom),
                          Writer(Nightly)})
        EXPECT_EQ("", Write(writer, empty));
    EXPECT_EQ(1u, Lines(Write(rf::WriteCendantExport, empty)).size());
}

// A result whose hotel is not in HotelMap: an empty Travelweb and Cendant line, no nightly lines,
// and an OrbitzUser line all the same (it reads the result only).
TEST_F(RoleExports, AResultWithoutItsHotelRecord) {
    RoleFixture f(2, 4);
    for (rf::ExportRow& row : f.in.rows) row.hotel = nullptr;
    f.in.rows.resize(1);
    EXPECT_EQ("\r\n", Write(rf::WriteTravelwebExport, f));
    EXPECT_EQ("", Write(VegasCom, f));
    EXPECT_EQ("", Write(Nightly, f));
    const std::vector<std::string> cendant = Lines(Write(rf::WriteCendantExport, f));
    ASSERT_EQ(2u, cendant.size());
    EXPECT_EQ("", cendant[1]);
    const std::vector<std::string> orbitz = Lines(Write(rf::WriteOrbitzUserExport, f));
    ASSERT_EQ(1u, orbitz.size());
    EXPECT_EQ("101", Fields(orbitz[0], ',')[14]);
}

// Three nights at one site give three VegasCom lines, dated check-in to check-in + 2.
TEST_F(RoleExports, NightlyLinesPerNight) {
    RoleFixture f(3, 1);
    const std::string text = Write(VegasCom, f);
    EXPECT_EQ(
        "Expedia,03-05-2026,\"Inn, Downtown\",03-07-2026,100.00\r\n"
        "Expedia,03-05-2026,\"Inn, Downtown\",03-08-2026,1.00\r\n"
        "Expedia,03-05-2026,\"Inn, Downtown\",03-09-2026,100.50\r\n",
        text.substr(0, text.find("\r\nExpedia,03-05-2026,The ") + 2));
    RoleFixture empty(3, 1);
    for (auto& r : empty.results) RoleFixture::Clear(*r->Slot(0));
    EXPECT_EQ("", Write(VegasCom, empty));
}

}  // namespace
