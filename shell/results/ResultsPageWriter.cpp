// The HTML results page: its writer, and the main dialog's calls into the page that shows it.
#include "shell/results/ResultsPageWriter.h"

#include <array>
#include <optional>

#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "results/ExportWriter.h"
#include "results/ListModel.h"
#include "results/ResultTable.h"
#include "search/SearchRun.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/HotelRatesModel.h"
#include "shell/results/HotelResultsModel.h"

namespace rf {
namespace {

// The placeholders of the body template.
enum Field : int {
    kBestPrice,
    kSavings,
    kName,
    kDistance,
    kRating,
    kStarsImage,
    kOtherPrices,
    kSiteName,
    kAddress,
    kCityLine,
    kThumbnail,
    kMap,
    kMapLink,
    kBook,
    kReviews,
    kTravelBlogs,
    kUsers,
    kFieldCount
};
// The entries stand in the order of Field, because CutTemplate takes an entry's index as the field
// number. A new field needs its text at the same position here.
constexpr std::array<std::string_view, kFieldCount> kPlaceholders = {
    "<%Hotel.BestPrice%>", "<%Hotel.Savings%>",     "<%Hotel.Name%>",     "<%Hotel.Distance%>",
    "<%Hotel.Rating%>",    "<%Hotel.StarsImage%>",  "<%Hotel.OtherPrices%>", "<%Travelsite.Name%>",
    "<%Hotel.Address%>",   "<%Hotel.CityStateZipCountry%>", "<%Hotel.Thumbnail%>", "<%Hotel.Map%>",
    "<%Hotel.MapLink%>",   "<%Hotel.Book%>",        "<%Hotel.Reviews%>",  "<%Hotel.TravelBlogs%>",
    "<%Hotel.Users%>",
};

// The body template cut once per write into its literal texts and placeholders, so each row is
// put together in one pass whatever the values hold.
struct Segment {
    std::string_view text;  // the literal text, or the placeholder as the template has it
    int field = -1;         // -1: literal
};

// The segments are views into body, so the template text must outlive them.
// "<b><%Hotel.Name%></b>" comes out as three segments: "<b>" with -1, the placeholder with kName,
// and "</b>" with -1.
std::vector<Segment> CutTemplate(std::string_view body) {
    std::vector<Segment> out;
    std::size_t plain = 0, at = 0;
    while ((at = body.find("<%", at)) != std::string_view::npos) {
        const std::size_t end = body.find("%>", at + 2);
        // An opening "<%" that is never closed ends the search; what follows the last placeholder
        // found becomes literal text below.
        if (end == std::string_view::npos) break;
        const std::string_view token = body.substr(at, end + 2 - at);
        int field = -1;
        for (int f = 0; f < kFieldCount; ++f)
            if (token == kPlaceholders[static_cast<std::size_t>(f)]) field = f;
        if (field < 0) {
            // Only the "<%" is stepped over and plain stays where it is. The unknown token thus
            // remains part of the running literal, and a known placeholder that starts inside it
            // is still found.
            at += 2;  // not one of ours ("<%HotelCount%>" in the body stays)
            continue;
        }
        if (at > plain) out.push_back({body.substr(plain, at - plain), -1});
        out.push_back({token, field});
        plain = at = end + 2;
    }
    if (plain < body.size()) out.push_back({body.substr(plain), -1});
    return out;
}

// The argument what must not be empty, or the search would never move on; the same holds for
// ReplaceAll.
void RemoveAll(std::string& text, std::string_view what) {
    std::string out;
    std::size_t from = 0, at = 0;
    while ((at = text.find(what, from)) != std::string::npos) {
        out.append(text, from, at - from);
        from = at + what.size();
    }
    // Each match moves from past it, so 0 means that nothing was found and the text can stay
    // untouched.
    if (from == 0) return;
    out.append(text, from, std::string::npos);
    text.swap(out);
}

// One pass over the input: text put in is not searched again, so a replacement that holds the
// searched text cannot loop.
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
    std::string out;
    std::size_t from = 0, at = 0;
    while ((at = text.find(what, from)) != std::string_view::npos) {
        out.append(text.substr(from, at - from));
        out.append(with);
        from = at + what.size();
    }
    out.append(text.substr(from));
    return out;
}

// Remembers whether a write failed (WriteAndEmpty reports nothing).
class CheckedSink final : public ExportSink {
public:
    explicit CheckedSink(ExportSink& out) : out_(out) {}
    bool Write(std::string_view bytes) override {
        // After the first failure nothing more is passed on, so a later write that succeeds cannot
        // hide the gap.
        if (!failed_) failed_ = !out_.Write(bytes);
        return !failed_;
    }
    bool Failed() const { return failed_; }

private:
    ExportSink& out_;
    bool failed_ = false;
};

std::string Link(const char* action, int hotelId) { return std::string("roomfinch://Hotel.") + action + FormatInt(hotelId); }

}  // namespace

std::string ResultsCityLine(const std::string& city, const std::string& state, const std::string& zip,
                            const std::string& country) {
    std::string line;
    if (EqualsNoCase(country, "USA") || EqualsNoCase(country, "Canada")) {
        // A state of "NV" gives "Las Vegas, NV 89109". Without a state the country is named
        // instead, as it is for hotels elsewhere.
        line = !EqualsNoCase(state, "n/a") ? city + ", " + state + " " + zip : city + ", " + zip + ", " + country;
    } else {
        line = !zip.empty() ? city + ", " + zip + ", " + country : city + ", " + country;
    }
    // The longer text goes first so that its comma goes with it: "Paris, n/a, France" becomes
    // "Paris, France". Taking out "n/a" first would leave "Paris, , France".
    RemoveAll(line, ", n/a");
    RemoveAll(line, "n/a");
    return line;
}

std::vector<std::string> ResultsPageDisplayNames(const CRoomfinchDlg& dlg, int siteColumns) {
    std::vector<std::string> names;
    for (int k = 0; k < siteColumns; ++k) {
        const CNameValue* site = dlg.TravelSites.FindByInt("TravelSiteID", dlg.SlotSites.GetInt(FormatInt(k)));
        // A slot whose site is not found still gets an entry, an empty one, so that the index in
        // the list stays the slot number.
        names.push_back(site ? site->Get("DisplayName") : std::string());
    }
    return names;
}

bool WriteResultsPageText(ExportSink& out, const CRoomfinchDlg& d, const HotelRatesModel& page,
                          const CNameValue& location, const std::vector<std::string>& displayNames,
                          const ResultsPageTemplates& templates) {
    CheckedSink checked(out);
    ExportSinkFile file(checked);
    const ListModel& grid = page.m_List;
    const int rows = grid.RowCount();
    std::string text = ReplaceAll(templates.header, "<%HotelCount%>", FormatInt(rows));

    const std::vector<Segment> body = CutTemplate(templates.body);
    const bool maps = location.GetInt("HaveMap") == 1 && g_bMapEnabled;
    const std::string starsBase = ShellSetting(setting::kServiceWebSite) + "/Images/";
    const std::string thumbnailsBase = EscapeHtml(g_strHotelThumbnailsBaseURL);
    const int slots = static_cast<int>(displayNames.size());
    // An entry without a value leaves its placeholder standing in the row, while an empty string
    // makes the placeholder disappear. The difference matters whenever a field is left unset
    // below.
    std::array<std::optional<std::string>, kFieldCount> value;

    for (int row = 0; row < rows; ++row) {
        const int hotelId = static_cast<int>(grid.ItemData(row));
        const HotelResult* r = d.ResultTable.Find(hotelId);
        if (r) {
            // Without the reset, a hotel that has no thumbnail or map link would show those of the
            // row before it.
            for (auto& v : value) v.reset();
            value[kBestPrice] = EscapeHtml(grid.CellText(row, grid::kBestTotal));
            value[kSavings] = EscapeHtml(grid.CellText(row, grid::kSavings));
            value[kName] = EscapeHtml(r->szName);
            // A negative distance stands for an unknown one.
            value[kDistance] = r->dDistance < 0 ? std::string("n/a") : FormatDouble(r->dDistance, 2);
            value[kRating] = FormatInt(r->nStars);
            value[kStarsImage] = "<img src=\"" + starsBase + FormatInt(r->nStars) + "Stars.jpg\">";
            std::string others;
            // The slot must lie within both the names of this page and the slots the result holds.
            for (int k = 0; k < slots && k < r->nSiteSlots; ++k) {
                const std::string& cell = grid.CellText(row, grid::kFirstSite + k);
                // Only sites dearer than the lowest price are listed, and only when their cell
                // shows something. With a lowest price of 100 and slots at 100, 120 and 130, the
                // text joins the cells of the last two with " | ".
                if (r->SlotTotal(k) <= r->dLowestPrice || cell.empty()) continue;
                if (!others.empty()) others += " | ";
                AppendEscapedHtml(others, cell);
            }
            value[kOtherPrices] = std::move(others);
            const int cheapest = CheapestBookingSlot(*r, slots);
            const double total = r->SlotTotal(cheapest);
            // A site is named only when the slot has a display name and a price no higher than the
            // lowest. Otherwise the empty string removes the placeholder.
            value[kSiteName] = cheapest < slots && total > 0 && total <= r->dLowestPrice
                                   ? EscapeHtml(displayNames[static_cast<std::size_t>(cheapest)])
                                   : std::string();
            // Without a hotel record the address, city line, thumbnail and map link stay unset.
            if (const CNameValue* hotel = d.HotelMap.FindByInt("HotelID", hotelId)) {
                value[kAddress] = EscapeHtml(hotel->Get("Address"));
                value[kCityLine] = EscapeHtml(
                    ResultsCityLine(hotel->Get("City"), hotel->Get("State"), hotel->Get("Zip"), hotel->Get("Country")));
                const std::string thumbnail = hotel->Get("ThumbnailURL");
                if (!EqualsNoCase(thumbnail, "-") && thumbnail.size() > 4)
                    value[kThumbnail] = "<img src=\"" + thumbnailsBase + EscapeHtml(thumbnail) + "\" width=80>";
                // A place of 0, 0 counts as unknown. One coordinate of 0 is accepted, as a hotel
                // may lie on the equator or the prime meridian.
                if (maps && (hotel->GetDouble("Longitude") != 0 || hotel->GetDouble("Latitude") != 0))
                    value[kMapLink] = "(<b><a href=\"" + Link("Map", hotelId) +
                                      "\"><font color=#0000ff>Map</font></a></b>)";
            }
            value[kMap] = "Hotel.Map" + FormatInt(hotelId);
            value[kBook] = Link("Book", hotelId);
            value[kReviews] = Link("Reviews", hotelId);
            value[kTravelBlogs] = Link("TravelBlogs", hotelId);
            value[kUsers] = Link("Users", hotelId);
            for (const Segment& s : body) {
                const std::optional<std::string>* v = s.field >= 0 ? &value[static_cast<std::size_t>(s.field)] : nullptr;
                if (v && *v)
                    text += **v;
                else
                    text += s.text;  // a literal, or a placeholder whose condition failed
            }
        }
        // The test stands outside the block above, so a row without a result still lets the
        // gathered text go out.
        if (row % 5 == 0) WriteAndEmpty(&file, text);
    }
    text += templates.footer;
    // For a grid without rows this is the only write, and it carries the header and the footer
    // together.
    WriteAndEmpty(&file, text);
    return !checked.Failed();
}

}  // namespace rf

// ---- the side-by-side page's writer and the main dialog's calls ----

std::string CRoomfinchDlg::ResultsPagePath() const {
    // The folder is put in front as it stands, so it has to end with its separator. Session 7
    // gives the file name "RoomfinchResults7.html".
    return m_strFolder + "RoomfinchResults" + rf::FormatInt(UserInfo.GetInt("SessionID")) + ".html";
}

void CRoomfinchDlg::NavigateResultsPage(const std::string& path) {
    if (m_pResultsTab) m_pResultsTab->Navigate(FileUrl(path));
}

void CRoomfinchDlg::RefreshResultsPage() {
    if (m_pResultsTab) m_pResultsTab->Refresh();
}

// Writes the grid as it stands now to this session's file and then has the results page show it.
// Without a results page, or for a location that is unknown or has no name, no file is touched and
// the navigate flag keeps its value.
void HotelRatesModel::WriteResultsPage() {
    if (!m_pMainDlg || !m_pMainDlg->m_pResultsTab) return;
    CRoomfinchDlg& d = *m_pMainDlg;
    const std::vector<std::string> names = rf::ResultsPageDisplayNames(d, m_nSiteColumns);
    const CNameValue* location = d.LocationList.FindByInt("LocationID", m_nSelectedLocationID);
    if (!location || location->Get("Name").empty()) return;
    // A file that cannot be written leaves the page shown as it was.
    const std::string path = d.ResultsPagePath();
    rf::ExportFile out(path, rf::ExportFile::Mode::Replace, std::string());
    if (!out.IsOpen()) return;
    const bool written = rf::WriteResultsPageText(
        out, d, *this, *location, names, {g_strResultsHeaderHtml, g_strResultsBodyHtml, g_strResultsFooterHtml});
    // The browser is told only after the commit has succeeded. Each early return also leaves
    // m_bNavigateResultsPage set, so the next write that succeeds still navigates instead of
    // refreshing an address that was not yet loaded.
    if (!written || !out.Commit()) return;
    if (m_bNavigateResultsPage)
        d.NavigateResultsPage(path);
    else
        d.RefreshResultsPage();
    m_bNavigateResultsPage = 0;
}
