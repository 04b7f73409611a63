// The three program-wide settings the foundation reads. They are set by the start-up code
// before any worker thread runs and read-only afterwards.
#pragma once

#include <string>

// The start-up trace switch: when set, the start-up code and the record loaders append lines to
// the start-up trace file (AppendStartupDebug). Off by default.
extern bool g_bStartupTrace;
// This run's session number (0..31999), drawn at start-up; it names the start-up trace file.
extern int g_nSessionLogId;
// The folder the program keeps its files in (the data folder), ending with "/".
extern std::string g_strProgramFolder;
