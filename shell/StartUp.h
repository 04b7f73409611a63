// The start of the process, before the main window exists: the random generator and this run's
// session number, the process-wide HTTP start-up, and the command line into the switch globals.
// The application's OnInit calls StartUp first and ends the program when it fails.
#pragma once

#include <string>
#include <vector>

// The message shown when the network start-up fails.
extern const char* const kNetworkStartupFailedMessage;

// Runs the start-up with the process's argv (the program path first). False when the program must
// end: `failureMessage` then holds the text to show (in a message box with an OK button).
bool StartUp(const std::vector<std::string>& argv, std::string& failureMessage);

// The start-up trace line written just before the main window runs.
void TraceMainWindowStart();
