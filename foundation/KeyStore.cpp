/*
 * Keeps no entries in memory between calls: a look-up loads the file and scans it, while a write
 * or removal loads it, edits the vector of entries and replaces the file from that vector. The two
 * changing calls hold the lock from before the load until after the store, since two writers
 * starting from the same text would otherwise lose one of the changes. A look-up takes no lock.
 * Escaping keeps raw tabs and line feeds out of the fields, which is what lets the parser split on
 * them.
 */
#include "foundation/KeyStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "foundation/File.h"
#include "foundation/FileUtil.h"
#include "foundation/TextUtil.h"
#include "platform/Folders.h"

namespace rf {
namespace {

struct Entry {
    std::string key;
    std::string name;
    std::string value;
};

std::string Escape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to pair with and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        // Stepping past the escaped character keeps it from being read again: two backslashes and
        // a t give one backslash and a t, not a tab.
        char c = s[++i];
        out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c == '0' ? '\0' : c;
    }
    return out;
}

// The entries of the file's text; malformed lines are skipped.
std::vector<Entry> Parse(const std::string& text) {
    std::vector<Entry> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // A last line without a line feed still counts; pos then ends up past the text and stops
        // the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        std::size_t t1 = line.find('\t');
        std::size_t t2 = t1 == std::string::npos ? std::string::npos : line.find('\t', t1 + 1);
        // Fewer than two tabs means no full entry. A further tab would stay in the value, as only
        // the first two split the line.
        if (t2 == std::string::npos) continue;
        out.push_back(
            {Unescape(line.substr(0, t1)), Unescape(line.substr(t1 + 1, t2 - t1 - 1)), Unescape(line.substr(t2 + 1))});
    }
    return out;
}

bool Matches(const Entry& e, const std::string& key, const std::string& name) {
    return EqualsNoCase(e.key, key) && EqualsNoCase(e.name, name);
}

// Holds an advisory lock on path + ".lock" while the file is changed.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        // The lock sits on its own file, so it does not depend on the data file, which gets
        // replaced. O_CLOEXEC keeps a started program from inheriting the descriptor and with it
        // the lock.
        fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FileLock() {
        // Closing the descriptor releases the lock; the lock file itself stays.
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// The entries of every byte of the file (a NUL in a damaged line must not cut off the entries
// after it); false when the file is there but cannot be read, so a write cannot wipe it.
bool Load(const std::string& path, std::vector<Entry>& entries) {
    std::string text;
    entries.clear();
    // A file that does not exist counts as an empty store, so the first Write can create it.
    if (!ReadFileBytes(path, text, 64u << 20)) return errno == ENOENT;
    entries = Parse(text);
    return true;
}

bool Store(const std::string& path, const std::vector<Entry>& entries) {
    std::string text;
    for (const auto& e : entries) text += Escape(e.key) + "\t" + Escape(e.name) + "\t" + Escape(e.value) + "\n";
    return ReplaceFileContents(path, text);
}

}  // namespace

std::optional<std::string> KeyStore::Read(const std::string& keyPath, const std::string& valueName) const {
    std::vector<Entry> entries;
    Load(path_, entries);
    for (const auto& e : entries)
        if (Matches(e, keyPath, valueName)) return e.value;
    return std::nullopt;
}

bool KeyStore::Write(const std::string& keyPath, const std::string& valueName, const std::string& value) const {
    FileLock lock(path_);
    std::vector<Entry> entries;
    if (!Load(path_, entries)) return false;
    bool found = false;
    // The loop goes on after a match so that duplicate entries all get the new value; Read returns
    // the first one. The stored spelling of the key and name is kept.
    for (auto& e : entries) {
        if (Matches(e, keyPath, valueName)) {
            e.value = value;
            found = true;
        }
    }
    if (!found) entries.push_back({keyPath, valueName, value});
    return Store(path_, entries);
}

bool KeyStore::Remove(const std::string& keyPath, const std::string& valueName) const {
    FileLock lock(path_);
    std::vector<Entry> entries;
    if (!Load(path_, entries)) return false;
    std::erase_if(entries, [&](const Entry& e) { return Matches(e, keyPath, valueName); });
    // Stored even when nothing matched, so true does not mean that the value existed.
    return Store(path_, entries);
}

KeyStore ProgramKeyStore() { return KeyStore(DataFolder() + "keystore.txt"); }

}  // namespace rf
