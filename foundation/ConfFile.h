// roomfinch.conf: the settings of the implementation (site hosts, partner credentials, Routes,
// CaFile, BrowserProxy, HTTP limits, ...), as "key = value" lines in the data folder.
//
// Every reader asks with the default its own code gives, so a missing key, a missing file or a
// malformed line never stops the program. Keys are matched without regard to case. The settings
// are loaded once at start-up, before any worker thread starts, and are read-only afterwards.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace rf {

class ConfFile {
public:
    // Reads the file; a missing file gives an empty set. Each malformed line (no "=", or an empty
    // key) is skipped and reported through `note`, when given. Returns false only when the file
    // exists but cannot be read.
    bool Load(const std::string& path, const std::function<void(const std::string&)>& note = {});
    // Parses text in the same form.
    void Parse(const std::string& text, const std::function<void(const std::string&)>& note = {});

    // Writes every setting back as "key = value" lines, mode 0600.
    bool Save(const std::string& path) const;

    std::string Get(const std::string& key, const std::string& fallback = std::string()) const;
    long long GetInt(const std::string& key, long long fallback) const;
    bool Has(const std::string& key) const;
    void Set(const std::string& key, const std::string& value);
    void Clear() { values_.clear(); }

private:
    // Lower-cased key -> (key as written, value).
    std::map<std::string, std::pair<std::string, std::string>> values_;
};

// The process-wide settings: loaded at start-up from DataFolder() + "roomfinch.conf" (tests set
// them directly). Read without a lock once worker threads run.
ConfFile& Settings();

}  // namespace rf
