/*
 * Checks text helpers for single-byte Windows-1252 text: case folding, comparison and search
 * without regard to case, replacing and cutting, and number formatting and reading that ignore the
 * C locale. Literal examples fix the edge cases, while wide sweeps compare against a simpler
 * reference: the one-byte fold for whole texts and std::to_chars for decimals.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/TextUtil.h"

using namespace rf;

TEST(CaseFold, Windows1252Letters) {
    EXPECT_EQ(ToLower("ABC xyz 09"), "abc xyz 09");
    EXPECT_EQ(ToUpper("abc XYZ 09"), "ABC XYZ 09");
    // S caron, OE, Z caron, Y diaeresis and the accented capitals.
    EXPECT_EQ(ToLower("\x8A\x8C\x8E\x9F\xC0\xC9\xDE"), "\x9A\x9C\x9E\xFF\xE0\xE9\xFE");
    EXPECT_EQ(ToUpper("\x9A\x9C\x9E\xFF\xE0\xE9\xFE"), "\x8A\x8C\x8E\x9F\xC0\xC9\xDE");
    // The multiplication and division signs, sharp s, micro sign and the euro sign have no pair.
    EXPECT_EQ(ToLower("\xD7\xDF\xB5\x80"), "\xD7\xDF\xB5\x80");
    EXPECT_EQ(ToUpper("\xF7\xDF\xB5\x80"), "\xF7\xDF\xB5\x80");
    for (int c = 0; c < 256; ++c) {
        char ch = static_cast<char>(c);
        // Folding up and down again must land on the same lower-case byte for all 256 values, so
        // the two directions cannot disagree on a pair.
        EXPECT_EQ(FoldLower(FoldUpper(FoldLower(ch))), FoldLower(ch)) << c;
    }
    // Whole texts fold byte by byte, whatever the length and wherever the bytes from 0x80 up lie.
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    // The varied starts and lengths move the bytes from 0x80 up to different places in the text,
    // with lengths just below, at and above 8. Near the end substr shortens the piece.
    for (std::size_t from = 0; from < 256; from += 7) {
        for (std::size_t length : {0, 1, 7, 8, 9, 16, 23, 64, 200}) {
            const std::string text = all.substr(from, length);
            std::string expected;
            for (char c : text) expected += FoldLower(c);
            ASSERT_EQ(ToLower(text), expected) << from << "+" << length;
        }
    }
}

TEST(CaseFold, Comparisons) {
    EXPECT_TRUE(EqualsNoCase("Caf\xC9", "cAF\xE9"));
    EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
    EXPECT_EQ(CompareNoCase("abc", "ABC"), 0);
    EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
    EXPECT_LT(CompareNoCase("ab", "ABC"), 0);
    // 0xE9 is 233 and z is 122. Compared as signed char, 0xE9 would be -23 and sort first.
    EXPECT_GT(CompareNoCase("\xE9", "z"), 0);  // bytes compare unsigned
    EXPECT_TRUE(StartsWithNoCase("Hilton Hotel", "hILTON"));
    EXPECT_FALSE(StartsWithNoCase("Hi", "Hilton"));
    EXPECT_TRUE(EndsWithNoCase("index.JSP", ".jsp"));
    EXPECT_EQ(FindNoCase("a <TD Class=x>", "<td"), 2u);
    EXPECT_EQ(FindNoCase("aXbxc", "X", 2), 3u);
    EXPECT_EQ(FindNoCase("abc", "d"), std::string::npos);
    // An empty search text is found at the start position as long as that is not past the end: 3
    // works, 4 does not.
    EXPECT_EQ(FindNoCase("abc", "", 3), 3u);
    EXPECT_EQ(FindNoCase("abc", "", 4), std::string::npos);
    EXPECT_EQ(FindNoCase("ab", "abc"), std::string::npos);
}

TEST(TextHelpers, ReplaceAndCut) {
    std::string s = "a_10b_10";
    EXPECT_EQ(ReplaceAll(s, "_10", "\n"), 2);
    EXPECT_EQ(s, "a\nb\n");
    std::string t = "aaa";
    // The first two letters become b and the scan goes on behind them, so the third a has no
    // partner and stays.
    EXPECT_EQ(ReplaceAll(t, "aa", "b"), 1);
    EXPECT_EQ(t, "ba");
    EXPECT_EQ(ReplaceAll(t, "", "x"), 0);
    // The size counts the closing NUL, so 4 leaves room for three characters. Size 0 must give
    // empty text, not wrap below zero.
    EXPECT_EQ(CutToField("abcdef", 4), "abc");
    EXPECT_EQ(CutToField("ab", 4), "ab");
    EXPECT_EQ(CutToField("ab", 0), "");
}

TEST(Numbers, FormatAndParseIgnoreTheLocale) {
    // Whatever the process's locale, numbers use "." (a locale with "," may be missing here).
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the text that the pointer refers to.
    std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(FormatDouble(12.5, 6), "12.500000");
    EXPECT_EQ(FormatDouble(2.675, 2), "2.67");  // as printf rounds the binary value
    EXPECT_EQ(FormatDouble(-0.004, 2), "-0.00");
    EXPECT_EQ(FormatDouble(1e300, 0).size(), 301u);
    EXPECT_DOUBLE_EQ(LeadingDouble(" 3.25abc"), 3.25);
    EXPECT_DOUBLE_EQ(LeadingDouble("-1.5e2x"), -150.0);
    // An e without digits after it is not an exponent, so reading stops at the 1.
    EXPECT_DOUBLE_EQ(LeadingDouble("1e"), 1.0);
    EXPECT_DOUBLE_EQ(LeadingDouble(".5"), 0.5);
    EXPECT_EQ(LeadingDouble("abc"), 0.0);
    EXPECT_EQ(LeadingDouble("-"), 0.0);
    EXPECT_EQ(LeadingDouble("nan"), 0.0);
    EXPECT_EQ(LeadingDouble("0x10"), 0.0);
    std::setlocale(LC_NUMERIC, saved.c_str());

    EXPECT_EQ(FormatInt(-42), "-42");
    EXPECT_EQ(LeadingInt("  +17x"), 17);
    EXPECT_EQ(LeadingInt("-"), 0);
    EXPECT_EQ(LeadingInt("- 5"), 0);
    EXPECT_EQ(LeadingInt("99999999999999999999999"), LLONG_MAX);
    EXPECT_EQ(LeadingInt("-99999999999999999999999"), LLONG_MIN);
}

// Fixed decimals are the binary value correctly rounded, as to_chars (and printf) give them: every
// kind of value, the ties and near ties of the prices above all.
TEST(Numbers, FixedDecimalsAreTheCorrectlyRoundedValue) {
    const auto reference = [](double v, int decimals) {
        char buf[400];
        auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        return std::string(buf, res.ptr);
    };
    // 0.125 and 0.375 are exact in binary and so true ties at two decimals, going to the even
    // digit: 0.12 and 0.38. Values such as 1.005 lie slightly to one side.
    std::vector<double> values = {0.0, -0.0, 0.005, 0.015, 0.125, 0.375, 2.675, 1.005, 99.995, 100.0, 0.999999,
                                  2147483.64, 2147483.645, 21474836.48, 1e9, 1e20, -1.5, -0.004,
                                  std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()};
    for (int cents = 0; cents < 100000; cents += 7) {
        const double price = cents / 1000.0;  // halves of a cent among them
        // The nearest doubles below and above each price catch a rounding that is wrong by the
        // last bit.
        values.insert(values.end(), {price, std::nextafter(price, 0.0), std::nextafter(price, 1e9), price / 8});
    }
    std::mt19937_64 random(41);
    std::uniform_real_distribution<double> prices(0.0, 5000.0);
    std::uniform_real_distribution<double> exponents(-12.0, 12.0);
    for (int i = 0; i < 10000; ++i) values.insert(values.end(), {prices(random), std::pow(10.0, exponents(random))});
    for (double v : values) {
        for (int decimals : {0, 1, 2, 3, 6, 8, 9}) {
            const std::string expected = reference(v, decimals);
            // Comparing text lets NaN be checked and tells -0.0 from 0.0, which comparing numbers
            // could not do.
            ASSERT_EQ(FormatDouble(v, decimals), expected) << v << " to " << decimals;
            std::string appended = "$";
            AppendDouble(appended, v, decimals);
            ASSERT_EQ(appended, "$" + expected);
        }
    }
}
