// Text at the edge of the user interface: the core keeps bytes as the peers send them
// (Windows-1252), the widgets take wxString.
#pragma once

#include <wx/string.h>
#include <wx/strconv.h>

#include <string>

namespace rf {

inline wxString FromBytes(const std::string& bytes) { return wxString(bytes.c_str(), wxCSConv("windows-1252")); }

inline std::string ToBytes(const wxString& text) {
    const wxCharBuffer b = text.mb_str(wxCSConv("windows-1252"));
    return b.data() ? std::string(b.data()) : std::string();
}

}  // namespace rf

namespace rf {

// The text as Windows-1252 bytes; false (out untouched) when it holds a character that has no
// Windows-1252 byte, so that a field can refuse it instead of sending something else.
inline bool ToBytesExact(const wxString& text, std::string& out) {
    if (text.empty()) {
        out.clear();
        return true;
    }
    const wxCharBuffer b = text.mb_str(wxCSConv("windows-1252"));
    if (!b.data() || b.length() == 0) return false;
    out.assign(b.data(), b.length());
    return true;
}

}  // namespace rf
