// Feeds arbitrary site replies to every built engine through the transport test seam: one target
// for all engines, so its fuzzing time stays the same however many engines there are.
//
// Input: one byte that picks the engine, one byte of search options, then the replies to the
// engine's requests in order, separated by the two bytes "\n\x01". Requests after the last reply
// fail, as a dropped connection would; at most 64 requests are answered, which also bounds a site's
// repeats of a busy page. A first reply that starts with the byte 0x02 is not served: the rest of it
// is the site map's hotel marker (szSearchSeparator), for the engines that read one.
//
// The engine byte: a row of the dispatcher table (0..41, its order is fixed: Expedia is 13) whose
// engine is built; 64 + k the batch pipelines' engine of the k-th key of the batch thread's set
// (batch/BatchSiteSearch.h, fixed too: HotelDiscounts 64, Expedia 65, Orbitz 66, Travelocity 67)
// when it is built; 128 + row the second engine of a row that has two (LodgingCom's result-page
// engine); any other value the built engine at that value modulo their number. The search options
// byte's 0x40 bit (the nights' low bit) puts the engines' clock ten days before the stay, so that
// the engines that choose by how near the stay is (HotelClub) take either way. Seeds for
// an engine go into fuzz/corpus/engines_fuzz/, named after it, starting with its byte.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "batch/BatchSiteSearch.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/SiteRegistry.h"
#include "search/SiteSearchThread.h"
#include "search/engines/DirectHotels.h"
#include "search/engines/EngineKit.h"
#include "tests/harness/EngineHarness.h"

namespace {

struct FuzzEngine {
    std::string key;          // the context's site name
    int row = -1;             // dispatcher row, or 64 + batch row
    bool batch = false;       // a batch context (a row tag in nPartnerTag)
    rf::EngineFunction once = nullptr;
    rf::FlagEngineFunction withFlag = nullptr;  // the LodgingCom row's engines
};

std::vector<FuzzEngine> BuiltEngines() {
    std::vector<FuzzEngine> out;
    for (const rf::EngineSite& site : rf::EngineSites()) {
        for (const rf::EngineRow& r : site.rows) out.push_back({std::string(r.key), FindSiteKey(r.key), false, r.engine});
        if (site.lodgingXml) out.push_back({"LodgingCom", FindSiteKey("LodgingCom"), false, nullptr, site.lodgingXml});
        if (site.lodgingHtml) out.push_back({"LodgingCom", FindSiteKey("LodgingCom"), false, nullptr, site.lodgingHtml});
    }
    const std::vector<rf::EngineRow> batch = rf::BatchEngineRows();
    for (std::size_t k = 0; k < rf::BatchEngines::kKeys.size(); ++k)
        for (const rf::EngineRow& r : batch)
            if (rf::EqualsNoCase(r.key, rf::BatchEngines::kKeys[k]))
                out.push_back({std::string(r.key), 64 + static_cast<int>(k), true, r.engine});
    return out;
}

const FuzzEngine* Pick(const std::vector<FuzzEngine>& engines, std::uint8_t byte) {
    if (engines.empty()) return nullptr;
    for (const FuzzEngine& e : engines)
        if (e.row == byte) return &e;
    if (byte >= 128) {
        int seen = 0;
        for (const FuzzEngine& e : engines)
            if (e.row == byte - 128 && ++seen == 2) return &e;
    }
    return &engines[byte % engines.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<FuzzEngine> engines = BuiltEngines();
    if (size < 2) return 0;
    const FuzzEngine* engine = Pick(engines, data[0]);
    if (!engine) return 0;
    const std::uint8_t options = data[1];

    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    std::vector<std::string> replies;
    for (;;) {
        std::size_t cut = rest.find("\n\x01");
        replies.emplace_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 2);
    }

    std::string separator;
    if (!replies.empty() && !replies.front().empty() && replies.front()[0] == '\x02') {
        separator = replies.front().substr(1);
        replies.erase(replies.begin());
    }

    rf::test::FakeSite site;
    site.KeepNoRecord(true);
    std::size_t next = 0;
    site.SetResponder([&](const rf::test::FakeRequest&) -> const std::string* {
        if (next >= replies.size() || next >= 64) return nullptr;
        return &replies[next++];
    });

    rf::test::EngineRun run(engine->key, 100 + (engine->row & 63),
                            rf::test::TestStay{2009, 3, 14, 1 + (options >> 6), 2});
    SiteSearchContext& ctx = run.ctx;
    g_bTaxIncluded = (options & 0x01) ? 0 : 1;
    g_bUseExpediaLink = (options & 0x02) ? 1 : 0;
    g_strExpediaURL = (options & 0x02) ? "http://link.test/b?x=1" : "";
    g_bOrbitzDrillDown = (options & 0x02) ? 1 : 0;
    ctx.nChildren = 1;
    ctx.dTaxRate = 0.12;
    ctx.szSearchKey = (options & 0x04) ? "London, United Kingdom" : "Las Vegas";
    ctx.szCountry = (options & 0x04) ? "United Kingdom" : "USA";
    ctx.bAliasMode = (options & 0x08) ? 1 : 0;
    ctx.bConsumer = (options & 0x10) ? 1 : 0;
    ctx.nPartnerTag = (options & 0x20) || engine->batch ? 7 : 0;
    ctx.bGetCancelPolicy = ctx.nPartnerTag ? 1 : 0;
    ctx.nTopHotelCount = (options & 0x0C) == 0x0C ? 3 : 0;
    ctx.nOrbitzDepth = (options & 0x02) ? 1 : 0;
    ctx.szCurrentHotelName = (options & 0x01) ? "Some Hotel & Spa" : "";
    ctx.szSearchSeparator = separator;
    if (rf::EqualsNoCase(engine->key, " Direct")) {  // the hotels' own sites: one direct-hotel key
        const std::vector<std::string_view> keys = DirectHotelKeys();
        if (!keys.empty()) ctx.ppDirectKeys = {std::string(keys[options % keys.size()])};
        ctx.ppDirectSearchKeys = {(options & 0x04) ? "London,NA,GB,United Kingdom" : "Las Vegas,NV,US,United States"};
    }
    if (engine->batch) ctx.bConsumer = ctx.bAliasMode = 0;
    if (engine->key == "LodgingCom") {
        ctx.szSearchKey = (options & 0x04) ? "&garea=Lake+Tahoe&state=&remote=R7&country=GB"
                                           : "Las+Vegas&state=NV&garea=&remote=R7&country=US";
        g_bLodgingComDrillDown = (options & 0x02) ? 1 : 0;
    }
    const std::time_t stayAhead = rf::CheckInTime(ctx) - 10 * 86400;
    if (options & 0x40) rf::SetEngineClock([stayAhead] { return stayAhead; });

    if (engine->once)
        engine->once(&ctx);
    else
        engine->withFlag(&ctx, (options & 0x02) != 0);
    run.Discard();
    rf::SetEngineClock(nullptr);
    return 0;
}
