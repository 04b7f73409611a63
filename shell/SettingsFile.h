// The settings file "Roomfinch.dat" and the one-shot auto-login file "RoomfinchAutoLogin.dat" of
// the program folder. The operations are members of CRoomfinchDlg (shell/RoomfinchDlg.h):
// SaveSettings, LoadSettings, SaveAutoLogin, LoadAutoLogin, ApplyHotelUseFlags and
// KeepHotelUseFlags, implemented in shell/SettingsFile.cpp.
//
// Both files are little-endian binary records. The settings file begins with the version text of
// its writer; the reader takes each field appended since version 1.48 only when that version is
// high enough. A file written here is 1098 + 16 N + 8 M + L bytes long (N sites, M hotel flags, L
// bytes of shown-message lines). Password fields hold zero bytes: passwords live in the secret
// store (foundation/SecretStore.h).
//
// Both are written to a temporary file in the same folder and renamed over the old one, so a crash
// during a write never loses the previous file. The settings file is read and written under the
// program folder's semaphore-file lock.
#pragma once

#include <cstddef>
#include <string>

// The version text every file written here begins with.
inline constexpr const char* kSettingsVersion = "2.75";
// The length of the fixed head: a file that holds it gives a valid window placement.
inline constexpr std::size_t kSettingsHeadSize = 176;
// The length of the auto-login file.
inline constexpr std::size_t kAutoLoginSize = 321;

// The paths of the two files in a folder that ends with "/".
std::string SettingsFilePath(const std::string& folder);
std::string AutoLoginFilePath(const std::string& folder);

// A stay date the settings file may give: a real calendar date with a year in 2009..2099.
bool IsValidSettingsDate(int year, int month, int day);
