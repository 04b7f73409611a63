// Feeds arbitrary site replies to the Expedia engine through the transport test seam.
//
// Input: one byte of search options, then the replies to the engine's requests in order, separated
// by the two bytes "\n\x01". Requests after the last reply fail, as a dropped connection would;
// at most 64 requests are answered, which also bounds the site's "cannot complete" repeats.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/HttpClient.h"
#include "search/engines/Expedia.h"
#include "foundation/Globals.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        SetSitePauseHook([](const SiteSearchContext&, std::chrono::milliseconds) {});
        rf::SetHttpRetryPause([](std::chrono::milliseconds) {});
        g_bDebugExpedia = 0;
        return true;
    }();
    (void)once;
    if (size == 0) return 0;

    const std::uint8_t options = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> replies;
    for (;;) {
        std::size_t cut = rest.find("\n\x01");
        replies.emplace_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 2);
    }

    std::size_t next = 0;
    rf::SetHttpTransport([&](const rf::HttpTransportRequest&, rf::HttpTransportReply& reply) {
        if (next >= replies.size() || next >= 64) return false;
        reply.status = 200;
        reply.body = replies[next++];
        return true;
    });

    g_bTaxIncluded = (options & 0x01) ? 0 : 1;
    g_bUseExpediaLink = (options & 0x02) ? 1 : 0;
    g_strExpediaURL = (options & 0x02) ? "http://link.test/b?x=1" : "";

    rf::RecordingTarget window;
    SiteSearchContext ctx;
    ctx.hWndNotify = window.Target();
    ctx.nTravelSiteID = 17;
    ctx.szSiteName = "Expedia";
    ctx.nMonth = 3;
    ctx.nDay = 14;
    ctx.nYear = 2009;
    ctx.nNights = 1 + (options >> 6);
    ctx.nAdults = 2;
    ctx.nChildren = 1;
    ctx.dTaxRate = 0.12;
    ctx.szCountry = (options & 0x04) ? "United Kingdom" : "USA";
    ctx.bAliasMode = (options & 0x08) ? 1 : 0;
    ctx.bConsumer = (options & 0x10) ? 1 : 0;
    ctx.nPartnerTag = (options & 0x20) ? 7 : 0;
    ctx.bGetCancelPolicy = ctx.nPartnerTag ? 1 : 0;
    ctx.nTopHotelCount = (options & 0x0C) == 0x0C ? 3 : 0;
    ctx.szCurrentHotelName = (options & 0x01) ? "Some Hotel & Spa" : "";

    SearchExpedia(&ctx);
    for (auto& m : window.Drain()) m.Take<HOTEL_ROOM_INFO>();
    rf::SetHttpTransport(nullptr);
    return 0;
}
