// The readers and formulas of the batch Orbitz engine (OrbitzBatch.cpp): what its pages say, where
// its next request goes, a hotel's block, its saver and regular rates and their prices, and the
// booking link. Each reads one bounded text and never looks past it; a missing marker ends that
// step, nothing else. The scraping markers are the login's (g_strOrbitz... in foundation/Globals.h).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "search/SiteSearch.h"
#include "search/engines/EngineKit.h"

namespace rf::orbitzbatch {

// The result codes the engine posts instead of prices (in all six Orbitz price fields).
inline constexpr double kNoRooms = -1;          // the hotel has no rooms
inline constexpr double kNoRate = -2;           // no saver (or no regular) rate: single fields
inline constexpr double kNoMatch = -3;          // the site found no such hotel
inline constexpr double kNoDestination = -4;    // the site does not know the destination
inline constexpr double kNoHotelsThere = -5;    // the site lists no hotels there
inline constexpr double kNoLocationMatch = -6;  // none of the site's locations is the search key
inline constexpr double kDetailFailed = -7;     // a request of the detail pages failed

// The page's own messages.
inline constexpr std::string_view kNoMatchText = "we couldn't find the exact hotels that matched your request";
inline constexpr std::string_view kNoDestinationText = "we can't find the following destination";
inline constexpr std::string_view kNoHotelsThereText = "we don't currently list any hotels in your requested destination";
inline constexpr std::string_view kLocationForm = "<form method=\"POST\" action=\"/App/ValidateHotelLocation";
inline constexpr std::string_view kNoRoomsText = "No rooms available";

// The markers the engine looks for in a whole reply, or in each hotel block of it, found in one
// pass over the reply (MarkerIndex): the page's messages and links, the hotel blocks, and the
// block markers that most blocks do not hold. The hotel and details markers are the login's.
class PageMarkers {
public:
    enum Marker {
        kForm, kNoMatch, kNoDestination, kNoHotelsThere, kMessage, kRefresh, kReplace, kResultSet, kNext,
        kHotel, kNoRooms, kPromotion, kDetails,
    };
    explicit PageMarkers(TextBlock page);
    PageMarkers(const PageMarkers&) = delete;
    PageMarkers& operator=(const PageMarkers&) = delete;

    // Where the marker next starts at or after `from` and ends by `to`; npos when nowhere.
    std::size_t Find(Marker m, std::size_t from = 0, std::size_t to = TextBlock::npos) const {
        return index_.Find(static_cast<std::size_t>(m), from, to);
    }
    bool Contains(Marker m, std::size_t from = 0, std::size_t to = TextBlock::npos) const {
        return Find(m, from, to) != TextBlock::npos;
    }
    std::string_view Text(Marker m) const { return index_.Marker(static_cast<std::size_t>(m)); }
    TextBlock Page() const { return index_.Text(); }

private:
    std::string hotel_, details_;  // the login's markers as they were when the page was read
    MarkerIndex index_;
};

// The code of a page that answers with a message: -4, -5, -3 by their texts (in that order),
// then -N for "(Message N)" — N digits right after "(Message " and a ')' after them; a "(Message "
// followed by anything else is no code. Nothing when the page says none of these.
std::optional<double> PageMessageCode(const PageMarkers& page);

// The location chooser of a page whose form is at formPos: the form's action, and the number of the
// option whose text (up to the next '<', trimmed) is the search key ignoring case, 0 when none is.
// Options are "<OPTION value=\"1\">", "<OPTION value=\"2\">" ..., each searched from the one before.
struct Chooser {
    std::string action;
    int option = 0;
};
Chooser ReadChooser(const TextBlock& page, std::size_t formPos, std::string_view searchKey);

// Where the engine goes after a page: "/App/" and the text of a refresh ("content=\"0;url=") or of a
// "window.location.replace(\"" (which wins), or, when the page links "/App/ViewHotelResultSet", that
// link (and the page's hotels are not read). An empty path when the page sends it nowhere.
struct NextRequest {
    std::string path;
    bool resultSet = false;
};
NextRequest ReadNextRequest(const PageMarkers& page);

// The next page of a top-hotel search: the link of g_strOrbitzNextPage (ignoring case) that starts
// at least 50 bytes before the page's ">Next</a>", the nearest one, up to the next '"'. Empty when
// there is no such link.
std::string NextPagePath(const PageMarkers& page);

// A hotel's block from its marker (g_strOrbitzNextHotel, of markerLength bytes) on: the name, the
// stars, the address (a street, a city, a state for the USA, a postal code: szCountry decides),
// and where the rates are read from (the end of the address, or the name). The block's promotion
// mark is the engine's to look up (PageMarkers::kPromotion).
struct HotelHead {
    std::string linkName;  // the name as the page writes it, trimmed (the booking link's)
    std::string name;      // with "&#38;" and "&amp;" read as "&"
    int stars = 0;
    Address address;
    std::size_t ratesFrom = 0;
};
HotelHead ReadHotelHead(const TextBlock& block, std::size_t markerLength, std::string_view country);

// A price of a rate box: after `marker`, or else after `fallback`, searched from `from`; a leading
// '$' skipped (without it the price is in the location's currency unless its text says "USD"), up
// to the next '<', commas out. 999.99 and the like (above 999.98, below 1000) is the site's "no
// rate": kNoRate. A foreign price is multiplied by the exchange rate.
struct BoxPrice {
    double value = 0;
    std::size_t end = 0;  // where the price's text ends
};
std::optional<BoxPrice> ReadBoxPrice(const TextBlock& text, std::size_t from, std::string_view marker,
                                     std::string_view fallback, double exchangeRate);

// The saver rate from `from` on: dOrbitzSaverTotal, dOrbitzSaverAverage (the nightly rate, or
// kNoRate), dOrbitzSaverExtras kNoRate, szRateSource, and the description into szRoomType and
// szOrbitzSaverDescription.
void ParseOrbitzSaverRate(const TextBlock& text, std::size_t from, const SiteSearchContext& ctx, HOTEL_ROOM_INFO& rec);

// The regular rate from `from` on: the first rate box that is not the saver's and whose
// description names no discount the search did not ask for sets dOrbitzRegularTotal and
// dOrbitzRegularAverage (the nightly rate); every such box raises dOrbitzHighestRegularTotal and
// writes its description into szRoomType and szOrbitzRegularDescription. Without one, the four
// regular fields are kNoRate. dSubtotal and the nightly rates become 0.
void ParseOrbitzRateDescription(const TextBlock& text, std::size_t from, const SiteSearchContext& ctx,
                                HOTEL_ROOM_INFO& rec);

// The stay's prices from the nightly rates the readers found (n nights, tax rate r): the saver's,
// and the regular's when there is no saver; the saver's taxes n x 5.00 + 0.75 x r x subtotal (a
// partner-role search, nPartnerTag 1: n x 3.50 + r x subtotal), the regular's r x its stay, both
// only while taxIncluded; the highest regular rate as n x it x (1 + r) always.
void ApplyOrbitzPrices(HOTEL_ROOM_INFO& rec, const SiteSearchContext& ctx, bool taxIncluded);

// A result code in all six Orbitz price fields.
void SetResultCode(HOTEL_ROOM_INFO& rec, double code);

// "%b %Y" of the day, less " <the current year>": "Mar" this year, "Mar 2027" in another.
std::string MonthText(const StayDay& day, int currentYear);
// The current year for the month texts; tests set their own (an empty function restores the clock).
int CurrentYear();
void SetCurrentYearForTests(std::function<int()> year);

// The booking link of a hotel: the search separator when it has two bytes or more, else the site's
// offsite hotel search ("http://<searchHost>/App/OffsiteHotelSearch?siteID=<partnerSiteId>
// &placementID=1&pageID=12"), then city, name, months, days and adults, each value encoded for a
// query (QueryEncode), every blank as "+".
struct BookingStay {
    std::string inMonth, outMonth;
    int inDay = 0, outDay = 0;
};
std::string BookingLink(const SiteSearchContext& ctx, std::string_view linkName, const BookingStay& stay,
                        std::string_view searchHost, std::string_view partnerSiteId);
// The same links of one search, whose parts but the name are the same for every hotel: put
// together once.
class BookingLinks {
public:
    BookingLinks(const SiteSearchContext& ctx, const BookingStay& stay, std::string_view searchHost,
                 std::string_view partnerSiteId);
    std::string For(std::string_view linkName) const;
    // The name's value in a link, and what stands before and after it.
    static std::string NameValue(std::string_view linkName);
    const std::string& Head() const { return head_; }
    const std::string& Tail() const { return tail_; }

private:
    std::string head_, tail_;
};

}  // namespace rf::orbitzbatch
