/*
 * Checks the queue file format from both sides, turning bytes into queue items and items back into
 * bytes, against golden files kept with the fixtures. Parsed contents are flattened into lines of
 * text, so one vector comparison covers the items and the include-nearby value. Damaged inputs are
 * made by cutting or patching a copy of the golden bytes in memory. The offsets used follow a
 * layout of a 4-byte count, 353-byte entries and a 4-byte trailer.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "batch/QueueFile.h"
#include "tests/platform/TestHelper.h"

namespace {

const std::string kFixtures = std::string(RF_FIXTURES_DIR) + "/batch/";

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

rf::QueueFileContents Read(const std::string& bytes) {
    std::istringstream in(bytes);
    return rf::ReadQueueFile(in, bytes.size());
}

// The five flags are joined as digits in the order aaa, aarp, amex, corp, fullSearch, so 10101
// means aaa, amex and fullSearch are set.
std::string Describe(const QueueItem& q) {
    std::ostringstream out;
    out << q.LocationID << "|" << q.name << "|" << q.state << "|" << q.country << "|" << q.advanceDays << "|" << q.nights
        << "|" << q.adults << "|" << q.status << "|" << int(q.aaa) << int(q.aarp) << int(q.amex) << int(q.corp)
        << int(q.fullSearch);
    return out.str();
}

std::vector<std::string> Describe(const rf::QueueFileContents& c) {
    std::vector<std::string> out;
    for (const QueueItem& q : c.items) out.push_back(Describe(q));
    out.push_back("nearby " + std::to_string(c.includeNearby));
    return out;
}

// Overwrites four existing bytes, lowest byte first, so the string must already reach at + 4. The
// cast to unsigned keeps the shifts well defined for negative values such as -5.
void PutInt(std::string& bytes, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}

TEST(QueueFile, ReadsAndWritesTheGoldenFileByteForByte) {
    const std::string golden = Slurp(kFixtures + "two-searches.queue");
    const rf::QueueFileContents c = Read(golden);
    EXPECT_EQ(Describe(c), (std::vector<std::string>{"1|Demoville|Demo State|Demoland|7|1|2|0|00000",
                                                     "1|Demoville|Demo State|Demoland|8|3|1|0|10101", "nearby 0"}));
    std::vector<rf::QueueFileRow> rows;
    // Rows point into c.items, so c must stay alive and unchanged while they are in use. The
    // status text is supplied here because the parsed contents do not carry it.
    for (const QueueItem& q : c.items) rows.push_back({&q, "waiting"});
    EXPECT_EQ(rf::QueueFileBytes(rows, c.includeNearby != 0), golden);
    // Through a file as well.
    rf::test::TempFolder folder;
    ASSERT_TRUE(rf::SaveQueueFileBytes(folder.Path() + "q.queue", rows, false));
    EXPECT_EQ(Slurp(folder.Path() + "q.queue"), golden);
    rf::QueueFileContents again;
    ASSERT_TRUE(rf::LoadQueueFileContents(folder.Path() + "q.queue", again));
    EXPECT_EQ(Describe(again), Describe(c));
}

TEST(QueueFile, TheStoredStatusIsNotKeptAndTextsAreSavedZeroFilled) {
    QueueItem q;
    q.name = std::string(200, 'N');  // more than the field holds
    q.state = "S";
    q.status = kQueueFinished;
    // Both texts exceed their fields: 200 characters go into 128 bytes and 80 into 64. Each is cut
    // to leave room for a zero byte, giving 127 and 63 characters.
    const std::string bytes = rf::QueueFileBytes({{&q, std::string(80, 'x')}}, true);
    ASSERT_EQ(bytes.size(), 4 + rf::kQueueEntryBytes + 4);
    EXPECT_EQ(bytes.substr(8, 128), std::string(127, 'N') + '\0');
    EXPECT_EQ(bytes.substr(4 + 132, 64), "S" + std::string(63, '\0'));
    EXPECT_EQ(bytes.substr(4 + 272, 64), std::string(63, 'x') + '\0');
    const rf::QueueFileContents c = Read(bytes);
    ASSERT_EQ(c.items.size(), 1u);
    EXPECT_EQ(c.items[0].name, std::string(127, 'N'));
    EXPECT_EQ(c.items[0].status, kQueueWaiting);
    EXPECT_EQ(c.includeNearby, 1);
}

TEST(QueueFile, ReadsTheOlderLayoutWithAndWithoutItsTrailer) {
    // The name holds the single byte E9, which must come back unchanged rather than converted to
    // UTF-8. The empty state also has to survive.
    const std::vector<std::string> want = {"5|Old Town|OS|Oldland|21|2|2|0|00000", "6|Caf\xE9 City||Oldland|0|1|3|0|00000",
                                           "nearby 1"};
    // The marker read after the last entry takes the 4-byte trailer, so include-nearby reads 1 either way.
    for (const char* name : {"old-layout.queue", "old-layout-no-trailer.queue"})
        EXPECT_EQ(Describe(Read(Slurp(kFixtures + name))), want) << name;
}

TEST(QueueFile, BadFilesGiveWhatTheyHoldAndNeverMore) {
    const std::string golden = Slurp(kFixtures + "two-searches.queue");
    const std::string first = "1|Demoville|Demo State|Demoland|7|1|2|0|00000";
    std::string hugeCount = golden;
    PutInt(hugeCount, 0, std::numeric_limits<std::int32_t>::max());
    std::string negativeCount = golden;
    PutInt(negativeCount, 0, -5);
    std::string noNul = golden;
    for (std::size_t i = 0; i < 128; ++i) noNul[8 + i] = 'A';
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> want;
    };
    // A cut at 345 bytes into the second entry keeps it with cleared flags, while a cut at 350
    // drops it. A huge count still yields the two entries present and the stored trailer 0. Where
    // the trailer is not reached, include-nearby falls back to 1.
    const std::vector<Case> cases = {
        {"empty", "", {"nearby 1"}},
        {"count cut short", golden.substr(0, 3), {"nearby 1"}},
        {"second entry cut short", golden.substr(0, 4 + 353 + 100), {first, "nearby 1"}},
        {"flags of the second entry cut short", golden.substr(0, 4 + 353 + 350), {first, "nearby 1"}},
        {"marker of the second entry cut short", golden.substr(0, 4 + 353 + 345),
         {first, "1|Demoville|Demo State|Demoland|8|3|1|0|00000", "nearby 1"}},
        {"trailer missing", golden.substr(0, 4 + 2 * 353), {first, "1|Demoville|Demo State|Demoland|8|3|1|0|10101", "nearby 1"}},
        {"huge count", hugeCount, {first, "1|Demoville|Demo State|Demoland|8|3|1|0|10101", "nearby 0"}},
        {"negative count", negativeCount, {"nearby 1"}},
        {"a name without its zero byte", noNul, {"1|" + std::string(127, 'A') + "|Demo State|Demoland|7|1|2|0|00000",
                                                 "1|Demoville|Demo State|Demoland|8|3|1|0|10101", "nearby 0"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(Read(c.bytes)), c.want) << c.name;
}

TEST(QueueFile, AFileThatCannotBeOpenedIsFalseAndChangesNothing) {
    rf::QueueFileContents c;
    // 7 is neither the fallback 1 nor the golden file's 0, so a failed load that touched the
    // contents would show.
    c.includeNearby = 7;
    EXPECT_FALSE(rf::LoadQueueFileContents("/nonexistent/x.queue", c));
    EXPECT_EQ(c.includeNearby, 7);
    QueueItem q;
    EXPECT_FALSE(rf::SaveQueueFileBytes("/nonexistent/x.queue", {{&q, "waiting"}}, true));
    EXPECT_FALSE(rf::SaveQueueFileBytes("", {{&q, "waiting"}}, true));
}

}  // namespace
