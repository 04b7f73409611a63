/*
 * Drives the dialog's list of stays from input to results. A row starts as U, becomes R while its
 * hotel data is looked up, P while the sites are searched, and ends as F, or as H when the hotel
 * is unknown. StartNextRow takes rows in list order, replies arrive as messages through OnMessage,
 * and CountOut refills the run until nothing is in flight, when EndOfRun writes results or chains
 * a batch. Statuses must change through SetStatus, which keeps the cell, the index of served
 * properties and the set of processing rows in step. Timers restart idle runs and relaunch slow
 * searches.
 */
#include "batch/OrbitzProcessingModel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <utility>

#include "batch/OrbitzFiles.h"
#include "foundation/Globals.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "results/ResultFigures.h"

namespace rf {
namespace {

using namespace orbitz;

struct ColumnSpec {
    const char* caption;
    int format;  // 0 left, 1 right, 2 centre
    int width;
    const char* tip;
};
// A position in this table is the column number used at insertion, so the order must match the
// kCol constants; the sort's key tables depend on the same order.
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
    {"Orbitz", 1, 50, "Orbitz merchant rate"},
    {"Expedia.", 1, 50, "Expedia average nightly cost"},
    {"HRN.", 1, 50, "HRN average nightly cost"},
    {"Travelocity.", 1, 50, "Travelocity average nightly cost"},
    {"GDS", 1, 50, "Orbitz retail rate"},
    {"HotelID", 1, 50, "Hotel ID"},
};

// Every price key of a site: what -1 (no name), -2 (no rate) and "-" (an unknown hotel) fill.
const std::vector<std::string_view>& PriceKeys(BatchSite site) {
    // The enum value of the site is the index, so the four groups must stay in the order of
    // BatchSite.
    static const std::array<std::vector<std::string_view>, 4> keys = {{
        {"ExpediaAverage", "ExpediaExtras", "ExpediaTotal", "ExpediaSpecialRate", "ExpediaPromotion"},
        {"HRNAverage", "HRNExtras", "HRNTotal", "HRNPromotion"},
        {"TravelocityAverage", "TravelocityExtras", "TravelocityTotal", "TravelocitySpecialRate",
         "TravelocityPromotion"},
        {"OrbitzSaver", "OrbitzSaverAve", "OrbitzSaverExtra", "OrbitzRegular", "OrbitzRegularAve",
         "OrbitzRegularExtra", "OrbitzPromotion"},
    }};
    return keys[static_cast<std::size_t>(site)];
}

// The list column of a site's average (Orbitz: its saver rate; its regular rate is kColGDS).
int SiteColumn(BatchSite site) {
    switch (site) {
        case BatchSite::kExpedia:
            return kColExpedia;
        case BatchSite::kHotelDiscounts:
            return kColHRN;
        case BatchSite::kTravelocity:
            return kColTravelocity;
        case BatchSite::kOrbitz:
            return kColOrbitz;
    }
    return -1;
}

// F and P are the states in which a row holds the hotel data of a successful lookup, so another
// row of the same property can copy it. R has none yet, and H has none to give.
bool IsServed(std::string_view status) { return EqualsNoCase(status, "F") || EqualsNoCase(status, "P"); }

std::string PriceOrDash(double value) { return value > 0 ? DollarPrice(value) : std::string("-"); }

// Seconds since 1970 in a row key (kept as text: past 2038 too).
void SetSeconds(CNameValue& row, std::string_view key, std::time_t t) { row.Set(key, FormatInt(t)); }
long long Seconds(const CNameValue& row, std::string_view key) { return LeadingInt(row.Get(key)); }



// The lookup reply's keys and the row keys they fill, in the order they are stored.
struct ReplyKey {
    const char* reply;
    const char* row;
};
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
    {"ExpediaSearchKey", "ExpediaSearchKey"},
    {"HRNSearchKey", "HRNSearchKey"},
    {"TravelocitySearchKey", "TravelocitySearchKey"},
    {"OrbitzSearchKey", "OrbitzSearchKey"},
    {"OrbitzAlias", "OrbitzAlias"},
    {"HotelLatitude", "HotelLatitude"},
    {"HotelLongitude", "HotelLongitude"},
    {"LocationLatitude", "LocationLatitude"},
    {"LocationLongitude", "LocationLongitude"},
};
// The reply made from an earlier row of the same property, in this order (no coordinates).
constexpr ReplyKey kReuseKeys[] = {
    {"HotelID", "HotelID"},
    {"HotelName", "RoomfinchHotelName"},
    {"LocationID", "LocationID"},
    {"LocationName", "Location"},
    {"HotelAddress", "Address"},
    {"HotelCity", "City"},
    {"HotelState", "State"},
    {"HotelZip", "Zip"},
    {"HotelCountry", "Country"},
    {"ExpediaAlias", "ExpediaAlias"},
    {"ExpediaSearchKey", "ExpediaSearchKey"},
    {"HRNAlias", "HRNAlias"},
    {"HRNSearchKey", "HRNSearchKey"},
    {"TravelocityAlias", "TravelocityAlias"},
    {"TravelocitySearchKey", "TravelocitySearchKey"},
    {"OrbitzAlias", "OrbitzAlias"},
    {"OrbitzSearchKey", "OrbitzSearchKey"},
};

}  // namespace

// ---- figures, order and upload of a row ----

OrbitzCheapest CheapestPrice(const CNameValue& row) {
    static constexpr std::pair<const char*, int> kAverages[] = {{"ExpediaAverage", kColExpedia},
                                                                {"HRNAverage", kColHRN},
                                                                {"TravelocityAverage", kColTravelocity},
                                                                {"OrbitzSaverAve", kColOrbitz},
                                                                {"OrbitzRegularAve", kColGDS}};
    // Only averages above zero compete, so codes cannot win. On a tie the earlier column stays:
    // with Expedia 120, HRN 95 and Travelocity 95 the result is HRN. With no price at all the
    // column remains negative.
    OrbitzCheapest best;
    for (const auto& [key, column] : kAverages) {
        const double v = row.GetDouble(key);
        if (v > 0 && (best.column < 0 || v < best.price)) best = {v, column};
    }
    return best;
}

// The result follows the sort direction except where missing values are kept last. Ties in the
// date and number columns fall back to the property alias, so rows of one property stay together.
// A missing row or list compares as equal.
int CompareOrbitzRows(const CNameValue* row1, const CNameValue* row2, const ListModel* list) {
    if (!row1 || !row2 || !list) return 0;
    const CNameValue& a = *row1;
    const CNameValue& b = *row2;
    const int column = list->m_nSortColumn;
    const int direction = list->m_bSortAscending ? 1 : -1;
    const int byAlias = CompareSign(CompareNoCase(a.Get("OrbitzInternalAlias"), b.Get("OrbitzInternalAlias")));
    static constexpr const char* kTexts[] = {"Status", "ChainCode", "PropertyID", "RoomfinchHotelName",
                                             "Address", "City",     "State",      "Zip",
                                             "Country", "Location", "Guests"};
    // The column number indexes kTexts directly, so the table has to run from status to guests
    // without a gap. Guests is compared as text here, not as a number.
    if (column >= kColStatus && column <= kColGuests)
        return direction * CompareSign(CompareNoCase(a.Get(kTexts[column]), b.Get(kTexts[column])));
    if (column >= kColCheckin && column <= kColSearchDate) {
        static constexpr const char* kDates[] = {"CheckinDate", "CheckoutDate", "SearchDate"};
        const char* key = kDates[column - kColCheckin];
        // Both dates are read at the same hour, so only the calendar day decides.
        const std::optional<CTime> da = ParseDate(a.Get(key), 12), db = ParseDate(b.Get(key), 12);
        if (da.has_value() != db.has_value()) return da ? -1 : 1;  // a missing date last, either way
        if (da && *da != *db) return direction * (*da < *db ? -1 : 1);
        return direction * byAlias;
    }
    // Numbers; with lastWhenNotPositive, values not above zero come after every positive one.
    auto numbers = [&](double va, double vb, bool lastWhenNotPositive) -> std::optional<int> {
        // The direction is not applied here, so a missing price sinks to the bottom either way:
        // for 0 against 80, the 80 comes first ascending and descending. No value returned means a
        // tie, and the caller goes on to its next key.
        if (lastWhenNotPositive && (va > 0) != (vb > 0)) return va > 0 ? -1 : 1;
        if (lastWhenNotPositive && va <= 0) return std::nullopt;  // both last: a tie
        const int r = CompareSign(va - vb);
        if (r != 0) return direction * r;
        return std::nullopt;
    };
    switch (column) {
        case kColOrbitz: {
            // Codes take part as plain numbers in this column: ascending, a saver average of -1
            // comes before 50. Equal savers are decided by the regular average.
            if (auto r = numbers(a.GetDouble("OrbitzSaverAve"), b.GetDouble("OrbitzSaverAve"), false)) return *r;
            if (auto r = numbers(a.GetDouble("OrbitzRegularAve"), b.GetDouble("OrbitzRegularAve"), false)) return *r;
            return direction * byAlias;
        }
        case kColExpedia:
        case kColHRN:
        case kColTravelocity: {
            static constexpr const char* kAverages[] = {"ExpediaAverage", "HRNAverage", "TravelocityAverage"};
            const char* key = kAverages[column - kColExpedia];
            if (auto r = numbers(a.GetDouble(key), b.GetDouble(key), true)) return *r;
            return direction * byAlias;
        }
        case kColGDS:
            if (auto r = numbers(a.GetDouble("OrbitzRegularAve"), b.GetDouble("OrbitzRegularAve"), false)) return *r;
            return direction * byAlias;
        case kColHotelID:
            if (auto r = numbers(a.GetInt("HotelID"), b.GetInt("HotelID"), true)) return *r;
            return direction * byAlias;
        default:
            return 0;
    }
}

// Makes the query that reports one row to the service. Rows without a positive search id, such as
// those of a stays file, give an empty string, which UploadOrbitzResults takes as nothing to send.
std::string OrbitzResultsUploadQuery(const CNameValue& row, const CTime& today) {
    const int searchId = row.GetInt("OrbitzSearchID");
    if (searchId <= 0) return "";
    // "%.2lf" of a key's value; empty when the row has no such key.
    auto amount = [&row](std::string_view key) {
        return row.Exists(key) ? FormatDouble(row.GetDouble(key), 2) : std::string();
    };
    std::string oSearchCode, om, ore, em, er, hm, tm, tr, omtf, ortf, emtf, ertf, hmtf, tmtf, trtf, op, ep, hp, tp;
    bool unsuccessful = false;
    const double saver = row.GetDouble("OrbitzSaver");
    if (saver > 0) {
        om = amount("OrbitzSaver");
        omtf = amount("OrbitzSaverExtra");
    } else {
        const double code = row.GetDouble("OrbitzSaverAve");
        // A code of -1 sends the no-rooms text and leaves the shop successful. A code of -2 sends
        // an empty text and marks it unsuccessful, even if other sites gave prices.
        oSearchCode = OrbitzNoRateText(code).value_or("");
        // No rooms (-1) is a shop that worked; every other value without a price did not, whether
        // or not it has a text of its own.
        if (code != -1) unsuccessful = true;
    }
    const double regular = row.GetDouble("OrbitzRegular");
    if (regular > 0) {
        ore = amount("OrbitzRegular");
        ortf = amount("OrbitzRegularExtra");
    }
    const double expedia = row.GetDouble("ExpediaTotal");
    if (expedia > 0) {
        // The flag picks the pair of keys, and the other pair stays empty. Total and extras must
        // follow the same choice, or the service would get a total in one pair and its extras in
        // the other.
        const bool special = row.GetInt("ExpediaSpecialRate") == 1;
        (special ? em : er) = amount("ExpediaTotal");
        (special ? emtf : ertf) = amount("ExpediaExtras");
    }
    const double hrn = row.GetDouble("HRNTotal");
    if (hrn > 0) {
        hm = amount("HRNTotal");
        hmtf = amount("HRNExtras");
    }
    const double travelocity = row.GetDouble("TravelocityTotal");
    if (travelocity > 0) {
        const bool special = row.GetInt("TravelocitySpecialRate") == 1;
        (special ? tm : tr) = amount("TravelocityTotal");
        (special ? tmtf : trtf) = amount("TravelocityExtras");
    }
    // The promotion marks go only with a price, so an empty mark tells a site without a rate from
    // one whose rate is no promotion.
    if (saver > 0 || regular > 0)
        op = (row.GetInt("OrbitzPromotion") == 1 ? "P" : "S") + row.Get("OrbitzRateCode");
    if (expedia > 0) ep = row.GetInt("ExpediaPromotion") == 1 ? "P" : "S";
    if (hrn > 0) hp = row.GetInt("HRNPromotion") == 1 ? "P" : "S";
    if (travelocity > 0) tp = "S";
    const std::string shopStatus = unsuccessful || RowStatusIs(row, "H") ? "U" : "S";

    char date[32];
    std::snprintf(date, sizeof date, "%d-%02d-%02d", today.GetYear(), today.GetMonth(), today.GetDay());
    std::string q = "RF_UpdateOrbitzSearchDataResults.asp?OrbitzSearchID=" + FormatInt(searchId);
    q += "&SearchDate=";
    q += date;
    const std::pair<const char*, const std::string*> values[] = {
        {"SearchCode", nullptr}, {"OSearchCode", &oSearchCode}, {"OM", &om},     {"OR", &ore},      {"EM", &em},
        {"ER", &er},             {"HM", &hm},                   {"HR", nullptr}, {"TM", &tm},       {"TR", &tr},
        {"OMTF", &omtf},         {"ORTF", &ortf},               {"EMTF", &emtf}, {"ERTF", &ertf},   {"HMTF", &hmtf},
        {"HRTF", nullptr},       {"TMTF", &tmtf},               {"TRTF", &trtf}, {"OP", &op},       {"EP", &ep},
        {"HP", &hp},             {"TP", &tp},                   {"ShopStatus", &shopStatus}};
    const std::string status = row.Get("Status");
    // The keys are all sent, in table order, with or without a value. SearchCode takes the row's
    // status in place of a table value; the other null entries, HR and HRTF, go out empty.
    for (const auto& [key, value] : values) {
        q += '&';
        q += key;
        q += '=';
        if (std::string_view(key) == "SearchCode")
            q += QueryEncode(status);
        else if (value)
            q += QueryEncode(*value);
    }
    q += "&ORoom=&ERoom=&HRoom=&TRoom=";
    return q;
}

// ---- the model ----

OrbitzProcessingModel::OrbitzProcessingModel(OrbitzProcessingSession session)
    : programFolder(std::move(session.programFolder)),
      userInfo(session.userInfo),
      locationList(session.locationList),
      siteLocationMap(session.siteLocationMap),
      travelSites(session.travelSites),
      m_fnStartSiteThread([](std::shared_ptr<SiteSearchContext> ctx) { StartBatchSiteSearchThread(std::move(ctx)); }),
      m_fnContinueSession([this](bool stopped) { ContinueSession(stopped); }) {
    std::mt19937 random(static_cast<unsigned>(std::time(nullptr)));
    // The key lies between 0 and 32766 and is drawn once for each model, so the batch requests of
    // one dialog carry the same number.
    appKey = static_cast<int>(random() % 32767);
    m_List.m_bAveragesMode = true;
    // The list holds row ids, not pointers, and asks for the record through this function when it
    // needs one.
    m_List.SetRecordRows([this](std::int64_t id) -> const CNameValue* { return rows.Find(static_cast<int>(id)); });
}

OrbitzProcessingModel::~OrbitzProcessingModel() {
    // The searches still running post to a window that is going: their threads drop them.
    contexts.CancelAll();
}

// Batches that load one after another use their own idle limit; timer 9 counts it down.
int OrbitzProcessingModel::IdleLimit() const {
    return g_bLoadNextOMH || g_bLoadNextTravelweb ? kIdleSecondsLoadNext : kIdleSeconds;
}

// The time comes from the view's timers when there is a view, so timestamps and timer intervals
// are measured by one clock.
std::time_t OrbitzProcessingModel::Now() const { return m_pView ? m_pView->Timers().Now() : std::time(nullptr); }

std::string OrbitzProcessingModel::Today() const {
    const CTime now(Now());
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%d", now.GetMonth(), now.GetDay(), now.GetYear());
    return text;
}

void OrbitzProcessingModel::Show() {
    if (m_pView) m_pView->ShowValues();
}

void OrbitzProcessingModel::SetCell(int item, int column, std::string text) {
    if (item >= 0) m_List.SetCellText(item, column, std::move(text));
}

// The index maps a lower-case alias to the list positions of served rows, so aliases that differ
// only in case share an entry. An entry that becomes empty is removed, because StartNextRow reads
// the first position of an entry it finds without testing for emptiness.
void OrbitzProcessingModel::IndexServed(const CNameValue& row, int item, bool served) {
    const std::string alias = ToLower(row.Get("OrbitzInternalAlias"));
    if (served) {
        m_ServedAliases[alias].insert(item);
        return;
    }
    auto it = m_ServedAliases.find(alias);
    if (it == m_ServedAliases.end()) return;
    it->second.erase(item);
    if (it->second.empty()) m_ServedAliases.erase(it);
}

void OrbitzProcessingModel::SetStatus(int rowId, CNameValue& row, std::string_view status) {
    // The old status must be read before it is overwritten, since the index changes only when the
    // row enters or leaves the served states. Going from P to F leaves it alone; going from P to U
    // takes the position out.
    const bool wasServed = IsServed(row.Get("Status"));
    row.Set("Status", status);
    const int item = ListRowOf(rowId);
    if (item >= 0) {
        SetCell(item, kColStatus, std::string(status));
        const bool served = IsServed(status);
        if (served != wasServed) IndexServed(row, item, served);
    }
    if (EqualsNoCase(status, "P"))
        m_Processing.insert(rowId);
    else
        m_Processing.erase(rowId);
}

// Must follow any change of the list's order or content, because both the cursor and the index
// hold list positions. Going back to position 0 starts no row twice: StartNextRow passes over rows
// that are no longer U.
void OrbitzProcessingModel::RebuildIndexes() {
    m_nCursor = 0;
    m_ServedAliases.clear();
    for (int item = 0; item < m_List.RowCount(); ++item) {
        const int rowId = static_cast<int>(m_List.ItemData(item));
        const CNameValue* row = rows.Find(rowId);
        if (row && IsServed(row->Get("Status"))) IndexServed(*row, item, true);
    }
}

void OrbitzProcessingModel::OnInitDialog() {
    for (int c = 0; c < kColumnCount; ++c)
        m_List.InsertColumn(c, kColumns[c].caption, kColumns[c].format, kColumns[c].width, kColumns[c].tip);
    running = false;
    m_bStopEnabled = m_bStartEnabled = m_bSaveEnabled = false;
    threadsIndex = std::clamp(threadsIndex, 0, 14);
    initialising = false;
    // The automatic start: a stays file with a results file (-textinput with -exceloutput), else
    // one of the service's feeds.
    if (!inputPath.empty() && !outputPath.empty()) {
        // The true argument posts the start command once rows are listed. The path is then
        // cleared, so it counts as used.
        ReadOrbitzInputFile(inputPath, true);
        inputPath.clear();
    } else {
        StartFeedsAtInit();
    }
    m_bBatchRowShown = g_bLoadNextOMH || g_bLoadNextTravelweb;
    outputText = outputPath;
    closeWhenDone = g_bCloseWhenDone;
    startAnother = g_bLaunchAnother;
    Show();
}

void OrbitzProcessingModel::OnImportFile() {
    if (!m_pView) return;
    OrbitzFileChoice choice;
    choice.title = "Select a file to import transactions from...";
    choice.filter = "Orbitz delimited files (*.txt)|*.txt||";
    choice.defaultExt = ".txt";
    choice.folder = programFolder;
    choice.mustExist = true;
    const std::string path = m_pView->ChooseFile(choice);
    if (!path.empty()) ReadOrbitzInputFile(path, false);
}

void OrbitzProcessingModel::OnSaveResults() {
    // With an empty list the file dialog is not even shown.
    if (!m_pView || m_List.RowCount() == 0) return;
    const CTime now(Now());
    char name[64];
    std::snprintf(name, sizeof name, "Roomfinch Results %02d-%02d-%d", now.GetMonth(), now.GetDay(), now.GetYear());
    OrbitzFileChoice choice;
    choice.save = true;
    choice.title = "Select file to save the results to...";
    choice.filter = "Text files (*.txt)|*.txt||";
    choice.defaultExt = ".txt";
    choice.defaultName = name;
    choice.folder = programFolder;
    choice.promptOverwrite = true;
    std::string path = m_pView->ChooseFile(choice);
    if (path.empty()) return;
    path = WithDefaultExtension(std::move(path), choice);
    WriteOrbitzResults(path);
}

void OrbitzProcessingModel::ReadOrbitzInputFile(const std::string& path, bool autoStart) {
    if (m_pView) m_pView->BeginWaitCursor();
    m_strStatusText = "Processing input...";
    // The rf:: prefix selects the free function of the files module; without it the name would
    // mean this method.
    std::vector<std::unique_ptr<CNameValue>> read = rf::ReadOrbitzInputFile(path);
    const bool any = !read.empty();
    ListNewRows(std::move(read));
    if (m_pView) m_pView->EndWaitCursor();
    if (any) {
        m_strTitle = "Orbitz Processing: " + path;
        m_bStartEnabled = true;
        m_strStatusText = "Waiting to process transactions...";
        if (autoStart && m_pView) m_pView->PostCommand(kStart);
    } else {
        m_strStatusText = "Waiting for input...";
    }
    Show();
}

// Replaces what the list shows. The records of earlier rows are not removed from `rows`, so a late
// message may still find one; handlers therefore check the list position as well.
void OrbitzProcessingModel::ListNewRows(std::vector<std::unique_ptr<CNameValue>> read) {
    m_List.DeleteAllRows();
    RebuildIndexes();
    for (std::unique_ptr<CNameValue>& r : read) {
        // The reference is taken before the pointer is moved. Moving a unique_ptr leaves the
        // object where it is, so the cells below can still be filled from it.
        const CNameValue& row = *r;
        const int id = rows.Add(std::move(r));
        const int item = m_List.AppendRow(row.Get("Status"), id);
        static constexpr std::pair<int, const char*> kShown[] = {
            {kColChainCode, "ChainCode"}, {kColPropertyID, "PropertyID"}, {kColCity, "City"},
            {kColState, "State"},         {kColRegion, "Location"},       {kColGuests, "Guests"},
            {kColCheckin, "CheckinDate"}, {kColCheckout, "CheckoutDate"}};
        for (const auto& [column, key] : kShown) SetCell(item, column, row.Get(key));
    }
}

void OrbitzProcessingModel::WriteOrbitzResults(const std::string& path) {
    // The rows are collected from the list and not from the store, so the file follows the order
    // on screen and leaves out rows no longer listed.
    std::vector<const CNameValue*> listed;
    listed.reserve(static_cast<std::size_t>(m_List.RowCount()));
    for (int item = 0; item < m_List.RowCount(); ++item)
        if (const CNameValue* row = rows.Find(static_cast<int>(m_List.ItemData(item)))) listed.push_back(row);
    rf::WriteOrbitzResults(path, listed, programFolder);
}

void OrbitzProcessingModel::UploadOrbitzResults(const CNameValue& row) {
    const std::string query = OrbitzResultsUploadQuery(row, CTime(Now()));
    if (!query.empty() && m_fnUpload) m_fnUpload(query);
}

// ---- the run ----

void OrbitzProcessingModel::ControlsIdle() {
    m_bStartEnabled = m_bFileEnabled = m_bOmhEnabled = m_bPropsEnabled = m_bNextOEnabled = m_bNextTEnabled =
        m_bSaveEnabled = true;
    m_bStopEnabled = false;
}

void OrbitzProcessingModel::KillRunTimers() {
    // Ids are set back to -1 even without a view, so a later call cannot kill a timer twice.
    for (int* id : {&timer9Id, &timer10Id, &timer11Id}) {
        if (*id != -1 && m_pView) m_pView->Timers().KillTimer(*id);
        *id = -1;
    }
}

// Starts the first rows of a run; CountOut starts the rest as rows finish. Options are read from
// the dialog first, because the number of threads decides how many rows go out at once.
void OrbitzProcessingModel::StartTransactions() {
    if (m_pView) m_pView->ReadValues();
    if (m_List.RowCount() == 0) return;
    running = true;
    m_bStartEnabled = m_bFileEnabled = m_bOmhEnabled = m_bPropsEnabled = m_bNextOEnabled = m_bNextTEnabled =
        m_bSaveEnabled = false;
    m_bStopEnabled = true;
    threadsIndex = std::clamp(threadsIndex, 0, 14);
    // Rows of an earlier run are forgotten here, so that their late replies do not count against
    // this one.
    inFlight.clear();
    m_nCursor = 0;
    while (const int id = StartNextRow()) {
        inFlight.insert(id);
        // The index is one less than the number of threads: index 4 lets the loop go on until five
        // rows are in flight.
        if (static_cast<int>(inFlight.size()) > threadsIndex) break;
    }
    if (!inFlight.empty()) {
        m_strStatusText = "Processing transactions...";
        if (m_pView) {
            timer9Id = m_pView->Timers().SetTimer(kElapsedTimer, kElapsedPeriodMs);
            // The countdown is filled together with the start of the timer that lowers it; a
            // leftover value near zero would end the run at once.
            idleCountdown = IdleLimit();
            timer10Id = m_pView->Timers().SetTimer(kRelaunchTimer, kRelaunchPeriodMs);
        }
    } else {
        // No row could be started, so no reply will ever end this run. It is ended here, which
        // still writes the results or goes on to the next batch.
        running = false;
        ControlsIdle();
        EndOfRun(false);
    }
    Show();
}

// Ends the run and makes unfinished rows startable again. The running test makes a second call
// harmless, so EndOfRun is not reached twice for one run.
void OrbitzProcessingModel::StopTransactions() {
    if (!running) return;
    KillRunTimers();
    running = false;
    ControlsIdle();
    m_strStatusText = "Waiting to process transactions...";
    for (int item = 0; item < m_List.RowCount(); ++item) {
        const int rowId = static_cast<int>(m_List.ItemData(item));
        CNameValue* row = rows.Find(rowId);
        if (!row) continue;
        if (RowStatusIs(*row, "P")) {
            for (const BatchSiteInfo& s : BatchSites()) {
                const std::string key = RowKey(s.site, "pIDTS");
                // Cancelling and clearing the id belong together: OnSiteSearchDone compares the id
                // with the context's, so a completion already on its way no longer matches.
                if (const int ctx = row->GetInt(key); ctx != 0) {
                    contexts.Cancel(ctx);
                    row->SetInt(key, 0);
                }
            }
            SetStatus(rowId, *row, "U");
        } else if (RowStatusIs(*row, "R")) {
            SetStatus(rowId, *row, "U");  // its lookup goes on; a reply that comes is still applied
        }
    }
    inFlight.clear();
    m_nCursor = 0;
    // During an idle restart this is skipped, as the run goes on: EndOfRun would write the results
    // and close the dialog, or chain a batch, before the remaining rows were done.
    if (!m_bIdleRestart) EndOfRun(true);
    Show();
}

bool OrbitzProcessingModel::StartNextTransaction() { return StartNextRow() != 0; }

// Starts the next waiting row from the cursor on and gives its id, or 0 when none is left. The
// hotel data comes either from an earlier row of the same property or from the service, and both
// ways end in the same reply message.
int OrbitzProcessingModel::StartNextRow() {
    const int count = m_List.RowCount();
    for (; m_nCursor < count; ++m_nCursor) {
        const CNameValue* row = rows.Find(static_cast<int>(m_List.ItemData(m_nCursor)));
        if (row && RowStatusIs(*row, "U") && BatchRowStartable(*row)) break;
    }
    if (m_nCursor >= count) return 0;
    // The cursor moves past the row at once, so each call goes on from where the last one ended
    // and the list is walked once in a run.
    const int item = m_nCursor++;
    const int rowId = static_cast<int>(m_List.ItemData(item));
    // The loop above stopped only at a row that was found, so the pointer can be used without
    // another test.
    CNameValue& row = *rows.Find(rowId);
    SetStatus(rowId, row, "R");
    const std::time_t now = Now();
    for (const char* key : {"StartTime", "TravelocityStartTime", "ExpediaStartTime"}) SetSeconds(row, key, now);
    // The number grows with each lookup of the row. OnHotelDataReply accepts only the latest,
    // which matters after Stop and Start, when an older lookup may still answer.
    const int lookup = ++m_LookupOf[rowId];
    const std::string alias = row.Get("OrbitzInternalAlias");

    // An earlier row of the same property that is finished or processing serves this one.
    auto served = m_ServedAliases.find(ToLower(alias));
    // Only a served row above this one is used. With the property served at positions 3 and 7, the
    // row at 5 copies from 3, while the row at 2 asks the service.
    if (served != m_ServedAliases.end() && *served->second.begin() < item) {
        if (const CNameValue* earlier = rows.Find(static_cast<int>(m_List.ItemData(*served->second.begin())))) {
            std::string text = "<PRE>\r\n";
            // The text imitates a reply of the service, so one parser handles both. HotelID has to
            // be among the keys, because a text without it counts as a failed lookup.
            for (const ReplyKey& k : kReuseKeys) {
                text += k.reply;
                text += '=';
                text += earlier->Get(k.row);
                text += "\r\n";
            }
            auto reply = std::make_unique<HotelDataReply>();
            // The size is taken before the text is moved away on the next line.
            reply->length = static_cast<int>(text.size());
            reply->text = std::move(text);
            reply->ok = true;
            reply->rowId = rowId;
            reply->lookup = lookup;
            // Posting, even though the data is at hand, lets the caller enter the row in inFlight
            // before the reply is handled; handled at once, CountOut would not find it there.
            if (m_pView) PostHotelDataReply(m_pView->Target(), WM_HOTEL_DATA_REPLY, std::move(reply));
            return rowId;
        }
    }

    // The alias goes encoded for the query (an ampersand or a percent sign stays part of it), its
    // blanks as "+".
    std::string value = QueryEncode(alias);
    std::replace(value.begin(), value.end(), ' ', '+');
    auto job = std::make_unique<HotelLookupJob>();
    job->path = "RF_GetOrbitzHotelData.asp?OrbitzInternalAlias=" + value;
    if (m_pView) job->window = m_pView->Target();
    job->messageId = WM_HOTEL_DATA_REPLY;
    job->rowId = rowId;
    job->lookup = lookup;
    if (m_fnStartLookup) m_fnStartLookup(std::move(job));
    return rowId;
}

// Starts one site's search for a row, for a first search as well as for a relaunch. The row keeps
// the search's id under its "pIDTS" key, which is how completions are matched and how Stop finds
// what to cancel.
void OrbitzProcessingModel::StartSiteSearch(BatchContextKind kind, BatchSite site, int rowId, CNameValue& row,
                                            double taxRate, double exchangeRate) {
    BatchContextOptions options;
    if (m_pView) options.window = m_pView->Target();
    options.taxRate = taxRate;
    options.exchangeRate = exchangeRate;
    options.orbitzDepth = orbitzPageMode;
    options.orbitzHost = orbitzHost;
    std::shared_ptr<SiteSearchContext> ctx = BuildRowContext(kind, site, row, rowId, options);
    if (!ctx) return;  // a row of no nights is never started
    const std::string key = RowKey(site, "pIDTS");
    // One search per site and row: a search this one replaces ends unheard.
    if (const int old = row.GetInt(key); old != 0) contexts.Cancel(old);
    // The registry gets a copy of the shared pointer and the thread takes the last local one. The
    // id must be in the row before the thread starts, or a quick completion would look outdated.
    row.SetInt(key, contexts.Add(ctx));
    if (m_fnStartSiteThread) m_fnStartSiteThread(std::move(ctx));
}

// Applies the hotel data to a row in R, then either finishes it or starts its site searches.
// Replies that fail a test below are dropped without changing the row.
int OrbitzProcessingModel::OnHotelDataReply(Message& msg) {
    std::unique_ptr<HotelDataReply> reply = msg.Take<HotelDataReply>();
    if (!reply || !reply->ok || reply->rowId == 0) return 0;  // a failed lookup: the row stays R
    const int rowId = reply->rowId;
    CNameValue* found = rows.Find(rowId);
    if (!found) return 0;
    CNameValue& row = *found;
    // The row was looked up again since (Stop, then Start): the newer lookup's reply applies.
    if (auto it = m_LookupOf.find(rowId); it == m_LookupOf.end() || it->second != reply->lookup) return 0;
    // A reply without HotelID is no answer of the script (an error page of status 500): a failed lookup.
    const std::string& text = reply->text;
    if (text.find("HotelID=") == std::string::npos) return 0;
    const int item = ListRowOf(rowId);

    const std::string locationText = GetReplyValue("LocationID", text);
    const int hotelId = static_cast<int>(LeadingInt(GetReplyValue("HotelID", text)));
    const auto [taxRate, exchangeRate] = LocationFactorsOf(locationList, locationText, hotelId);
    // Kept before the loop below overwrites the name, because the branch for an unknown hotel
    // needs to know whether the row had one.
    const std::string previousName = row.Get("RoomfinchHotelName");
    row.SetInt("LocationID", static_cast<int>(LeadingInt(locationText)));
    row.SetInt("HotelID", hotelId);
    for (const ReplyKey& k : kReplyTexts) row.Set(k.row, GetReplyValue(k.reply, text));
    row.SetDouble("Distance", GreatCircleMiles(row.GetDouble("HotelLatitude"), row.GetDouble("HotelLongitude"),
                                               row.GetDouble("LocationLatitude"), row.GetDouble("LocationLongitude")));
    row.SetDouble("TaxRate", taxRate);
    row.SetDouble("CurrencyExchangeRate", exchangeRate);

    // A site turned off in the site list searches nothing, as a site without a name.
    DropAliasesOfUnusedSites(row, travelSites);
    for (const BatchSiteInfo& s : BatchSites()) {
        // A site without an alias cannot be searched, so it counts as done now; otherwise
        // AllSitesDone would wait for it without end. For a known hotel its prices get the code
        // -1, while an unknown hotel gets dashes further down.
        if (!row.Get(RowKey(s.site, "Alias")).empty()) continue;
        if (hotelId > 0) {
            SetCell(item, SiteColumn(s.site), "-");
            if (s.site == BatchSite::kOrbitz) SetCell(item, kColGDS, "-");
            for (std::string_view key : PriceKeys(s.site)) SetRowCode(row, key, -1);
        }
        row.SetBool(RowKey(s.site, "Done"), 1);
    }

    if (hotelId == 0) {
        // The service does not know the property.
        SetAllSitesDone(row);
        // H is not a served status, so a later row of the same property asks the service again
        // instead of copying empty data.
        SetStatus(rowId, row, "H");
        if (previousName.empty()) {
            SetRowDash(row, "RoomfinchHotelName");
            SetCell(item, kColHotel, "-");
        }
        static constexpr std::pair<const char*, int> kDashed[] = {
            {"Address", kColAddress},   {"City", kColCity},       {"State", kColState},
            {"Zip", kColZip},           {"Country", kColCountry}, {"Location", kColRegion},
            {"SearchDate", kColSearchDate}, {"HotelID", kColHotelID}};
        for (const auto& [key, column] : kDashed) {
            SetRowDash(row, key);
            SetCell(item, column, "-");
        }
        for (int column : {kColExpedia, kColHRN, kColTravelocity, kColOrbitz, kColGDS}) SetCell(item, column, "-");
        for (const BatchSiteInfo& s : BatchSites())
            for (std::string_view key : PriceKeys(s.site)) SetRowDash(row, key);
        // An unknown hotel gets no search and does not pass through FinishRow, so its report goes
        // out from here.
        UploadOrbitzResults(row);
    } else {
        // The status changes only after the reply's values are stored: from this point later rows
        // of the property may copy them.
        SetStatus(rowId, row, "P");
        SetCell(item, kColHotelID, row.Get("HotelID"));
        static constexpr std::pair<const char*, int> kShown[] = {
            {"RoomfinchHotelName", kColHotel}, {"Address", kColAddress}, {"City", kColCity},
            {"State", kColState},              {"Zip", kColZip},         {"Country", kColCountry},
            {"Location", kColRegion}};
        for (const auto& [key, column] : kShown) SetCell(item, column, row.Get(key));
        const std::time_t now = Now();
        // The start times are set again, so the relaunch limit measures the site search alone and
        // not the time the lookup took.
        for (const char* key : {"StartTime", "TravelocityStartTime", "ExpediaStartTime"}) SetSeconds(row, key, now);
    }

    if (AllSitesDone(row)) {
        // An unknown hotel, or a known one that no site lists: done without a search.
        if (RowStatusIs(row, "P")) SetStatus(rowId, row, "F");
        row.Set("SearchDate", Today());
        SetCell(item, kColSearchDate, row.Get("SearchDate"));
        // Unlike FinishRow, this refills without asking whether a run is on. After Stop that does
        // no harm: inFlight is empty, so CountOut returns at its first test.
        CountOut(rowId, refillCeiling, false);
    } else {
        for (const BatchSiteInfo& s : BatchSites())
            if (!row.GetBool(RowKey(s.site, "Done")))
                StartSiteSearch(BatchContextKind::kOrbitzLookup, s.site, rowId, row, taxRate, exchangeRate);
    }
    Show();
    return 0;
}

void OrbitzProcessingModel::ShowSitePrice(int item, BatchSite site, const CNameValue& row) {
    switch (site) {
        case BatchSite::kExpedia:
            SetCell(item, kColExpedia, DollarPrice(row.GetDouble("ExpediaAverage")));
            break;
        case BatchSite::kHotelDiscounts:
            SetCell(item, kColHRN, DollarPrice(row.GetDouble("HRNAverage")));
            break;
        case BatchSite::kTravelocity:
            SetCell(item, kColTravelocity, DollarPrice(row.GetDouble("TravelocityAverage")));
            break;
        case BatchSite::kOrbitz:
            // Orbitz cells show a dash for codes and zero alike; OnSiteSearchDone later puts the
            // code's text in its place.
            SetCell(item, kColOrbitz, PriceOrDash(row.GetDouble("OrbitzSaverAve")));
            SetCell(item, kColGDS, PriceOrDash(row.GetDouble("OrbitzRegularAve")));
            break;
    }
}

// Takes one rate record into its row while the search goes on; several may come for one site, and
// the lowest price is kept. The row is marked done only by OnSiteSearchDone.
int OrbitzProcessingModel::OnHotelRate(Message& msg) {
    std::unique_ptr<HOTEL_ROOM_INFO> rec = msg.Take<HOTEL_ROOM_INFO>();
    if (!rec) return 0;
    const int rowId = rec->nPartnerTag;
    CNameValue* found = rows.Find(rowId);
    if (!found) return 0;
    CNameValue& row = *found;
    const BatchSiteInfo* site = BatchSiteById(rec->nTravelSiteID);
    // While batches are loaded one after another, each rate proves progress and refills the
    // countdown. In the other mode only finished site searches do so.
    if (g_bLoadNextOMH || g_bLoadNextTravelweb) idleCountdown = kIdleSecondsLoadNext;
    const int item = ListRowOf(rowId);
    if (!site || item < 0) return 0;
    // The record's name field holds at most 63 bytes: the alias is compared as cut to it.
    if (!EqualsNoCase(rec->szHotelName.str(), CutToField(row.Get(RowKey(site->site, "Alias")), 64))) return 0;
    if (rec->nNights <= 0) return 0;  // no nightly average can be taken
    const double average = rec->dSubtotal / rec->nNights;

    // A price gives way only to a lower price; a code or an empty key to whatever comes.
    auto takes = [&row](std::string_view key, double offer) {
        // With 100 stored, an offer of 90 is taken, while 110 or a code of -1 is not. With -2 or 0
        // stored, the next value is taken whatever it is.
        const double current = row.GetDouble(key);
        return current <= 0 || (offer > 0 && offer < current);
    };
    switch (site->site) {
        case BatchSite::kExpedia:
            if (takes("ExpediaAverage", average)) {
                // The group is stored together, so average, extras, total and flags describe the
                // same offer. Rank and stars are set outside the test, from whichever matching
                // record came last.
                SetRowValue(row, "ExpediaAverage", average);
                SetRowValue(row, "ExpediaExtras", rec->dTaxes);
                SetRowValue(row, "ExpediaTotal", rec->dTotal);
                row.SetInt("ExpediaSpecialRate", rec->bExpediaSpecialRate ? 1 : 0);
                row.SetInt("ExpediaPromotion", rec->bExpediaPromotion ? 1 : 0);
                ShowSitePrice(item, site->site, row);
            }
            row.SetInt("ExpediaRank", rec->nExpediaRank);
            row.SetInt("ExpediaStars", rec->nExpediaStars);
            break;
        case BatchSite::kHotelDiscounts:
            if (takes("HRNAverage", average)) {
                SetRowValue(row, "HRNAverage", average);
                SetRowValue(row, "HRNExtras", rec->dTaxes);
                SetRowValue(row, "HRNTotal", rec->dTotal);
                row.SetInt("HRNPromotion", rec->bA1Promotion ? 1 : 0);  // the record's third promotion mark
                ShowSitePrice(item, site->site, row);
            }
            row.SetInt("HotelsComRank", rec->nHotelsComRank);
            row.SetDouble("HotelsComStars", rec->dStars);
            break;
        case BatchSite::kTravelocity:
            if (takes("TravelocityAverage", average)) {
                SetRowValue(row, "TravelocityAverage", average);
                SetRowValue(row, "TravelocityExtras", rec->dTaxes);
                SetRowValue(row, "TravelocityTotal", rec->dTotal);
                row.SetInt("TravelocitySpecialRate", rec->bTravelocitySpecialRate ? 1 : 0);
                row.SetInt("TravelocityPromotion", 0);  // the record carries no Travelocity promotion mark
                ShowSitePrice(item, site->site, row);
            }
            // Stars come first, then diamonds, and 0 when the record has neither.
            row.SetDouble("TravelocityStars", rec->nTravelocityStars > 0    ? rec->nTravelocityStars
                                              : rec->nTravelocityDiamonds > 0 ? rec->nTravelocityDiamonds
                                                                              : 0);
            break;
        case BatchSite::kOrbitz: {
            const int nights = rec->nNights;
            // Saver and regular rates are judged separately, so the kept pair may come from two
            // different records.
            if (takes("OrbitzSaverAve", rec->dOrbitzSaverAverage)) {
                const double total = rec->dOrbitzSaverTotal;
                SetRowValue(row, "OrbitzSaver", total);
                SetRowValue(row, "OrbitzSaverAve", rec->dOrbitzSaverAverage);
                // The extras are what the total holds beyond the nightly rates: a total of 330 for
                // 3 nights at 100 leaves 30. A total that is not above zero is a code and is
                // copied as it is.
                SetRowValue(row, "OrbitzSaverExtra", total > 0 ? total - nights * rec->dOrbitzSaverAverage : total);
                row.SetInt("OrbitzPromotion", rec->bOrbitzPromotion ? 1 : 0);
                row.Set("OrbitzRateCode", rec->szRateSource.str());
            }
            if (takes("OrbitzRegularAve", rec->dOrbitzRegularAverage)) {
                const double total = rec->dOrbitzRegularTotal;
                SetRowValue(row, "OrbitzRegular", total);
                SetRowValue(row, "OrbitzRegularAve", rec->dOrbitzRegularAverage);
                SetRowValue(row, "OrbitzRegularExtra",
                            total > 0 ? total - nights * rec->dOrbitzRegularAverage : total);
            }
            ShowSitePrice(item, site->site, row);
            row.SetInt("OrbitzStars", rec->nOrbitzStars);
            break;
        }
    }
    return 0;
}

// Closes one site's search for a row and finishes the row when it was the last. Prices are already
// in place from OnHotelRate, so only missing ones are settled here.
int OrbitzProcessingModel::OnSiteSearchDone(Message& msg) {
    std::shared_ptr<SiteSearchContext> ctx = TakeBatchContext(msg);
    if (!ctx) return 0;
    const int rowId = ctx->nPartnerTag;
    CNameValue* found = rows.Find(rowId);
    if (!found) return 0;
    CNameValue& row = *found;
    // The countdown is refilled before the search is matched to the row, so even a replaced search
    // counts as a sign of life.
    idleCountdown = IdleLimit();
    const BatchSiteInfo* site = BatchSiteById(ctx->nTravelSiteID);
    if (!site) return 0;
    const std::string pidts = RowKey(site->site, "pIDTS");
    // Only the row's current search of the site counts: one that Stop or a relaunch replaced does not.
    if (row.GetInt(pidts) != ctx->nContextId) return 0;
    // Taken out of the registry only after the id matched, as a search that was replaced has been
    // cancelled already.
    contexts.Take(ctx->nContextId);
    const int item = ListRowOf(rowId);
    row.SetBool(RowKey(site->site, "Done"), 1);
    row.SetInt(pidts, 0);
    if (site->site != BatchSite::kOrbitz) {
        if (row.GetDouble(RowKey(site->site, "Average")) <= 0) {
            // The code -2 means searched without a rate, as against -1 for a site that had no name
            // to search for.
            for (std::string_view key : PriceKeys(site->site)) SetRowCode(row, key, -2);
            SetCell(item, SiteColumn(site->site), "-");
        }
    } else {
        struct Rate {
            const char* value;
            int column;
            std::array<const char*, 4> keys;  // set to -2 when the value is no listed code
        };
        static constexpr Rate kRates[] = {
            {"OrbitzSaver", kColOrbitz, {"OrbitzSaver", "OrbitzSaverAve", "OrbitzSaverExtra", "OrbitzPromotion"}},
            {"OrbitzRegular", kColGDS, {"OrbitzRegular", "OrbitzRegularAve", "OrbitzRegularExtra", nullptr}}};
        for (const Rate& r : kRates) {
            const double value = row.GetDouble(r.value);
            if (value > 0) continue;
            // A value of -6 has a text, which is shown while the code stays for the results file
            // and the upload. A value of 0 has none, so the whole group becomes -2 and the cell a
            // dash.
            if (std::optional<std::string> text = OrbitzNoRateText(value)) {
                SetCell(item, r.column, *text);  // the code stays
                continue;
            }
            for (const char* key : r.keys)
                if (key) SetRowCode(row, key, -2);
            SetCell(item, r.column, "-");
        }
    }
    // A row no longer listed is not finished: it has no cells to fill, and its results would not
    // be written.
    if (item >= 0 && AllSitesDone(row)) FinishRow(rowId, row, item);
    Show();
    return 0;
}

// The status, date and cheapest price must be complete before CountOut, because the last row of a
// run leads from there straight into writing the results file, which takes only rows of status F
// or H.
void OrbitzProcessingModel::FinishRow(int rowId, CNameValue& row, int item) {
    SetStatus(rowId, row, "F");
    row.Set("SearchDate", Today());
    SetCell(item, kColSearchDate, row.Get("SearchDate"));
    const OrbitzCheapest cheapest = CheapestPrice(row);
    row.SetDouble("CheapestPrice", cheapest.price);
    // The cell's text is unchanged; it is redrawn because the cheapest price is known only now.
    if (cheapest.column >= 0 && m_pView) m_pView->RedrawListCell(item, cheapest.column);
    UploadOrbitzResults(row);
    CountOut(rowId, threadsIndex + 1, true);
}

// Takes a finished row out of the run and starts others until the ceiling is reached. With a
// ceiling of 5 and 4 rows left in flight, one more is started; if the list is used up, the run
// simply drains.
void OrbitzProcessingModel::CountOut(int rowId, int ceiling, bool needRunning) {
    if (inFlight.erase(rowId) == 0) return;  // a row of no run, or of an earlier one
    while ((running || !needRunning) && static_cast<int>(inFlight.size()) < ceiling) {
        const int id = StartNextRow();
        if (id == 0) break;
        inFlight.insert(id);
    }
    // Nothing in flight after the refill means that no row is waiting either, unless the run was
    // halted, so this is the normal end of a run.
    if (inFlight.empty()) RunEnded();
}

// EndOfRun has to come last: it may prepare the next batch, which turns input buttons off again,
// and ControlsIdle would undo that. The timers are gone before then as well, so none of this run's
// ticks reach the next one.
void OrbitzProcessingModel::RunEnded() {
    running = false;
    ControlsIdle();
    m_strStatusText = "Finished processing transactions";
    KillRunTimers();
    EndOfRun(false);
}

// An output path takes precedence over chaining: the results are written and the dialog closes.
// The path is cleared, so a later end of run does not append the same rows again.
void OrbitzProcessingModel::EndOfRun(bool stopped) {
    if (!outputPath.empty()) {
        WriteOrbitzResults(outputPath);
        outputPath.clear();
        if (m_pView) m_pView->PostClose();
    } else if ((g_bLoadNextOMH || g_bLoadNextTravelweb) && m_fnContinueSession) {
        m_fnContinueSession(stopped);
    }
}

void OrbitzProcessingModel::OnTimer(int id) {
    if (id == kElapsedTimer) {
        ++elapsedSeconds;
        const bool loadNext = g_bLoadNextOMH || g_bLoadNextTravelweb;
        if (loadNext) {
            char text[64];
            // 125 seconds show as 02:05. The idle text turns the countdown round, so it grows from
            // 0 while nothing arrives.
            std::snprintf(text, sizeof text, "%02d:%02d", elapsedSeconds / 60, elapsedSeconds % 60);
            elapsedText = text;
            std::snprintf(text, sizeof text, "Idle: %ds", kIdleSecondsLoadNext - idleCountdown);
            idleText = text;
            Show();
        }
        if (--idleCountdown <= 0) {
            // Refilled before stopping, so that the following ticks do not fire again at once.
            idleCountdown = IdleLimit();
            if (loadNext) {
                // This counts as a stopped run, so without an output path ContinueSession closes
                // the dialog and loads no further batch.
                StopTransactions();
            } else {
                // Stopped to start again at once: no end of the run (nothing written, no close).
                m_bIdleRestart = true;
                // The flag has to surround the call exactly: left set, it would also suppress the
                // end of a later Stop by the user. Rows in R or P go back to U and are picked up
                // by the start that follows.
                StopTransactions();
                m_bIdleRestart = false;
                StartTransactions();
            }
        }
    } else if (id == kRelaunchTimer) {
        RelaunchStalled();
    } else if (id == kBatchWaitTimer) {
        OnBatchWaitTick();
    }
}

// Starts again the Travelocity and Expedia searches that have run for kRelaunchSeconds or longer.
// The other two sites are not relaunched here.
void OrbitzProcessingModel::RelaunchStalled() {
    const std::time_t now = Now();
    std::vector<std::pair<int, int>> processing;  // list position, row
    processing.reserve(m_Processing.size());
    for (int rowId : m_Processing)
        if (const int item = ListRowOf(rowId); item >= 0) processing.emplace_back(item, rowId);
    // Sorted by list position, so relaunches go from top to bottom, whatever order the set of row
    // ids has.
    std::sort(processing.begin(), processing.end());
    for (const auto& [item, rowId] : processing) {
        CNameValue& row = *rows.Find(rowId);
        std::optional<BatchSite> site;
        // At most one site of a row is relaunched in a tick. If both are late, Travelocity goes
        // first, and Expedia follows on a later tick, once Travelocity's clock has been reset.
        for (BatchSite s : {BatchSite::kTravelocity, BatchSite::kExpedia}) {
            if (!row.GetBool(RowKey(s, "Done")) && now - Seconds(row, RowKey(s, "StartTime")) >= kRelaunchSeconds) {
                site = s;
                break;
            }
        }
        // Without a search id there is no running search to replace.
        if (!site || row.GetInt(RowKey(*site, "pIDTS")) == 0) continue;
        StartSiteSearch(BatchContextKind::kOrbitzRelaunch, *site, rowId, row, 0.0, 1.0);
        // Without the new start time the row would be relaunched on every tick.
        SetSeconds(row, RowKey(*site, "StartTime"), now);
    }
}

void OrbitzProcessingModel::OnListColumnClick(int column) {
    if (column < 0 || column >= m_List.ColumnCount()) return;
    // A second click on the same column turns the order round; a new column begins ascending.
    if (column == m_List.m_nSortColumn) {
        m_List.m_bSortAscending = !m_List.m_bSortAscending;
    } else {
        m_List.m_nSortColumn = column;
        m_List.m_bSortAscending = true;
    }
    m_List.SortByItemData([this](std::int64_t a, std::int64_t b) {
        return CompareOrbitzRows(rows.Find(static_cast<int>(a)), rows.Find(static_cast<int>(b)), &m_List);
    });
    // Sorting moves rows to other positions, also in the middle of a run. Without this, the cursor
    // could pass over waiting rows, and the alias index would point to rows of other properties.
    RebuildIndexes();
    Show();
}

void OrbitzProcessingModel::OnThreadsChanged() {
    if (m_pView) m_pView->ReadValues();
}

void OrbitzProcessingModel::OnCloseWhenDone() {
    if (m_pView) m_pView->ReadValues();
    // The choice is copied to the global as well, which OnInitDialog reads when a dialog opens.
    g_bCloseWhenDone = closeWhenDone ? 1 : 0;
}

void OrbitzProcessingModel::OnStartAnotherSession() {
    if (m_pView) m_pView->ReadValues();
    g_bLaunchAnother = startAnother ? 1 : 0;
}

// Handles button clicks and the commands the model posts to itself, such as kStart after an
// automatic load. False tells the caller that the id is not one of these.
bool OrbitzProcessingModel::OnCommand(int id) {
    switch (id) {
        case kFile:
            OnImportFile();
            return true;
        case kSave:
            OnSaveResults();
            return true;
        case kStart:
            StartTransactions();
            return true;
        case kStop:
            StopTransactions();
            return true;
        case kCloseWhenDone:
            OnCloseWhenDone();
            return true;
        case kStartAnother:
            OnStartAnotherSession();
            return true;
        case kOmh:
            OnLoadOmhProperties();
            return true;
        case kProps:
            OnLoadChainProperties();
            return true;
        case kNextOmh:
            OnNextOmhBatch();
            return true;
        case kNextTravelweb:
            OnNextTravelwebBatch();
            return true;
        default:
            return false;
    }
}

// Passes each reply to its handler, which takes over the object the message carries. True means
// the message was meant for this dialog, even if the handler then dropped its content as outdated.
bool OrbitzProcessingModel::OnMessage(Message& msg) {
    switch (msg.id) {
        case WM_HOTEL_DATA_REPLY:
            OnHotelDataReply(msg);
            return true;
        case WM_HOTEL_RATE:
            OnHotelRate(msg);
            return true;
        case WM_SITE_SEARCH_DONE:
            OnSiteSearchDone(msg);
            return true;
        case WM_ORBITZ_LIST_REPLY:
            OnOrbitzListReply(msg);
            return true;
        case WM_ORBITZ_BATCH_REPLY:
            OnOrbitzBatchReply(msg);
            return true;
        default:
            return false;
    }
}

}  // namespace rf
