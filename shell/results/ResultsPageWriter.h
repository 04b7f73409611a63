// The writer of the HTML results page: the grid of the side-by-side page put into the service's
// three templates (header, one body per row, footer). Every text value and cell text is
// HTML-escaped; the HTML the writer builds (thumbnail, stars image, map link) and the templates
// stay as they are. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CNameValue;
class CRoomfinchDlg;
class HotelRatesModel;

namespace rf {

class ExportSink;

struct ResultsPageTemplates {
    std::string_view header, body, footer;
};

// The city line of a hotel record's City, State, Zip and Country, with every ", n/a" and then every
// "n/a" taken out.
std::string ResultsCityLine(const std::string& city, const std::string& state, const std::string& zip,
                            const std::string& country);

// The display name of each site slot of the search (slot k from the search's SlotSites), at most
// siteColumns of them.
std::vector<std::string> ResultsPageDisplayNames(const CRoomfinchDlg& dlg, int siteColumns);

// Writes the page of the grid's rows in their order: the text goes to out after the rows 0, 5,
// 10, ... and at the end, so that little of it is held at once. False when a write failed.
bool WriteResultsPageText(ExportSink& out, const CRoomfinchDlg& dlg, const HotelRatesModel& page,
                          const CNameValue& location, const std::vector<std::string>& displayNames,
                          const ResultsPageTemplates& templates);

}  // namespace rf
