/*
 * Fills printf-style formats from typed arguments and builds the encoded name=value text of
 * requests. FormatText and FormatXml share one parser, Fill, which hands each field to WriteField;
 * there the field's letter, not the argument's own type, decides how the argument is read, and Pad
 * then brings the result to its width. A wrong or missing argument therefore gives a converted or
 * empty value instead of undefined behaviour as in printf. FormBody appends its pairs through the
 * same encoders and remembers in open_ whether the next pair still needs an "&".
 */
#include "search/engines/RequestText.h"

#include <charconv>
#include <cmath>

#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"

namespace rf {

// ---------------------------------------------------------------------------------------------
// Formats

long long FormatArg::Int() const {
    // Lets "%d" take any kind of argument: 2.9 is cut to 2, and text is read by its leading
    // number.
    switch (kind_) {
        case Kind::kInt:
            return int_;
        case Kind::kDouble:
            // Infinity and NaN have no integer value and casting them is undefined, so they become
            // 0.
            return std::isfinite(double_) ? static_cast<long long>(double_) : 0;
        case Kind::kText:
            return LeadingInt(text_);
    }
    return 0;
}

double FormatArg::Double() const {
    switch (kind_) {
        case Kind::kInt:
            // Whole numbers beyond 2^53 may be rounded here.
            return static_cast<double>(int_);
        case Kind::kDouble:
            return double_;
        case Kind::kText:
            return LeadingDouble(text_);
    }
    return 0.0;
}

std::string FormatArg::Text() const {
    switch (kind_) {
        case Kind::kInt:
            return FormatInt(int_);
        case Kind::kDouble:
            return FormatDouble(double_, 6);
        case Kind::kText:
            return std::string(text_);
    }
    return std::string();
}

namespace {

// One parsed field. A precision of -1 means none was given, which differs from 0: "%.0f" asks for
// no decimals, "%f" for six.
struct FieldSpec {
    bool left = false, plus = false, space = false, zero = false;
    int width = 0;
    int precision = -1;
    char conversion = 0;
};

// The digits of a whole number in base 10 or 16 (upper case when asked), without a sign.
std::string Digits(unsigned long long v, int base, bool upper) {
    // A 64-bit number has at most 20 decimal digits, so the buffer cannot run out in base 10 or 16
    // and the result needs no error check.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v, base);
    std::string out(buf, res.ptr);
    if (upper) MakeUpper(out);
    return out;
}

// Pads a field to its width: blanks on the left (on the right with "-"), or zeros after the sign.
void Pad(std::string& out, std::string_view sign, std::string body, const FieldSpec& f, bool zeroAllowed) {
    const std::size_t size = sign.size() + body.size();
    // A negative width, which AddPadded could pass on, counts as none.
    const std::size_t width = f.width > 0 ? static_cast<std::size_t>(f.width) : 0;
    // The width is a minimum: a longer field is written whole.
    if (size >= width) {
        out += sign;
        out += body;
    } else if (f.left) {
        out += sign;
        out += body;
        out.append(width - size, ' ');
    } else if (f.zero && zeroAllowed) {
        // The sign goes before the zeros: -5 in width 4 gives "-005", while blank padding gives "
        // -5". The "-" flag was tested first and wins over "0".
        out += sign;
        out.append(width - size, '0');
        out += body;
    } else {
        out.append(width - size, ' ');
        out += sign;
        out += body;
    }
}

// A null `arg` stands for a field without an argument and is written as 0 or as empty text.
void WriteField(std::string& out, const FieldSpec& f, const FormatArg* arg, bool xml) {
    switch (f.conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': {
            long long v = arg ? arg->Int() : 0;
            const bool hex = f.conversion == 'x' || f.conversion == 'X';
            // Negating in unsigned arithmetic also works for the smallest long long, whose
            // positive value does not fit the signed type. Hex shows the 64-bit pattern, so -1
            // becomes sixteen F digits under "%X".
            unsigned long long magnitude =
                hex ? static_cast<unsigned long long>(v)
                    : (v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
            std::string body = Digits(magnitude, hex ? 16 : 10, f.conversion == 'X');
            // For whole numbers the precision is the least count of digits: "%.3d" with 7 gives
            // 007.
            if (f.precision >= 0 && body.size() < static_cast<std::size_t>(f.precision))
                body.insert(0, static_cast<std::size_t>(f.precision) - body.size(), '0');
            if (f.precision == 0 && magnitude == 0) body.clear();
            std::string_view sign = (!hex && v < 0) ? "-" : (!hex && f.plus) ? "+" : (!hex && f.space) ? " " : "";
            // A given precision turns zero padding off, as in printf: "%05.3d" with 7 gives two
            // blanks and 007.
            Pad(out, sign, std::move(body), f, f.precision < 0);
            break;
        }
        case 'f':
        case 'F': {
            double v = arg ? arg->Double() : 0.0;
            std::string body = FormatDouble(std::fabs(v), f.precision < 0 ? 6 : f.precision);
            // The minus is dropped when rounding leaves only zeros, so -0.001 under "%.2f" is 0.00
            // and not -0.00.
            std::string_view sign = std::signbit(v) && body.find_first_not_of("0.") != std::string::npos ? "-"
                                    : f.plus                                                           ? "+"
                                    : f.space                                                          ? " "
                                                                                                       : "";
            Pad(out, sign, std::move(body), f, true);
            break;
        }
        case 's': {
            std::string text = arg ? arg->Text() : std::string();
            if (f.precision >= 0 && text.size() > static_cast<std::size_t>(f.precision))
                text.resize(static_cast<std::size_t>(f.precision));
            // Escaping comes after the cut, so the precision counts source characters and cannot
            // split an entity: "%.3s" of A&BC gives A&amp;B. The width is measured on the escaped
            // text.
            if (xml) text = XmlEscape(text);
            Pad(out, "", std::move(text), f, false);
            break;
        }
        case 'c': {
            std::string text(1, static_cast<char>(arg ? arg->Int() : 0));
            Pad(out, "", std::move(text), f, false);
            break;
        }
        default:
            break;
    }
}

// Arguments are used up in order, one per valid field; surplus ones are ignored.
std::string Fill(std::string_view format, std::initializer_list<FormatArg> args, bool xml) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size();) {
        const std::size_t percent = format.find('%', i);
        if (percent == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        out.append(format.substr(i, percent - i));
        std::size_t p = percent + 1;
        if (p < format.size() && format[p] == '%') {
            out += '%';
            i = p + 1;
            continue;
        }
        FieldSpec f;
        // A zero counts as a flag only before the width: "%05d" has flag 0 and width 5, "%10d" has
        // width 10.
        for (; p < format.size(); ++p) {
            const char c = format[p];
            if (c == '-') f.left = true;
            else if (c == '+') f.plus = true;
            else if (c == ' ') f.space = true;
            else if (c == '0') f.zero = true;
            else break;
        }
        for (; p < format.size() && format[p] >= '0' && format[p] <= '9'; ++p) f.width = f.width * 10 + (format[p] - '0');
        if (p < format.size() && format[p] == '.') {
            f.precision = 0;
            for (++p; p < format.size() && format[p] >= '0' && format[p] <= '9'; ++p)
                f.precision = f.precision * 10 + (format[p] - '0');
        }
        while (p < format.size() && (format[p] == 'h' || format[p] == 'l' || format[p] == 'L')) ++p;
        // A percent sign that starts no field is copied with what was parsed after it and uses no
        // argument, so "100% of" stays as it is. But "50% discount" holds the valid field "% d",
        // so a literal percent sign is best written "%%".
        if (p >= format.size() || std::string_view("diuxXfFsc").find(format[p]) == std::string_view::npos) {
            out.append(format.substr(percent, p - percent));  // not a field: copied
            i = p;
            continue;
        }
        f.conversion = format[p];
        const FormatArg* arg = next != args.end() ? &*next++ : nullptr;
        WriteField(out, f, arg, xml);
        i = p + 1;
    }
    return out;
}

}  // namespace

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
    return Fill(format, args, false);
}

// Only "%s" values are escaped; the markup in the format itself passes through.
std::string FormatXml(std::string_view format, std::initializer_list<FormatArg> args) {
    return Fill(format, args, true);
}

// Not for text that is already escaped: "&amp;" would become "&amp;amp;".
std::string XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Values

void AppendEncoded(std::string& out, std::string_view value, const ValueEncoding& encoding) {
    // With `url` set, UrlEncode decides everything, and the blank and reserved settings are not
    // looked at.
    if (encoding.url) {
        std::string v(value);
        UrlEncode(v);
        out += v;
        return;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.reserve(out.size() + value.size());
    for (char c : value) {
        // Blanks are settled before the reserved set; only under kKeep can a reserved blank reach
        // the hex branch.
        if (c == ' ' && encoding.blank != ValueEncoding::Blank::kKeep) {
            out += encoding.blank == ValueEncoding::Blank::kPlus ? "+" : "%20";
        } else if (!encoding.reserved.empty() && encoding.reserved.find(c) != std::string_view::npos) {
            // A plain char may be negative and would index outside kHex. An "&" is 0x26 and gives
            // %26.
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
}

std::string EncodeValue(std::string_view value, const ValueEncoding& encoding) {
    std::string out;
    AppendEncoded(out, value, encoding);
    return out;
}

void ReplaceEach(std::string& text, std::initializer_list<std::pair<std::string_view, std::string_view>> rules) {
    // Each rule works on the result of the one before, so a to b followed by b to c turns a into
    // c.
    for (const auto& [from, to] : rules) ReplaceAll(text, from, to);
}

// Called before each pair. open_ spares one "&" only and is then used up.
void FormBody::Separate() {
    if (!open_) text_ += '&';
    open_ = false;
}

// The name is written as it is; only the value is encoded.
FormBody& FormBody::Add(std::string_view name, std::string_view value, const ValueEncoding& encoding) {
    Separate();
    text_ += name;
    text_ += '=';
    AppendEncoded(text_, value, encoding);
    return *this;
}

FormBody& FormBody::Add(std::string_view name, long long number) {
    Separate();
    text_ += name;
    text_ += '=';
    text_ += FormatInt(number);
    return *this;
}

// The sign counts in the width and nothing is cut: with two digits 5 gives 05, -5 stays -5 and 123
// stays 123.
FormBody& FormBody::AddPadded(std::string_view name, long long number, int digits) {
    Separate();
    text_ += name;
    text_ += '=';
    FieldSpec f;
    f.zero = true;
    f.width = digits;
    f.conversion = 'd';
    const FormatArg arg(number);
    WriteField(text_, f, &arg, false);
    return *this;
}

FormBody& FormBody::Fragment(std::string_view pairs) {
    // Returns before Separate, so an empty fragment leaves no stray "&" and keeps open_ as it was.
    if (pairs.empty()) return *this;
    Separate();
    text_ += pairs;
    return *this;
}

// Adds no separator of its own. Text("/list?") followed by a=1 and b=2 gives /list?a=1&b=2,
// because the closing "?" leaves the body open for the first pair.
FormBody& FormBody::Text(std::string_view text) {
    if (text.empty()) return *this;
    text_ += text;
    open_ = text.back() == '?' || text.back() == '&';
    return *this;
}

}  // namespace rf
