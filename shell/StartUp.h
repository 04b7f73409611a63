// The start of the process, before the main window exists: the random generator and this run's
// session number, the data folder and roomfinch.conf, the process-wide HTTP start-up, and the
// command line into the switch globals. The application's OnInit calls StartUp first and ends the
// program when it fails; TraceMainWindowStart just before it runs the main window.
#pragma once

#include <string>
#include <vector>

// The message shown when the network start-up fails.
extern const char* const kNetworkStartupFailedMessage;

// Runs the start-up with the process's argv (the program path first). False when the program must
// end: `failureMessage` then holds the text to show in a message box with an OK button.
// `networkInit` starts the HTTP layer (tests replace it).
bool StartUp(const std::vector<std::string>& argv, std::string& failureMessage, bool (*networkInit)() = nullptr);

// The start-up trace line written just before the main window runs.
void TraceMainWindowStart();
