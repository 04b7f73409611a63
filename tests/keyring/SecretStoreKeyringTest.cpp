// The Secret Service store against a real gnome-keyring in a private D-Bus session
// (scripts/run-keyring-tests.sh sets that up).
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/SecretStore.h"

extern char** environ;

using namespace rf;
using namespace std::chrono;

namespace {

constexpr milliseconds kLimit(5000);

// Runs this test program again with one test selected and extra environment entries; returns its
// exit status and how long it took.
int RunChild(const std::string& filter, const std::vector<std::string>& env, milliseconds& took) {
    std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=" + filter};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        bool replaced = false;
        for (auto& n : env)
            if (s.compare(0, n.find('=') + 1, n, 0, n.find('=') + 1) == 0) replaced = true;
        if (!replaced) envs.push_back(s);
    }
    for (auto& n : env) envs.push_back(n);
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    auto start = steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    took = duration_cast<milliseconds>(steady_clock::now() - start);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool IsChild() { return std::getenv("RF_KEYRING_CHILD") != nullptr; }

// Calls a method of the keyring daemon directly; true when it answered without an error.
bool CallKeyring(GDBusConnection* bus, const char* iface, const char* method, GVariant* args,
                 GVariant** reply = nullptr) {
    GError* error = nullptr;
    GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", iface, method,
                                              args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (!r) {
        ADD_FAILURE() << method << ": " << error->message;
        g_error_free(error);
        return false;
    }
    if (reply)
        *reply = r;
    else
        g_variant_unref(r);
    return true;
}

// The login keyring's lock state, changed the way no user is asked: locking never prompts, and
// gnome-keyring unlocks with the master password through its own interface for tests and tools.
void SetLoginKeyringLocked(bool locked) {
    const char* path = "/org/freedesktop/secrets/collection/login";
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(bus, nullptr);
    if (locked) {
        const char* paths[] = {path};
        CallKeyring(bus, "org.freedesktop.Secret.Service", "Lock",
                    g_variant_new("(@ao)", g_variant_new_objv(paths, 1)));
    } else {
        GVariant* session = nullptr;
        ASSERT_TRUE(CallKeyring(bus, "org.freedesktop.Secret.Service", "OpenSession",
                                g_variant_new("(sv)", "plain", g_variant_new_string("")), &session));
        const char* sessionPath = nullptr;
        g_variant_get(session, "(v&o)", nullptr, &sessionPath);
        const char* master = "roomfinch-test";
        GVariant* secret =
            g_variant_new("(o@ay@ays)", sessionPath, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, master, std::strlen(master), 1), "text/plain");
        CallKeyring(bus, "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword",
                    g_variant_new("(o@(oayays))", path, secret));
        g_variant_unref(session);
    }
    g_object_unref(bus);
}

}  // namespace

TEST(Keyring, ProbeFindsTheUnlockedDefaultCollection) {
    if (IsChild()) GTEST_SKIP();
    EXPECT_TRUE(ProbeSecretService(kLimit));
    EXPECT_TRUE(MakeLibsecretStore(kLimit)->Available());
}

TEST(Keyring, StoresReadsBackAndClearsBothKinds) {
    if (IsChild()) GTEST_SKIP();
    auto store = MakeLibsecretStore(kLimit);
    const std::string email = "guest@roomfinch.test";
    std::string got = "x";
    EXPECT_EQ(store->Lookup(SecretKind::Remembered, email, got), SecretResult::NotFound);
    EXPECT_EQ(got, "");

    ASSERT_EQ(store->Store(SecretKind::Remembered, email, "s3cret p\xE4ss"), SecretResult::Ok);
    ASSERT_EQ(store->Store(SecretKind::HandOff, email, "one-shot"), SecretResult::Ok);
    // Storing again replaces the entry of that kind.
    ASSERT_EQ(store->Store(SecretKind::Remembered, email, "s3cret p\xE4ss 2"), SecretResult::Ok);

    EXPECT_EQ(store->Lookup(SecretKind::Remembered, email, got), SecretResult::Ok);
    EXPECT_EQ(got, "s3cret p\xE4ss 2");
    EXPECT_EQ(store->Lookup(SecretKind::HandOff, email, got), SecretResult::Ok);
    EXPECT_EQ(got, "one-shot");
    EXPECT_EQ(store->Lookup(SecretKind::Remembered, "other@roomfinch.test", got), SecretResult::NotFound);

    EXPECT_EQ(store->Clear(SecretKind::HandOff, email), SecretResult::Ok);
    EXPECT_EQ(store->Lookup(SecretKind::HandOff, email, got), SecretResult::NotFound);
    EXPECT_EQ(store->Lookup(SecretKind::Remembered, email, got), SecretResult::Ok);
    EXPECT_EQ(store->Clear(SecretKind::Remembered, email), SecretResult::Ok);
    EXPECT_EQ(store->Lookup(SecretKind::Remembered, email, got), SecretResult::NotFound);
    EXPECT_EQ(store->Clear(SecretKind::Remembered, email), SecretResult::Ok);  // nothing left: still Ok
}

TEST(Keyring, HandOffThroughTheProcessStoreIsTakenOnce) {
    if (IsChild()) GTEST_SKIP();
    SetSecrets(MakeLibsecretStore(kLimit));
    EXPECT_EQ(HandOffPassword("batch@roomfinch.test", "pw"), -1);  // went into the keyring
    EXPECT_EQ(TakeHandedOffPassword("batch@roomfinch.test", -1), "pw");
    EXPECT_EQ(TakeHandedOffPassword("batch@roomfinch.test", -1), "");
    EXPECT_TRUE(RememberPassword("batch@roomfinch.test", "kept"));
    EXPECT_EQ(RecallPassword("batch@roomfinch.test"), "kept");
    ForgetPassword("batch@roomfinch.test");
    EXPECT_EQ(RecallPassword("batch@roomfinch.test"), "");
    EXPECT_FALSE(TakeNoKeyringNotice());
    SetSecrets(nullptr);
}

TEST(Keyring, LockedDefaultCollectionMeansNoKeyringWithoutAPrompt) {
    if (IsChild()) GTEST_SKIP();
    auto store = MakeLibsecretStore(kLimit);
    ASSERT_EQ(store->Store(SecretKind::Remembered, "locked@roomfinch.test", "pw"), SecretResult::Ok);
    SetLoginKeyringLocked(true);
    auto start = steady_clock::now();
    EXPECT_FALSE(store->Available());
    std::string got;
    EXPECT_EQ(store->Lookup(SecretKind::Remembered, "locked@roomfinch.test", got), SecretResult::NoKeyring);
    EXPECT_EQ(store->Store(SecretKind::Remembered, "locked@roomfinch.test", "pw2"), SecretResult::NoKeyring);
    EXPECT_LT(steady_clock::now() - start, milliseconds(1000));  // nothing waited for a prompt
    SetLoginKeyringLocked(false);
    EXPECT_EQ(store->Lookup(SecretKind::Remembered, "locked@roomfinch.test", got), SecretResult::Ok);
    EXPECT_EQ(got, "pw");
    EXPECT_EQ(store->Clear(SecretKind::Remembered, "locked@roomfinch.test"), SecretResult::Ok);
}

// Run in a copy of this program whose session bus address points nowhere (the bus connection of a
// process is made once, so the probe must run in a fresh process).
TEST(KeyringChild, NoBusMeansNoKeyring) {
    if (!IsChild()) GTEST_SKIP();
    auto start = steady_clock::now();
    auto store = MakeLibsecretStore(kLimit);
    EXPECT_FALSE(store->Available());
    std::string got;
    EXPECT_EQ(store->Lookup(SecretKind::Remembered, "a@b.test", got), SecretResult::NoKeyring);
    EXPECT_EQ(store->Store(SecretKind::Remembered, "a@b.test", "pw"), SecretResult::NoKeyring);
    SetSecrets(MakeLibsecretStore(kLimit));
    EXPECT_FALSE(RememberPassword("a@b.test", "pw"));
    EXPECT_TRUE(TakeNoKeyringNotice());
    EXPECT_FALSE(TakeNoKeyringNotice());  // told once
    // Without a keyring a copy gets its password through a pipe.
    int fd = HandOffPassword("a@b.test", "piped");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(TakeHandedOffPassword("a@b.test", fd), "piped");
    SetSecrets(nullptr);
    EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
}

// Run in a copy whose bus accepts the connection and then never answers: every call ends at its
// time limit, and after the first one the store does not wait again.
TEST(KeyringChild, SilentBusEndsAtTheTimeLimit) {
    if (!IsChild()) GTEST_SKIP();
    auto store = MakeLibsecretStore(milliseconds(300));
    auto start = steady_clock::now();
    EXPECT_FALSE(store->Available());
    auto first = steady_clock::now() - start;
    EXPECT_GE(first, milliseconds(250));
    EXPECT_LT(first, milliseconds(1500));
    std::string got;
    start = steady_clock::now();
    EXPECT_EQ(store->Lookup(SecretKind::Remembered, "a@b.test", got), SecretResult::NoKeyring);
    EXPECT_LT(steady_clock::now() - start, milliseconds(50));
    std::fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);  // the stuck call is left behind
}

TEST(Keyring, SilentBusEndsAtTheTimeLimit) {
    if (IsChild()) GTEST_SKIP();
    std::string dir = testing::TempDir() + "rf-silent-bus-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::string path = dir + "/bus";
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 4), 0);  // connections wait in the backlog, never answered
    milliseconds took{};
    int rc = RunChild("KeyringChild.SilentBusEndsAtTheTimeLimit",
                      {"RF_KEYRING_CHILD=1", "DBUS_SESSION_BUS_ADDRESS=unix:path=" + path}, took);
    close(listener);
    unlink(path.c_str());
    rmdir(dir.c_str());
    EXPECT_EQ(rc, 0);
    EXPECT_LT(took, milliseconds(5000));
}

TEST(Keyring, ProbeWithoutABusReturnsAtOnce) {
    if (IsChild()) GTEST_SKIP();
    milliseconds took{};
    int rc = RunChild("KeyringChild.NoBusMeansNoKeyring",
                      {"RF_KEYRING_CHILD=1", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/roomfinch-bus"}, took);
    EXPECT_EQ(rc, 0);
    EXPECT_LT(took, milliseconds(3000));
}
