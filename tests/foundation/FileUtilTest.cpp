/*
 * Exercises the semaphore lock file, the startup trace and the file helpers on real files, with a
 * fresh TempFolder for almost every test. The lock tests swap the lock's sleep for a counting
 * hook, so a CountedSleep has to exist before LockSemaphoreFile is called and outlive that call.
 * Contention is tried both with a second process and with threads of this one. The trace test
 * works through global variables and puts them back, because later tests run in the same process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/ConfFile.h"
#include "foundation/FileUtil.h"
#include "foundation/KeyStore.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/NameValue.h"
#include "platform/Folders.h"
#include "tests/platform/TestHelper.h"

using namespace std::chrono_literals;
using rf::test::TempFolder;

namespace {

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next line runs. An existing file is truncated; binary mode keeps line ends as given.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Counts the waits of the lock instead of sleeping them (or sleeps a short real time).
class CountedSleep {
public:
    explicit CountedSleep(std::chrono::milliseconds real = 0ms) {
        // The hook holds a pointer to this object, so the object must stay in place while the hook
        // is installed. With the default of 0ms a wait is only counted and costs no time.
        SetSemaphoreSleep([this, real](std::chrono::milliseconds ms) {
            {
                // The mutex covers the counters alone and is released before the real sleep, so
                // waiting threads do not queue behind each other's sleeps.
                std::lock_guard<std::mutex> lock(mu_);
                ++waits_;
                total_ += ms;
            }
            if (real.count()) std::this_thread::sleep_for(real);
        });
    }
    // Removes the hook while the mutex and the counters still exist; a wait after that would touch
    // a destroyed object.
    ~CountedSleep() { SetSemaphoreSleep(nullptr); }
    int Waits() {
        std::lock_guard<std::mutex> lock(mu_);
        return waits_;
    }
    std::chrono::milliseconds Total() {
        std::lock_guard<std::mutex> lock(mu_);
        return total_;
    }

private:
    std::mutex mu_;
    int waits_ = 0;
    std::chrono::milliseconds total_{0};
};

const char kLockText[] = "Roomfinch Semaphore File.";

}  // namespace

TEST(SemaphoreLock, FreeLockIsTakenAtOnce) {
    TempFolder dir;
    CountedSleep sleep;
    LockSemaphoreFile(dir.Path());
    EXPECT_EQ(sleep.Waits(), 0);
    EXPECT_EQ(ReadFileText(dir.Path() + "Roomfinch.Semaphore"), kLockText);
    UnlockSemaphoreFile(dir.Path());
    EXPECT_FALSE(FileExists(dir.Path() + "Roomfinch.Semaphore"));
    UnlockSemaphoreFile(dir.Path());  // no lock file: nothing happens
}

TEST(SemaphoreLock, StaleLockIsTakenOverAfterFiftyWaits) {
    TempFolder dir;
    // This text differs from kLockText, so the content check below proves that the file was
    // written anew and not just left in place.
    WriteFile(dir.Path() + "Roomfinch.Semaphore", "left behind by a copy that crashed");
    CountedSleep sleep;
    LockSemaphoreFile(dir.Path());
    EXPECT_EQ(sleep.Waits(), 50);
    // 50 waits adding up to 10000 ms means 200 ms per wait on average, checked here without
    // spending ten seconds.
    EXPECT_EQ(sleep.Total(), 10000ms);
    EXPECT_EQ(ReadFileText(dir.Path() + "Roomfinch.Semaphore"), kLockText);
    UnlockSemaphoreFile(dir.Path());
}

TEST(SemaphoreLock, FolderThatCannotHoldTheFileIsPassedOver) {
    CountedSleep sleep;
    LockSemaphoreFile("/nonexistent-folder-of-roomfinch-tests/");
    EXPECT_EQ(sleep.Waits(), 0);
}

TEST(SemaphoreLock, SecondProcessWaitsForTheFirst) {
    TempFolder dir;
    pid_t pid =
        rf::StartProcess({rf::ExecutablePath()},
                         rf::test::HelperOptions("hold-lock", {"RF_TEST_FOLDER=" + dir.Path(), "RF_TEST_HOLD_MS=300"}));
    ASSERT_GT(pid, 0);
    // Without this the parent could reach the lock first, find it free and never wait.
    ASSERT_TRUE(rf::test::WaitForFile(dir.Path() + "held", 10000));
    // At 10 ms per wait the 300 ms hold lasts about 30 waits, below the 50 after which a lock
    // counts as stale. With no real sleep, 50 waits would pass at once and the held lock would be
    // taken over.
    CountedSleep sleep(10ms);
    LockSemaphoreFile(dir.Path());
    // The helper let go before this process got the lock, and this process waited for it.
    EXPECT_TRUE(FileExists(dir.Path() + "released"));
    EXPECT_GT(sleep.Waits(), 0);
    EXPECT_LT(sleep.Waits(), 50);
    EXPECT_EQ(ReadFileText(dir.Path() + "Roomfinch.Semaphore"), kLockText);
    UnlockSemaphoreFile(dir.Path());
    EXPECT_EQ(rf::WaitProcess(pid, 10s), 0);
}

TEST(SemaphoreLock, ThreadsNeverHoldItTogether) {
    TempFolder dir;
    CountedSleep sleep(5ms);  // 50 waits take far longer than all the other holds together
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    // Four threads with ten holds of about 1 ms make some 40 ms of holding, against 250 ms for 50
    // waits of 5 ms.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                SemaphoreLock lock(dir.Path());
                // fetch_add returns the value before the addition, so anything but 0 means another
                // thread is inside as well.
                if (inside.fetch_add(1) != 0) overlap = true;
                std::this_thread::sleep_for(1ms);
                inside.fetch_sub(1);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_FALSE(overlap);
}

TEST(StartupTrace, AppendsPerLogNumberAndRecordLoadsTraceThemselves) {
    TempFolder dir;
    // The trace files go to this folder, so it points at the temporary one for the test and is
    // restored below.
    std::string savedFolder = g_strProgramFolder;
    g_strProgramFolder = dir.Path();
    AppendStartupDebug(11, "CRoomfinchDlg::OnInitDialog(): Start\r\n");
    AppendStartupDebug(11, "second\r\n");
    AppendStartupDebug(12, "other run\r\n");
    EXPECT_EQ(ReadFileText(dir.Path() + "StartupDebug11.txt"), "CRoomfinchDlg::OnInitDialog(): Start\r\nsecond\r\n");
    EXPECT_EQ(ReadFileText(dir.Path() + "StartupDebug12.txt"), "other run\r\n");

    g_bStartupTrace = true;
    g_nSessionLogId = 13;
    // The length 8 is needed because the literal holds NUL bytes. The expected trace shows the two
    // numbers read as 2 objects and a record of 1 byte; the data ends there, so no line for a
    // second record follows.
    std::string block("\x02\x00\x00\x00\x01\x00\x00\x00", 8);  // two records, the first 1 byte short
    CMemFile f(block);
    CNameValueList list;
    list.Load(&f);
    g_bStartupTrace = false;
    g_nSessionLogId = 0;
    g_strProgramFolder = savedFolder;
    EXPECT_EQ(ReadFileText(dir.Path() + "StartupDebug13.txt"),
              "CNameValueList::Load(): Loading 2 objects\r\n\tCNameValue::Load(): Loading 1 bytes\r\n");
}

TEST(FileUtilities, ExistsReadAndWrite) {
    TempFolder dir;
    const std::string path = dir.Path() + "a.txt";
    EXPECT_FALSE(FileExists(path));
    // A missing file reads as empty text, so only FileExists tells it from an empty one.
    EXPECT_EQ(ReadFileText(path), "");
    EXPECT_FALSE(FileExists(dir.Path()));  // a folder is not a file
    // 12 bytes are 6 + NUL + 5; reading back gives just the part before the NUL.
    WriteFile(path, std::string("before\0after", 12));
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(ReadFileText(path), "before");

    std::string big(200000, 'x');
    WriteFile(path, big);
    EXPECT_EQ(ReadFileText(path), big);

    CDiskFile out(dir.Path() + "b.txt", CDiskFile::modeWrite);
    std::string text = "line 1\r\n";
    WriteAndEmpty(&out, text);
    EXPECT_TRUE(text.empty());
    // WriteAndEmpty cleared the string, so it can be filled again without repeating the first
    // line.
    text = "line 2\r\n";
    WriteAndEmpty(&out, text);
    out.Close();
    EXPECT_EQ(ReadFileText(dir.Path() + "b.txt"), "line 1\r\nline 2\r\n");
}

TEST(FileUtilities, DiskFileModes) {
    TempFolder dir;
    const std::string path = dir.Path() + "c.dat";
    CDiskFile missing;
    EXPECT_FALSE(missing.Open(path, CDiskFile::modeRead));
    {
        // Read-write mode creates the missing file. The inner scopes close each handle before the
        // next one opens the path.
        CDiskFile f(path, CDiskFile::modeReadWrite);
        ASSERT_TRUE(f.IsOpen());
        EXPECT_TRUE(f.Write("abc"));
    }
    {
        CDiskFile f(path, CDiskFile::modeAppend);
        EXPECT_TRUE(f.Write("def"));
    }
    {
        CDiskFile f(path, CDiskFile::modeReadWrite);  // not truncated
        EXPECT_EQ(f.GetLength(), 6);
        EXPECT_EQ(f.SeekToEnd(), 6);
        // The write lands at offset 6 and makes the file "abcdefg". From offset 1 that leaves 6
        // bytes, and the zeroed buffer keeps them terminated.
        f.Write("g");
        f.Seek(1);
        char buf[10] = {};
        EXPECT_EQ(f.Read(buf, sizeof buf), 6u);
        EXPECT_STREQ(buf, "bcdefg");
    }
    CDiskFile w(path, CDiskFile::modeWrite);
    EXPECT_EQ(w.GetLength(), 0);
}

TEST(FileUtilities, ReplacedFilesArePrivateAndNeverFollowALink) {
    // Each writer of a file of the data folder that replaces it whole. A fixed temporary name
    // beside it, already there as a link to another file (or as an open file of another mode),
    // must neither be written through nor decide the new file's mode.
    struct Case {
        const char* name;
        std::function<bool(const std::string& path)> write;
        const char* expected;
    } cases[] = {
        {"roomfinch.conf",
         [](const std::string& p) {
             rf::ConfFile c;
             c.Set("Routes", "r");
             return c.Save(p);
         },
         "Routes = r\n"},
        {"keystore.txt", [](const std::string& p) { return rf::KeyStore(p).Write("K", "v", "1"); }, "K\tv\t1\n"},
        {"Roomfinch.dat", [](const std::string& p) { return ReplaceFileContents(p, "bytes"); }, "bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string path = dir.Path() + c.name;
        const std::string victim = dir.Path() + "victim";
        WriteFile(victim, "untouched");
        // A writer that opened this fixed name would write through the link and change the victim.
        ASSERT_EQ(::symlink(victim.c_str(), (path + ".tmp").c_str()), 0);
        WriteFile(path, "old");
        // The old file is 0644, so the 0600 found below cannot have been carried over from it.
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        ASSERT_TRUE(c.write(path));
        EXPECT_EQ(ReadFileText(path), c.expected);
        EXPECT_EQ(ReadFileText(victim), "untouched");
        struct stat st {};
        // lstat does not follow links, so a link left at the path would show as one.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // Nothing is left beside it but the link that was there and the key store's lock.
        std::size_t entries = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            if (e.path().extension() != ".lock") ++entries;
        EXPECT_EQ(entries, 3u);  // the file, the victim and the link
    }
}
