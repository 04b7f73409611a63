// What every export of the search results reads, gathered once by the main dialog
// (CRoomfinchDlg::MakeExportInput) so that the writers see neither the dialog nor a window: the
// side-by-side grid's rows in display order, the sites of the search's slots, the searched
// location and what the search start kept of its criteria. The role outputs take the same input.
//
// Reading rules the writers share (and the role outputs should keep):
//   - slot k's site is the search's own (SlotSites), so a Website Filter change after the search
//     never moves a name onto another site's prices;
//   - a night's rate is read through NightRate, which is 0 past the offer's nightly array;
//   - texts are the records' bytes (Windows-1252), the currency prefix included.
//
// The writers (results/ExportCsv.h, results/ExportHtml.h) take the input, a byte sink
// (results/ExportWriter.h) and a progress sink (the Saving Results window, or none).
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "platform/SystemTime.h"

class CNameValue;
class ListModel;
struct HotelResult;
struct SiteRate;

namespace rf {

struct ExportRow {
    const HotelResult* result = nullptr;  // the row's result; null for a row without one
    const CNameValue* hotel = nullptr;    // its HotelMap record; null when the hotel is not loaded
    int gridRow = 0;                      // the row's index in the grid (its cell texts)
};

struct ExportSite {
    int travelSiteId = 0;
    std::string name;  // the site record's "Name" (empty when the site list no longer holds it)
};

struct ExportInput {
    const ListModel* grid = nullptr;  // the side-by-side grid: cell texts of the grid page
    std::vector<ExportRow> rows;      // in display order
    std::vector<ExportSite> sites;    // slot k's site, one per site column
    std::string locationName;         // the searched location's "Name"; empty: nothing is written
    SYSTEMTIME checkIn{};
    SYSTEMTIME checkOut{};
    SYSTEMTIME searchTime{};  // when the search started
    int pageNights = 0;       // the side-by-side page's nights (m_nNights)
    int searchNights = 0;     // the nights of the search: the length of every nightly array
    int adults = 0;
    bool aaa = false, senior = false, amex = false, corporate = false, quickSearch = false;
    std::string currency;         // CurrencySymbol()
    bool automationRun = false;   // appends to the file
    std::string folder;           // the program folder, with "/": the lock and View/Print's pages
    std::time_t now = 0;          // the clock of default file names
};

// The export's hotels: rows with a result whose hotel is in HotelMap.
inline bool IsExportedHotel(const ExportRow& row) { return row.result && row.hotel; }

// The head offer of slot k of a row's result; null when the result has no such slot.
const SiteRate* ExportSlot(const HotelResult& result, int slot);
// Night i's rate of an offer; 0 when the offer is missing or its array is shorter.
double NightRate(const SiteRate* rate, int night);

// The number of nights N of the layouts: the first row's result nights (the page's when the first
// row has none), at most the search's nights.
int ExportNights(const ExportInput& in);

// The sites' header names: " Direct" -> "Hotel Website", "HotelDiscounts" -> HotelsCom,
// PlacesToStay -> "WorldRes"; the grid page adds "WorldChoiceTravel" -> "Premire Travel Company"
// (written so, as the page always has).
std::vector<std::string> SiteHeaderNames(const ExportInput& in, bool gridPage = false);

// Progress of a writer: the Saving Results window.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int pos) = 0;
};

}  // namespace rf
