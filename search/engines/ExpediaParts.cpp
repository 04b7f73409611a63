/*
 * Parsers that pick room-call arguments, prices, addresses and cancellation terms out of Expedia
 * page text by searching for fixed HTML fragments and wording. Most of them chain steps on a
 * TextCursor and test it once at the end, so one missing delimiter voids the whole chain. Missing
 * data comes back as an empty optional, an empty string, "n/a" or a zero price, depending on the
 * reader. The functions share no state; results go to the return value or, for nightly prices,
 * into the caller's record.
 */
#include "search/engines/ExpediaParts.h"

#include <algorithm>

#include "foundation/TextUtil.h"
#include "foundation/TimeValue.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"

namespace rf::expedia {

namespace {
constexpr std::string_view kNightCell = "<TD BGCOLOR=#EEEEEE ALIGN=CENTER WIDTH=7% NOWRAP>";
constexpr std::string_view kStruckPriceTag = "<FONT SIZE=-2 CLASS=small STYLE=\"text-decoration:line-through\">";

std::string Cut(std::string_view text, std::size_t max) {
    return std::string(text.substr(0, std::min(text.size(), max)));
}
}  // namespace

// Expects the shape RD(htid,'hart','oldr',rfrr,ihtl,smgt, from roomPos on. ReadUpTo stops on its
// delimiter, so each Advance steps over that delimiter plus any comma and quote before the next
// argument: 2 for ,' and 3 for ','. A change in the page's quoting shifts every later field.
std::optional<RdCall> ReadRoomRdCall(const TextBlock& block, std::size_t roomPos) {
    TextCursor c(block, roomPos);
    RdCall rd;
    c.SkipPast("RD(");
    rd.htid = c.ReadUpTo(",");
    rd.hart = c.Advance(2).ReadUpTo("'");
    rd.oldr = c.Advance(3).ReadUpTo("'");
    rd.rfrr = c.Advance(2).ReadUpTo(",");
    rd.ihtl = c.Advance(1).ReadUpTo(",");
    rd.smgt = c.Advance(1).ReadUpTo(",");
    if (!c) return std::nullopt;
    return rd;
}

// This call form has one character before the first argument, three between that argument's comma
// and the next text, and ends at ")" after the fourth. ihtl and smgt are therefore not filled
// here.
std::optional<RdCall> ReadInfoRdCall(const TextBlock& info, std::size_t roomPos) {
    TextCursor c(info, roomPos);
    RdCall rd;
    rd.htid = c.SkipPast("RD(").Advance(1).ReadUpTo(",");
    rd.hart = c.Advance(3).ReadUpTo("'");
    rd.oldr = c.Advance(3).ReadUpTo("'");
    rd.rfrr = c.Advance(2).ReadUpTo(")");
    if (!c) return std::nullopt;
    return rd;
}

// Fills one rate per night cell, in page order, and returns how many nights had a readable price.
// Prices are added to rec.dSubtotal, so it must hold its starting value on entry. When a cell is
// missing the loop stops, and the remaining rates keep what they held before.
int ReadPerNightPrices(const TextBlock& room, std::size_t from, HOTEL_ROOM_INFO& rec) {
    int priced = 0;
    std::size_t cur = from;
    for (double& rate : rec.pNightlyRates) {
        std::size_t cell = room.Find(kNightCell, cur);
        if (cell == TextBlock::npos) {
            rec.dSubtotal = 0;
            break;
        }
        TextCursor c(room, cell + kNightCell.size());
        std::size_t tag = c.SkipTo("<FONT ").Pos();
        c.SkipPast(">");
        // The whole tag must match, up to and including its ">". A struck-through price is the old
        // one, so the cursor moves on to the next FONT tag, which holds the price to record.
        if (c && EqualsNoCase(room.Slice(tag, c.Pos()), kStruckPriceTag)) {
            rec.bExpediaPromotion = 1;
            c.SkipTo("<FONT ").SkipPast(">");
        }
        if (!c) {  // a cell without its price tag: no price, and no further night can be read
            rec.dSubtotal = 0;
            break;
        }
        // The price may be in bold; the "$" test below needs the cursor past the three characters
        // of "<b>".
        if (StartsWithNoCase(room.Slice(c.Pos()), "<b>")) c.Advance(3);
        std::optional<double> price;
        if (c.Peek() == '$') price = ReadPriceUpTo(room, c.Pos() + 1);
        if (price) {
            rate = *price;
            rec.dSubtotal += *price;
            ++priced;
            cur = room.FindChar('<', c.Pos());
        } else {
            rate = 0;
            rec.dSubtotal = 0;
            // Still beyond this cell's opening tag, so the next search finds a later cell and not
            // this one again.
            cur = c.Pos();
        }
    }
    return priced;
}

std::optional<double> ReadSinglePrice(const TextBlock& room) { return ReadSinglePriceAt(room, room.Find(">$")); }

std::optional<double> ReadSinglePriceAt(const TextBlock& room, std::size_t marker) {
    // Must come before the addition: a not-found position plus 2 would be a meaningless offset.
    // The 2 steps over ">$" to the first digit.
    if (marker == TextBlock::npos) return std::nullopt;
    return ReadPriceUpTo(room, marker + 2);
}

std::optional<double> ReadSiteTotal(const TextBlock& detail) {
    TextCursor c(detail);
    c.SkipPast("Total:").SkipPast("$");
    if (!c) return std::nullopt;
    return ReadPriceUpTo(detail, c.Pos());
}

namespace {

// The city line of an address, from 4 bytes after the '<' at `lt`: up to the next ','. Lines of a
// motorway exit ("I-15 ...", "... Exit ...") are passed over for the next line.
struct CityLine {
    std::string city;
    std::size_t after = TextBlock::npos;  // where the text after the city starts
};
CityLine ReadCityLine(const TextBlock& reply, std::size_t lt, AddressReader reader) {
    CityLine line;
    while (lt != TextBlock::npos) {
        TextCursor c(reply, lt);
        std::size_t start = c.Advance(4).SkipWhitespace().Pos();
        std::string_view text = c.ReadUpTo(",");
        if (!c) return line;
        // Here the tag may be longer than the 4 bytes skipped, so what is left of it, up to ">",
        // is dropped from the city.
        if (reader == AddressReader::kHotelInfo) {
            std::size_t gt = text.find('>');
            if (gt != std::string_view::npos) text = text.substr(gt + 1);
        }
        text = TrimText(text);
        if (text.find("Exit") != std::string_view::npos || text.substr(0, 2) == "I-") {
            // Searching from start, behind the current tag, guarantees progress. With "<BR>I-15
            // Exit 4<BR>Provo, UT" the first text runs to the comma and contains "Exit"; the next
            // "<" then leads to "Provo".
            lt = reply.FindChar('<', start);
            continue;
        }
        line.city = Cut(text, 63);
        // Steps over the comma and one blank, so in "Austin, TX 78701" this is the position of
        // "TX".
        line.after = c.Pos() + 2;
        return line;
    }
    return line;
}

std::string NoBlanks(std::string_view text) { return RemoveChars(TrimText(text), " "); }

// The first word at `from`: up to a blank or the end of the line, whichever comes first.
std::string_view FirstWord(const TextBlock& reply, std::size_t from) {
    std::string_view rest = reply.Slice(from);
    std::size_t end = rest.find_first_of(" <");
    return rest.substr(0, end);
}

}  // namespace

// Fills the address as far as the page allows: no start marker gives an empty address, no city
// line gives the street alone. The country argument selects how the text after the city is split.
Address ReadAddress(const TextBlock& reply, std::string_view start, AddressReader reader, std::string_view country) {
    Address a;
    std::size_t s = reply.Find(start);
    if (s == TextBlock::npos) return a;
    TextCursor c(reply, s + start.size());
    std::string_view street = c.SkipWhitespace().ReadUpTo("<");
    if (!c) return a;
    a.street = Cut(FixStreetText(TrimText(street)), 63);

    CityLine line = ReadCityLine(reply, c.Pos(), reader);
    if (line.after == TextBlock::npos) return a;
    a.city = line.city;
    const std::size_t after = line.after;
    // Offsets such as after + 3 can pass the end of the reply, hence the clamp. Without a closing
    // "<" the result is empty.
    auto toLineEnd = [&](std::size_t from) -> std::string_view {
        auto t = reply.UpTo(std::min(from, reply.Size()), "<");
        return t ? *t : std::string_view();
    };
    const bool rateDetail = reader == AddressReader::kRateDetail;

    if (EqualsNoCase(country, "USA") || EqualsNoCase(country, "Canada")) {
        a.state = std::string(reply.Slice(after, after + 2));
        // Skips the two-letter state and a blank: "TX 78701" gives "78701", and a Canadian "ON K1A
        // 0B1" gives "K1A0B1".
        a.zip = NoBlanks(toLineEnd(after + 3));
    } else if (EqualsNoCase(country, "Italy")) {
        a.zip = NoBlanks(toLineEnd(after + 3));
    } else if (EqualsNoCase(country, "United Kingdom")) {
        std::string_view word = FirstWord(reply, after);
        a.state = Cut(TrimText(word), 9);
        // For "England SW1A 1AA" the first word becomes the state and the rest, without blanks,
        // the zip "SW1A1AA".
        a.zip = NoBlanks(toLineEnd(after + word.size()));
        if (rateDetail) a.country = "United Kingdom";
    } else if (EqualsNoCase(country, "France")) {
        std::size_t from = after;
        while (from < reply.Size() && (reply.At(from) == ' ' || reply.At(from) == '\t')) ++from;
        a.zip = std::string(FirstWord(reply, from));
        if (rateDetail) a.country = "France";
    } else if (EqualsNoCase(country, "Mexico") || EqualsNoCase(country, "Australia")) {
        std::string_view text = TrimText(toLineEnd(after));
        // The last blank separates state from postcode, since state names can contain blanks: "New
        // South Wales 2000" gives zip "2000" and the state "New South Wales", cut to "New South"
        // when the limit is 9.
        std::size_t blank = text.rfind(' ');
        if (blank == std::string_view::npos) {
            a.state = Cut(text, rateDetail ? 20 : 9);
            a.zip = "n/a";
        } else {
            a.state = Cut(TrimText(text.substr(0, blank)), rateDetail ? 20 : 9);
            a.zip = std::string(text.substr(blank + 1));
        }
    } else if (EqualsNoCase(country, "Spain")) {
        std::string_view text = TrimText(toLineEnd(after));
        std::size_t blank = text.rfind(' ');
        a.zip = blank == std::string_view::npos ? std::string("n/a") : std::string(text.substr(blank + 1));
    } else {
        a.zip = std::string(TrimText(toLineEnd(after)));
    }
    a.zip = Cut(a.zip, 9);
    if (a.state.empty()) a.state = "n/a";
    return a;
}

// Builds "fee/window" from the policy sentences, for example "Standard $25 fee/48 hours
// cancellation window", or the window alone when no fee wording is found.
std::string ReadCancellationPolicy(const TextBlock& detail, std::time_t checkIn) {
    std::string fee;
    std::size_t before = detail.Find("Cancellations or changes made before");
    if (before != TextBlock::npos) {
        TextCursor c(detail, before);
        std::size_t dollar = c.SkipTo("$").Pos();
        // Stops at the first period, which in "$25.00" is the decimal point, so the fee reads
        // "$25".
        c.ReadUpTo(".");
        if (c) fee = "Standard " + std::string(detail.Slice(dollar, c.Pos())) + " fee";
    } else if (detail.Contains("There is no penalty for cancellations and changes made before")) {
        fee = "$0 cancellation fee before window";
    }

    std::string window;
    std::size_t after = detail.Find("Cancellations or changes made after");
    if (after != TextBlock::npos) {
        TextCursor c(detail, after);
        std::string_view word = c.SkipPast(" on ").ReadUpTo(" ");
        if (c) {
            if (auto deadline = ParseDate(std::string(word), 12)) {
                long long seconds = static_cast<long long>(checkIn) - static_cast<long long>(deadline->GetTime());
                // Whole hours between deadline and check-in, whichever is earlier: 172800 seconds
                // give 48, and a started hour is dropped.
                window = FormatInt((seconds < 0 ? -seconds : seconds) / 3600) + " hours cancellation window";
            }
        }
    } else {
        // Tried only when the "made after" sentence is absent; the first list item then serves as
        // the window text, with its line breaks removed.
        std::size_t changes = detail.Find("Cancellations and changes");
        if (changes != TextBlock::npos) {
            TextCursor c(detail, changes);
            std::string_view text = c.SkipPast("<LI>").ReadUpTo("<");
            if (c) window = RemoveChars(TrimText(text), "\r\n");
        }
    }
    std::string policy = fee.empty() ? window : fee + "/" + window;
    return Cut(policy, 127);
}

// Looks the values up on every call and caches nothing here, so a caller works with the settings
// as they were at that moment.
ExpediaSite ExpediaSite::FromSettings() {
    ExpediaSite s;
    s.searchHost = SiteHost("Expedia", "SearchHost");
    s.salesPhone = SiteSetting("Expedia", "SalesPhone");
    s.waitMessage = SiteSetting("Expedia", "WaitMessage");
    return s;
}

}  // namespace rf::expedia
