/*
 * Keeps settings in one map from lower-cased key to the key's spelling and its value. Load reads a
 * whole file and hands it to Parse, which adds to the map without clearing it, so a second Load
 * merges over the first. Save writes in the order of the lower-cased keys, without the comments
 * and blank lines Parse skipped.
 */
#include "foundation/ConfFile.h"

#include <cerrno>
#include <charconv>
#include <sstream>

#include "foundation/File.h"
#include "foundation/FileUtil.h"
#include "foundation/TextUtil.h"

namespace rf {

void ConfFile::Parse(const std::string& text, const std::function<void(const std::string&)>& note) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string t(TrimText(line));
        // Only the first character marks a comment: in "a = b # c" the value is "b # c".
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        std::size_t eq = t.find('=');
        std::string key =
            eq == std::string::npos ? std::string() : std::string(TrimText(std::string_view(t).substr(0, eq)));
        if (key.empty()) {
            if (note) note("roomfinch.conf: line " + std::to_string(number) + " skipped (not key = value)");
            continue;
        }
        // The first "=" splits the line, so "u = a=b" gives the value "a=b". A later line with the
        // same key replaces both spelling and value.
        values_[ToLower(key)] = {key, std::string(TrimText(std::string_view(t).substr(eq + 1)))};
    }
}

bool ConfFile::Load(const std::string& path, const std::function<void(const std::string&)>& note) {
    // Missing is fine; present but unreadable (a folder or a FIFO in its place) is not.
    CDiskFile file;
    if (!file.Open(path, CDiskFile::modeRead)) return errno == ENOENT;
    std::string text;
    char chunk[16 * 1024];
    for (std::size_t got; (got = file.Read(chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    Parse(text, note);
    return true;
}

bool ConfFile::Save(const std::string& path) const {
    std::string text;
    for (const auto& [lower, kv] : values_) text += kv.first + " = " + kv.second + "\n";
    return ReplaceFileContents(path, text);
}

std::string ConfFile::Get(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(ToLower(key));
    return it == values_.end() ? fallback : it->second.second;
}

long long ConfFile::GetInt(const std::string& key, long long fallback) const {
    auto it = values_.find(ToLower(key));
    if (it == values_.end()) return fallback;
    const std::string& v = it->second.second;
    long long out = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // The whole value must be a number in range: "80" gives 80, while "80ms", "+80" and an empty
    // value give the fallback.
    return (ec == std::errc() && p == v.data() + v.size()) ? out : fallback;
}

bool ConfFile::Has(const std::string& key) const { return values_.count(ToLower(key)) != 0; }

void ConfFile::Set(const std::string& key, const std::string& value) { values_[ToLower(key)] = {key, value}; }

ConfFile& Settings() {
    // Never deleted, so it stays valid for code that still runs during static destruction.
    static ConfFile* s = new ConfFile;
    return *s;
}

}  // namespace rf
