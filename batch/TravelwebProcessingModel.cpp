/*
 * Runs batches of hotel stays: loads them from a transaction file, looks each hotel up at the
 * service, searches the travel sites for prices, then saves and uploads the results. A row turns
 * from U to P when its lookup starts; the reply closes it (F or H), returns it to U or starts the
 * site searches, the last of which makes it F. `inFlight` holds the rows that are out, and each
 * one leaving lets CountOut start the next. Answers arrive as messages, so late ones are
 * recognised by lookup number or context id. Values live in `rows`; m_List shows them by row id.
 */
#include "batch/TravelwebProcessingModel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "batch/OrbitzFiles.h"
#include "batch/TravelwebFiles.h"
#include "foundation/Globals.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"

namespace rf {
namespace {

using namespace travelweb;

// One list column. The position in kColumns is the column number given to InsertColumn, so the
// table must keep the order of the kCol constants through which the cells are written.
struct ColumnSpec {
    const char* caption;
    int format;  // 0 left, 1 right, 2 centre
    int width;
    const char* tip;
};
// "T Avg." twice: Travelweb's average and Travelocity's.
constexpr ColumnSpec kColumns[kColumnCount] = {
    {"Status", 2, 45, "Status of each transaction"},
    {"CC", 0, 30, "Chain Code"},
    {"ID", 0, 50, "Property ID"},
    {"Hotel", 0, 75, "Hotel Name"},
    {"Address", 0, 50, "Address"},
    {"City", 0, 50, "City"},
    {"State", 2, 35, "State"},
    {"Zip", 2, 40, "Zip"},
    {"Country", 2, 35, "Country"},
    {"Region", 0, 50, "Metropolitan region"},
    {"Guests", 1, 45, "Number of guests"},
    {"Check-in", 1, 55, "Check-in date"},
    {"Check-out", 1, 55, "Check-out date"},
    {"Search Date", 1, 55, "Search date and time"},
    {"T Avg.", 1, 50, "Travelweb average nightly cost"},
    {"T Extras", 1, 50, "Travelweb taxes and fees"},
    {"T Total", 1, 55, "Travelweb total cost"},
    {"O Saver", 1, 50, "Orbitz Saver rate"},
    {"O Regular", 1, 50, "Orbitz regular rate"},
    {"O Rank", 1, 55, "Orbitz rank"},
    {"E Avg.", 1, 50, "Expedia average nightly cost"},
    {"E Extras", 1, 50, "Expedia taxes and fees"},
    {"E Total", 1, 55, "Expedia total cost"},
    {"E Special Rate", 1, 55, "Expedia special rate"},
    {"E Rank", 1, 55, "Expedia rank"},
    {"H Avg.", 1, 50, "HRN average nightly cost"},
    {"H Extras", 1, 50, "HRN taxes and fees"},
    {"H Total", 1, 55, "HRN total cost"},
    {"T Avg.", 1, 50, "Travelocity average nightly cost"},
    {"T Total", 1, 55, "Travelocity total cost"},
    {"HotelID", 1, 50, "Hotel ID"},
};

// Per site: the columns a site without a name shows "-1" in, and the value keys set to -1 (and to
// "-" for an unknown hotel).
struct SiteColumns {
    std::vector<int> columns;
    std::vector<std::string_view> keys;
};
// The site's value is the index, so the entries must stand in the order of BatchSite's
// enumerators. A site may have more keys than columns: TravelocityExtras, for one, is set in the
// row but shown nowhere.
const SiteColumns& ColumnsOf(BatchSite site) {
    static const std::array<SiteColumns, 4> table = {{
        {{kColEAverage, kColEExtras, kColETotal, kColESpecialRate},
         {"ExpediaAverage", "ExpediaExtras", "ExpediaTotal", "ExpediaSpecialRate"}},
        {{kColHAverage, kColHExtras, kColHTotal}, {"HRNAverage", "HRNExtras", "HRNTotal"}},
        {{kColTravelocityAverage, kColTravelocityTotal},
         {"TravelocityAverage", "TravelocityExtras", "TravelocityTotal", "TravelocitySpecialRate",
          "TravelocityStars"}},
        {{kColOSaver, kColORegular},
         {"OrbitzSaver", "OrbitzSaverAve", "OrbitzSaverExtra", "OrbitzRegular", "OrbitzRegularAve",
          "OrbitzRegularExtra"}},
    }};
    return table[static_cast<std::size_t>(site)];
}



// The lookup reply's text keys and the row keys they fill.
struct ReplyKey {
    const char* reply;
    const char* row;
};
// HotelID, LocationID and TravelwebAlias are not in this table because OnHotelDataReply reads them
// on their own: the first two become numbers, the third may be split into chain and property.
constexpr ReplyKey kReplyTexts[] = {
    {"HotelName", "RoomfinchHotelName"},
    {"LocationName", "Location"},
    {"HotelAddress", "Address"},
    {"HotelCity", "City"},
    {"HotelState", "State"},
    {"HotelZip", "Zip"},
    {"HotelCountry", "Country"},
    {"ExpediaAlias", "ExpediaAlias"},
    {"HRNAlias", "HRNAlias"},
    {"TravelocityAlias", "TravelocityAlias"},
    {"OrbitzAlias", "OrbitzAlias"},
    {"ExpediaSearchKey", "ExpediaSearchKey"},
    {"HRNSearchKey", "HRNSearchKey"},
    {"TravelocitySearchKey", "TravelocitySearchKey"},
    {"OrbitzSearchKey", "OrbitzSearchKey"},
};

// A text the service's scripts double the quotes of: "'" doubled, then encoded for the query.
std::string Quoted(std::string_view text) {
    std::string s(text);
    // The doubling comes before the encoding, while a quote still stands as itself: O'Hare becomes
    // O''Hare and is then encoded.
    ReplaceAll(s, "'", "''");
    return QueryEncode(s);
}

// The date of a stay text: cut at its first blank unless that blank is the first character.
std::string DateOnly(const std::string& text) {
    const std::size_t blank = text.find(' ');
    // "3/9/2004 11:00" gives "3/9/2004"; a text without a blank comes back whole.
    return blank != std::string::npos && blank > 0 ? text.substr(0, blank) : text;
}

// The Orbitz done text of a saver (regular = false) or regular total of 0 or below; nullopt for a
// value the table does not know (shown "-8 (...)").
std::optional<std::string> OrbitzDoneText(double value, bool regular) {
    // Comparing doubles for equality works here because the codes are small whole numbers, which a
    // double holds exactly.
    if (value == -2) return std::string(regular ? "n/or" : "n/os");
    if (value == -7) return std::string("n/f");
    return OrbitzNoRateText(value);
}

}  // namespace

// ---- figures, order, lookup and upload of a row ----

TravelwebCheapest TravelwebCheapestPrice(const CNameValue& row) {
    // The row's own total is the starting price even when it is 0 or below; it counts as found,
    // and gets a column, only when above zero. Orbitz totals take no part.
    TravelwebCheapest best;
    const double own = row.GetDouble("TravelwebTotal");
    best.price = own;
    bool found = own > 0;
    if (found) best.column = kColTTotal;
    static constexpr std::pair<const char*, int> kTotals[] = {
        {"ExpediaTotal", kColETotal}, {"HRNTotal", kColHTotal}, {"TravelocityTotal", kColTravelocityTotal}};
    for (const auto& [key, column] : kTotals) {
        const double v = row.GetDouble(key);
        // The test is strict, so on equal totals the earlier site stays. With Travelweb 300,
        // Expedia 280, HRN -2 and Travelocity 280 the result is 280 in Expedia's column: the code
        // -2 is passed over and Travelocity does not undercut.
        if (v > 0 && (!found || v < best.price)) {
            best = {v, column};
            found = true;
        }
    }
    return best;
}

// Sort order of two rows for the list's current sort column: below 0 puts row1 first. A null
// argument makes the pair equal. The direction is applied in here, so the caller must not reverse
// the result again.
int CompareTransactionRows(const CNameValue* row1, const CNameValue* row2, const ListModel* list) {
    if (!row1 || !row2 || !list) return 0;
    const CNameValue& a = *row1;
    const CNameValue& b = *row2;
    const int column = list->m_nSortColumn;
    const int direction = list->m_bSortAscending ? 1 : -1;
    // The tie-breaker for equal values follows the direction too, so a descending sort also lists
    // equal rows by alias from last to first.
    const int tie = direction * CompareSign(CompareNoCase(a.Get("TravelwebAlias"), b.Get("TravelwebAlias")));
    static constexpr const char* kTexts[] = {"Status", "ChainCode", "PropertyID", "RoomfinchHotelName",
                                             "Address", "City",     "State",      "Zip",
                                             "Country", "Location", "Guests"};
    if (column >= kColStatus && column <= kColGuests) {
        // The column number indexes kTexts directly, which holds as long as Status is column 0 and
        // the columns up to Guests keep the order of the table.
        const int r = CompareSign(CompareNoCase(a.Get(kTexts[column]), b.Get(kTexts[column])));
        return r != 0 ? direction * r : tie;
    }
    if (column >= kColCheckin && column <= kColSearchDate) {
        static constexpr const char* kDates[] = {"CheckinDate", "CheckoutDate", "SearchDate"};
        const char* key = kDates[column - kColCheckin];
        // Both rows' dates are read with the same hour, so that two stays on the same day do not
        // differ by it.
        const std::optional<CTime> da = ParseDate(a.Get(key), 12), db = ParseDate(b.Get(key), 12);
        if (da.has_value() != db.has_value()) return da ? -1 : 1;  // an unreadable date last, either way
        if (da && *da != *db) return direction * (*da < *db ? -1 : 1);
        return tie;
    }
    // Keeps rows with a real amount above those with a code or nothing. 120 comes before -2
    // whether the sort is ascending or descending; among codes the direction counts again, so
    // ascending puts -2 before -1.
    auto positiveFirst = [&](double va, double vb) {
        if ((va > 0) != (vb > 0)) return va > 0 ? -1 : 1;  // final in either direction
        const int r = CompareSign(va - vb);
        return r != 0 ? direction * r : tie;
    };
    switch (column) {
        case kColTAverage:
        case kColTExtras:
        case kColTTotal:
        case kColEAverage:
        case kColEExtras:
        case kColETotal:
        case kColHAverage:
        case kColHExtras:
        case kColHTotal:
        case kColTravelocityAverage:
        case kColTravelocityTotal: {
            static const std::unordered_map<int, const char*> kKeys = {
                {kColTAverage, "TravelwebAverage"},
                {kColTExtras, "TravelwebExtras"},
                {kColTTotal, "TravelwebTotal"},
                {kColEAverage, "ExpediaAverage"},
                {kColEExtras, "ExpediaExtras"},
                {kColETotal, "ExpediaTotal"},
                {kColHAverage, "HRNAverage"},
                {kColHExtras, "HRNExtras"},
                {kColHTotal, "HRNTotal"},
                {kColTravelocityAverage, "TravelocityAverage"},
                {kColTravelocityTotal, "TravelocityTotal"}};
            const char* key = kKeys.at(column);
            return positiveFirst(a.GetDouble(key), b.GetDouble(key));
        }
        case kColHotelID:
            return positiveFirst(a.GetInt("HotelID"), b.GetInt("HotelID"));
        case kColESpecialRate: {
            const int va = a.GetInt("ExpediaSpecialRate"), vb = b.GetInt("ExpediaSpecialRate");
            // Rows with any nonzero value, codes included, come first in both directions; the
            // direction then orders the nonzero values among themselves.
            if ((va != 0) != (vb != 0)) return va != 0 ? -1 : 1;
            return va != vb ? direction * (va < vb ? -1 : 1) : tie;
        }
        default:  // the Orbitz columns and Expedia's rank
            return 0;
    }
}

// Builds the request for a row's hotel data. A row from a top-hotel search has no Travelweb alias
// of its own yet ("0:0"), so it is looked up by the site's alias and the location; a row from a
// file goes by its Travelweb alias. The Expedia flag is tested first.
std::string TravelwebLookupPath(const CNameValue& row) {
    std::string path;
    if (row.GetBool("ExpediaTopHotel")) {
        path = "RF_GetExpediaHotelData.asp?ExpediaAlias=" + Quoted(row.Get("ExpediaAlias")) +
               "&LocationID=" + FormatInt(row.GetInt("LocationID"));
    } else if (row.GetBool("OrbitzTopHotel")) {
        path = "RF_GetOrbitzTopHotelData.asp?OrbitzAlias=" + Quoted(row.Get("OrbitzAlias")) +
               "&LocationID=" + FormatInt(row.GetInt("LocationID"));
    } else {
        path = "RF_GetTravelwebHotelData.asp?TravelwebAlias=" + QueryEncode(row.Get("TravelwebAlias"));
    }
    // Runs over the finished path, so a blank left in any part becomes '+'. The upload path below
    // uses %20 instead.
    std::replace(path.begin(), path.end(), ' ', '+');
    return path;
}

std::string TravelwebResultsUploadPath(const CNameValue& row, const CNameValue* userInfo) {
    // Amounts go out with two decimals ("240.50"), codes as whole numbers ("-2"); the choice
    // between the two is made for each Orbitz key and for each group of the other sites.
    auto money = [&row](std::string_view key) { return FormatDouble(row.GetDouble(key), 2); };
    auto code = [&row](std::string_view key) { return FormatInt(static_cast<long long>(row.GetDouble(key))); };
    // Without user info both ids go out as 0, so the request keeps its form.
    std::string q = "RF_TravelwebResultsWithOrbitz.asp?UserID=" + FormatInt(userInfo ? userInfo->GetInt("UserID") : 0) +
                    "&SessionID=" + FormatInt(userInfo ? userInfo->GetInt("SessionID") : 0) + "&";
    q += "HotelID=" + FormatInt(row.GetInt("HotelID"));
    q += "&HotelName=" + Quoted(row.Get("TravelwebAlias"));
    q += "&City=" + Quoted(row.Get("City"));
    q += "&State=" + QueryEncode(row.Get("State"));
    q += "&Region=" + Quoted(row.Get("Location"));
    q += "&Country=" + Quoted(row.Get("Country"));
    q += "&Guests=" + FormatInt(row.GetInt("Guests"));
    // The date is cut at the blank before it is encoded, since the cut looks for a plain ' '.
    q += "&CheckinDate=" + QueryEncode(DateOnly(row.Get("CheckinDate")));
    q += "&CheckoutDate=" + QueryEncode(DateOnly(row.Get("CheckoutDate")));
    q += "&TravelwebAverage=" + money("TravelwebAverage");
    q += "&TravelwebExtras=" + money("TravelwebExtras");
    q += "&TravelwebTotal=" + money("TravelwebTotal") + "&";
    for (const char* key : {"OrbitzSaver", "OrbitzRegular"}) {
        q += key;
        q += '=';
        // Saver and regular are judged separately: a saver of 240.5 with a regular of -2 gives
        // "OrbitzSaver=240.50&OrbitzRegular=-2&".
        q += row.GetDouble(key) > 0 ? money(key) : code(key);
        q += '&';
    }
    struct Group {
        const char* average;
        const char* extras;
        const char* total;
    };
    static constexpr Group kGroups[] = {{"ExpediaAverage", "ExpediaExtras", "ExpediaTotal"},
                                        {"HRNAverage", "HRNExtras", "HRNTotal"},
                                        {"TravelocityAverage", "TravelocityExtras", "TravelocityTotal"}};
    for (std::size_t g = 0; g < std::size(kGroups); ++g) {
        const Group& group = kGroups[g];
        // The average decides for the whole group. With an average of 100 and no taxes the extras
        // are still written as an amount, "0.00"; with an average of -2 all three are written as
        // whole codes.
        const bool priced = row.GetDouble(group.average) > 0;
        bool first = true;
        for (const char* key : {group.average, group.extras, group.total}) {
            if (!first) q += '&';
            first = false;
            q += key;
            q += '=';
            q += priced ? money(key) : code(key);
        }
        // The parts before the groups end in '&' themselves, so a separator is needed only between
        // groups and the query ends without one.
        if (g + 1 < std::size(kGroups)) q += '&';
    }
    ReplaceAll(q, " ", "%20");
    return q;
}

// ---- the model ----

TravelwebProcessingModel::TravelwebProcessingModel(TravelwebProcessingSession session)
    : programFolder(std::move(session.programFolder)),
      userInfo(session.userInfo),
      locationList(session.locationList),
      siteLocationMap(session.siteLocationMap),
      travelSites(session.travelSites),
      inputPath(std::move(session.inputPath)),
      outputPath(std::move(session.outputPath)),
      getCancelPolicy(session.getCancelPolicy),
      getRoomType(session.getRoomType),
      m_fnStartSiteThread([](std::shared_ptr<SiteSearchContext> ctx) { StartBatchSiteSearchThread(std::move(ctx)); }) {
    m_List.m_bTotalsMode = true;
    // The list keeps row ids and asks here for the row behind one. The function captures `this`,
    // so the model must stay at the same address for as long as the list can call it.
    m_List.SetRecordRows([this](std::int64_t id) -> const CNameValue* { return rows.Find(static_cast<int>(id)); });
}

TravelwebProcessingModel::~TravelwebProcessingModel() {
    // The searches still running post to a window that is going: their threads drop them.
    contexts.CancelAll();
}

// With a view attached the time comes from the view's timers, otherwise from the system clock. The
// search dates and the proposed file name both take their time from here.
std::time_t TravelwebProcessingModel::Now() const {
    return m_pView ? m_pView->Timers().Now() : std::time(nullptr);
}

std::string TravelwebProcessingModel::SearchDateNow() const {
    const CTime now(Now());
    char text[32];
    // Gives month, day and two-digit year with the time, such as "03/09/04 14:05:07".
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", now.GetMonth(), now.GetDay(),
                  now.GetYear() % 100, now.GetHour(), now.GetMinute(), now.GetSecond());
    return text;
}

void TravelwebProcessingModel::Show() {
    if (m_pView) m_pView->ShowValues();
}

void TravelwebProcessingModel::SetCell(int item, int column, std::string text) {
    // A row that is no longer in the list has an item below 0. Its values may still be set in the
    // row; the cell is then skipped, so callers need not check.
    if (item >= 0) m_List.SetCellText(item, column, std::move(text));
}

// Changes the row's key and the shown cell together. StartNextRow and StopTransactions go by the
// key, so writing the cell alone would show a state the run does not follow.
void TravelwebProcessingModel::SetStatus(int rowId, CNameValue& row, std::string_view status) {
    row.Set("Status", status);
    SetCell(ListRowOf(rowId), kColStatus, std::string(status));
}

void TravelwebProcessingModel::OnInitDialog() {
    for (int c = 0; c < kColumnCount; ++c)
        m_List.InsertColumn(c, kColumns[c].caption, kColumns[c].format, kColumns[c].width, kColumns[c].tip);
    m_bStopEnabled = m_bStartEnabled = m_bSaveEnabled = false;
    // The top-hotel command is offered only when a handler for it has been set; ControlsIdle
    // follows the same rule.
    m_bLoadTopHotelsEnabled = static_cast<bool>(m_fnLoadTopHotels);
    running = false;
    layoutPending = false;
    // An unattended run needs both paths: the input is loaded and its start posted, and the output
    // path is kept until the run ends, when WriteOutputAndClose uses it. With one of them missing
    // the dialog waits for the user.
    if (!inputPath.empty() && !outputPath.empty()) {
        LoadTransactionFile(inputPath, true);
        // Cleared once used, so that initialising the dialog again would not load the file a
        // second time.
        inputPath.clear();
    }
    Show();
}

void TravelwebProcessingModel::OnLoadInput() {
    if (!m_pView) return;
    BatchFileChoice choice;
    choice.title = "Select a file to import transactions from...";
    choice.filter = "Travelweb delimited files (*.txt)|*.txt||";
    choice.defaultExt = ".txt";
    choice.folder = programFolder;
    choice.mustExist = true;
    const std::string path = m_pView->ChooseFile(choice);
    // An empty path means that no file was chosen, and the current list stays. A file loaded here
    // waits for the user's start.
    if (!path.empty()) LoadTransactionFile(path, false);
}

void TravelwebProcessingModel::OnSaveResults() {
    if (!m_pView || m_List.RowCount() == 0) return;
    const CTime now(Now());
    char name[64];
    // Proposes a name such as "Travelweb Results 03-09-2004".
    std::snprintf(name, sizeof name, "Travelweb Results %02d-%02d-%d", now.GetMonth(), now.GetDay(), now.GetYear());
    BatchFileChoice choice;
    choice.save = true;
    choice.title = "Select file to save the results to...";
    choice.filter = "Delimited Text files (*.txt)|*.txt||";
    choice.defaultExt = ".txt";
    choice.defaultName = name;
    choice.folder = programFolder;
    choice.promptOverwrite = true;
    std::string path = m_pView->ChooseFile(choice);
    if (path.empty()) return;
    // The extension must be complete before the removal and the save, so that both act on the same
    // file.
    path = WithDefaultExtension(std::move(path), choice);
    std::error_code ec;
    // Saving appends to the file, so replacing its contents means removing it first. The error
    // code overload keeps a file that does not exist from raising an exception.
    if (!g_bAppendOutput) std::filesystem::remove(path, ec);
    SaveTravelwebResults(path);
}

// Replaces the list with the rows of a file. startAfter is set for the unattended run and posts
// the start command once rows have been read.
void TravelwebProcessingModel::LoadTransactionFile(const std::string& path, bool startAfter) {
    if (m_pView) m_pView->BeginWaitCursor();
    // The list is emptied before the file is read, so a file that cannot be opened or holds no
    // rows leaves an empty list and the "Waiting for input..." text.
    m_List.DeleteAllRows();
    m_nCursor = 0;
    m_strStatusText = "Processing input...";
    std::vector<std::unique_ptr<CNameValue>> read = rf::LoadTransactionFile(path);
    const bool any = !read.empty();
    for (std::unique_ptr<CNameValue>& r : read) {
        // Taken before the pointer is moved into `rows`. The move changes the owner and not the
        // object's address, and the cells below are filled through this reference.
        const CNameValue& row = *r;
        const int id = rows.Add(std::move(r));
        const int item = m_List.AppendRow(row.Get("Status"), id);
        static constexpr std::pair<int, const char*> kShown[] = {
            {kColChainCode, "ChainCode"}, {kColPropertyID, "PropertyID"}, {kColCity, "City"},
            {kColState, "State"},         {kColRegion, "Location"},       {kColGuests, "Guests"},
            {kColCheckin, "CheckinDate"}, {kColCheckout, "CheckoutDate"}};
        for (const auto& [column, key] : kShown) SetCell(item, column, row.Get(key));
        SetCell(item, kColTAverage, DollarPrice(row.GetDouble("TravelwebAverage")));
        SetCell(item, kColTExtras, DollarPrice(row.GetDouble("TravelwebExtras")));
        SetCell(item, kColTTotal, DollarPrice(row.GetDouble("TravelwebTotal")));
    }
    if (m_pView) m_pView->EndWaitCursor();
    if (any) {
        m_strTitle = "Travelweb Processing: " + path;
        m_bStartEnabled = true;
        // Saving becomes possible again through ControlsIdle, after a run has ended or been
        // stopped; the rows just read have no results.
        m_bSaveEnabled = false;
        m_strStatusText = "Waiting to process transactions...";
        // Rows from a file are not top-hotel rows. Were the flag left set, the results file would
        // take every row instead of those with status F, H or L.
        topHotelRows = false;
        // Posted and not called, so that loading and the dialog's set-up finish before the run
        // begins. The command comes back through OnCommand.
        if (startAfter && m_pView) m_pView->PostCommand(kStart);
    } else {
        m_strStatusText = "Waiting for input...";
    }
    Show();
}

// Collects the rows in the order the list shows, so the file follows the user's current sort, and
// passes programFolder as the folder for the lock.
void TravelwebProcessingModel::SaveTravelwebResults(const std::string& path) {
    std::vector<const CNameValue*> listed;
    listed.reserve(static_cast<std::size_t>(m_List.RowCount()));
    for (int item = 0; item < m_List.RowCount(); ++item)
        if (const CNameValue* row = rows.Find(static_cast<int>(m_List.ItemData(item)))) listed.push_back(row);
    rf::SaveTravelwebResults(path, listed, topHotelRows, programFolder);
}

void TravelwebProcessingModel::PostTravelwebResults(const CNameValue* row) {
    // Without an uploader, or without a row, nothing is sent and the run goes on as usual.
    if (!row || !m_fnUpload) return;
    m_fnUpload(TravelwebResultsUploadPath(*row, userInfo));
}

// ---- the run ----

void TravelwebProcessingModel::ControlsIdle() {
    m_bStartEnabled = m_bLoadInputEnabled = m_bSaveEnabled = true;
    m_bLoadTopHotelsEnabled = static_cast<bool>(m_fnLoadTopHotels);
    m_bStopEnabled = false;
}

// Ends an unattended run: writes the results and closes the dialog. An empty output path means
// that the user works by hand, and nothing happens.
void TravelwebProcessingModel::WriteOutputAndClose() {
    if (outputPath.empty()) return;
    std::error_code ec;
    if (!g_bAppendOutput) std::filesystem::remove(outputPath, ec);
    SaveTravelwebResults(outputPath);
    // Clearing the path makes this a one-time step: a later end of a run neither writes the file
    // again nor posts another close.
    outputPath.clear();
    if (m_pView) m_pView->PostCommand(kIdCancel);
}

// Starts a run over the list from the top. It fills the places of the run and returns; from then
// on the message handlers carry it forward through CountOut.
void TravelwebProcessingModel::StartTransactions() {
    if (m_pView) m_pView->ReadValues();
    if (m_List.RowCount() == 0) return;
    running = true;
    m_bStartEnabled = m_bLoadInputEnabled = m_bSaveEnabled = m_bLoadTopHotelsEnabled = false;
    m_bStopEnabled = true;
    // The number is handed to each search context as its generation, so contexts of this run carry
    // a different one from those of earlier runs.
    ++m_nRun;
    inFlight.clear();
    // Rows whose lookup failed in an earlier run get another try in this one.
    m_LeftRun.clear();
    m_nCursor = 0;
    // With a limit of 3 and five startable rows, three start here and the other two follow as rows
    // leave. A limit of 0 or below starts nothing, and the run ends at once.
    while (inFlightLimit > 0) {
        const int id = StartNextRow();
        if (id == 0) break;
        // The id enters the set after the lookup has been started, and OnHotelDataReply drops a
        // reply whose row is not in the set. The lookup must therefore answer by a message and not
        // from inside the start call.
        inFlight.insert(id);
        if (static_cast<int>(inFlight.size()) >= inFlightLimit) break;
    }
    if (!inFlight.empty()) {
        m_strStatusText = "Processing transactions...";
    } else {
        // With no row out, no reply will ever reach CountOut to end the run, so the end is handled
        // here. An unattended run then still writes its file and closes.
        running = false;
        ControlsIdle();
        WriteOutputAndClose();
    }
    Show();
}

// Breaks the run off and returns unfinished rows to U, so that the next start takes them up again.
// RunEnded is not called: the output path is kept, and an unattended dialog stays open.
void TravelwebProcessingModel::StopTransactions() {
    if (!running) return;
    running = false;
    ControlsIdle();
    m_strStatusText = "Waiting to process transactions...";
    for (int item = 0; item < m_List.RowCount(); ++item) {
        const int rowId = static_cast<int>(m_List.ItemData(item));
        CNameValue* row = rows.Find(rowId);
        if (!row || !RowStatusIs(*row, "P")) continue;
        for (const BatchSiteInfo& s : BatchSites()) {
            const std::string key = RowKey(s.site, "pIDTS");
            if (const int ctx = row->GetInt(key); ctx != 0) {
                contexts.Cancel(ctx);
                // 0 means that no search is running. A done message still under way carries the
                // old context id, no longer matches the key and is dropped by OnSiteSearchDone.
                row->SetInt(key, 0);
            }
        }
        SetStatus(rowId, *row, "U");
    }
    // With the set empty, a late lookup reply changes nothing and CountOut starts no further rows.
    inFlight.clear();
    Show();
}

bool TravelwebProcessingModel::StartNextTransaction() { return StartNextRow() != 0; }

// Starts the lookup of the next startable row at or below the cursor and returns its id, or 0 when
// there is none. Id 0 is free for this because messages use it for the top-hotel search.
int TravelwebProcessingModel::StartNextRow() {
    const int count = m_List.RowCount();
    for (; m_nCursor < count; ++m_nCursor) {
        const CNameValue* row = rows.Find(static_cast<int>(m_List.ItemData(m_nCursor)));
        // The row must still be unprocessed, have a stay that can be searched, and not have failed
        // its lookup in this run.
        if (row && RowStatusIs(*row, "U") && BatchRowStartable(*row) &&
            m_LeftRun.count(static_cast<int>(m_List.ItemData(m_nCursor))) == 0)
            break;
    }
    if (m_nCursor >= count) return 0;
    // The cursor moves past the row taken, so the next call does not test it again. With statuses
    // F, U, U from the top, the second row is taken and the cursor stands on the third.
    const int rowId = static_cast<int>(m_List.ItemData(m_nCursor++));
    CNameValue& row = *rows.Find(rowId);
    SetStatus(rowId, row, "P");
    // Each lookup gets its own number, and m_LookupOf keeps the latest per row. After a stop and a
    // new start the same row may have two replies under way, and the number tells which one
    // counts.
    const int lookup = ++m_nLookups;
    m_LookupOf[rowId] = lookup;
    auto job = std::make_unique<HotelLookupJob>();
    job->path = TravelwebLookupPath(row);
    if (m_pView) job->window = m_pView->Target();
    job->messageId = WM_TRAVELWEB_DATA_REPLY;
    job->rowId = rowId;
    job->lookup = lookup;
    if (m_fnStartLookup) m_fnStartLookup(std::move(job));
    return rowId;
}

void TravelwebProcessingModel::StartSiteSearch(BatchSite site, int rowId, CNameValue& row, double taxRate,
                                               double exchangeRate) {
    BatchContextOptions options;
    if (m_pView) options.window = m_pView->Target();
    options.taxRate = taxRate;
    options.exchangeRate = exchangeRate;
    options.getCancelPolicy = getCancelPolicy;
    options.getRoomType = getRoomType;
    options.generation = m_nRun;
    std::shared_ptr<SiteSearchContext> ctx = BuildRowContext(BatchContextKind::kTravelwebLookup, site, row, rowId, options);
    if (!ctx) return;
    const std::string key = RowKey(site, "pIDTS");
    // The key holds a single id, so an earlier search must be cancelled before its id is
    // overwritten; afterwards it could no longer be reached from the row.
    if (const int old = row.GetInt(key); old != 0) contexts.Cancel(old);
    // The context is registered and its id stored before the thread starts, so that even a search
    // that ends quickly finds its id in the row.
    row.SetInt(key, contexts.Add(ctx));
    if (m_fnStartSiteThread) m_fnStartSiteThread(std::move(ctx));
}

void TravelwebProcessingModel::LookupFailed(int rowId, CNameValue& row) {
    SetStatus(rowId, row, "U");
    // Must come before CountOut, which starts the next rows. The row is U again, and without this
    // mark a cursor reset by a column click would pick it up over and over in the same run.
    m_LeftRun.insert(rowId);
    CountOut(rowId, false);
}

// Takes the service's answer for one row, fills the row and its cells, and decides which sites are
// searched. If none remains, the row ends here; otherwise it stays P until OnSiteSearchDone has
// seen its searches end.
int TravelwebProcessingModel::OnHotelDataReply(Message& msg) {
    std::unique_ptr<HotelDataReply> reply = msg.Take<HotelDataReply>();
    if (!reply || reply->rowId == 0) return 0;
    const int rowId = reply->rowId;
    CNameValue* found = rows.Find(rowId);
    if (!found) return 0;
    CNameValue& row = *found;
    // Only the row's latest lookup counts, and only while the row waits for it (Stop returned it
    // to U, and a new Start looks it up again).
    if (auto it = m_LookupOf.find(rowId); it == m_LookupOf.end() || it->second != reply->lookup) return 0;
    if (!RowStatusIs(row, "P") || inFlight.count(rowId) == 0) return 0;
    // The number is used up, so the same reply arriving twice would count once.
    m_LookupOf.erase(rowId);
    const std::string& text = reply->text;
    // No answer, or no answer of the script (an error page): the row leaves the run.
    if (!reply->ok || text.find("HotelID=") == std::string::npos) {
        LookupFailed(rowId, row);
        Show();
        return 0;
    }
    const int item = ListRowOf(rowId);

    const std::string locationText = GetReplyValue("LocationID", text);
    const int hotelId = static_cast<int>(LeadingInt(GetReplyValue("HotelID", text)));
    const std::string replyAlias = GetReplyValue("TravelwebAlias", text);
    const auto [taxRate, exchangeRate] = LocationFactorsOf(locationList, locationText, hotelId);
    // Kept because the loop below overwrites the name with the reply's. For a hotel the service
    // does not know, the old name is the fallback.
    const std::string previousName = row.Get("RoomfinchHotelName");
    row.SetInt("LocationID", static_cast<int>(LeadingInt(locationText)));
    row.SetInt("HotelID", hotelId);
    for (const ReplyKey& k : kReplyTexts) row.Set(k.row, GetReplyValue(k.reply, text));

    const bool topHotel = row.GetBool("ExpediaTopHotel") || row.GetBool("OrbitzTopHotel");
    // Top-hotel rows start with the placeholder "0:0" and learn their real alias here. It splits
    // at the first colon: "AB:1234" gives chain AB and property 1234.
    if (const std::size_t colon = replyAlias.find(':'); topHotel && colon != std::string::npos) {
        row.Set("ChainCode", replyAlias.substr(0, colon));
        row.Set("PropertyID", replyAlias.substr(colon + 1));
        row.Set("TravelwebAlias", replyAlias);
        SetCell(item, kColChainCode, row.Get("ChainCode"));
        SetCell(item, kColPropertyID, row.Get("PropertyID"));
    }

    // Must come before the loop, which takes an empty alias to mean that the site is not searched.
    DropAliasesOfUnusedSites(row, travelSites);
    for (const BatchSiteInfo& s : BatchSites()) {
        if (!row.Get(RowKey(s.site, "Alias")).empty()) continue;
        // The code -1 is for a known hotel that has no alias at this site. An unknown hotel gets
        // dashes further down instead.
        if (hotelId > 0) {
            const SiteColumns& sc = ColumnsOf(s.site);
            for (int column : sc.columns) SetCell(item, column, "-1");
            for (std::string_view key : sc.keys) SetRowCode(row, key, -1);
        }
        row.SetBool(RowKey(s.site, "Done"), 1);
    }

    // The service does not know the hotel. With all sites marked done the row goes straight to the
    // finishing branch, which changes P to F and so leaves the H set here alone.
    if (hotelId == 0) {
        SetAllSitesDone(row);
        SetStatus(rowId, row, "H");
        const std::string replyName = GetReplyValue("HotelName", text);
        row.Set("RoomfinchHotelName", replyName.empty() ? previousName : replyName);
        SetCell(item, kColHotel, row.Get("RoomfinchHotelName"));
        static constexpr std::pair<const char*, int> kTexts[] = {
            {"Address", kColAddress}, {"City", kColCity}, {"State", kColState}, {"Zip", kColZip}, {"Country", kColCountry}};
        for (const auto& [key, column] : kTexts) {
            // City, state and the rest keep what the reply gave; only empty ones become a dash.
            if (row.Get(key).empty()) SetRowDash(row, key);
            SetCell(item, column, row.Get(key));
        }
        SetRowDash(row, "Location");
        SetCell(item, kColRegion, "-");
        SetRowDash(row, "HotelID");
        SetCell(item, kColHotelID, "-");
        for (int column : {kColOSaver, kColORegular, kColEAverage, kColEExtras, kColETotal, kColESpecialRate,
                           kColHAverage, kColHExtras, kColHTotal, kColTravelocityAverage, kColTravelocityTotal})
            SetCell(item, column, "-");
        for (const BatchSiteInfo& s : BatchSites())
            for (std::string_view key : ColumnsOf(s.site).keys) SetRowDash(row, key);
    } else {
        SetCell(item, kColHotelID, row.Get("HotelID"));
        static constexpr std::pair<const char*, int> kShown[] = {
            {"RoomfinchHotelName", kColHotel}, {"Address", kColAddress}, {"City", kColCity},
            {"State", kColState},              {"Zip", kColZip},         {"Country", kColCountry},
            {"Location", kColRegion}};
        for (const auto& [key, column] : kShown) SetCell(item, column, row.Get(key));
    }

    // Without prices the run is a plain hotel lookup: each known row ends as F with its address
    // data and no site search.
    if (!getPrices) SetAllSitesDone(row);

    if (AllSitesDone(row)) {
        // Done without a search (an unknown hotel, no site to search, no prices wanted): not uploaded.
        if (RowStatusIs(row, "P")) SetStatus(rowId, row, "F");
        row.Set("SearchDate", SearchDateNow());
        SetCell(item, kColSearchDate, row.Get("SearchDate"));
        CountOut(rowId, false);
    } else {
        // The sites are searched side by side, each with its own context, and their results may
        // arrive in any order.
        for (const BatchSiteInfo& s : BatchSites())
            if (!row.GetBool(RowKey(s.site, "Done"))) StartSiteSearch(s.site, rowId, row, taxRate, exchangeRate);
    }
    Show();
    return 0;
}

// Takes one offer from a running search. The partner tag carries the row id, with 0 for the
// top-hotel walk, which turns offers into new rows. An offer for another hotel than the row's is
// ignored.
int TravelwebProcessingModel::OnHotelRate(Message& msg) {
    std::unique_ptr<HOTEL_ROOM_INFO> rec = msg.Take<HOTEL_ROOM_INFO>();
    if (!rec) return 0;
    const int rowId = rec->nPartnerTag;
    if (rowId == 0) {
        // An offer of the running top-hotel search; one of a search Stop ended goes nowhere, also
        // once a new walk runs.
        if (topHotelMode && topHotelContext && msg.contextId == topHotelContext->nContextId) AddTopHotelRow(*rec);
        return 0;
    }
    CNameValue* found = rows.Find(rowId);
    if (!found) return 0;
    CNameValue& row = *found;
    const BatchSiteInfo* site = BatchSiteById(rec->nTravelSiteID);
    if (!site) return 0;
    // The record's name field holds at most 63 bytes: the alias is compared as cut to it.
    if (!EqualsNoCase(rec->szHotelName.str(), CutToField(row.Get(RowKey(site->site, "Alias")), 64))) return 0;
    const int item = ListRowOf(rowId);
    // The row may have left the list, for instance when another file was loaded, and its offers
    // are then dropped.
    if (item < 0) return 0;
    if (rec->nNights <= 0) return 0;  // no nightly average can be taken
    const double average = rec->dSubtotal / rec->nNights;

    // A kept total gives way only to a lower total above zero; a code or an empty key to any offer.
    auto takes = [&row, &rec](std::string_view key) {
        const double current = row.GetDouble(key);
        return current <= 0 || (rec->dTotal > 0 && rec->dTotal < current);
    };
    switch (site->site) {
        case BatchSite::kExpedia: {
            const bool taken = takes("ExpediaTotal");
            if (taken) {
                SetRowValue(row, "ExpediaAverage", average);
                SetRowValue(row, "ExpediaExtras", rec->dTaxes);
                SetRowValue(row, "ExpediaTotal", rec->dTotal);
                row.SetInt("ExpediaSpecialRate", rec->bExpediaSpecialRate ? 1 : 0);
                row.Set("ExpediaCancellationPolicy", rec->szCancellationPolicy.str());
                row.Set("ExpediaRoomType", rec->szRoomType.str());
                SetCell(item, kColEAverage, DollarPrice(average));
                SetCell(item, kColEExtras, DollarPrice(rec->dTaxes));
                SetCell(item, kColETotal, DollarPrice(rec->dTotal));
                SetCell(item, kColESpecialRate, row.Get("ExpediaSpecialRate"));
                // A row from Expedia's top-hotel search shows its real rank in this column, which
                // must not be overwritten. The same holds for the Orbitz rank below.
                if (!row.GetBool("ExpediaTopHotel")) SetCell(item, kColERank, "0");
            }
            break;
        }
        case BatchSite::kHotelDiscounts:
            if (takes("HRNTotal")) {
                SetRowValue(row, "HRNAverage", average);
                SetRowValue(row, "HRNExtras", rec->dTaxes);
                SetRowValue(row, "HRNTotal", rec->dTotal);
                row.Set("HRNCancellationPolicy", rec->szCancellationPolicy.str());
                row.Set("HRNRoomType", rec->szRoomType.str());
                SetCell(item, kColHAverage, DollarPrice(average));
                SetCell(item, kColHExtras, DollarPrice(rec->dTaxes));
                SetCell(item, kColHTotal, DollarPrice(rec->dTotal));
            }
            // Rank and stars are stored from each matching offer, also when its price was not
            // taken.
            row.SetInt("HotelsComRank", rec->nHotelsComRank);
            row.SetDouble("HotelsComStars", rec->dStars);
            break;
        case BatchSite::kTravelocity:
            if (takes("TravelocityTotal")) {
                SetRowValue(row, "TravelocityAverage", average);
                SetRowValue(row, "TravelocityExtras", rec->dTaxes);
                SetRowValue(row, "TravelocityTotal", rec->dTotal);
                row.SetInt("TravelocitySpecialRate", rec->bTravelocitySpecialRate ? 1 : 0);
                row.SetInt("TravelocityStars", rec->nTravelocityStars);
                row.Set("TravelocityCancellationPolicy", rec->szCancellationPolicy.str());
                row.Set("TravelocityRoomType", rec->szRoomType.str());
                SetCell(item, kColTravelocityAverage, DollarPrice(average));
                SetCell(item, kColTravelocityTotal, DollarPrice(rec->dTotal));
            }
            break;
        case BatchSite::kOrbitz: {
            // The latest offer of the hotel is kept, whatever its price.
            const int nights = rec->nNights;
            const double saver = rec->dOrbitzSaverTotal, regular = rec->dOrbitzRegularTotal;
            SetRowValue(row, "OrbitzSaver", saver);
            SetRowValue(row, "OrbitzSaverAve", rec->dOrbitzSaverAverage);
            // Orbitz gives total and nightly average, and the extras are the difference: a total
            // of 330 for 3 nights at 100 leaves 30. A total that is a code is copied as it is, so
            // that no sum is made with it.
            SetRowValue(row, "OrbitzSaverExtra", saver > 0 ? saver - nights * rec->dOrbitzSaverAverage : saver);
            SetRowValue(row, "OrbitzRegular", regular);
            SetRowValue(row, "OrbitzRegularAve", rec->dOrbitzRegularAverage);
            SetRowValue(row, "OrbitzRegularExtra",
                        regular > 0 ? regular - nights * rec->dOrbitzRegularAverage : regular);
            row.Set("OrbitzCancellationPolicy", rec->szCancellationPolicy.str());
            row.Set("OrbitzRegularRoomType", rec->szOrbitzRegularDescription.str());
            row.Set("OrbitzSaverRoomType", rec->szOrbitzSaverDescription.str());
            SetCell(item, kColOSaver, DollarPrice(saver));
            SetCell(item, kColORegular, DollarPrice(regular));
            if (!row.GetBool("OrbitzTopHotel")) SetCell(item, kColORank, "0");
            break;
        }
    }
    return 0;
}

// Turns one offer of a top-hotel search into a row like those of a transaction file, so that the
// normal run can look it up and price it. Travelweb's values are placeholders until the lookup
// reply brings the alias.
void TravelwebProcessingModel::AddTopHotelRow(const HOTEL_ROOM_INFO& rec) {
    const bool expedia = topHotelSite == 0;
    auto row = std::make_unique<CNameValue>();
    CNameValue& r = *row;
    r.SetBool(expedia ? "ExpediaTopHotel" : "OrbitzTopHotel", 1);
    r.Set("ChainCode", "0");
    r.Set("PropertyID", "0");
    r.Set("TravelwebAlias", "0:0");
    char date[40];
    std::snprintf(date, sizeof date, "%d/%d/%d", topArrivalMonth, topArrivalDay, topArrivalYear);
    r.Set("CheckinDate", date);
    std::snprintf(date, sizeof date, "%d/%d/%d", topDepartureMonth, topDepartureDay, topDepartureYear);
    r.Set("CheckoutDate", date);
    r.Set("Guests", "1");
    r.SetDouble("TravelwebAverage", 1.0);
    // With an average of 1, a total of nights + 1 always leaves extras of 1 when the dates give
    // the same number of nights: for 3 nights, 4 - 3 x 1 = 1.
    r.SetDouble("TravelwebTotal", topNights + 1.0);
    r.Set("Status", "U");
    r.SetInt("LocationID", topLocationId);
    r.SetInt("HotelID", 0);
    for (const char* key : {"Address", "City", "State", "Zip", "Country", "Location"}) r.Set(key, "");
    const std::string name = rec.szHotelName.str();
    if (expedia) {
        r.Set("ExpediaAlias", name);
        r.SetInt("ExpediaRank", rec.nExpediaRank);
        r.SetInt("ExpediaStars", rec.nExpediaStars);
    } else {
        r.Set("OrbitzAlias", name);
        r.SetInt("OrbitzRank", rec.nOrbitzRank);
        r.SetInt("OrbitzStars", rec.nOrbitzStars);
    }
    r.Set("HRNAlias", "");
    r.Set("TravelocityAlias", "");
    r.Set("RoomfinchHotelName", name);

    // Stays 0 when a date cannot be read. The row then gets no Nights key and is listed but not
    // started.
    int nights = 0;
    // Check-out is read one hour later in the day than check-in, so the difference lies just above
    // whole days: 3 nights are 262800 seconds, and dividing by 86400 and cutting gives 3. An hour
    // lost to a clock change does not cost a night.
    const std::optional<CTime> in = ParseDate(r.Get("CheckinDate"), 11), out = ParseDate(r.Get("CheckoutDate"), 12);
    if (in && out) {
        nights = static_cast<int>((*out - *in) / 86400);
        r.SetInt("Nights", nights);
        SetRowDateParts(r, "Arrival", *in);
        SetRowDateParts(r, "Departure", *out);
    }
    const double extras = r.GetDouble("TravelwebTotal") - nights * r.GetDouble("TravelwebAverage");
    r.SetDouble("TravelwebExtras", extras);
    for (const BatchSiteInfo& s : BatchSites()) r.SetBool(RowKey(s.site, "Done"), 0);
    r.SetDouble("CheapestPrice", 0.0);

    const int id = rows.Add(std::move(row));
    // The local pointer has given the row away, so the row is fetched again by its id for filling
    // the cells.
    const CNameValue& added = *rows.Find(id);
    const int item = m_List.AppendRow(added.Get("Status"), id);
    static constexpr std::pair<int, const char*> kShown[] = {
        {kColChainCode, "ChainCode"}, {kColPropertyID, "PropertyID"}, {kColHotel, "RoomfinchHotelName"},
        {kColCity, "City"},           {kColState, "State"},           {kColRegion, "Location"},
        {kColGuests, "Guests"},       {kColCheckin, "CheckinDate"},   {kColCheckout, "CheckoutDate"}};
    for (const auto& [column, key] : kShown) SetCell(item, column, added.Get(key));
    if (expedia)
        SetCell(item, kColERank, added.Get("ExpediaRank"));
    else
        SetCell(item, kColORank, added.Get("OrbitzRank"));
    SetCell(item, kColTAverage, DollarPrice(added.GetDouble("TravelwebAverage")));
    SetCell(item, kColTExtras, DollarPrice(extras));
    SetCell(item, kColTTotal, DollarPrice(added.GetDouble("TravelwebTotal")));
    Show();
}

// Handles the end of one site's search: marks the site done, replaces missing prices by codes and
// finishes the row once no site is left. For row id 0 it moves the top-hotel walk on instead.
int TravelwebProcessingModel::OnSiteSearchDone(Message& msg) {
    std::shared_ptr<SiteSearchContext> ctx = TakeBatchContext(msg);
    if (!ctx) return 0;
    const int rowId = ctx->nPartnerTag;
    if (rowId == 0) {
        // A location's top-hotel search ended: the walk goes on with the next location. The done of
        // a search the walk no longer runs (one Stop cancelled too late) goes nowhere.
        if (topHotelMode && ctx == topHotelContext) {
            // Released before the walk goes on, because the next location sets up a search of its
            // own.
            topHotelContext.reset();
            if (m_fnStepTopHotelProgress) m_fnStepTopHotelProgress();
            if (m_fnProcessNextTopLocation) m_fnProcessNextTopLocation();
        }
        return 0;
    }
    CNameValue* found = rows.Find(rowId);
    if (!found) return 0;
    CNameValue& row = *found;
    const BatchSiteInfo* site = BatchSiteById(ctx->nTravelSiteID);
    if (!site) return 0;
    const std::string pidts = RowKey(site->site, "pIDTS");
    // Only the row's current search of the site counts: one that Stop cancelled does not.
    if (row.GetInt(pidts) != ctx->nContextId) return 0;
    // The search is over, so its context leaves the register; the local pointer keeps it alive
    // until this method returns.
    contexts.Take(ctx->nContextId);
    const int item = ListRowOf(rowId);
    row.SetBool(RowKey(site->site, "Done"), 1);
    row.SetInt(pidts, 0);
    if (site->site != BatchSite::kOrbitz) {
        // No offer gave the row a nightly average above zero, so all of the site's keys and cells
        // get -2. An average stored by OnHotelRate stays untouched.
        if (row.GetDouble(RowKey(site->site, "Average")) <= 0) {
            const SiteColumns& sc = ColumnsOf(site->site);
            for (std::string_view key : sc.keys) SetRowCode(row, key, -2);
            for (int column : sc.columns) SetCell(item, column, "-2");
        }
    } else {
        struct Rate {
            const char* total;
            int column;
            bool regular;
            std::array<const char*, 3> keys;
        };
        static constexpr Rate kRates[] = {
            {"OrbitzSaver", kColOSaver, false, {"OrbitzSaver", "OrbitzSaverAve", "OrbitzSaverExtra"}},
            {"OrbitzRegular", kColORegular, true, {"OrbitzRegular", "OrbitzRegularAve", "OrbitzRegularExtra"}}};
        for (const Rate& r : kRates) {
            // Saver and regular end independently: one may keep its price while the other shows a
            // text.
            const double value = row.GetDouble(r.total);
            if (value > 0) continue;
            if (std::optional<std::string> text = OrbitzDoneText(value, r.regular)) {
                // A code the table knows changes just the cell; the row keeps the code, which is
                // what the upload sends.
                SetCell(item, r.column, *text);
                continue;
            }
            // The original value goes into the cell before the keys are overwritten with -8, since
            // afterwards the row no longer holds it.
            SetCell(item, r.column, "-8 (" + FormatDouble(value, 2) + ")");
            for (const char* key : r.keys) SetRowCode(row, key, -8);
        }
    }
    // Each done message tests all sites, so whichever search ends last finishes the row.
    if (item >= 0 && AllSitesDone(row)) FinishRow(rowId, row, item);
    Show();
    return 0;
}

void TravelwebProcessingModel::FinishRow(int rowId, CNameValue& row, int item) {
    SetStatus(rowId, row, "F");
    row.Set("SearchDate", SearchDateNow());
    SetCell(item, kColSearchDate, row.Get("SearchDate"));
    const TravelwebCheapest cheapest = TravelwebCheapestPrice(row);
    row.SetDouble("CheapestPrice", cheapest.price);
    // Storing CheapestPrice changes no cell's text, so the cell with the lowest total is redrawn
    // explicitly. A column below 0 means that there was no price above zero.
    if (cheapest.column >= 0 && m_pView) m_pView->RedrawListCell(item, cheapest.column);
    PostTravelwebResults(&row);
    // Comes last because it may end the run and write the results file, which must already find
    // this row with status F and its search date.
    CountOut(rowId, true);
}

// Takes a finished or failed row out of the run, fills the free places and ends the run when
// nobody is left. With needRunning set, new rows start only while the run is on.
void TravelwebProcessingModel::CountOut(int rowId, bool needRunning) {
    if (inFlight.erase(rowId) == 0) return;  // a row of no run, or of an earlier one
    // With a limit of 3 and one row leaving, one new row starts. The loop also fills several
    // places at once if the limit has grown since the last call.
    while ((running || !needRunning) && static_cast<int>(inFlight.size()) < inFlightLimit) {
        const int id = StartNextRow();
        if (id == 0) break;
        inFlight.insert(id);
    }
    if (inFlight.empty()) RunEnded();
}

void TravelwebProcessingModel::RunEnded() {
    running = false;
    ControlsIdle();
    m_strStatusText = "Finished processing transactions";
    WriteOutputAndClose();
}

void TravelwebProcessingModel::OnColumnClick(int column) {
    if (column < 0 || column >= m_List.ColumnCount()) return;
    // A click on the current sort column turns the direction round; another column starts
    // ascending.
    if (column == m_List.m_nSortColumn) {
        m_List.m_bSortAscending = !m_List.m_bSortAscending;
    } else {
        m_List.m_nSortColumn = column;
        m_List.m_bSortAscending = true;
    }
    // The list sorts by row ids, so each comparison fetches both rows. The comparison reads column
    // and direction from the list, which is why these are set first.
    m_List.SortByItemData([this](std::int64_t a, std::int64_t b) {
        return CompareTransactionRows(rows.Find(static_cast<int>(a)), rows.Find(static_cast<int>(b)), &m_List);
    });
    // Rows above the cursor may now be U: the walk starts over (a row whose lookup failed stays out
    // of this run).
    m_nCursor = 0;
    Show();
}

// Returns true for a command it knows even when it ignores it. The tests of `running` are needed
// besides the disabled buttons, since the start command is also posted by LoadTransactionFile and
// may arrive at any time.
bool TravelwebProcessingModel::OnCommand(int id) {
    switch (id) {
        case kLoadInput:
            if (!running) OnLoadInput();
            return true;
        case kSave:
            if (!running) OnSaveResults();
            return true;
        case kStart:
            if (!running) StartTransactions();
            return true;
        case kStop:
            StopTransactions();
            return true;
        case kLoadTopHotels:
            if (!running && m_fnLoadTopHotels) m_fnLoadTopHotels();
            return true;
        default:
            return false;
    }
}

bool TravelwebProcessingModel::OnMessage(Message& msg) {
    switch (msg.id) {
        case WM_TRAVELWEB_DATA_REPLY:
            OnHotelDataReply(msg);
            return true;
        case WM_HOTEL_RATE:
            OnHotelRate(msg);
            return true;
        case WM_SITE_SEARCH_DONE:
            OnSiteSearchDone(msg);
            return true;
        default:
            // Messages not known here go to the top-hotel handler; without one the result is
            // false, which leaves them to the caller.
            return m_fnTopHotelMessage && m_fnTopHotelMessage(msg);
    }
}

}  // namespace rf
