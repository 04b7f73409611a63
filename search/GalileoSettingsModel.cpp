/*
 * Converts between option values and list positions: OnInitDialog turns values into indexes and
 * OnOK turns them back, so the functions for both directions must follow the order of the choice
 * lists. A value outside its list becomes the fallback entry's value once OnOK runs, even if the
 * user changed nothing.
 */
#include "search/GalileoSettingsModel.h"

namespace rf {

const std::vector<std::string>& GalileoSettingsModel::ConcurrencyChoices() {
    static const std::vector<std::string> choices = {"1", "2", "3", "4", "5", "10"};
    return choices;
}

const std::vector<std::string>& GalileoSettingsModel::RadiusChoices() {
    static const std::vector<std::string> choices = {"5", "10", "15", "20", "25"};
    return choices;
}

int GalileoSettingsModel::ConcurrencyIndexOf(int concurrency) {
    switch (concurrency) {
        case 1:
        case 2:
        case 3:
        case 4:
            return concurrency - 1;
        case 10:
            return 5;
        default:
            // Index 4 is the entry "5": a concurrency of 7 gives 4, which ConcurrencyOfIndex turns
            // into 5.
            return 4;
    }
}

int GalileoSettingsModel::RadiusIndexOf(int radius) {
    switch (radius) {
        case 5:
        case 10:
        case 15:
        case 20:
            // 15 gives 15 / 5 - 1 = 2, the entry "15".
            return radius / 5 - 1;
        default:
            return 4;
    }
}

int GalileoSettingsModel::ConcurrencyOfIndex(int index) {
    if (index >= 0 && index <= 3) return index + 1;
    return index == 5 ? 10 : 5;
}

int GalileoSettingsModel::RadiusOfIndex(int index) { return index >= 0 && index <= 3 ? 5 * (index + 1) : 25; }

void GalileoSettingsModel::OnInitDialog() {
    m_nConcurrencyIndex = ConcurrencyIndexOf(m_nConcurrency);
    m_nRadiusIndex = RadiusIndexOf(m_nSearchRadius);
}

void GalileoSettingsModel::OnOK() {
    m_nConcurrency = ConcurrencyOfIndex(m_nConcurrencyIndex);
    m_nSearchRadius = RadiusOfIndex(m_nRadiusIndex);
}

}  // namespace rf
