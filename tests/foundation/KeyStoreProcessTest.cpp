/*
 * Runs a file-backed key store and a process launcher against real files, pipes and child
 * processes. The store tests change the file through a second object or by appending to it, then
 * ask the first object again, so answers must follow what is on disk. The process tests start this
 * test program again as the child: HelperOptions names its role and passes settings through the
 * environment, and the child leaves its findings in a file. The parent has to wait for the child
 * before it reads that file with Slurp.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/Folders.h"
#include "foundation/KeyStore.h"
#include "platform/Process.h"
#include "tests/platform/TestHelper.h"

using namespace std::chrono_literals;
using rf::test::TempFolder;

namespace {

// A file that cannot be opened also gives an empty string, so comparing with "" does not prove
// that the file exists.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(KeyStore, ValuesRoundTripIgnoringCase) {
    TempFolder dir;
    rf::KeyStore store(dir.Path() + "keystore.txt");
    EXPECT_FALSE(store.Read("HKEY_CURRENT_USER\\Software\\X", "Name"));
    ASSERT_TRUE(store.Write("HKEY_CURRENT_USER\\Software\\X", "Name", "one"));
    // Tabs divide the fields of a stored line and a newline ends it, so this value survives only
    // if Write escapes both, and the backslash too.
    ASSERT_TRUE(store.Write("HKEY_CURRENT_USER\\Software\\X", "Other", "tab\there\nline \\ end"));
    ASSERT_TRUE(store.Write("hkey_current_user\\software\\x", "NAME", "two"));  // replaces
    EXPECT_EQ(store.Read("HKEY_CURRENT_USER\\SOFTWARE\\X", "name"), "two");
    EXPECT_EQ(store.Read("HKEY_CURRENT_USER\\Software\\X", "Other"), "tab\there\nline \\ end");
    EXPECT_EQ(store.Read("HKEY_CURRENT_USER\\Software\\X", ""), std::nullopt);
    // A second store object on the same file (another copy of the program) sees the values.
    rf::KeyStore again(dir.Path() + "keystore.txt");
    EXPECT_EQ(again.Read("HKEY_CURRENT_USER\\Software\\X", "Name"), "two");
    ASSERT_TRUE(again.Remove("HKEY_CURRENT_USER\\Software\\X", "Name"));
    // The removal went through the other object; an answer from values kept in memory would still
    // find "two".
    EXPECT_FALSE(store.Read("HKEY_CURRENT_USER\\Software\\X", "Name"));
    EXPECT_TRUE(store.Read("HKEY_CURRENT_USER\\Software\\X", "Other"));

    // Two lines a hand edit broke are skipped; the rest still reads.
    std::ofstream(dir.Path() + "keystore.txt", std::ios::app) << "no tabs here\nkey\tonly one tab\nK\tN\tV\n";
    EXPECT_EQ(store.Read("k", "n"), "V");
    EXPECT_FALSE(rf::KeyStore("/nonexistent-folder-of-roomfinch-tests/k.txt").Write("a", "b", "c"));
}

TEST(KeyStore, NulBytesAndAFileThatCannotBeReadLoseNothing) {
    TempFolder dir;
    const std::string path = dir.Path() + "keystore.txt";
    rf::KeyStore store(path);
    // The length is needed: built from the literal alone, the string would end at the NUL and hold
    // just "a".
    const std::string nul("a\0b", 3);
    ASSERT_TRUE(store.Write(nul, "Name", nul));
    ASSERT_TRUE(store.Write("K", "Later", "kept"));
    ASSERT_TRUE(store.Write("K", "Last", "too"));  // reads the file past the NULs
    EXPECT_EQ(store.Read(nul, "Name"), nul);
    EXPECT_EQ(store.Read("K", "Later"), "kept");
    EXPECT_EQ(Slurp(path).find('\0'), std::string::npos);  // written as an escape
    // A raw NUL a damaged file holds costs its own line only.
    std::ofstream(path, std::ios::app) << std::string("bro\0ken\n", 8) << "K\tAfter\tthere\n";
    ASSERT_TRUE(store.Write("K", "New", "1"));
    EXPECT_EQ(store.Read("K", "After"), "there");
    EXPECT_EQ(store.Read("K", "Later"), "kept");

    // A file that is there but cannot be read is not replaced by one that lacks its values.
    const std::string fifo = dir.Path() + "fifo.txt";
    // A FIFO exists but yields no stored text, even for root, whom file permissions would not
    // stop. A plain blocking open would hang here because nothing writes to it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(rf::KeyStore(fifo).Write("K", "N", "V"));
    EXPECT_FALSE(rf::KeyStore(fifo).Remove("K", "N"));
    struct stat st {};
    // lstat looks at the name itself; finding a FIFO still there shows that neither call put a
    // regular file in its place.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(Process, StartsFromAnArgumentListWithoutAShell) {
    TempFolder dir;
    const std::string out = dir.Path() + "args.txt";
    // A shell would split, expand or run these arguments; the child must get each one unchanged.
    pid_t pid = rf::StartProcess({rf::ExecutablePath(), "a b", "$(touch x)", "'\";|&"},
                                 rf::test::HelperOptions("args", {"RF_TEST_OUT=" + out}));
    ASSERT_GT(pid, 0);
    EXPECT_EQ(rf::WaitProcess(pid, 10s), 7);
    EXPECT_EQ(Slurp(out), rf::ExecutablePath() + "\na b\n$(touch x)\n'\";|&\n");
    EXPECT_EQ(::access((dir.Path() + "x").c_str(), F_OK), -1);
}

TEST(Process, PassesOnlyTheDescriptorsItIsGiven) {
    TempFolder dir;
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    rf::ProcessOptions options = rf::test::HelperOptions(
        "read-fd", {"RF_TEST_OUT=" + dir.Path() + "fd.txt", "RF_TEST_FD=" + std::to_string(fds[0])});
    // The pair is the parent's number and the child's. They are equal here, a case where dup2
    // alone would leave close-on-exec set.
    options.descriptors.push_back({fds[0], fds[0]});
    pid_t pid = rf::StartProcess({rf::ExecutablePath()}, options);
    ASSERT_GT(pid, 0);
    ::close(fds[0]);
    ASSERT_EQ(::write(fds[1], "secret", 6), 6);
    ::close(fds[1]);
    EXPECT_EQ(rf::WaitProcess(pid, 10s), 0);
    EXPECT_EQ(Slurp(dir.Path() + "fd.txt"), "secret");

    // Without being named, a close-on-exec descriptor stays out of the child.
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    rf::ProcessOptions closed = rf::test::HelperOptions(
        "read-fd", {"RF_TEST_OUT=" + dir.Path() + "none.txt", "RF_TEST_FD=" + std::to_string(fds[0])});
    pid = rf::StartProcess({rf::ExecutablePath()}, closed);
    ASSERT_GT(pid, 0);
    // The parent keeps its read end open until after this write; with no reader left, SIGPIPE
    // would end the test program.
    ASSERT_EQ(::write(fds[1], "secret", 6), 6);
    EXPECT_EQ(rf::WaitProcess(pid, 10s), 0);
    EXPECT_EQ(Slurp(dir.Path() + "none.txt"), "");
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(Process, FailuresAndTimeouts) {
    EXPECT_EQ(rf::StartProcess({}), -1);
    // A program that cannot be executed must show up as -1 at the start, not as a child that exits
    // early.
    EXPECT_EQ(rf::StartProcess({"/nonexistent/program"}), -1);
    rf::ProcessOptions path;
    path.searchPath = true;
    EXPECT_EQ(rf::StartProcess({"no-such-program-of-roomfinch-tests"}, path), -1);
    EXPECT_FALSE(rf::StartDetachedProcess({"/nonexistent/program"}));

    pid_t pid = rf::StartProcess({rf::ExecutablePath()}, rf::test::HelperOptions("sleep"));
    ASSERT_GT(pid, 0);
    // A timeout leaves the child running and uncollected, so a later wait can still fetch its
    // status.
    EXPECT_EQ(rf::WaitProcess(pid, 50ms), std::nullopt);
    ::kill(pid, SIGTERM);
    // Death by a signal is reported the way shells do it: SIGTERM is 15, giving 143.
    EXPECT_EQ(rf::WaitProcess(pid, 10s), 128 + SIGTERM);
    EXPECT_EQ(rf::WaitProcess(pid, 10ms), std::nullopt);  // already collected
}
