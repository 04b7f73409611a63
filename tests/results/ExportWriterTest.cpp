/*
 * Checks on real files that ExportFile puts a complete export in place at Commit and otherwise
 * leaves the old file as it was. A test opens the file, checks IsOpen, writes, and then commits or
 * lets the object go out of scope, which abandons the export. The lock file lies in the same
 * temporary folder as the exports, so one look at the folder shows both a lock still held and a
 * temporary file left behind.
 */
#include "results/ExportWriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Folders.h"

using rf::ExportFile;

namespace {

class ExportWriter : public ::testing::Test {
protected:
    void SetUp() override { folder = rf::MakePrivateTempFolder(); }
    void TearDown() override { rf::RemoveTree(folder); }

    // A missing file reads as an empty string.
    std::string Read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The stream is a temporary, so the file is flushed and closed before Put returns.
    void Put(const std::string& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Names in the folder other than the export itself (temporary files, the lock file).
    std::vector<std::string> Leftovers(const std::string& keep) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename() != keep) out.push_back(e.path().filename().string());
        return out;
    }
    bool Locked() const { return ::access((folder + "Roomfinch.Semaphore").c_str(), F_OK) == 0; }

    // Must end with a separator, because file names are appended to it directly.
    std::string folder;
};

// Every write past the first `limit` bytes of any file fails, as on a full disk.
class DiskFullAfter {
public:
    // The limit holds for the whole process, so an object of this class should live only around
    // the writes that are meant to fail.
    explicit DiskFullAfter(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit cut = saved_;
        // Only the soft limit is lowered; with the hard limit unchanged, the destructor may raise
        // it again without special rights.
        cut.rlim_cur = limit;
        // Crossing the limit raises SIGXFSZ, which ends the process by default. Once ignored, the
        // write fails with an error instead, so this comes before the limit is cut.
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &cut);
    }
    ~DiskFullAfter() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // The handler returns only after the limit is lifted, the reverse of the constructor's
        // order.
        std::signal(SIGXFSZ, handler_);
    }

private:
    rlimit saved_{};
    void (*handler_)(int) = nullptr;
};

}  // namespace

TEST_F(ExportWriter, WritesTheBytesAsGivenUnderTheLockAndReplacesTheFileOnlyAtCommit) {
    const std::string path = folder + "Pricing Data.csv";
    Put(path, "old\r\n");
    ::chmod(path.c_str(), 0644);
    const std::string unit = "Hotel,\"Caf\xE9 \x80\",1.00\r\n";  // Windows-1252 bytes, CR LF
    {
        ExportFile out(path, ExportFile::Mode::Replace, folder);
        ASSERT_TRUE(out.IsOpen());
        EXPECT_TRUE(out.Existed());
        EXPECT_TRUE(Locked());
        EXPECT_TRUE(out.Write(unit));
        EXPECT_TRUE(out.Write(unit));
        EXPECT_EQ(Read(path), "old\r\n");  // not before the commit
        EXPECT_TRUE(out.Commit());
        // Commit itself releases the lock; the object is still alive here.
        EXPECT_FALSE(Locked());
    }
    EXPECT_EQ(Read(path), unit + unit);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // the replaced file's permissions stay
    EXPECT_TRUE(Leftovers("Pricing Data.csv").empty());

    // Appends: the first to a missing file makes it, the next one adds to it.
    const std::string log = folder + "results.txt";
    // Round 0 finds no file and writes the header and its row; round 1 finds the file and adds
    // only a row.
    for (int round = 0; round < 2; ++round) {
        ExportFile out(log, ExportFile::Mode::Append, folder);
        ASSERT_TRUE(out.IsOpen());
        EXPECT_EQ(out.Existed(), round == 1);
        if (!out.Existed()) out.Write("Header\r\n");
        out.Write("row " + std::to_string(round) + "\r\n");
        EXPECT_TRUE(out.Commit());
    }
    EXPECT_EQ(Read(log), "Header\r\nrow 0\r\nrow 1\r\n");
}

TEST_F(ExportWriter, AFailedOrAbandonedWriteLeavesTheOldFileWhole) {
    const std::string old(500, 'o');
    // Two units make 800 bytes, and 1300 together with the old file, so both modes pass the
    // 700-byte limit.
    const std::string unit(400, 'n');
    struct Case {
        const char* what;
        ExportFile::Mode mode;
        bool diskFull;  // the disk fills up after 700 bytes of a file
        bool commit;
    };
    const Case cases[] = {
        {"replace, disk full", ExportFile::Mode::Replace, true, true},
        {"append, disk full", ExportFile::Mode::Append, true, true},
        {"replace, abandoned", ExportFile::Mode::Replace, false, false},
        {"append, abandoned", ExportFile::Mode::Append, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder + "export.html";
        Put(path, old);
        bool written = true, committed = false;
        {
            ExportFile out(path, c.mode, folder);
            ASSERT_TRUE(out.IsOpen());
            {
                // The limit is lifted at the end of this block, before Commit. Commit must
                // therefore refuse because a write failed earlier, although there is room again.
                std::unique_ptr<DiskFullAfter> full;
                if (c.diskFull) full = std::make_unique<DiskFullAfter>(700);
                written = out.Write(unit) && out.Write(unit);
            }
            if (c.commit) committed = out.Commit();
            if (c.diskFull) {
                EXPECT_NE(out.Error(), 0);
            }
        }
        EXPECT_EQ(written, !c.diskFull);
        EXPECT_FALSE(committed);
        EXPECT_EQ(Read(path), old);
        // Checked after the object is gone, since an abandoned export is cleaned up by its
        // destructor.
        EXPECT_TRUE(Leftovers("export.html").empty());  // no temporary file, the lock released
    }
}

TEST_F(ExportWriter, AFileThatCannotBeOpenedWritesNothingAndReleasesTheLock) {
    for (auto mode : {ExportFile::Mode::Replace, ExportFile::Mode::Append}) {
        // The lock folder exists and only the export's own folder is missing, so the failure comes
        // from opening the file, in append mode too.
        ExportFile out(folder + "missing/export.csv", mode, folder);
        EXPECT_FALSE(out.IsOpen());
        EXPECT_EQ(out.Error(), ENOENT);
        EXPECT_FALSE(out.Write("row\r\n"));
        EXPECT_FALSE(out.Commit());
        // The lock is already free while the object that failed to open still exists.
        EXPECT_FALSE(Locked());
    }
    EXPECT_TRUE(Leftovers("").empty());
}
