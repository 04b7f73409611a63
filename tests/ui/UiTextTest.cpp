// Text between the core's Windows-1252 bytes and the widgets: every byte comes through as one
// character and back, and what has no byte is refused rather than dropped.
#include "foundation/ui/UiText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UiText, EveryByteComesThroughAndBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const wxString text = rf::FromBytes(all);
    ASSERT_EQ(text.length(), 256u);  // the NUL and the undefined bytes included
    EXPECT_EQ(rf::ToBytesExact(text), all);
    EXPECT_EQ(rf::ToBytes(text), all);

    struct Case {
        std::string bytes;
        std::wstring shown;
    } cases[] = {
        {"\xC3\x81", L"\u00C3\u0081"},  // a UTF-8 "A acute" a site sent: two characters, not an empty cell
        {"\x80\x8D\x9F", L"\u20AC\u008D\u0178"},
        {std::string("Inn\0Suites", 10), std::wstring(L"Inn\0Suites", 10)},
        {"Caf\xE9", L"Caf\u00E9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rf::FromBytes(c.bytes).ToStdWstring(), c.shown) << c.bytes;
        EXPECT_EQ(rf::ToBytesExact(wxString(c.shown)), c.bytes);
    }
    EXPECT_EQ(rf::FromByteLines("one\r\ntwo\rthree\n").ToStdWstring(), L"one\ntwo\rthree\n");
}

TEST(UiText, CharactersOutsideWindows1252HaveNoBytes) {
    for (const wchar_t* typed : {L"has\u0142", L"\u4E2D", L"\u0080", L"\u0098", L"x\U0001F600"}) {
        EXPECT_FALSE(rf::ToBytesExact(wxString(typed)).has_value()) << wxString(typed);
        EXPECT_NE(rf::ToBytes(wxString(typed)).find('?'), std::string::npos);
    }
    EXPECT_EQ(rf::ToBytes(wxString(L"p\u0142aza")), "p?aza");
}

}  // namespace
