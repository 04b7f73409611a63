// The readers of the Expedia engine: each takes one reply (or a block of it) and gives what the
// engine needs of it. Kept apart from the engine's request sequence so that each can be tested on
// its own.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "search/engines/EngineKit.h"

namespace rf::expedia {

// The engine's settings (registered by the engine, search/SiteRegistry.h): the site's search host
// ("Expedia.SearchHost"), the sales telephone number its booking form sends ("Expedia.SalesPhone",
// 1-800-NNN-NNNN) and the wait message its paging form sends ("Expedia.WaitMessage": the brand name
// and " is searching for accommodations. Please wait.").
inline constexpr char kDefaultSalesPhone[] = "1-800-555-0199";
inline constexpr char kDefaultWaitMessage[] = "Expedia is searching for accommodations. Please wait.";
struct ExpediaSite {
    std::string searchHost;
    std::string salesPhone;
    std::string waitMessage;
    static ExpediaSite FromSettings();
};

// The arguments of a room's rate-detail call "RD(...)": views into the page they were read from.
struct RdCall {
    std::string_view htid, hart, oldr, rfrr, ihtl, smgt;
};
// On a result page: RD(htid,'hart','oldr',rfrr,ihtl,smgt,... searched from the room's position
// in its hotel block. Nothing when the call is missing or cut short.
std::optional<RdCall> ReadRoomRdCall(const TextBlock& block, std::size_t roomPos);
// On a hotel-information page: RD( htid, 'hart','oldr',rfrr) (no ihtl, smgt).
std::optional<RdCall> ReadInfoRdCall(const TextBlock& info, std::size_t roomPos);

// The prices of a room in the per-night layout: one cell per night, searched from `from` in the
// room block. Sets the nightly rates, dSubtotal and bExpediaPromotion (a struck-through price
// before the real one); returns the number of nights priced. A night without a "$" price has the
// rate 0 and sets dSubtotal to 0; a missing cell ends the nights with dSubtotal 0.
int ReadPerNightPrices(const TextBlock& room, std::size_t from, HOTEL_ROOM_INFO& rec);
// The price of a room in the single layout: after the first ">$" up to the next '<'.
std::optional<double> ReadSinglePrice(const TextBlock& room);
// The same when the caller has found that ">$" (at `marker` in the room; npos: there is none).
std::optional<double> ReadSinglePriceAt(const TextBlock& room, std::size_t marker);
// The site's total on a rate-detail page: the "$" price after "Total:".
std::optional<double> ReadSiteTotal(const TextBlock& detail);

enum class AddressReader {
    kRateDetail,  // the rate-detail page: writes a record; sets the country for two countries
    kHotelInfo,   // the hotel-information page: kept for every record of the hotel
};
// The hotel's address after `start`, by the rules of the search's country. A missing start leaves
// everything empty and the state "n/a". The rate-detail reader sets the country for the United
// Kingdom and France only.
Address ReadAddress(const TextBlock& reply, std::string_view start, AddressReader reader, std::string_view country);

// The cancellation policy of a rate-detail page: "fee/window", or the window alone. The check-in
// time measures the window; a deadline that is not a date leaves the window empty.
std::string ReadCancellationPolicy(const TextBlock& detail, std::time_t checkIn);

}  // namespace rf::expedia
