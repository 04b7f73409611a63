// The " Direct" site: the hotels of a location that are searched on their own booking sites. Its
// context lists their keys (ppDirectKeys, with a search key each in ppDirectSearchKeys); each key
// names the engine that searches that hotel, and a key this table does not know is skipped.
#include <string_view>

#include "foundation/TextUtil.h"
#include "search/SiteRegistry.h"
#include "search/engines/DirectHotels.h"

using namespace rf;

namespace {

struct DirectEngine {
    std::string_view key;
    int (*engine)(SiteSearchContext*, int index);
};

const DirectEngine kDirectEngines[] = {
    {"SilverLegacy", [](SiteSearchContext* ctx, int) { return SearchSilverLegacy(ctx); }},
    {"IHG", SearchIHG},
    {"Bellagio", [](SiteSearchContext* ctx, int) { return SearchBellagio(ctx); }},
    {"CircusCircus", [](SiteSearchContext* ctx, int) { return SearchCircusCircus(ctx); }},
    {"Excalibur", [](SiteSearchContext* ctx, int) { return SearchExcalibur(ctx); }},
    {"Luxor", [](SiteSearchContext* ctx, int) { return SearchLuxor(ctx); }},
    {"MandalayBay", [](SiteSearchContext* ctx, int) { return SearchMandalayBay(ctx); }},
    {"MGMGrand", [](SiteSearchContext* ctx, int) { return SearchMGMGrand(ctx); }},
    {"Mirage", [](SiteSearchContext* ctx, int) { return SearchMirage(ctx); }},
    {"MonteCarlo", [](SiteSearchContext* ctx, int) { return SearchMonteCarlo(ctx); }},
    {"NewYorkNewYork", [](SiteSearchContext* ctx, int) { return SearchNewYorkNewYork(ctx); }},
    {"TreasureIsland", [](SiteSearchContext* ctx, int) { return SearchTreasureIsland(ctx); }},
    {"CircusCircusReno", [](SiteSearchContext* ctx, int) { return SearchCircusCircusReno(ctx); }},
    {"GoldStrikeMississippi", [](SiteSearchContext* ctx, int) { return SearchGoldStrikeMississippi(ctx); }},
    {"BeauRivage", [](SiteSearchContext* ctx, int) { return SearchBeauRivage(ctx); }},
};

}  // namespace

std::vector<std::string_view> DirectHotelKeys() {
    std::vector<std::string_view> keys;
    for (const DirectEngine& e : kDirectEngines) keys.push_back(e.key);
    return keys;
}

int SearchDirectChains(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    int sum = 0;
    for (int i = 0; i < ctx->nDirectSites(); ++i) {
        for (const DirectEngine& e : kDirectEngines) {
            if (!EqualsNoCase(ctx->ppDirectKeys[static_cast<std::size_t>(i)], e.key)) continue;
            sum += e.engine(ctx, i);
            break;
        }
    }
    return sum;
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = "Direct",
    .rows = {{" Direct", SearchDirectChains}},
});

}  // namespace
