// Starting further processes from an argument list (posix_spawn), never through a shell.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rf {

struct ProcessOptions {
    // Look argv[0] up on PATH when it holds no "/".
    bool searchPath = false;
    // Descriptors the child gets: (descriptor of this process, number in the child). Every other
    // descriptor opened close-on-exec stays out of the child.
    std::vector<std::pair<int, int>> descriptors;
    // "NAME=value" entries added to (or replacing those of) this process's environment.
    std::vector<std::string> environment;
};

// Starts argv[0] with argv as its arguments. The process id, or -1 when it cannot be started
// (an empty argv, a program that is not there or cannot run).
pid_t StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Waits for a process started by StartProcess to end, at most `timeout`: its exit status (128 +
// the signal number when a signal ended it), or nothing when it still runs or is not our child.
std::optional<int> WaitProcess(pid_t pid, std::chrono::milliseconds timeout);

// Starts a process that runs on its own: its end is collected in the background, so it leaves no
// zombie. False when it cannot be started.
bool StartDetachedProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

}  // namespace rf
