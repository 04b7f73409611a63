/*
 * Starts child processes with posix_spawn and collects their exit status. A child from
 * StartProcess has to be reaped through WaitProcess, while StartDetachedProcess leaves that to a
 * background thread.
 */
#include "platform/Process.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace rf {
namespace {

// Without a "=", find returns npos and the whole entry is the name.
std::string EnvName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// This process's environment with the given entries added or replaced.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        bool replaced = false;
        for (const auto& x : extra)
            if (EnvName(x) == EnvName(entry)) replaced = true;
        if (!replaced) env.push_back(std::move(entry));
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The pointers refer into texts, which must stay alive and unchanged while they are used. The
// closing null ends the list for exec.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

int StatusOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Follows the shell convention: a child killed by signal 9 gives 137, the same as one exiting
    // with 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

pid_t StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<std::string> args = argv;
    std::vector<char*> argp = Pointers(args);
    std::vector<std::string> env = MergedEnvironment(options.environment);
    std::vector<char*> envp = Pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 onto the same number clears close-on-exec, so the child keeps that descriptor.
    for (const auto& [from, to] : options.descriptors) posix_spawn_file_actions_adddup2(&actions, from, to);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Blocked and ignored signals are inherited across exec, so the child gets an empty mask and
    // default handling of SIGPIPE and SIGCHLD.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int rc = options.searchPath ? posix_spawnp(&pid, argp[0], &actions, &attr, argp.data(), envp.data())
                                : posix_spawn(&pid, argp[0], &actions, &attr, argp.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number, not -1, on failure.
    return rc == 0 ? pid : -1;
}

std::optional<int> WaitProcess(pid_t pid, std::chrono::milliseconds timeout) {
    if (pid <= 0) return std::nullopt;
    int status = 0;
    // Checks without waiting first, so a finished child is reported even with a zero timeout.
    // Success consumes the status: a second wait for the same pid gives nullopt.
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return StatusOf(status);
    if (r < 0) return std::nullopt;

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A pidfd becomes readable when the process ends, so poll can sleep until then. Where it
    // cannot be opened, the loop checks at least every 5 ms or so.
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A negative timeout would make poll wait without limit.
        if (left.count() < 0) left = std::chrono::milliseconds(0);
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
        }
        r = ::waitpid(pid, &status, WNOHANG);
        // left was measured before the wait, so a last waitpid still runs once the time is used
        // up.
        if (r == pid || r < 0 || left.count() == 0) break;
    }
    if (pidfd >= 0) ::close(pidfd);
    if (r == pid) return StatusOf(status);
    // Covers both a timeout and a waitpid error; after a timeout the child keeps running and can
    // be waited for again.
    return std::nullopt;
}

bool StartDetachedProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    pid_t pid = StartProcess(argv, options);
    if (pid < 0) return false;
    // Without a waitpid the ended child would stay a zombie. The thread copies the pid, so it
    // needs nothing from the caller's frame.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace rf
