/*
 * Checks how passwords are remembered and how they are handed to another process, with a keyring
 * and without one. Both paths go through a process-wide store that SetSecrets replaces, so tests
 * install the store they need, and those that end without a keyring put an available one back.
 * With a keyring a hand-off passes through the store; without one it passes through a pipe whose
 * descriptor the receiver reads once. The last test starts this same program as a child to show
 * that the pipe survives exec.
 */
#include "platform/SecretStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

using namespace rf;
using namespace std::chrono;

namespace {

// Headless tests never reach a real keyring: the whole test program uses an in-memory store.
class MemoryKeyringEnvironment : public ::testing::Environment {
public:
    void SetUp() override { SetSecrets(std::make_unique<MemorySecretStore>()); }
};
// Initialising this variable registers the environment before main runs, early enough for
// GoogleTest to set it up ahead of the first test. GoogleTest owns and deletes the object.
[[maybe_unused]] ::testing::Environment* const g_memoryKeyring =
    ::testing::AddGlobalTestEnvironment(new MemoryKeyringEnvironment);

// The reference is taken before the move, which empties the local pointer. It is valid only while
// this store stays installed.
MemorySecretStore& Install(bool available) {
    auto store = std::make_unique<MemorySecretStore>(available);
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
    EXPECT_EQ(store.Lookup(SecretKind::HandOff, "a@b.test", got), SecretResult::NoKeyring);
    // A failed lookup also clears the output, which still held "two".
    EXPECT_EQ(got, "");
    EXPECT_EQ(store.Store(SecretKind::HandOff, "a@b.test", "x"), SecretResult::NoKeyring);
}

TEST(SecretStore, WithoutAKeyringNothingIsRememberedAndTheUserIsToldOnce) {
    Install(false);
    EXPECT_FALSE(TakeNoKeyringNotice());  // nothing tried yet
    EXPECT_FALSE(RememberPassword("a@b.test", "pw"));
    EXPECT_EQ(RecallPassword("a@b.test"), "");
    EXPECT_FALSE(RememberPassword("a@b.test", "pw"));
    // Two failures make one notice, and taking it uses it up: the third failure below raises no
    // other.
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
    // -1 means that the password lies in the store and there is no descriptor to pass on; the
    // receiver gives the same -1 back.
    EXPECT_EQ(HandOffPassword("batch@b.test", "pw"), -1);
    EXPECT_EQ(store.Size(), 1u);
    EXPECT_EQ(TakeHandedOffPassword("batch@b.test", -1), "pw");
    EXPECT_EQ(store.Size(), 0u);
    EXPECT_EQ(TakeHandedOffPassword("batch@b.test", -1), "");
}

TEST(SecretStore, HandOffWithoutAKeyringGoesThroughAPipeReadOnce) {
    Install(false);
    // The byte E9 followed by a blank is not valid UTF-8, so this shows that the pipe carries
    // bytes unchanged.
    int fd = HandOffPassword("batch@b.test", "pipe d\xE9 pw");
    ASSERT_GE(fd, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);  // only the child the starter names gets it
    EXPECT_EQ(TakeHandedOffPassword("batch@b.test", fd), "pipe d\xE9 pw");
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // closed after the one read
    // The store outlives this test, so later ones get a working keyring again.
    Install(true);
}

TEST(SecretStore, PipeReaderRejectsWhatIsNoCompletePipe) {
    std::string pw = "x";
    // Not a pipe.
    int file = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(file, 0);
    EXPECT_FALSE(ReadPasswordPipe(file, pw));
    // The old value "x" must not survive a failed read.
    EXPECT_EQ(pw, "");
    EXPECT_FALSE(ReadPasswordPipe(-1, pw));
    // A writer that never closes: the reader gives up in time instead of waiting for ever.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Three bytes have arrived, but without the writer's close there is no end of file, so they do
    // not count as a password.
    ASSERT_EQ(::write(fds[1], "abc", 3), 3);
    auto start = steady_clock::now();
    EXPECT_FALSE(ReadPasswordPipe(fds[0], pw, milliseconds(50)));
    EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
    ::close(fds[1]);
    // More than 4096 bytes is no password.
    ASSERT_EQ(::pipe(fds), 0);
    std::string big(5000, 'p');
    // 5000 bytes fit into a Linux pipe's default buffer, so this write does not block although
    // nobody is reading yet.
    ASSERT_EQ(::write(fds[1], big.data(), big.size()), static_cast<ssize_t>(big.size()));
    ::close(fds[1]);
    EXPECT_FALSE(ReadPasswordPipe(fds[0], pw));
    // An empty pipe closed by its writer is an empty password, read completely.
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[1]);
    // The result tells this case from the failures above, which leave the same empty string.
    EXPECT_TRUE(ReadPasswordPipe(fds[0], pw));
    EXPECT_EQ(pw, "");
}

// The receiving copy: started by the test below with the pipe's number in its environment.
TEST(SecretStoreChild, ReadsThePipeItWasHanded) {
    const char* fd = std::getenv("RF_PASSWORD_FD");
    // In an ordinary run the variable is not set and there is nothing to read.
    if (!fd) GTEST_SKIP();
    EXPECT_EQ(TakeHandedOffPassword("batch@b.test", std::atoi(fd)), "across exec");
}

TEST(SecretStore, AHandOffPipeReachesOnlyTheChildItIsGivenTo) {
    Install(false);
    int fd = HandOffPassword("batch@b.test", "across exec");
    ASSERT_GE(fd, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The descriptor is close-on-exec. Duplicating it onto itself as a spawn action clears that
    // flag in the child, while the parent's copy keeps it and the number stays the one named in
    // the environment.
    posix_spawn_file_actions_adddup2(&actions, fd, fd);  // inherited by this child only
    std::string filter = "--gtest_filter=SecretStoreChild.ReadsThePipeItWasHanded";
    std::string env = "RF_PASSWORD_FD=" + std::to_string(fd);
    std::vector<char*> argv = {const_cast<char*>("/proc/self/exe"), filter.data(), nullptr};
    std::vector<char*> envp;
    // The child's environment is the parent's plus one entry, so the parent's own stays unchanged.
    // The array holds bare pointers, so env must live until the spawn, and a null must end the
    // list.
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(env.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fd);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A failed expectation in the child makes its test program exit with a non-zero status, which
    // is how the result gets back here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Install(true);
}
