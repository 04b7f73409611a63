// System utilities: the platform's version text, the local addresses (both sent with the login),
// string values of the key store (in place of the registry), opening a page or a file with the
// desktop's default program, and Base64.
#pragma once

#include <cstddef>
#include <string>

// Roots of key paths in the key store.
enum HKEY { HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS };

// The Windows family and version; "" on this platform, which is none of those it names.
std::string GetWindowsVersionText();

// Every IPv4 address of the machine's host name in dotted form, joined by ";" in the order the
// name resolution gives them; "" when the host name or its addresses cannot be had.
std::string GetLocalIPs();

// The string value under root\subkey, or defaultValue when it is missing or does not fit in 255
// bytes with its terminating NUL.
std::string RegReadString(HKEY root, const std::string& subkey, const std::string& valueName,
                          const std::string& defaultValue);
// Writes the string value, creating the key when needed; false when the key store cannot be
// written.
bool RegWriteString(HKEY root, const std::string& subkey, const std::string& valueName, const std::string& value);

// Opens a web page (extension ".htm" or ".html": an http or https URL, or a page file) or an
// exported file (".csv": a file) with the desktop's default program, through xdg-open with the
// target as its one argument (never through a shell). Double quotes around the whole target, as
// callers put around a path with blanks, are dropped. FALSE when the extension has no program
// here, the target is not of that kind, or the program cannot be started; failures are returned,
// not shown. showCommand is accepted for the callers' sake (the desktop decides how to show).
int OpenInDefaultBrowser(const char* url, int showCommand, const char* extension);

// Base64 of the bytes (RFC 4648, "=" padding, no line breaks) written to out with a terminating
// NUL; the number of characters before the NUL (4 per started group of 3 bytes). out must hold
// that many plus one.
int Base64Encode(const unsigned char* data, unsigned length, char* out);
// The same into a string.
std::string Base64Encode(const std::string& data);

// The show commands callers pass.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
