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
    {"IHG", SearchIHG},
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
