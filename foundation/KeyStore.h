// The key store: a small file of string values in the data folder, in place of the registry.
// Values sit under a key path (a root name and a subkey, "HKEY_CURRENT_USER\Software\...") and a
// value name; key paths and value names are matched without regard to case (Windows-1252).
//
// The file holds one value per line: key path, a tab, value name, a tab, value, each with "\",
// tab, CR, LF and NUL escaped as "\\", "\t", "\r", "\n" and "\0". Every read reads the file and every write
// reads, changes and replaces it (mode 0600, under an advisory lock), so copies of the program
// that share the data folder see each other's values.
#pragma once

#include <optional>
#include <string>

namespace rf {

class KeyStore {
public:
    explicit KeyStore(std::string path) : path_(std::move(path)) {}

    // The value, or nothing when the file, the key or the value is not there.
    std::optional<std::string> Read(const std::string& keyPath, const std::string& valueName) const;
    // Stores the value, creating the key when needed; false when the file cannot be written, or
    // is there but cannot be read (it is then left as it is).
    bool Write(const std::string& keyPath, const std::string& valueName, const std::string& value) const;
    // Removes a value; false when the file cannot be written or read.
    bool Remove(const std::string& keyPath, const std::string& valueName) const;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The process's key store: DataFolder() + "keystore.txt".
KeyStore ProgramKeyStore();

}  // namespace rf
