// The signals that ask the program to close (SIGINT from Ctrl+C, SIGTERM, SIGHUP when the terminal
// goes). The handler does nothing but write the signal's number to a pipe, which the main loop
// reads and answers with the close; the signal's default action comes back at once, so a second
// signal of the kind ends the process even while the close waits (for a message box, say).
#pragma once

#include <vector>

namespace rf {

// Installs the handler for the three signals. Returns the pipe's read end (non-blocking,
// close-on-exec), the same on every call; -1 when the pipe or a handler cannot be made.
int CatchCloseSignals();

// The signal numbers waiting in the pipe, oldest first, read without blocking (empty when none).
std::vector<int> TakeCloseSignals(int fd);

}  // namespace rf
