/*
 * Turns close signals into bytes on a pipe: the handler installed by CatchCloseSignals writes each
 * signal's number, and TakeCloseSignals drains the numbers later in ordinary code.
 */
#include "platform/Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace rf {
namespace {

int g_pipe[2] = {-1, -1};

// Only what a signal handler may do: one write, errno kept.
void OnCloseSignal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

bool MakePipe() {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    return true;
}

}  // namespace

int CatchCloseSignals() {
    static std::once_flag once;
    static bool made = false;
    // The pipe has to exist before the handler is installed, as a signal may arrive at once. A
    // failed attempt is not repeated: later calls return -1 too.
    std::call_once(once, [] { made = MakePipe(); });
    if (!made) return -1;
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        if (::sigaction(number, &action, nullptr) != 0) return -1;
    return g_pipe[0];
}

std::vector<int> TakeCloseSignals(int fd) {
    std::vector<int> numbers;
    unsigned char buffer[64];
    ssize_t n;
    // On an empty pipe the non-blocking read returns -1, which ends the loop; more than 64 waiting
    // bytes take several passes.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        for (ssize_t i = 0; i < n; ++i) numbers.push_back(buffer[i]);
    return numbers;
}

}  // namespace rf
