// Where the program keeps its files.
#pragma once

#include <string>

namespace rf {

// The data folder: $ROOMFINCH_HOME when set, else $XDG_DATA_HOME/roomfinch/ (by default
// ~/.local/share/roomfinch/). Created with mode 0700 when missing; one of the user's own that is
// open to others is closed to them (mode 0700 or less). Always ends with "/".
std::string DataFolder();

// The folder of the running executable (from /proc/self/exe), ending with "/". Used only to start
// further copies of the program.
std::string ExecutableFolder();

// Full path of the running executable.
std::string ExecutablePath();

// Makes a private temporary folder (mode 0700, under $TMPDIR or /tmp) for this run's temporary
// pages, ending with "/"; "" when it cannot be made.
std::string MakePrivateTempFolder();

// Removes a folder made by MakePrivateTempFolder with everything in it.
void RemoveTree(const std::string& folder);

// Creates the folder and its parents with the given mode; true when it exists afterwards.
bool MakeFolders(const std::string& folder, unsigned mode = 0700);

}  // namespace rf
