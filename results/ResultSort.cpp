/*
 * Orders the grid's rows by the results behind them. SortResultRows turns each row's item data
 * into a result through the grid's table, and CompareResults compares two results by the grid's
 * current sort column and direction. Most columns fall back to the hotel name on a tie, so that
 * equal values still get a definite order.
 */
#include "results/ResultSort.h"

#include "foundation/TextUtil.h"
#include "results/ListModel.h"
#include "results/ResultTable.h"

namespace {

int CompareNumbers(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// Negative puts a first, positive puts b first, and 0 leaves the pair undecided, which is also the
// answer when a pointer is null.
int CompareResults(const HotelResult* a, const HotelResult* b, const ListModel* list) {
    if (!a || !b || !list) return 0;
    const int column = list->m_nSortColumn;
    const auto byName = [&] { return rf::CompareNoCase(a->szName, b->szName); };
    int result = 0;
    bool keepSign = false;  // outcomes that stay the same in both directions
    using namespace rf::grid;
    if (column == kName) {
        result = byName();
    } else if (column == kRating) {
        result = a->nStars != b->nStars ? (a->nStars < b->nStars ? -1 : 1) : byName();
    } else if (column == kCity) {
        // Hotels without a city come last in ascending order; the sign is flipped for descending,
        // so there they come first.
        const bool ea = a->szCity.empty(), eb = b->szCity.empty();
        if (ea != eb) {
            result = ea ? 1 : -1;
        } else {
            result = ea ? 0 : rf::CompareNoCase(a->szCity, b->szCity);
            if (result == 0) result = byName();
        }
    } else if (column == kDistance) {
        // A negative distance means unknown. Two unknown ones compare as equal whatever their
        // values, leaving the name to decide.
        const bool ka = a->dDistance >= 0, kb = b->dDistance >= 0;
        if (ka != kb) {
            result = ka ? -1 : 1;
        } else {
            result = ka ? CompareNumbers(a->dDistance, b->dDistance) : 0;
            if (result == 0) result = byName();
        }
    } else if (column == kBestTotal) {
        const bool pa = a->dLowestPrice > 0, pb = b->dLowestPrice > 0;
        if (pa != pb) {
            result = pa ? -1 : 1;
        } else {
            result = CompareNumbers(a->dLowestPrice, b->dLowestPrice);
            if (result == 0) result = byName();
        }
    } else if (column == kSavings) {
        const double sa = a->dHighestPrice - a->dLowestPrice, sb = b->dHighestPrice - b->dLowestPrice;
        const bool pa = sa > 0, pb = sb > 0;
        if (pa != pb) {
            result = pa ? -1 : 1;
            // Hotels without a saving stay below those with one in both directions. In descending
            // order, savings of 30 and 0 keep -1, while 30 and 10 give 1, negated to -1, so the
            // larger saving leads.
            keepSign = true;
        } else {
            result = CompareNumbers(sa, sb);
            if (result == 0) result = byName();
        }
    } else if (column >= kFirstSite) {
        // Site columns run on from kFirstSite, so the column's distance from it is the slot
        // number.
        const int slot = column - kFirstSite;
        const double ta = a->SlotTotal(slot), tb = b->SlotTotal(slot);
        const bool pa = ta > 0, pb = tb > 0;
        if (pa != pb) {
            result = pa ? -1 : 1;
            keepSign = true;
        } else {
            result = CompareNumbers(ta, tb);
            if (result == 0) result = byName();
        }
    } else {
        return 0;  // the button columns and anything else below the site columns
    }
    if (result == 0) return 0;
    // The negation covers the name tie-break too, so descending order also lists equal values by
    // name in reverse.
    return (list->m_bSortAscending || keepSign) ? result : -result;
}

void SortResultRows(ListModel& grid) {
    const HotelResultTable* table = grid.ResultRows();
    if (!table) return;
    grid.SortByItemData([&](std::int64_t a, std::int64_t b) {
        // The range test comes before the narrowing cast, so a large id cannot wrap round to
        // another hotel's; it becomes null instead.
        const HotelResult* ra = a > 0 && a <= INT32_MAX ? table->Find(static_cast<int>(a)) : nullptr;
        const HotelResult* rb = b > 0 && b <= INT32_MAX ? table->Find(static_cast<int>(b)) : nullptr;
        return CompareResults(ra, rb, &grid);
    });
}
