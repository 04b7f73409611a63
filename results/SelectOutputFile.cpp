/*
 * Holds the choices behind a dialog that picks the file and layout of an export. OnInitDialog sets
 * the label and the preselected layout before the dialog shows; BrowseRequest builds a proposal
 * without changing the model, so a chosen path enters through OnBrowseChosen; OnOK turns the list
 * position into a format number.
 */
#include "results/SelectOutputFile.h"

#include <cstdio>

#include "foundation/TextUtil.h"
#include "foundation/TimeValue.h"

namespace rf {

const std::vector<SelectOutputFileModel::Layout>& SelectOutputFileModel::Layouts() {
    // A position here is not the format number: position 2 is kByDateWebsitesAcross, whose value
    // is 5. Reordering the entries also changes which layout OnInitDialog preselects.
    static const std::vector<Layout> layouts = {
        {"Group by Hotel", kGroupByHotel},
        {"Group by Website", kGroupByWebsite},
        {"Group by Date: Websites Across", kByDateWebsitesAcross},
        {"Group by Date: Hotels Across", kByDateHotelsAcross},
        {"Condensed Data Export", kCondensedData},
        {"Raw Data Export (averages)", kRawAverages},
        {"Raw Data Export (nightly rates)", kRawNightlyRates},
    };
    return layouts;
}

void SelectOutputFileModel::OnInitDialog() {
    m_strFileLabel = m_bHtml ? "Output file (.html):" : "Output file (.csv):";
    m_nSelectedLayout = 3;
}

SelectOutputFileModel::SaveRequest SelectOutputFileModel::BrowseRequest(std::time_t now) const {
    SaveRequest r;
    std::string name;
    if (m_strFileName.empty()) {
        const std::tm t = CTime(now).LocalParts();
        char date[48];
        // tm_mon counts from 0 and tm_year from 1900, so (2, 5, 124) gives 03-05-2024.
        std::snprintf(date, sizeof date, "%02d-%02d-%02d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
        name = m_strFolder + "Roomfinch Pricing Data " + date;
    } else {
        name = m_strFileName;
        ReplaceAll(name, ".csv", "");
        ReplaceAll(name, ".html", "");
    }
    r.defaultExtension = m_bHtml ? ".html" : ".csv";
    r.wildcard = m_bHtml ? "HTML files (*.html)|*.html" : "Excel files (*.csv)|*.csv";
    r.fileName = name + r.defaultExtension;
    r.folder = m_strFolder;
    return r;
}

bool SelectOutputFileModel::OnOK() {
    const std::vector<Layout>& layouts = Layouts();
    // A position outside the list, such as the initial -1, leaves the format as it was. The format
    // is stored even when the empty name makes the result false.
    if (m_nSelectedLayout >= 0 && m_nSelectedLayout < static_cast<int>(layouts.size()))
        m_nExportFormat = layouts[static_cast<std::size_t>(m_nSelectedLayout)].format;
    return !m_strFileName.empty();
}

}  // namespace rf
