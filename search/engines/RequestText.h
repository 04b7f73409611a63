// The texts an engine sends: request bodies and queries, XML requests, and the values in them.
//
// Engines build what they send in the form the site expects, byte for byte:
//   - a format with printf-style fields, copied from the site's own request, filled by FormatText
//     (FormatXml escapes the text values for XML);
//   - name/value pairs joined by "&", each value encoded its own way, by FormBody;
//   - a value or a whole body encoded afterwards by EncodeValue ("then every blank of the body
//     becomes %20"), or by a series of replacements in order by ReplaceEach.
// Numbers are written independently of the locale.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace rf {

// ---------------------------------------------------------------------------------------------
// Formats

// One value of a format: a number or a text.
class FormatArg {
public:
    enum class Kind { kInt, kDouble, kText };
    template <class T>
        requires std::is_integral_v<T>
    FormatArg(T v) : kind_(Kind::kInt), int_(static_cast<long long>(v)) {}  // NOLINT: implicit on purpose
    FormatArg(double v) : kind_(Kind::kDouble), double_(v) {}              // NOLINT
    template <class T>
        requires(std::is_convertible_v<const T&, std::string_view> && !std::is_integral_v<T>)
    FormatArg(const T& v) : kind_(Kind::kText), text_(std::string_view(v)) {}  // NOLINT

    Kind kind() const { return kind_; }
    long long Int() const;    // a text gives its leading number
    double Double() const;    // a text gives its leading number
    std::string Text() const;  // a number gives its "%d" or "%f" text

private:
    Kind kind_;
    long long int_ = 0;
    double double_ = 0.0;
    std::string_view text_;
};

// printf's filling of a format: "%%", and "%[-+ 0][width][.precision][h|l|ll|L]<conversion>" with
// the conversions d i u (a whole number), f F (a number with `precision` decimals, 6 by default),
// s (a text, cut to `precision` bytes when given), c (one byte) and x X (hexadecimal). Values are
// taken in order; a missing one counts as 0 or empty, a text where a number is asked gives its
// leading number, a number where a text is asked its decimal text. Anything else is copied.
//   FormatText("date1=%d/%d/%d&name=%s", {3, 14, 2009, name})
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args);
// The same with every text value ("%s") XML-escaped: & < > " ' as entities. For XML requests
// copied from the site's schema:
//   FormatXml("\t\t<Location City=\"%s\" CountryCode=\"%s\"/>\r\n", {city, country})
std::string FormatXml(std::string_view format, std::initializer_list<FormatArg> args);
// & < > " ' of a text as XML entities ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;").
std::string XmlEscape(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Values in a query or a form body

// How one value is written into a query or a form body: its blanks kept, written "+" or written
// "%20"; the bytes of `reserved` written "%" and two upper-case hexadecimal digits (",": "%2C");
// or, with `url` set, the program's URL encoding (UrlEncode, foundation/Utilities.h: a blank "+",
// and # $ % & + , / : ; < = > ? @ [ \ ] ^ { | } ~ as "%XX"). Every other byte goes as it stands.
struct ValueEncoding {
    enum class Blank { kKeep, kPlus, kPercent20 };
    Blank blank = Blank::kKeep;
    std::string_view reserved = {};
    bool url = false;
};
inline constexpr ValueEncoding kAsWritten{};                                   // sent as it stands
inline constexpr ValueEncoding kBlanksPlus{ValueEncoding::Blank::kPlus};        // "New+York"
inline constexpr ValueEncoding kBlanksPercent20{ValueEncoding::Blank::kPercent20};  // "New%20York"
inline constexpr ValueEncoding kUrlEncoded{ValueEncoding::Blank::kPlus, {}, true};  // "a+b%26c"

std::string EncodeValue(std::string_view value, const ValueEncoding& encoding);
void AppendEncoded(std::string& out, std::string_view value, const ValueEncoding& encoding);

// Replaces, in this order, every occurrence of each `from` by its `to` (a series of the sites'
// own rules, where a later one may act on what an earlier one wrote: ":" to "%3A", then "%" to
// "%25").
void ReplaceEach(std::string& text, std::initializer_list<std::pair<std::string_view, std::string_view>> rules);

// A query or a form body: name=value pairs joined by "&", each value encoded its own way.
//   FormBody b;
//   b.Add("hwrq", hwrq).Add("city", key, kBlanksPlus).Add("nights", nights).AddPadded("day", 5, 2);
//   b.Str()  // "hwrq=...&city=New+York&nights=2&day=05"
class FormBody {
public:
    FormBody() = default;
    // Starts with a text that stays as it is (a path and its "?", or pairs already written).
    explicit FormBody(std::string_view start) { Text(start); }

    FormBody& Add(std::string_view name, std::string_view value, const ValueEncoding& encoding = kAsWritten);
    // A whole number ("%d"), or one of at least `digits` digits ("%02d").
    FormBody& Add(std::string_view name, long long number);
    FormBody& Add(std::string_view name, int number) { return Add(name, static_cast<long long>(number)); }
    FormBody& AddPadded(std::string_view name, long long number, int digits);
    // A fragment that already holds its pairs ("a=1&b=2", a search key given as a query), joined
    // by "&" like a pair.
    FormBody& Fragment(std::string_view pairs);
    // Text appended as it stands, without a separator; a pair that follows gets one unless the text
    // ends with "?" or "&".
    FormBody& Text(std::string_view text);

    const std::string& Str() const { return text_; }
    std::string Take() { return std::move(text_); }
    bool Empty() const { return text_.empty(); }

private:
    void Separate();
    std::string text_;
    bool open_ = true;  // a pair may start here without "&" (an empty body, or one ending "?" or "&")
};

}  // namespace rf
