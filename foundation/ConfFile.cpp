#include "foundation/ConfFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "foundation/TextUtil.h"

namespace rf {

void ConfFile::Parse(const std::string& text, const std::function<void(const std::string&)>& note) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string t(TrimText(line));
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        std::size_t eq = t.find('=');
        std::string key =
            eq == std::string::npos ? std::string() : std::string(TrimText(std::string_view(t).substr(0, eq)));
        if (key.empty()) {
            if (note) note("roomfinch.conf: line " + std::to_string(number) + " skipped (not key = value)");
            continue;
        }
        values_[ToLower(key)] = {key, std::string(TrimText(std::string_view(t).substr(eq + 1)))};
    }
}

bool ConfFile::Load(const std::string& path, const std::function<void(const std::string&)>& note) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;  // missing is fine; present but unreadable is not
    std::string text;
    char chunk[16 * 1024];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(got));
    ::close(fd);
    if (got < 0) return false;  // a folder in the file's place, or a read error
    Parse(text, note);
    return true;
}

bool ConfFile::Save(const std::string& path) const {
    std::string text;
    for (const auto& [lower, kv] : values_) text += kv.first + " = " + kv.second + "\n";
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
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
    return (ec == std::errc() && p == v.data() + v.size()) ? out : fallback;
}

bool ConfFile::Has(const std::string& key) const { return values_.count(ToLower(key)) != 0; }

void ConfFile::Set(const std::string& key, const std::string& value) { values_[ToLower(key)] = {key, value}; }

ConfFile& Settings() {
    static ConfFile* s = new ConfFile;
    return *s;
}

}  // namespace rf
