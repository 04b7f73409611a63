/*
 * Sums up a search per site slot as one line of name=value fields: a pass over the result table
 * counts the results with a price and those at the lowest price, then a pass over the slots writes
 * the counts out.
 */
#include <vector>

#include "foundation/TextUtil.h"
#include "results/HotelRatesModel.h"
#include "results/ResultTable.h"
#include "shell/RoomfinchDlg.h"

std::string HotelRatesModel::SiteStatistics() const {
    const int columns = m_nSiteColumns > 0 ? m_nSiteColumns : 0;
    std::vector<int> rated(static_cast<std::size_t>(columns), 0);
    std::vector<int> cheapest(static_cast<std::size_t>(columns), 0);
    for (const auto& result : m_pMainDlg->ResultTable) {
        for (int k = 0; k < columns; ++k) {
            const double total = result->SlotTotal(k);
            if (total <= 0) continue;
            ++rated[static_cast<std::size_t>(k)];
            // Ties count for every site at the lowest total.
            if (result->dLowestPrice > 0 && total <= result->dLowestPrice) ++cheapest[static_cast<std::size_t>(k)];
        }
    }
    // Fields number the sites from 1 but slots count from 0, so T1, H1 and C1 describe slot 0.
    // With no columns the text ends here.
    std::string text = "Travelsites=" + rf::FormatInt(columns);
    for (int i = 1; i <= columns; ++i) {
        const std::string n = rf::FormatInt(i);
        text += "&T" + n + "=" + rf::FormatInt(m_pMainDlg->SlotSites.GetInt(rf::FormatInt(i - 1)));
        text += "&H" + n + "=" + rf::FormatInt(rated[static_cast<std::size_t>(i - 1)]);
        text += "&C" + n + "=" + rf::FormatInt(cheapest[static_cast<std::size_t>(i - 1)]);
    }
    return text;
}
