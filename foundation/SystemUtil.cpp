/*
 * Carries Windows-style calls over to the POSIX system: name resolution for the local addresses, a
 * key store addressed by registry-like text paths, and a detached xdg-open process for pages and
 * exported files. The registry functions meet only in KeyPath, so a value written under a root and
 * subkey is looked up again under the identical path. The Base64 overload for strings sizes a
 * buffer and hands the work to the one for raw bytes. Nothing here keeps state between calls.
 */
#include "foundation/SystemUtil.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string_view>

#include "foundation/FileUtil.h"
#include "foundation/TextUtil.h"
#include "foundation/KeyStore.h"
#include "platform/Process.h"

namespace {

const char* RootName(HKEY root) {
    switch (root) {
        case HKEY_CLASSES_ROOT:
            return "HKEY_CLASSES_ROOT";
        case HKEY_CURRENT_USER:
            return "HKEY_CURRENT_USER";
        case HKEY_LOCAL_MACHINE:
            return "HKEY_LOCAL_MACHINE";
        case HKEY_USERS:
            return "HKEY_USERS";
    }
    return "HKEY_UNKNOWN";
}

// The joined text is the lookup key itself: HKEY_USERS and "App" give "HKEY_USERS\App". A change
// to this form would leave values already stored under the old paths unfound.
std::string KeyPath(HKEY root, const std::string& subkey) { return std::string(RootName(root)) + "\\" + subkey; }

bool IsWebAddress(std::string_view target) {
    return rf::StartsWithNoCase(target, "http://") || rf::StartsWithNoCase(target, "https://");
}

}  // namespace

std::string GetWindowsVersionText() { return std::string(); }

std::string GetLocalIPs() {
    char host[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte still ends a name that was
    // cut to fit.
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return std::string();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;  // one entry per address
    addrinfo* list = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &list) != 0 || !list) return std::string();
    std::string out;
    for (addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (!::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
        // The separator goes in only before a second or later address, so the list has no ";" at
        // either end.
        if (!out.empty()) out += ';';
        out += text;
    }
    ::freeaddrinfo(list);
    return out;
}

std::string RegReadString(HKEY root, const std::string& subkey, const std::string& valueName,
                          const std::string& defaultValue) {
    auto value = rf::ProgramKeyStore().Read(KeyPath(root, subkey), valueName);
    // The longest value returned has 254 bytes; a longer one yields the default as a whole and is
    // not cut.
    if (!value || value->size() + 1 > 255) return defaultValue;
    return *value;
}

bool RegWriteString(HKEY root, const std::string& subkey, const std::string& valueName, const std::string& value) {
    return rf::ProgramKeyStore().Write(KeyPath(root, subkey), valueName, value);
}

int OpenInDefaultBrowser(const char* url, int /*showCommand*/, const char* extension) {
    if (!url || !extension) return 0;
    std::string target(url);
    // The size test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (target.size() >= 2 && target.front() == '"' && target.back() == '"')
        target = target.substr(1, target.size() - 2);
    if (target.empty()) return 0;

    const bool page = rf::EqualsNoCase(extension, ".htm") || rf::EqualsNoCase(extension, ".html");
    const bool sheet = rf::EqualsNoCase(extension, ".csv");
    if (!page && !sheet) return 0;  // no program for this kind of file here
    if (!(page && IsWebAddress(target))) {
        // A file of ours: it must be there; a relative path never reads as an option.
        if (!FileExists(target)) return 0;
        if (target[0] != '/') target = "./" + target;
    }
    rf::ProcessOptions options;
    options.searchPath = true;
    return rf::StartDetachedProcess({"xdg-open", target}, options) ? 1 : 0;
}

int Base64Encode(const unsigned char* data, unsigned length, char* out) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (!out) return 0;
    int n = 0;
    for (unsigned i = 0; i < length; i += 3) {
        unsigned b0 = data[i];
        unsigned b1 = i + 1 < length ? data[i + 1] : 0;
        unsigned b2 = i + 2 < length ? data[i + 2] : 0;
        // Missing bytes count as 0 and their places become "=". For the one byte "M" (0x4D), v is
        // 0x4D0000, whose top two groups are 19 and 16, giving "TQ==".
        unsigned v = (b0 << 16) | (b1 << 8) | b2;
        out[n++] = kAlphabet[(v >> 18) & 63];
        out[n++] = kAlphabet[(v >> 12) & 63];
        out[n++] = i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=';
        out[n++] = i + 2 < length ? kAlphabet[v & 63] : '=';
    }
    out[n] = '\0';
    return n;
}

std::string Base64Encode(const std::string& data) {
    // Groups are rounded up and one byte is added for the NUL: 4 bytes of data need 2 * 4 + 1 = 9.
    // The resize below drops the NUL again.
    std::string out((data.size() + 2) / 3 * 4 + 1, '\0');
    int n = Base64Encode(reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned>(data.size()),
                         out.data());
    out.resize(static_cast<std::size_t>(n));
    return out;
}
