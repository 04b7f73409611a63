/*
 * Checks how the main dialog writes and reads its binary settings file and its one-shot auto-login
 * file, by comparing bytes at fixed offsets and then the members of freshly made dialogs. A filled
 * dialog saves a reference file; the tests cut, patch or re-version those bytes in memory, write
 * them back to the same path and load them into a new dialog. The dialogs of one test share a
 * temporary folder and an in-memory secret store, which is how a password saved by one dialog
 * reaches another although its field in the saved file is zeros.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/ConfFile.h"
#include "foundation/File.h"
#include "foundation/FileUtil.h"
#include "foundation/KeyStore.h"
#include "foundation/NameValue.h"
#include "foundation/SecretStore.h"
#include "foundation/Globals.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/SettingsFile.h"
#include "tests/platform/TestHelper.h"

namespace {

// A path that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncation matters because tests write a short cut over a longer file at the same path. The
// temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller loads it.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// True for whatever is at the path, be it a file, a folder or a FIFO; it does not try to open it.
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Builds a record from "Name=value" pairs separated by '|', such as "HotelID=101|UseHotel=TRUE".
// The caller owns the record and usually hands it on to a list.
std::unique_ptr<CNameValue> Record(const std::string& assignments) {
    auto rec = std::make_unique<CNameValue>();
    rec->ParseAssignments(assignments, '|');
    return rec;
}

// Overwrites two bytes, low byte first: 2030 is 0x07EE and is stored as EE 07. The string must
// already reach past `at` + 1, and `v` must fit in 16 bits.
void PutU16(std::string& bytes, std::size_t at, unsigned v) {
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>(v >> 8);
}

// Offsets in the golden file (2 sites, 3 hotel flags, L bytes of shown messages).
constexpr std::size_t kEmailAt = 367, kPasswordAt = 623, kConnectionLimitAt = 732, kColumn8At = 736, kMessagesAt = 757;

// Gives each test its own folder, secret store and recording view. Tests either save a filled
// dialog or plant bytes with Load, then look at the file, the store or a second dialog.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = temp.Path();
        ASSERT_FALSE(folder.empty());
        auto s = std::make_unique<rf::MemorySecretStore>();
        store = s.get();
        // The store now belongs to the global holder; `store` is only a borrowed pointer for
        // looking inside it.
        rf::SetSecrets(std::move(s));
    }
    // Replacing the global store destroys the one `store` points to, so the pointer must not be
    // used from here on. It also keeps saved passwords from reaching the next test.
    void TearDown() override { rf::SetSecrets(std::make_unique<rf::MemorySecretStore>()); }

    std::unique_ptr<CRoomfinchDlg> NewDialog() {
        auto d = std::make_unique<CRoomfinchDlg>(&view);
        d->m_strFolder = folder;
        // The default stay comes from the view's clock, not from the machine's, so the expected
        // default dates are fixed.
        d->SetDefaultDates(view.Timers().Now());
        return d;
    }

    // A dialog whose every saved member differs from its start-up value.
    std::unique_ptr<CRoomfinchDlg> Filled() {
        // Members left alone here, such as m_nRooms, m_bShowStars2, m_bGalileoAAA and
        // m_bTravelwebOption2, are checked later against their start-up values. Changing a value
        // here changes the golden bytes and the expectations of the cut and version tables.
        auto d = NewDialog();
        d->m_dPriceMin = 55.5;
        d->m_dPriceMax = 420.25;
        d->m_bHideOutOfRange = 0;
        d->m_CheckIn = SYSTEMTIME{2031, 7, 0, 14};
        d->m_CheckOut = SYSTEMTIME{2031, 7, 0, 17};
        d->m_nAdultsIndex = 1;
        d->m_nChildrenIndex = 2;
        d->m_nBedsIndex = 1;
        d->m_nLocationID = 1234;
        d->m_Placement.left = 20;
        d->m_Placement.top = 30;
        d->m_Placement.right = 1000;
        d->m_Placement.bottom = 700;
        d->m_Placement.minX = 3;
        d->m_Placement.minY = 4;
        d->m_Placement.maxX = -8;
        d->m_Placement.maxY = -8;
        d->m_Placement.showCmd = 3;
        d->m_nSortColumn = 4;
        d->m_bSortAscending = 0;
        d->m_nColumnWidth = {160, 81, 51, 52, 46, 57, 58, 61, 41, 105, 80, 55};
        // The width and use flag live in the site records when saved, but a load puts them in
        // SavedColumnWidths and SavedUseWebsite, keyed by TravelSiteID.
        d->TravelSites.Add(Record("TravelSiteID=7|ColumnWidth=66|UseWebsite=TRUE"));
        d->TravelSites.Add(Record("TravelSiteID=43|ColumnWidth=70|UseWebsite=FALSE"));
        d->m_bUseProxy = 1;
        d->m_strProxyHost = "proxy.example.test";
        d->m_nProxyPort = 3128;
        d->UserInfo.Set("Email", "user@roomfinch.test");
        d->UserInfo.Set("Password", "secret pw");
        d->UserInfo.Set("CurrencyName", "Euro");
        d->UserInfo.Set("CurrencyCode", "EUR");
        d->UserInfo.SetDouble("CurrencyRate", 0.92);
        d->m_bRememberPassword = 1;
        // The key field is set before the hotels are added, so that each can be found by its
        // HotelID.
        d->HotelMap.SetKeyField("HotelID");
        d->HotelMap.Add(Record("HotelID=101|UseHotel=TRUE"));
        d->HotelMap.Add(Record("HotelID=102|UseHotel=FALSE"));
        d->HotelMap.Add(Record("HotelID=103|UseHotel=TRUE"));
        d->m_nMaxSiteThreads = 8;
        d->m_bShowProgress = 0;
        d->m_nTipIndex = 3;
        d->m_bShowTips = 0;
        d->m_bShellIconsRefreshed = 1;
        d->ShownMessages.Set("17", "1");
        d->ShownMessages.Set("18", "1");
        d->m_bShowUnrated = 0;
        d->m_bShowStars1 = 0;
        d->m_bShowStars5 = 0;
        d->m_dDistanceMax = 12.5;
        // The empty second keyword shows that a blank keeps its place and the later ones do not
        // move up.
        d->m_strNameKeywords = {"Inn", "", "Suites", "Hotel"};
        d->m_bGalileoRD = 1;
        d->m_bGalileoCUX = 1;
        d->m_bGalileoWEBHTL = 1;
        d->m_bGalileoOption6 = 0;
        d->m_nOrbitzDepth = 1;
        d->m_nGalileoConcurrent = 7;
        d->m_nGalileoRadius = 15;
        d->m_bTravelwebOption1 = 1;
        d->m_bResultsView = 1;
        return d;
    }

    std::string Path() const { return SettingsFilePath(folder); }

    // The golden file, written by a filled dialog.
    std::string Golden() {
        // The dialog is gone after this statement, but its file stays on disk and its password
        // stays in the store under the email. Later loads in the same test therefore find "secret
        // pw" unless the test clears it.
        EXPECT_TRUE(Filled()->SaveSettings());
        return ReadBytes(Path());
    }

    // Loads `bytes` as the settings file into a fresh dialog; `prepare` may set members first.
    std::unique_ptr<CRoomfinchDlg> Load(const std::string& bytes, bool& result,
                                        const std::function<void(CRoomfinchDlg&)>& prepare = {}) {
        WriteBytes(Path(), bytes);
        auto d = NewDialog();
        // Runs before the load, so a test can tell a member the reader left alone from one it
        // reset to a default.
        if (prepare) prepare(*d);
        result = d->LoadSettings();
        return d;
    }

    std::size_t MessagesLength() {
        CMemFile block;
        Filled()->ShownMessages.Save(&block);
        // The saved block starts with a 4-byte length, which is not counted in L. The offsets
        // below add that 4 separately.
        return block.Data().size() - 4;
    }

    // Declared first, so the time zone is already UTC when the view and the dialogs are made, and
    // is put back after the view is gone.
    rf::test::ScopedEnv tz{"TZ", "UTC"};
    rf::test::TempFolder temp;
    rf::RecordingView view;
    // Ends with a separator, since file names are appended to it directly.
    std::string folder;
    rf::MemorySecretStore* store = nullptr;
};

}  // namespace

TEST_F(SettingsFile, GoldenFileIsWrittenByteForByteAndReadsBack) {
    std::string bytes = Golden();
    const std::size_t L = MessagesLength();
    // 1098 bytes do not depend on the contents, each site adds 16, each hotel flag 8, and the
    // messages add L. Two sites and three hotels make 1154 + L.
    ASSERT_EQ(bytes.size(), 1098 + 16 * 2 + 8 * 3 + L);

    std::string golden = ReadBytes(std::string(RF_FIXTURES_DIR) + "/settings/Roomfinch-2.75.dat");
    if (bytes != golden) {
        // The differing bytes are kept outside the test's own folder, which is removed afterwards,
        // so they can be compared with the fixture.
        WriteBytes(::testing::TempDir() + "Roomfinch-2.75.actual.dat", bytes);
        FAIL() << "the written file differs from tests/fixtures/settings/Roomfinch-2.75.dat";
    }
    // A few fields at their offsets, independent of the golden bytes.
    EXPECT_EQ(std::string(bytes.c_str()), "2.75");
    // The version text has a 100-byte field and the rest of it is zero filled.
    EXPECT_EQ(bytes.substr(4, 96), std::string(96, '\0'));
    EXPECT_EQ(static_cast<unsigned char>(bytes[108]), 7);  // check-in month
    EXPECT_EQ(static_cast<unsigned char>(bytes[172]), 3);  // show state
    EXPECT_EQ(std::string(bytes.c_str() + kEmailAt), "user@roomfinch.test");
    EXPECT_EQ(bytes.substr(kPasswordAt, 64), std::string(64, '\0'));
    EXPECT_EQ(static_cast<unsigned char>(bytes[kConnectionLimitAt]), 8);
    // Only the lowest byte of the length is compared, which works while L stays below 256.
    EXPECT_EQ(static_cast<unsigned char>(bytes[kMessagesAt]), L);
    struct stat st {};
    ASSERT_EQ(::stat(Path().c_str(), &st), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The lock file exists only while a save or load runs; one left behind here would mean the
    // lock was not released.
    EXPECT_FALSE(Exists(folder + "Roomfinch.Semaphore"));

    // The password went to the secret store only.
    std::string pw;
    EXPECT_EQ(store->Lookup(rf::SecretKind::Remembered, "user@roomfinch.test", pw), rf::SecretResult::Ok);
    EXPECT_EQ(pw, "secret pw");

    bool ok = false;
    auto d = Load(bytes, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(d->m_dPriceMin, 55.5);
    EXPECT_EQ(d->m_dPriceMax, 420.25);
    EXPECT_EQ(d->m_bHideOutOfRange, 0);
    EXPECT_EQ(d->m_CheckIn, (SYSTEMTIME{2031, 7, 0, 14}));
    EXPECT_EQ(d->m_CheckOut, (SYSTEMTIME{2031, 7, 0, 17}));
    EXPECT_EQ(d->m_nAdultsIndex, 1);
    EXPECT_EQ(d->m_nChildrenIndex, 2);
    EXPECT_EQ(d->m_nBedsIndex, 1);
    EXPECT_EQ(d->m_nRooms, 1);
    EXPECT_EQ(d->m_nLocationID, 1234);
    EXPECT_EQ(d->m_Placement.left, 20);
    EXPECT_EQ(d->m_Placement.bottom, 700);
    EXPECT_EQ(d->m_Placement.minY, 4);
    EXPECT_EQ(d->m_Placement.maxX, -8);
    EXPECT_EQ(d->m_Placement.showCmd, 3);
    EXPECT_EQ(d->m_nSortColumn, 4);
    EXPECT_EQ(d->m_bSortAscending, 0);
    EXPECT_EQ(d->m_nColumnWidth, (std::array<int, 12>{160, 81, 51, 52, 46, 57, 58, 61, 41, 105, 80, 55}));
    EXPECT_EQ(d->m_nSavedSiteCount, 2);
    EXPECT_EQ(d->SavedColumnWidths.GetInt("43"), 70);
    EXPECT_EQ(d->SavedUseWebsite.GetInt("7"), 1);
    EXPECT_EQ(d->SavedUseWebsite.GetInt("43"), 0);
    // A stored FALSE reads as 0, so the separate check shows that the entry itself was loaded.
    EXPECT_TRUE(d->SavedUseWebsite.Exists("43"));
    EXPECT_EQ(d->m_bUseProxy, 1);
    EXPECT_EQ(d->m_strProxyHost, "proxy.example.test");
    EXPECT_EQ(d->m_nProxyPort, 3128);
    EXPECT_EQ(d->m_strEmail, "user@roomfinch.test");
    EXPECT_EQ(d->m_strPassword, "secret pw");  // from the store
    EXPECT_EQ(d->m_bRememberPassword, 1);
    EXPECT_EQ(d->SavedUseHotel.GetCount(), 3u);
    EXPECT_EQ(d->SavedUseHotel.GetInt("102"), 0);
    EXPECT_EQ(d->SavedUseHotel.GetInt("103"), 1);
    EXPECT_EQ(d->m_nMaxSiteThreads, 8);
    EXPECT_EQ(d->m_bShowProgress, 0);
    EXPECT_EQ(d->m_nTipIndex, 3);
    EXPECT_EQ(d->m_bShowTips, 0);
    EXPECT_EQ(d->m_bShellIconsRefreshed, 1);
    EXPECT_EQ(d->ShownMessages.GetCount(), 2u);
    EXPECT_EQ(d->ShownMessages.Get("18"), "1");
    EXPECT_EQ(d->m_bShowUnrated, 0);
    EXPECT_EQ(d->m_bShowStars1, 0);
    EXPECT_EQ(d->m_bShowStars2, 1);
    EXPECT_EQ(d->m_bShowStars5, 0);
    EXPECT_EQ(d->m_dDistanceMax, 12.5);
    EXPECT_EQ(d->m_strNameKeywords, (std::array<std::string, 4>{"Inn", "", "Suites", "Hotel"}));
    EXPECT_EQ(d->UserInfo.Get("CurrencyName"), "Euro");
    EXPECT_EQ(d->UserInfo.Get("CurrencyCode"), "EUR");
    EXPECT_DOUBLE_EQ(d->UserInfo.GetDouble("CurrencyRate"), 0.92);
    EXPECT_EQ(d->m_bGalileoRD, 1);
    EXPECT_EQ(d->m_bGalileoAAA, 0);
    EXPECT_EQ(d->m_bGalileoCUX, 1);
    EXPECT_EQ(d->m_bGalileoWEBHTL, 1);
    EXPECT_EQ(d->m_bGalileoOption6, 0);
    EXPECT_EQ(d->m_nOrbitzDepth, 1);
    EXPECT_EQ(d->m_nGalileoConcurrent, 7);
    EXPECT_EQ(d->m_nGalileoRadius, 15);
    EXPECT_EQ(d->m_bTravelwebOption1, 1);
    EXPECT_EQ(d->m_bTravelwebOption2, 0);
    EXPECT_EQ(d->m_bResultsView, 1);
    EXPECT_FALSE(Exists(folder + "Roomfinch.Semaphore"));
}

// Each row cuts the golden file after `length` bytes (offsets relative to the end of the shown
// messages block count from kMessagesAt + 4 + L).
TEST_F(SettingsFile, ShortFilesLoadWhatTheirFieldsAllow) {
    const std::string golden = Golden();
    const std::size_t L = MessagesLength();
    // With the golden contents this is 761 + L, and the file ends 393 bytes further on. The rows
    // below count from here, so they hold whatever the length of the messages.
    const std::size_t after = kMessagesAt + 4 + L;  // the rating filter
    struct Cut {
        std::size_t length;
        bool result;
        std::function<void(const CRoomfinchDlg&)> check;
        const char* what;
    };
    // Rows run in file order. Each cut falls inside or just after a field, and the check looks at
    // the last value that was complete and the first that was not.
    const Cut cuts[] = {
        {0, false, [](auto& d) { EXPECT_EQ(d.m_nLocationID, 1); }, "empty file"},
        {120, false,
         [](auto& d) {
             EXPECT_EQ(d.m_CheckIn, (SYSTEMTIME{2031, 7, 0, 14}));
             EXPECT_EQ(d.m_nAdultsIndex, 0);
         },
         "dates only"},
        {175, false,
         [](auto& d) {
             // The result is false although most of the head was taken: the four bytes of the show
             // state start at 172, so 175 leaves them one short while everything before them is
             // loaded.
             EXPECT_EQ(d.m_nLocationID, 1234);
             EXPECT_EQ(d.m_nBedsIndex, 1);
             EXPECT_EQ(d.m_Placement.maxY, -8);  // read, though the caller does not apply it
             EXPECT_EQ(d.m_Placement.showCmd, 0);
         },
         "head less one byte"},
        {176, true,
         [](auto& d) {
             // 176 bytes are the whole head, the shortest length that gives true. What follows is
             // missing and keeps its start-up value.
             EXPECT_EQ(d.m_Placement.showCmd, 3);
             EXPECT_EQ(d.m_bHideOutOfRange, 1);
         },
         "whole head"},
        {180, true,
         [](auto& d) {
             EXPECT_EQ(d.m_bHideOutOfRange, 0);
             EXPECT_EQ(d.m_nSortColumn, 0);
         },
         "inside the sort column: stop"},
        {kPasswordAt + 64 + 1 + 10, true,
         [](auto& d) {
             // The password comes from the store, where the golden save put it. The cut lies past
             // the email, the password field and the one-byte remember flag, which is all the
             // lookup needs.
             EXPECT_EQ(d.m_strPassword, "secret pw");
             EXPECT_EQ(d.m_nMaxSiteThreads, 6);
         },
         "inside the empty containers: stop"},
        {kColumn8At + 2, true,
         [](auto& d) {
             EXPECT_EQ(d.m_nMaxSiteThreads, 8);
             // Column 8 has three outcomes: 41 when its four bytes are complete, 61 when the cut
             // falls inside them, and 40 when the version is too old to have the field.
             EXPECT_EQ(d.m_nColumnWidth[8], 61);  // width of column 7
             EXPECT_EQ(d.m_bShowProgress, 1);
             EXPECT_EQ(d.m_nTipIndex, 0);
             EXPECT_EQ(d.m_bShowTips, 1);
             EXPECT_EQ(d.m_bShellIconsRefreshed, 0);
             EXPECT_EQ(d.ShownMessages.GetCount(), 0u);
         },
         "inside column 8: the early fields go on with their short values"},
        {kColumn8At + 4, true,
         [](auto& d) {
             EXPECT_EQ(d.m_nColumnWidth[8], 41);
             EXPECT_EQ(d.m_bShowProgress, 1);
         },
         "column 8 read"},
        {kMessagesAt + 6, true, [](auto& d) { EXPECT_EQ(d.ShownMessages.GetCount(), 0u); },
         "inside the shown messages: stop"},
        {after + 10, true,
         [](auto& d) {
             // Ten bytes hold two whole 4-byte flags, both 0, and half of the third. The half flag
             // and those after it count as 1, and reading does not go on to column 6, which takes
             // 55.
             EXPECT_EQ(d.ShownMessages.GetCount(), 2u);
             EXPECT_EQ(d.m_bShowUnrated, 0);
             EXPECT_EQ(d.m_bShowStars1, 0);
             EXPECT_EQ(d.m_bShowStars2, 1);  // cut inside it: 1
             EXPECT_EQ(d.m_bShowStars5, 1);
             EXPECT_EQ(d.m_nColumnWidth[6], 55);
         },
         "inside the rating filter: each missing value 1"},
        {after + 24 + 4 + 3, true,
         [](auto& d) {
             // The filter's 24 bytes and column 6's 4 are complete, so column 6 is 58. Only 3 of
             // the distance's 8 bytes are left, which gives 0 and not a partly read number.
             EXPECT_EQ(d.m_nColumnWidth[6], 58);
             EXPECT_EQ(d.m_dDistanceMax, 0);
             EXPECT_EQ(d.m_strNameKeywords[0], "");
         },
         "inside the distance: 0, stop"},
        {after + 36 + 64 + 10, true,
         [](auto& d) {
             EXPECT_EQ(d.m_dDistanceMax, 12.5);
             // Each keyword has 64 bytes, starting 36 bytes after the messages. The first is whole
             // and the second has 10 of its bytes, so "Suites" and "Hotel" are never reached.
             EXPECT_EQ(d.m_strNameKeywords[0], "Inn");
             EXPECT_EQ(d.m_strNameKeywords[1], "");
             EXPECT_EQ(d.m_strNameKeywords[2], "");
         },
         "inside the name filters: stop"},
        {after + 292 + 12, true,
         [](auto& d) {
             // A site flag takes 8 bytes, so 12 bytes hold site 7 and half of site 43; the half
             // entry is dropped.
             EXPECT_TRUE(d.SavedUseWebsite.Exists("7"));
             EXPECT_FALSE(d.SavedUseWebsite.Exists("43"));
         },
         "inside the site flags: stop"},
        {after + 308 + 40, true,
         [](auto& d) {
             // The rate is the last 8 of this block's 44 bytes, so 40 bytes leave it half there.
             // It is then not set at all, so a check for its presence tells it from a real rate.
             EXPECT_EQ(d.UserInfo.Get("CurrencyCode"), "EUR");
             EXPECT_FALSE(d.UserInfo.Exists("CurrencyRate"));
         },
         "inside the currency rate: stop"},
        {after + 352 + 2, true,
         [](auto& d) {
             // One byte per option: two bytes cover RD and AAA, and the cut comes before CUX.
             // Option 6 ends as 1, its default, where the whole file would give 0.
             EXPECT_EQ(d.m_bGalileoRD, 1);
             EXPECT_EQ(d.m_bGalileoCUX, 0);  // the missing one
             EXPECT_EQ(d.m_bGalileoWEBHTL, 0);
             EXPECT_EQ(d.m_bGalileoOption6, 1);
             EXPECT_EQ(d.m_nOrbitzDepth, 0);
         },
         "inside the Galileo options: defaults, the missing one 0"},
        {after + 358 + 2, true, [](auto& d) { EXPECT_EQ(d.m_nOrbitzDepth, 0); }, "inside the Orbitz depth"},
        {after + 362 + 4 + 1, true,
         [](auto& d) {
             // Depth and concurrency are whole 4-byte values and are kept; one byte of the radius
             // is not enough, so 25 replaces the saved 15.
             EXPECT_EQ(d.m_nOrbitzDepth, 1);
             EXPECT_EQ(d.m_nGalileoConcurrent, 7);
             EXPECT_EQ(d.m_nGalileoRadius, 25);
         },
         "inside the radius: 25"},
        {after + 370 + 4 + 2, true,
         [](auto& d) {
             EXPECT_EQ(d.m_nColumnWidth[1], 81);
             EXPECT_EQ(d.m_nColumnWidth[2], 50);
         },
         "inside column 2: stop"},
        {after + 379, true,
         [](auto& d) {
             EXPECT_EQ(d.m_bTravelwebOption1, 1);
             EXPECT_EQ(d.m_bTravelwebOption2, 0);
             EXPECT_EQ(d.m_nColumnWidth[3], 50);
         },
         "inside the Travelweb options"},
        {after + 384 + 4, true,
         [](auto& d) {
             EXPECT_EQ(d.m_nColumnWidth[3], 52);
             EXPECT_EQ(d.m_dPriceMax, 9.0);  // left as it was
             EXPECT_EQ(d.m_bResultsView, 0);
         },
         "inside the upper price"},
        {after + 392, true,
         [](auto& d) {
             EXPECT_EQ(d.m_dPriceMax, 420.25);
             EXPECT_EQ(d.m_bResultsView, 0);  // left as it was
         },
         "without the results view"},
    };
    for (const Cut& c : cuts) {
        ASSERT_LE(c.length, golden.size()) << c.what;
        bool ok = !c.result;
        // 9.0 is neither the saved 420.25 nor a value the reader sets, so finding it afterwards
        // proves that the upper price was not touched.
        auto d = Load(golden.substr(0, c.length), ok, [](CRoomfinchDlg& d) { d.m_dPriceMax = 9.0; });
        EXPECT_EQ(ok, c.result) << c.what;
        c.check(*d);
        EXPECT_FALSE(Exists(folder + "Roomfinch.Semaphore")) << c.what;
    }
}

// Whatever byte the file ends at, loading ends cleanly, TRUE exactly when the whole head is there,
// and the next save writes a whole file again.
TEST_F(SettingsFile, ACutAtAnyByteLoadsWithoutFault) {
    const std::string golden = Golden();
    for (std::size_t length = 0; length <= golden.size(); ++length) {
        // Starts as the opposite of the expected result, so the check below cannot pass on a value
        // that was never set.
        bool ok = length < kSettingsHeadSize;
        auto d = Load(golden.substr(0, length), ok);
        ASSERT_EQ(ok, length >= kSettingsHeadSize) << length;
        // The save is tried at every 97th length and at the full one, while the load is tried at
        // each length.
        if (length % 97 == 0 || length == golden.size()) {
            ASSERT_TRUE(d->SaveSettings()) << length;
            CMemFile block;
            d->ShownMessages.Save(&block);
            // The size depends on what the shortened load brought in: hotel flags are written back
            // from the saved ones even though no hotel is loaded, and the messages block counts
            // without its 4-byte length.
            EXPECT_EQ(ReadBytes(Path()).size(),
                      1098 + 16 * d->TravelSites.GetCount() + 8 * d->SavedUseHotel.GetCount() + block.Data().size() - 4)
                << length;
        }
    }
}

// The rest of the file stays in the newest layout and only the version text changes, so a field
// that keeps its default was skipped because of the version and not for lack of bytes.
TEST_F(SettingsFile, OlderVersionsReadOnlyTheFieldsOfTheirGates) {
    const std::string golden = Golden();
    struct Gate {
        const char* version;
        std::function<void(const CRoomfinchDlg&)> check;
    };
    // Versions compare as numbers: "1.9" reads the shown messages that "1.47" does not. Text that
    // is no number gets the oldest treatment, and "9.5", above the current 2.75, reads everything.
    const Gate gates[] = {
        {"1.47",
         [](auto& d) {
             EXPECT_EQ(d.m_nMaxSiteThreads, 8);
             EXPECT_EQ(d.m_nColumnWidth[8], 40);  // the constants' width
             EXPECT_EQ(d.m_bShowProgress, 1);
             EXPECT_EQ(d.m_bShowTips, 1);
         }},
        {"1.9",
         [](auto& d) {
             EXPECT_EQ(d.m_bShellIconsRefreshed, 1);
             EXPECT_EQ(d.ShownMessages.GetCount(), 2u);
             EXPECT_EQ(d.m_bShowUnrated, 1);
             EXPECT_EQ(d.m_nColumnWidth[6], 55);
         }},
        {"2.18",
         [](auto& d) {
             EXPECT_EQ(d.m_dDistanceMax, 12.5);
             EXPECT_EQ(d.SavedUseWebsite.GetCount(), 2u);
             EXPECT_FALSE(d.UserInfo.Exists("CurrencyName"));
             EXPECT_EQ(d.m_bGalileoOption6, 1);
         }},
        {"2.22",
         [](auto& d) {
             EXPECT_EQ(d.m_bGalileoOption6, 0);
             EXPECT_EQ(d.m_nOrbitzDepth, 1);
             EXPECT_EQ(d.m_nGalileoConcurrent, 5);
             EXPECT_EQ(d.m_nGalileoRadius, 25);
         }},
        {"2.57",
         [](auto& d) {
             EXPECT_EQ(d.m_dPriceMax, 420.25);
             EXPECT_EQ(d.m_bResultsView, 0);
         }},
        {"not a number",
         [](auto& d) {
             EXPECT_EQ(d.m_nMaxSiteThreads, 8);
             EXPECT_EQ(d.m_nColumnWidth[8], 40);
         }},
        {"9.5", [](auto& d) { EXPECT_EQ(d.m_bResultsView, 1); }},
    };
    for (const Gate& g : gates) {
        std::string bytes = golden;
        // The whole field is cleared first, so no characters of "2.75" remain behind a shorter
        // version such as "1.9".
        std::memset(bytes.data(), 0, 100);
        std::memcpy(bytes.data(), g.version, std::strlen(g.version));
        bool ok = false;
        auto d = Load(bytes, ok);
        EXPECT_TRUE(ok) << g.version;
        SCOPED_TRACE(g.version);
        g.check(*d);
    }
}

TEST_F(SettingsFile, StayDatesOutsideTheRangeTakeTheStartUpDefaults) {
    const std::string golden = Golden();
    // Two weeks after the clock's date, for one night.
    const SYSTEMTIME defaultIn{2024, 3, 0, 18}, defaultOut{2024, 3, 0, 19};  // the clock is 2024-03-04
    struct Dates {
        unsigned year, month, day;
        bool kept;
    };
    // Years 2009 to 2099 are kept if the day exists: 2012-02-29 does, 2011-02-29 does not.
    // 2021-05-01 is kept although it is before the clock's date, so being in the past is no reason
    // to replace a date.
    const Dates cases[] = {
        {2021, 5, 1, true},    {2099, 12, 31, true}, {2009, 1, 1, true},  {2012, 2, 29, true},
        {2008, 12, 31, false}, {2100, 1, 1, false},  {2030, 0, 5, false}, {2030, 13, 5, false},
        {2030, 4, 31, false},  {2011, 2, 29, false}, {2030, 6, 0, false}, {65535, 65535, 65535, false},
    };
    for (const Dates& c : cases) {
        std::string bytes = golden;
        // The file stores month, day, year, each in two bytes, unlike the year-first order of
        // SYSTEMTIME.
        PutU16(bytes, 108, c.month);
        PutU16(bytes, 110, c.day);
        PutU16(bytes, 112, c.year);
        bool ok = false;
        auto d = Load(bytes, ok);
        EXPECT_TRUE(ok);
        SYSTEMTIME given{static_cast<std::uint16_t>(c.year), static_cast<std::uint16_t>(c.month), 0,
                         static_cast<std::uint16_t>(c.day)};
        EXPECT_EQ(d->m_CheckIn, c.kept ? given : defaultIn) << c.year << "-" << c.month << "-" << c.day;
        // Each date is judged on its own: with check-in at 2099-12-31 the check-out still stays at
        // 2031-07-17.
        EXPECT_EQ(d->m_CheckOut, (SYSTEMTIME{2031, 7, 0, 17}));  // the valid check-out stays
    }
    std::string bytes = golden;
    PutU16(bytes, 114, 0);  // check-out month 0
    bool ok = false;
    auto d = Load(bytes, ok);
    EXPECT_EQ(d->m_CheckIn, (SYSTEMTIME{2031, 7, 0, 14}));
    EXPECT_EQ(d->m_CheckOut, defaultOut);
}

TEST_F(SettingsFile, WidthsAtZeroTakeTheirDefaultsAndLongTextsAreCut) {
    auto d = Filled();
    d->m_nColumnWidth[5] = 0;
    d->m_nColumnWidth[6] = -3;
    d->m_nColumnWidth[1] = 0;
    d->m_nColumnWidth[3] = -1;
    d->m_strProxyHost = std::string(200, 'h');
    ASSERT_TRUE(d->SaveSettings());
    bool ok = false;
    auto r = Load(ReadBytes(Path()), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(r->m_nColumnWidth[5], 50);
    // A stored width of zero or less in column 6 comes back as 45, while the same column absent
    // from the file takes 55; the two cases have separate defaults.
    EXPECT_EQ(r->m_nColumnWidth[6], 45);
    EXPECT_EQ(r->m_nColumnWidth[1], 50);
    EXPECT_EQ(r->m_nColumnWidth[3], 50);
    // The first 127 characters survive the trip and the rest are dropped, without failing the
    // save.
    EXPECT_EQ(r->m_strProxyHost, std::string(127, 'h'));
}

TEST_F(SettingsFile, AClearPasswordOfAnOlderFileMovesToTheStore) {
    std::string bytes = Golden();
    // Golden has just stored "secret pw" under this email; without removing it the test could not
    // tell which source the loaded password came from.
    store->Clear(rf::SecretKind::Remembered, "user@roomfinch.test");
    // Writes 12 characters without a terminator; the zeros already in the 64-byte field end the
    // text.
    std::memcpy(bytes.data() + kPasswordAt, "old clear pw", 12);
    bool ok = false;
    auto d = Load(bytes, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(d->m_strPassword, "old clear pw");
    std::string pw;
    EXPECT_EQ(store->Lookup(rf::SecretKind::Remembered, "user@roomfinch.test", pw), rf::SecretResult::Ok);
    EXPECT_EQ(pw, "old clear pw");
    // The file keeps its layout and everything else, with the password field zeroed at once.
    std::string after = ReadBytes(Path());
    EXPECT_EQ(after.size(), bytes.size());
    EXPECT_EQ(after.substr(kPasswordAt, 64), std::string(64, '\0'));
    std::memset(bytes.data() + kPasswordAt, 0, 12);
    // After blanking the same 12 bytes in the expected copy, the rest must be identical: the load
    // rewrites the file but changes only the password field.
    EXPECT_EQ(after, bytes);

    // Not remembered: the password is used for this run but not stored.
    std::memcpy(bytes.data() + kPasswordAt, "not kept", 8);
    // The flag is the byte right after the 64-byte password field.
    bytes[kPasswordAt + 64] = 0;  // remember flag
    store->Clear(rf::SecretKind::Remembered, "user@roomfinch.test");
    d = Load(bytes, ok);
    EXPECT_EQ(d->m_strPassword, "not kept");
    EXPECT_EQ(store->Size(), 0u);
}

TEST_F(SettingsFile, SavingForgetsThePasswordUnlessRememberedAndNoKeyringIsToldOnce) {
    auto d = Filled();
    ASSERT_TRUE(d->SaveSettings());
    EXPECT_EQ(store->Size(), 1u);
    d->m_bRememberPassword = 0;
    ASSERT_TRUE(d->SaveSettings());
    // Saving with the flag off removes the entry left by the earlier save; it does not merely skip
    // writing a new one.
    EXPECT_EQ(store->Size(), 0u);

    store->SetAvailable(false);
    d->m_bRememberPassword = 1;
    // Without a keyring the save still succeeds. The notice is raised by two saves but handed out
    // once: taking it clears it, so the second call gives false.
    ASSERT_TRUE(d->SaveSettings());
    ASSERT_TRUE(d->SaveSettings());
    EXPECT_TRUE(rf::TakeNoKeyringNotice());
    EXPECT_FALSE(rf::TakeNoKeyringNotice());
    bool ok = false;
    auto r = Load(ReadBytes(Path()), ok);
    EXPECT_EQ(r->m_strPassword, "");  // nothing was remembered
    EXPECT_EQ(r->m_bRememberPassword, 1);
}

TEST_F(SettingsFile, SavedHotelFlagsOfHotelsNotLoadedAreKept) {
    ASSERT_TRUE(Filled()->SaveSettings());
    bool ok = false;
    auto d = Load(ReadBytes(Path()), ok);
    ASSERT_TRUE(ok);
    // The start-up save runs before any location is loaded.
    ASSERT_TRUE(d->SaveSettings());
    auto r = Load(ReadBytes(Path()), ok);
    // The dialog loaded three flags but no hotels. Saving only the hotels in HotelMap would have
    // lost all of them, so the saved flags are written as well.
    EXPECT_EQ(r->SavedUseHotel.GetCount(), 3u);
    EXPECT_EQ(r->SavedUseHotel.GetInt("102"), 0);

    // A loaded hotel's current flag wins over the saved one; new hotels default to shown.
    r->HotelMap.SetKeyField("HotelID");
    // Neither record has a UseHotel value. Applying the flags gives 102 the saved FALSE, and 200,
    // which has no saved flag, becomes shown.
    r->HotelMap.Add(Record("HotelID=102|Name=A"));
    r->HotelMap.Add(Record("HotelID=200|Name=B"));
    r->ApplyHotelUseFlags();
    EXPECT_FALSE(r->HotelMap.Lookup("102")->GetBool("UseHotel"));
    EXPECT_TRUE(r->HotelMap.Lookup("200")->GetBool("UseHotel"));
    r->HotelMap.Lookup("102")->SetBool("UseHotel", 1);
    ASSERT_TRUE(r->SaveSettings());
    auto s = Load(ReadBytes(Path()), ok);
    // Saved 101 and 103, the changed 102 and the new 200 make four; 102 is merged, not written
    // twice.
    EXPECT_EQ(s->SavedUseHotel.GetCount(), 4u);
    EXPECT_EQ(s->SavedUseHotel.GetInt("102"), 1);
    EXPECT_EQ(s->SavedUseHotel.GetInt("200"), 1);
    EXPECT_EQ(ReadBytes(Path()).size(), 1098 + 8 * 4 + MessagesLength());  // no sites loaded
}

TEST_F(SettingsFile, MissingFileOrFolderFailsQuietly) {
    auto d = NewDialog();
    EXPECT_FALSE(d->LoadSettings());
    EXPECT_EQ(d->m_nLocationID, 1);
    d->m_strFolder = folder + "missing/";
    EXPECT_FALSE(d->SaveSettings());
    // Saving does not create the folder it was pointed at.
    EXPECT_FALSE(Exists(folder + "missing"));
}

TEST_F(SettingsFile, AFifoInPlaceOfAFileIsPassedOverAtOnce) {
    // Each reader of a file the start-up opens, with a FIFO in its place; none may wait for a
    // writer that never comes (an open for reading would block until one does).
    const std::string conf = folder + "roomfinch.conf", keys = folder + "keystore.txt";
    struct Case {
        std::string path;
        // Run on another thread by reference capture, so `conf`, `keys` and `folder` must outlive
        // the reader; they do, since each round waits for its result.
        std::function<bool()> read;  // what the reader reports
    } cases[] = {
        {SettingsFilePath(folder), [&] { return NewDialog()->LoadSettings(); }},
        {AutoLoginFilePath(folder), [&] { return NewDialog()->LoadAutoLogin(); }},
        {conf, [&] { return rf::ConfFile().Load(conf); }},
        {keys, [&] { return rf::KeyStore(keys).Read("HKEY_CURRENT_USER\\Software", "x").has_value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(::mkfifo(c.path.c_str(), 0600), 0);
        auto reading = std::async(std::launch::async, c.read);
        // A blocked reader must be released before get(), or the whole run would hang there.
        // Opening the write end succeeds because the reader is waiting, and closing it gives the
        // reader end of file; O_NONBLOCK keeps this open from blocking in turn if the reader has
        // gone.
        if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the reader waits on the FIFO";
            // A writer that opens and closes lets the blocked reader see the end.
            ::close(::open(c.path.c_str(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_FALSE(reading.get());  // noted like a file that cannot be read
        EXPECT_FALSE(Exists(folder + "Roomfinch.Semaphore"));  // the lock is not held
        ::unlink(c.path.c_str());
    }
}

TEST_F(SettingsFile, ASaveCutShortLeavesTheOldFileWhole) {
    auto d = Filled();
    ASSERT_TRUE(d->SaveSettings());
    const std::string before = ReadBytes(Path());
    // The disk fills up 300 bytes into the next save: a file-size limit fails every write past it.
    d->m_dPriceMin = 1.0;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // back afterwards.
    rlimit cut = saved;
    cut.rlim_cur = 300;
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, the write fails
    // with an error that the save can report.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &cut), 0);
    // The result is only kept here. The checks come after the limit and the handler are back,
    // since the limit applies to every file the process writes, the test's own output included.
    const bool written = d->SaveSettings();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(Path()), before);
    // New contents go to a file whose name starts with "Roomfinch.dat.", and a failed save must
    // remove it again.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().rfind("Roomfinch.dat.", 0), std::string::npos)
            << entry.path() << " left behind";
}

TEST_F(SettingsFile, AutoLoginFileIsReadOnceAndHoldsNoPassword) {
    auto d = NewDialog();
    d->m_strEmail = "upd@roomfinch.test";
    d->m_strPassword = "handed";
    d->m_bRememberPassword = 1;
    ASSERT_TRUE(d->SaveAutoLogin());
    const std::string path = AutoLoginFilePath(folder);
    std::string bytes = ReadBytes(path);
    // The email takes bytes 0 to 255, the password 256 to 319, and the remember flag is byte 320.
    ASSERT_EQ(bytes.size(), kAutoLoginSize);
    EXPECT_EQ(std::string(bytes.c_str()), "upd@roomfinch.test");
    EXPECT_EQ(bytes.substr(256, 64), std::string(64, '\0'));
    EXPECT_EQ(bytes[320], 1);

    // The handed password travels through the store and not the file, and one load uses up both:
    // the file is deleted and the entry removed, so the second load below fails.
    auto r = NewDialog();
    ASSERT_TRUE(r->LoadAutoLogin());
    EXPECT_EQ(r->m_strEmail, "upd@roomfinch.test");
    EXPECT_EQ(r->m_strPassword, "handed");
    EXPECT_EQ(r->m_bRememberPassword, 1);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(store->Size(), 0u);  // the hand-off entry was taken
    EXPECT_FALSE(r->LoadAutoLogin());

    // An older file with the password in clear.
    std::memcpy(bytes.data() + 256, "clear", 5);
    WriteBytes(path, bytes);
    auto o = NewDialog();
    ASSERT_TRUE(o->LoadAutoLogin());
    EXPECT_EQ(o->m_strPassword, "clear");

    // A short file: deleted, FALSE; the login dialog shows.
    WriteBytes(path, bytes.substr(0, 300));
    auto s = NewDialog();
    // 300 bytes end inside the password field, before the remember flag, so the flag stays 0. The
    // file is deleted even though it could not be used.
    EXPECT_FALSE(s->LoadAutoLogin());
    EXPECT_EQ(s->m_bRememberPassword, 0);
    EXPECT_FALSE(Exists(path));
}

TEST_F(SettingsFile, LoadingWritesItsStepsToTheStartUpTrace) {
    const std::string golden = Golden();
    // The trace settings are process-wide, so they are put back at the end; otherwise later tests
    // would work with a folder that no longer exists.
    const std::string savedFolder = g_strProgramFolder;
    const int savedId = g_nSessionLogId;
    g_strProgramFolder = folder;
    g_nSessionLogId = 4242;
    g_bStartupTrace = true;
    bool ok = false;
    Load(golden, ok);
    Load(golden.substr(0, 100), ok);
    g_bStartupTrace = false;
    // The record loaders add lines of their own; only the settings reader's count here.
    std::istringstream lines(ReadBytes(StartupDebugPath(4242)));
    std::string trace, line;
    // getline removes the "\n" but keeps the "\r", so adding "\n" back restores the "\r\n" endings
    // the expected text is built with.
    while (std::getline(lines, line))
        if (line.rfind("CRoomfinchDlg::LoadSettings(): ", 0) == 0) trace += line + "\n";
    g_strProgramFolder = savedFolder;
    g_nSessionLogId = savedId;
    std::string expected;
    // The first "Start" to "End true" is the whole file. The second run has only 100 of the 176
    // head bytes, so it stops after step 1 and ends with false.
    for (const char* step : {"Start", "1", "2", "3", "3.1", "3.2", "3.3", "3.4", "3.5", "4", "5", "6", "7", "8", "9",
                             "End true", "Start", "1", "End false"})
        expected += std::string("CRoomfinchDlg::LoadSettings(): ") + step + "\r\n";
    EXPECT_EQ(trace, expected);
}
