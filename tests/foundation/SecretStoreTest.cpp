/*
 * Covers keeping passwords in a keyring and handing one to a child process, with an in-memory
 * store instead of a real keyring. The store in use is shared by the whole process: Install swaps
 * it, and tests that need it unavailable put a working one back. A hand-off returns -1 when the
 * store took the password, otherwise the read end of a pipe, and the taker is given that number.
 * The last two tests form a pair in which the second starts this program again to run only the
 * first.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/Process.h"
#include "foundation/SecretStore.h"

using namespace rf;
using namespace std::chrono;

namespace {

// Headless tests never reach a real keyring: the whole test program uses an in-memory store.
class MemoryKeyringEnvironment : public ::testing::Environment {
public:
    void SetUp() override { SetSecrets(std::make_unique<MemorySecretStore>()); }
};
// The variable exists for its initializer, which registers the environment before main runs; the
// test framework then owns and deletes the object.
[[maybe_unused]] ::testing::Environment* const g_memoryKeyring =
    ::testing::AddGlobalTestEnvironment(new MemoryKeyringEnvironment);

MemorySecretStore& Install(bool available) {
    auto store = std::make_unique<MemorySecretStore>(available);
    // Moving the unique_ptr does not move the store itself, so this reference stays good until
    // another store is installed.
    MemorySecretStore& ref = *store;
    SetSecrets(std::move(store));
    return ref;
}

}  // namespace

TEST(SecretStore, MemoryStoreKeepsKindsApartAndPlaysNoKeyring) {
    MemorySecretStore store;
    std::string got;
    EXPECT_EQ(store.Lookup(SecretKind::Remembered, "a@b.test", got), SecretResult::NotFound);
    EXPECT_EQ(store.Store(SecretKind::Remembered, "a@b.test", "one"), SecretResult::Ok);
    EXPECT_EQ(store.Store(SecretKind::HandOff, "a@b.test", "two"), SecretResult::Ok);
    EXPECT_EQ(store.Lookup(SecretKind::Remembered, "a@b.test", got), SecretResult::Ok);
    EXPECT_EQ(got, "one");
    EXPECT_EQ(store.Clear(SecretKind::Remembered, "a@b.test"), SecretResult::Ok);
    EXPECT_EQ(store.Lookup(SecretKind::HandOff, "a@b.test", got), SecretResult::Ok);
    EXPECT_EQ(got, "two");
    store.SetAvailable(false);
    EXPECT_FALSE(store.Available());
    // The variable still holds "two" from before, so this also shows that a failed lookup empties
    // its output.
    EXPECT_EQ(store.Lookup(SecretKind::HandOff, "a@b.test", got), SecretResult::NoKeyring);
    EXPECT_EQ(got, "");
    EXPECT_EQ(store.Store(SecretKind::HandOff, "a@b.test", "x"), SecretResult::NoKeyring);
}

TEST(SecretStore, WithoutAKeyringNothingIsRememberedAndTheUserIsToldOnce) {
    Install(false);
    EXPECT_FALSE(TakeNoKeyringNotice());  // nothing tried yet
    EXPECT_FALSE(RememberPassword("a@b.test", "pw"));
    EXPECT_EQ(RecallPassword("a@b.test"), "");
    EXPECT_FALSE(RememberPassword("a@b.test", "pw"));
    // Several failed attempts leave a single notice, and taking it uses it up for good: the
    // failure after this one raises no new notice.
    EXPECT_TRUE(TakeNoKeyringNotice());
    EXPECT_FALSE(RememberPassword("a@b.test", "pw"));
    EXPECT_FALSE(TakeNoKeyringNotice());
    EXPECT_NE(std::string(NoKeyringMessage()), "");

    MemorySecretStore& store = Install(true);
    EXPECT_TRUE(RememberPassword("a@b.test", "pw"));
    EXPECT_EQ(RecallPassword("a@b.test"), "pw");
    EXPECT_FALSE(TakeNoKeyringNotice());
    ForgetPassword("a@b.test");
    EXPECT_EQ(store.Size(), 0u);
}

TEST(SecretStore, HandOffGoesThroughTheStoreAndIsTakenOnce) {
    MemorySecretStore& store = Install(true);
    EXPECT_EQ(HandOffPassword("batch@b.test", "pw"), -1);
    EXPECT_EQ(store.Size(), 1u);
    // Taking the password also deletes it from the store, so a second take finds nothing.
    EXPECT_EQ(TakeHandedOffPassword("batch@b.test", -1), "pw");
    EXPECT_EQ(store.Size(), 0u);
    EXPECT_EQ(TakeHandedOffPassword("batch@b.test", -1), "");
}

TEST(SecretStore, HandOffWithoutAKeyringGoesThroughAPipeReadOnce) {
    Install(false);
    // The same process reads the pipe below, so the whole password must be written and the write
    // end closed before this returns.
    int fd = HandOffPassword("batch@b.test", "pipe d\xE9 pw");
    ASSERT_GE(fd, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);  // only the child the starter names gets it
    EXPECT_EQ(TakeHandedOffPassword("batch@b.test", fd), "pipe d\xE9 pw");
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // closed after the one read
    Install(true);
}

TEST(SecretStore, PipeReaderRejectsWhatIsNoCompletePipe) {
    std::string pw = "x";
    // Not a pipe.
    int file = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(file, 0);
    // /dev/null reports end of file at once and would pass for an empty password, so the reader
    // has to check that it has a pipe.
    EXPECT_FALSE(ReadPasswordPipe(file, pw));
    EXPECT_EQ(pw, "");
    EXPECT_FALSE(ReadPasswordPipe(-1, pw));
    // A writer that never closes: the reader gives up in time instead of waiting for ever.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "abc", 3), 3);
    auto start = steady_clock::now();
    // Three bytes did arrive, but without end of file they may be only part of a password and must
    // not count.
    EXPECT_FALSE(ReadPasswordPipe(fds[0], pw, milliseconds(50)));
    EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
    ::close(fds[1]);
    // More than 4096 bytes is no password.
    ASSERT_EQ(::pipe(fds), 0);
    std::string big(5000, 'p');
    // A Linux pipe normally buffers 64 KiB, so 5000 bytes go in without a reader and the write
    // does not block.
    ASSERT_EQ(::write(fds[1], big.data(), big.size()), static_cast<ssize_t>(big.size()));
    ::close(fds[1]);
    EXPECT_FALSE(ReadPasswordPipe(fds[0], pw));
    // An empty pipe closed by its writer is an empty password, read completely.
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[1]);
    // The text is empty after a failure too; only the return value shows that this read was
    // complete.
    EXPECT_TRUE(ReadPasswordPipe(fds[0], pw));
    EXPECT_EQ(pw, "");
}

// The receiving copy: started by the test below with the pipe's number in its environment.
TEST(SecretStoreChild, ReadsThePipeItWasHanded) {
    const char* fd = std::getenv("RF_PASSWORD_FD");
    // In an ordinary run the variable is not set, and there is no pipe to read.
    if (!fd) GTEST_SKIP();
    EXPECT_EQ(TakeHandedOffPassword("batch@b.test", std::atoi(fd)), "across exec");
}

TEST(SecretStore, AHandOffPipeReachesOnlyTheChildItIsGivenTo) {
    Install(false);
    int fd = HandOffPassword("batch@b.test", "across exec");
    ASSERT_GE(fd, 0);
    ProcessOptions options;
    // The child gets the pipe as descriptor 9 whatever its number is here, so the environment can
    // name a fixed one.
    options.descriptors = {{fd, 9}};
    // Without this entry the child would skip its test and still exit with 0, and the check below
    // would prove nothing.
    options.environment = {"RF_PASSWORD_FD=9"};
    pid_t pid = StartProcess({"/proc/self/exe", "--gtest_filter=SecretStoreChild.ReadsThePipeItWasHanded"}, options);
    ::close(fd);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitProcess(pid, seconds(30)), 0);
    Install(true);
}
