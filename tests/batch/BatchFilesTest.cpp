/*
 * Checks the readers of the Orbitz and Travelweb transaction texts and the writers of their result
 * files. The reader tests dump the rows as sorted text for a golden file, and feed damaged input
 * with a fixed row count and a time bound. The writer tests build rows by hand in Rows, save the
 * list twice to one path in a temporary folder and compare the appended text with a golden file.
 * The last tests count the writes that reach a recording file, and start this same program twice
 * as helpers that append to one file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "batch/OrbitzFiles.h"
#include "batch/ResultFile.h"
#include "batch/TravelwebFiles.h"
#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "platform/Folders.h"
#include "platform/Process.h"
#include "tests/platform/TestHelper.h"

using namespace rf;
using namespace std::chrono_literals;

namespace {

const std::string kFixtures = std::string(RF_FIXTURES_DIR) + "/batch/";

// Compares with a golden file; RF_WRITE_GOLDEN=1 writes it instead (to be read over before it is
// committed).
void ExpectGolden(const std::string& name, const std::string& text) {
    const std::string path = kFixtures + name;
    // The stream is a temporary, closed at the end of this statement, so the comparison below
    // already reads the new text. Only the presence of the variable counts: a value of 0 turns
    // writing on as well.
    if (std::getenv("RF_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(text, ReadFileText(path)) << name;
}

// Every row's keys and values, sorted, one row a line.
std::string Dump(const std::vector<std::unique_ptr<CNameValue>>& rows) {
    // A row with A=1 and B=2 gives "A=1;B=2"; a row without pairs still gives its line end, so it
    // shows in the golden file.
    std::string out;
    for (const auto& row : rows) {
        bool first = true;
        for (const auto* pair : row->SortedPairs()) {
            if (!first) out += ';';
            first = false;
            out += pair->first + "=" + CNameValue::Unwrap(pair->second);
        }
        out += "\n";
    }
    return out;
}

// Declared first in a test, so that the zone is set before a date is read.
struct LaTime {
    test::ScopedEnv tz{"TZ", "America/Los_Angeles"};  // the stays cross the change to summer time
};

// Owns the rows a test builds by hand. They are on the heap, so the reference Add returns stays
// good while later calls grow the vector.
struct Rows {
    std::vector<std::unique_ptr<CNameValue>> owned;
    CNameValue& Add(std::initializer_list<std::pair<const char*, const char*>> texts) {
        owned.push_back(std::make_unique<CNameValue>());
        for (const auto& [k, v] : texts) owned.back()->Set(k, v);
        return *owned.back();
    }
    // The pointers are lent: Rows must outlive the list, and a row added afterwards isn't in it.
    std::vector<const CNameValue*> List() const {
        std::vector<const CNameValue*> list;
        for (const auto& r : owned) list.push_back(r.get());
        return list;
    }
};

// The settings this file's tests change go back afterwards.
struct Switches {
    // Runs also when a failed ASSERT leaves the test early, since that is a plain return.
    ~Switches() { ResetGlobals(); }
};

}  // namespace

TEST(OrbitzTransactionFile, ReadsBackToBackStays) {
    LaTime tz;
    auto rows = ReadOrbitzInputFile(kFixtures + "orbitz-stays.txt");
    ExpectGolden("orbitz-stays.rows", Dump(rows));
    // An ASSERT and not an EXPECT, as the indexing below would run past the end of a shorter
    // vector.
    ASSERT_GE(rows.size(), 3u);
    // HI 58093 from 03/14/2008, three stays of two nights.
    EXPECT_EQ(rows[0]->Get("OrbitzInternalAlias"), "HI:58093");
    // Each stay begins on the day the one before it ends: 14 to 16, 16 to 18, then 18 to 20 March.
    EXPECT_EQ(rows[0]->Get("CheckinDate") + " " + rows[0]->Get("CheckoutDate"), "03/14/2008 03/16/2008");
    EXPECT_EQ(rows[1]->Get("CheckinDate") + " " + rows[1]->Get("CheckoutDate"), "03/16/2008 03/18/2008");
    EXPECT_EQ(rows[2]->Get("CheckinDate") + " " + rows[2]->Get("CheckoutDate"), "03/18/2008 03/20/2008");
    EXPECT_TRUE(ReadOrbitzInputFile(kFixtures + "no-such-file.txt").empty());
}

// The fourth field of a line is the number of stays and the fifth the nights of each, so
// 1000000000 stays stop at kMaxStaysPerLine, while 2 stays of 2000000000 nights give 2 rows. The
// megabyte of x pushes the other fields one place on, which leaves "1" where the date belongs, and
// no row comes of it. The text of NULs is built with its length, as a plain literal would end at
// the first one.
TEST(OrbitzTransactionFile, DamagedInputGivesWhatReadsAndEnds) {
    LaTime tz;
    struct Case {
        std::string text;
        std::size_t rows;
    } cases[] = {
        {"", 0},
        {std::string("\0\0\0", 3), 0},
        {"HI\t1\t03/14/2008\t1000000000\t1\n", static_cast<std::size_t>(kMaxStaysPerLine)},  // a count held in check
        {"HI\t1\t03/14/2008\t2\t2000000000\n", 2},  // nights beyond any calendar: read, nothing breaks
        {std::string(1 << 20, 'x') + "\tHI\t1\t03/14/2008\t1\n", 0},  // a 1 MB line of nothing
        {"HI\t1\t03/14/2008\t1\t1", 1},  // no line end at the end of the file
        {"\xFF\xFE\t\x80\t03/14/2008\t1\t1\n", 1},
    };
    for (const Case& c : cases) {
        // The steady clock isn't moved when the system time is set during the run.
        const auto start = std::chrono::steady_clock::now();
        // At most 40 bytes of the text are printed on a failure, since one case is a megabyte
        // long.
        EXPECT_EQ(ReadOrbitzTransactions(c.text).size(), c.rows) << c.text.substr(0, 40);
        // Catches a reader whose work grows with the count in the text rather than with the rows
        // it gives.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }
}

TEST(OrbitzResultsFile, TheLineOfEachKindOfRow) {
    // Stands before the first change of a global, so the reset happens wherever the test leaves.
    Switches reset;
    Rows rows;
    // A finished row with every site priced; its location holds a comma, which shifts the later
    // fields of its line (kept: the peer reads the lines so).
    CNameValue& f = rows.Add({{"Status", "F"}, {"SearchDate", "03/20/2008"}, {"CheckinDate", "03/14/2008"},
                              {"CheckoutDate", "03/16/2008"}, {"Location", "Las Vegas, NV"}, {"ChainCode", "HI"},
                              {"PropertyID", "58093"}, {"OrbitzRateCode", "PEGS"}, {"TravelocityStars", "3"}});
    f.SetInt("HotelID", 1001);
    // The first element spells out std::pair and so sets the type of the whole list; its number
    // must be written as a double. With 225 the list would hold ints, and 210.5 would become 210.
    for (auto [k, v] : {std::pair{"OrbitzSaver", 225.0}, {"OrbitzSaverAve", 100.0}, {"OrbitzSaverExtra", 25.0},
                        {"OrbitzRegular", 264.0}, {"OrbitzRegularAve", 80.0}, {"OrbitzRegularExtra", 24.0},
                        {"ExpediaTotal", 210.5}, {"ExpediaExtras", 20.25}, {"HRNTotal", 199.99}, {"HRNExtras", 15.0},
                        {"HotelsComStars", 3.5}, {"TravelocityTotal", 205.0}, {"TravelocityExtras", 18.0},
                        {"Distance", 2.345}})
        f.SetDouble(k, v);
    f.SetInt("ExpediaSpecialRate", 1);
    f.SetInt("ExpediaStars", 4);
    f.SetInt("OrbitzPromotion", 1);
    f.SetInt("HRNPromotion", 1);
    // The same prices with Expedia's special rate off, the Orbitz rates as codes, no distance.
    CNameValue& g = rows.Add({{"Status", "f"}, {"SearchDate", "03/20/2008"}, {"CheckinDate", "03/16/2008"},
                              {"CheckoutDate", "03/18/2008"}, {"Location", "Las Vegas"}, {"ChainCode", "HI"},
                              {"PropertyID", "58093"}});
    g.SetInt("HotelID", 1001);
    g.SetDouble("ExpediaTotal", 210.5);
    g.SetInt("ExpediaSpecialRate", 0);
    g.SetDouble("OrbitzSaver", -1);
    g.SetDouble("OrbitzSaverAve", -1);
    g.SetDouble("OrbitzRegular", -104);
    g.SetDouble("OrbitzRegularAve", -104);
    // A code can be stored through SetInt or SetDouble; this row has both, so the writer meets
    // either form.
    g.SetInt("HRNTotal", -2);
    g.SetDouble("Distance", -1);
    // An unknown hotel.
    CNameValue& h = rows.Add({{"Status", "H"}, {"SearchDate", "03/20/2008"}, {"CheckinDate", "03/18/2008"},
                              {"CheckoutDate", "03/20/2008"}, {"ChainCode", "ZZ"}, {"PropertyID", "1"}});
    // These columns hold a dash as text, which is not the same as a key that is absent.
    for (const char* key : {"Location", "HotelID", "OrbitzSaver", "OrbitzSaverAve", "OrbitzRegular", "OrbitzRegularAve",
                            "ExpediaTotal", "HRNTotal", "TravelocityTotal", "OrbitzPromotion"})
        h.Set(key, "-");
    h.SetDouble("Distance", -1);
    // The page-level codes of the Orbitz engine, as the merge copies them.
    CNameValue& c = rows.Add({{"Status", "F"}, {"ChainCode", "MC"}, {"PropertyID", "2"}});
    // Only the two averages are set, so this line also pins what is written where OrbitzSaver and
    // OrbitzRegular are absent.
    c.SetDouble("OrbitzSaverAve", -3);
    c.SetDouble("OrbitzRegularAve", -5);
    c.SetDouble("Distance", 0);
    // These three rows carry just a status and a chain code, so a line made from one of them is
    // known in the golden file by its UU, PP or RR.
    rows.Add({{"Status", "U"}, {"ChainCode", "UU"}});
    rows.Add({{"Status", "P"}, {"ChainCode", "PP"}});
    rows.Add({{"Status", "R"}, {"ChainCode", "RR"}});

    test::TempFolder dir;
    const std::string path = dir.Path() + "results.txt";
    const std::vector<const CNameValue*> list = rows.List();
    // The last argument is the folder of the lock file, which is looked for below under the name
    // Roomfinch.Semaphore.
    ASSERT_TRUE(WriteOrbitzResults(path, list, dir.Path()));
    // The golden file thus holds the same rows twice: first as written with the switches
    // untouched, then with the texts for the codes.
    g_bOrbitzErrorCodes = 1;  // the codes' texts; a text shorter than two characters stays out
    g_strNoMappingText = "x";
    ASSERT_TRUE(WriteOrbitzResults(path, list, dir.Path()));  // saving again appends the same rows
    ExpectGolden("orbitz-results.txt", ReadFileText(path));
    EXPECT_FALSE(FileExists(dir.Path() + "Roomfinch.Semaphore"));  // the lock is let go
    // The folder of the lock exists and the folder of the results doesn't, so the false comes from
    // opening the results file.
    EXPECT_FALSE(WriteOrbitzResults(dir.Path() + "no-folder/results.txt", list, dir.Path()));
}

TEST(TravelwebTransactionFile, ReadsSevenFields) {
    LaTime tz;
    auto rows = LoadTransactionFile(kFixtures + "travelweb-stays.txt");
    ExpectGolden("travelweb-stays.rows", Dump(rows));
    ASSERT_GE(rows.size(), 1u);
    EXPECT_EQ(rows[0]->Get("TravelwebAverage"), "129.00");
    EXPECT_EQ(rows[0]->Get("TravelwebTotal"), "1290.00");
    EXPECT_EQ(rows[0]->GetInt("Nights"), 2);
    // The extras are what the total holds beyond the nights at the average rate: 1290.00 - 2 *
    // 129.00 = 1032.00.
    EXPECT_DOUBLE_EQ(rows[0]->GetDouble("TravelwebExtras"), 1032.0);
    // The same file with LF line ends and no blank lines reads the same.
    std::string lf = ReadFileText(kFixtures + "travelweb-stays.txt");
    std::string plain;
    for (char c : lf)
        if (c != '\r') plain += c;
    // Dumps hold the keys as well as the values, so a CR left at the end of a field or a key too
    // many would show.
    EXPECT_EQ(Dump(ReadTravelwebTransactions(plain)), Dump(rows));
}

// A line counts as a row here whatever its fields hold, and only an empty line is dropped:
// "||||||", an empty line and "|" give 2 rows, and a megabyte of y without a separator still gives
// 1. The text with a NUL inside is built with its length of 5, and the NUL doesn't end the row.
TEST(TravelwebTransactionFile, DamagedInputGivesWhatReadsAndEnds) {
    struct Case {
        std::string text;
        std::size_t rows;
    } cases[] = {
        {"", 0},
        {"||||||\n\n|\n", 2},  // lines of nothing but separators are rows of empty fields
        {std::string(1 << 20, '|') + "AB\n", 1},
        {std::string(1 << 20, 'y'), 1},
        {std::string("A\0B|1", 5), 1},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadTravelwebTransactions(c.text).size(), c.rows);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }
}

TEST(TravelwebResultsFile, TheLineOfEachKindOfRow) {
    Rows rows;
    CNameValue& f = rows.Add({{"Status", "F"}, {"ChainCode", "AB"}, {"PropertyID", "77"},
                              {"RoomfinchHotelName", "Desert Rose Hotel & Casino"}, {"Address", "3570 Las Vegas Blvd S"},
                              {"City", "Las Vegas"}, {"State", "NV"}, {"Zip", "89109"}, {"Country", "USA"},
                              {"Location", "Las Vegas"}, {"Guests", "2"}, {"SearchDate", "05/01/08 10:11:12"},
                              {"CheckinDate", "2008-05-01"}, {"CheckoutDate", "2008-05-03"},
                              {"TravelwebAverage", "129.00"}, {"TravelwebTotal", "1290.00"},
                              {"OrbitzSaverRoomType", "King room"}, {"OrbitzRegularRoomType", "Two queens"},
                              {"ExpediaRoomType", "Deluxe"}, {"ExpediaCancellationPolicy", "24 hours"},
                              {"TravelocityRoomType", "Standard"}, {"TravelocityCancellationPolicy", "none"},
                              {"HRNRoomType", "Suite"}, {"HRNCancellationPolicy", "48 hours"}});
    f.SetInt("HotelID", 1001);
    for (auto [k, v] : {std::pair{"OrbitzRank", 3.0}, {"OrbitzSaver", 225.0}, {"OrbitzSaverAve", 100.0},
                        {"OrbitzSaverExtra", 25.0}, {"OrbitzRegular", 264.0}, {"OrbitzRegularAve", 120.0},
                        {"OrbitzRegularExtra", 24.0}, {"ExpediaAverage", 110.0}, {"ExpediaTotal", 250.0},
                        {"ExpediaExtras", 30.0}, {"HRNAverage", 99.5}, {"HRNTotal", 220.0}, {"HRNExtras", 21.0},
                        {"HotelsComStars", 3.5}, {"TravelocityAverage", 105.0}, {"TravelocityTotal", 230.0}})
        f.SetDouble(k, v);
    f.SetInt("ExpediaSpecialRate", 1);
    f.SetDouble("ExpediaRank", 4);
    f.SetInt("ExpediaStars", 4);
    f.SetDouble("HotelsComRank", 2);
    // Travelocity's special rate is 0 where Expedia's is 1, so one line covers both values of the
    // flag.
    f.SetInt("TravelocitySpecialRate", 0);
    f.SetDouble("TravelocityStars", 3);
    // No Orbitz saver rate (its average's text stands where "USD" would), codes elsewhere, no stars.
    CNameValue& n = rows.Add({{"Status", "f"}, {"ChainCode", "CD"}, {"PropertyID", "88"}, {"Guests", "1"},
                              {"TravelwebAverage", "99"}, {"TravelwebTotal", "198"}});
    n.SetInt("HotelID", 1002);
    // The same code goes into prices, flags and stars, so the golden line shows how each kind of
    // column writes it.
    for (const char* k : {"OrbitzSaver", "OrbitzSaverAve", "OrbitzSaverExtra", "ExpediaAverage", "ExpediaTotal",
                          "ExpediaExtras", "ExpediaSpecialRate", "TravelocityAverage", "TravelocityTotal",
                          "TravelocitySpecialRate", "TravelocityStars"})
        n.SetInt(k, -2);
    // A code other than the -2 of the saver rate, so a writer that mixed up the saver and regular
    // columns would change the golden text.
    for (const char* k : {"OrbitzRegular", "OrbitzRegularAve", "OrbitzRegularExtra"}) n.SetInt(k, -8);
    n.SetDouble("HRNAverage", 80.0);
    n.SetDouble("HRNTotal", 160.0);
    // Zero is an amount, not a code: HRN is the one site priced in this row, and its extras must
    // come out as such.
    n.SetDouble("HRNExtras", 0.0);
    // An unknown hotel.
    CNameValue& h = rows.Add({{"Status", "H"}, {"ChainCode", "ZZ"}, {"PropertyID", "1"}, {"Guests", "1"},
                              {"TravelwebAverage", "50"}, {"TravelwebTotal", "100"}});
    for (const char* k : {"HotelID", "Address", "City", "State", "Zip", "Country", "Location", "OrbitzSaver",
                          "OrbitzSaverAve", "OrbitzSaverExtra", "OrbitzRegular", "OrbitzRegularAve",
                          "OrbitzRegularExtra", "ExpediaAverage", "ExpediaTotal", "ExpediaExtras",
                          "ExpediaSpecialRate", "HRNAverage", "HRNTotal", "HRNExtras", "TravelocityAverage",
                          "TravelocityTotal", "TravelocitySpecialRate", "TravelocityStars"})
        h.Set(k, "-");
    // As in the Orbitz test, the chain code alone tells whether a row with one of these statuses
    // got a line.
    rows.Add({{"Status", "L"}, {"ChainCode", "LL"}});
    rows.Add({{"Status", "U"}, {"ChainCode", "UU"}});
    rows.Add({{"Status", "P"}, {"ChainCode", "PP"}});

    test::TempFolder dir;
    const std::string path = dir.Path() + "results.txt";
    const std::vector<const CNameValue*> list = rows.List();
    // The same list is saved with the flag off and then on, so the golden file shows one after the
    // other what the flag adds.
    ASSERT_TRUE(SaveTravelwebResults(path, list, false, dir.Path()));
    ASSERT_TRUE(SaveTravelwebResults(path, list, true, dir.Path()));  // after a top-hotel run: every row
    ExpectGolden("travelweb-results.txt", ReadFileText(path));
}

namespace {

// A file that records each write.
class RecordingFile final : public CFile {
public:
    std::size_t Read(void*, std::size_t) override { return 0; }
    // An override hides the base's other functions of this name, which is why the using
    // declaration below brings them back.
    bool Write(const void* data, std::size_t n) override {
        // Recorded before success is decided, so a failed write is in the list too. With failFrom
        // at 2, the first write leaves a size of 1 and succeeds, and the second leaves 2 and
        // fails, as would a later one.
        writes.emplace_back(static_cast<const char*>(data), n);
        return !failFrom || writes.size() < failFrom;
    }
    using CFile::Write;
    std::vector<std::string> writes;
    std::size_t failFrom = 0;  // the write that fails, counted from 1; 0 for none
};

// Counts line ends, so a last line cut before its end adds nothing.
std::size_t Lines(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

}  // namespace

TEST(BatchResultFile, WritesInPiecesOfTenRows) {
    Rows rows;
    for (int i = 0; i < 25; ++i) rows.Add({{"Status", "F"}, {"ChainCode", "HI"}});
    const std::vector<const CNameValue*> list = rows.List();
    RecordingFile file;
    // The braces pair the test of whether a row gets a line with the function that makes the line;
    // status F passes the test, so the 25 rows give 25 lines.
    ASSERT_TRUE(WriteResultLines(file, list, {IsOrbitzResultRow, OrbitzResultLine}));
    ASSERT_EQ(file.writes.size(), 3u);  // after row index 10, after row index 20, at the end
    // Row indexes 0 to 10 make 11 lines, 11 to 20 make 10, and 21 to 24 the last 4. The first
    // piece is longer because index 0 doesn't end a piece.
    EXPECT_EQ(Lines(file.writes[0]), 11u);
    EXPECT_EQ(Lines(file.writes[1]), 10u);
    EXPECT_EQ(Lines(file.writes[2]), 4u);

    RecordingFile failing;
    failing.failFrom = 2;
    EXPECT_FALSE(WriteResultLines(failing, list, {IsOrbitzResultRow, OrbitzResultLine}));
    EXPECT_EQ(failing.writes.size(), 2u);  // nothing more after the failed write
}

namespace {

// The row the helper of the test below writes, with its tag as chain code and a long location, so
// that a write could cut a line short.
std::unique_ptr<CNameValue> TaggedRow(const std::string& tag) {
    auto row = std::make_unique<CNameValue>();
    row->Set("Status", "F");
    row->Set("ChainCode", tag);
    row->Set("Location", std::string(3000, 'x'));
    return row;
}

// Appends twelve lines of its row, twenty times, to RF_TEST_OUT.
int AppendResults() {
    // The process that starts this mode must set the three RF_TEST variables, since getenv gives
    // null for a missing one and a string can't be made from null.
    auto row = TaggedRow(std::getenv("RF_TEST_TAG"));
    // Twelve pointers to the one row, which this function owns until it returns.
    const std::vector<const CNameValue*> list(12, row.get());
    const std::string folder = std::getenv("RF_TEST_FOLDER");
    // A failed save ends the helper with 3, which the parent sees as an exit code other than 0.
    for (int i = 0; i < 20; ++i)
        if (!WriteOrbitzResults(std::getenv("RF_TEST_OUT"), list, folder)) return 3;
    return 0;
}
// Made while the program starts, so the mode is known in the child as well; the name must match
// the one passed to HelperOptions below.
const test::HelperMode kAppendResults("append-orbitz-results", AppendResults);

}  // namespace

TEST(BatchResultFile, TwoProcessesAppendingUnderTheLockNeverMixLines) {
    test::TempFolder dir;
    const std::string out = dir.Path() + "results.txt";
    // Both helpers are started before either is waited for, so that their saves can overlap.
    std::vector<pid_t> pids;
    for (const char* tag : {"AA", "BB"})
        pids.push_back(StartProcess({ExecutablePath()},
                                    test::HelperOptions("append-orbitz-results", {"RF_TEST_FOLDER=" + dir.Path(),
                                                                                 "RF_TEST_OUT=" + out,
                                                                                 std::string("RF_TEST_TAG=") + tag})));
    for (pid_t pid : pids) {
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitProcess(pid, 60s), 0);
    }
    // Made from the same TaggedRow as in the helpers, so the file can be matched byte for byte.
    const std::string a = OrbitzResultLine(*TaggedRow("AA")), b = OrbitzResultLine(*TaggedRow("BB"));
    const std::string text = ReadFileText(out);
    std::size_t as = 0, bs = 0;
    for (std::size_t at = 0; at < text.size();) {
        // Near the end of the text compare shortens the length to what is left, so a last line cut
        // short matches neither.
        const bool isA = text.compare(at, a.size(), a) == 0, isB = text.compare(at, b.size(), b) == 0;
        ASSERT_TRUE(isA || isB) << "a mixed line at byte " << at;
        as += isA;
        bs += isB;
        // One step fits both kinds, since the tags have two letters each and the rest of the two
        // lines is equal.
        at += a.size();
    }
    // 12 lines a save times 20 saves is 240 for each process, so a lost or overwritten save fails
    // here even if no line is mixed.
    EXPECT_EQ(as, 240u);
    EXPECT_EQ(bs, 240u);
}
