// The per-user protected store of passwords: the desktop's Secret Service (libsecret) for real
// use, an in-memory store for tests.
//
// Passwords are kept per e-mail in two kinds of entry: the password a user asked to be remembered,
// and a one-shot hand-off entry through which a starting program passes the password to a copy it
// starts (the copy takes and deletes it). No password ever goes to a file, a log or a command line.
//
// The libsecret store never makes a call that can prompt: before every operation it probes the
// default collection (the service, its "default" alias, its lock state) and treats a missing or
// locked collection as "no keyring". Every operation runs under a time limit (the setting
// "Keyring.TimeoutMs", 5000 by default); a call that runs out of time is cancelled, reported as no
// keyring, and the store stays unavailable for the rest of the run.
//
// Without a keyring nothing is remembered: RememberPassword raises a notice that the user interface
// shows once (TakeNoKeyringNotice).
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace rf {

enum class SecretKind {
    Remembered,  // the password the user asked to be remembered
    HandOff,     // one-shot: put by a starting program, taken by the copy it starts
};

enum class SecretResult {
    Ok,
    NotFound,   // the keyring holds no such entry
    NoKeyring,  // no usable keyring (no Secret Service, no default collection, locked, time-out)
    Failed,     // the keyring refused the operation
};

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // True when a keyring can be used without prompting.
    virtual bool Available() = 0;
    // Puts the secret under the e-mail, replacing an entry of the same kind.
    virtual SecretResult Store(SecretKind kind, const std::string& email, const std::string& secret) = 0;
    // Reads the entry into `secret` (left empty unless Ok).
    virtual SecretResult Lookup(SecretKind kind, const std::string& email, std::string& secret) = 0;
    // Removes the entry; Ok also when there was none.
    virtual SecretResult Clear(SecretKind kind, const std::string& email) = 0;
};

// A store in memory, for tests. It can play a machine without a keyring.
class MemorySecretStore final : public SecretStore {
public:
    explicit MemorySecretStore(bool available = true) : available_(available) {}

    bool Available() override;
    SecretResult Store(SecretKind kind, const std::string& email, const std::string& secret) override;
    SecretResult Lookup(SecretKind kind, const std::string& email, std::string& secret) override;
    SecretResult Clear(SecretKind kind, const std::string& email) override;

    void SetAvailable(bool available);
    // Number of entries held (of both kinds).
    std::size_t Size() const;

private:
    mutable std::mutex mu_;
    bool available_;
    std::map<std::pair<SecretKind, std::string>, std::string> entries_;
};

// The Secret Service store; `limit` bounds every operation (probe included).
std::unique_ptr<SecretStore> MakeLibsecretStore(std::chrono::milliseconds limit);

// Only probes the default collection, within `limit`: true when it exists and is unlocked.
bool ProbeSecretService(std::chrono::milliseconds limit);

// The process-wide store: the Secret Service store unless a test installed another.
SecretStore& Secrets();
// Installs `store` as the process-wide store (tests; nullptr restores the Secret Service store) and
// clears the no-keyring notice.
void SetSecrets(std::unique_ptr<SecretStore> store);

// Remembered passwords, one per e-mail, in the process-wide store. RememberPassword gives false when
// the password could not be kept; for want of a keyring it also raises the no-keyring notice.
bool RememberPassword(const std::string& email, const std::string& password);
// The remembered password of the e-mail, "" when none (or no keyring).
std::string RecallPassword(const std::string& email);
void ForgetPassword(const std::string& email);

// True exactly once per run, after a password could not be remembered because no keyring is at
// hand; the user interface then shows NoKeyringMessage().
bool TakeNoKeyringNotice();
const char* NoKeyringMessage();

// Hand-off of a password to a copy of the program that this one starts.
//
// The starting side calls HandOffPassword: with a keyring the password goes into the one-shot
// entry of the e-mail and the result is -1; without one the result is the read end of a pipe that
// holds the whole password, its write end already closed, or -1 when no pipe can be made. The pipe
// is close-on-exec: the starter gives it to the one child through ProcessOptions::descriptors
// (platform/Process.h), passes "-passwordfd N" with the child's number N, and closes its own copy
// after the start.
int HandOffPassword(const std::string& email, const std::string& password);

// Reads a hand-off pipe once (at most 4096 bytes, waiting at most `limit` for its end) and closes
// it. False when the descriptor is not a pipe, or nothing complete arrived in time.
bool ReadPasswordPipe(int fd, std::string& password, std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

// The receiving side: the password handed to this copy for `email`: from the pipe `passwordFd`
// when it is 0 or more (read once), else the one-shot entry of the store (taken, so deleted).
// "" when none was handed over.
std::string TakeHandedOffPassword(const std::string& email, int passwordFd);

}  // namespace rf
