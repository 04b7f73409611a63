// The search start of the main dialog: the Search command asks the service for the location's
// site map; its reply decides the searched sites, sets up the captions, the grid's site columns
// and the progress dialog, builds one context per site and sends the search log. The sites start
// once the service answers the search log with a SearchID (BeginSiteSearches).
#include <memory>
#include <string>

#include "foundation/File.h"
#include "foundation/NameValue.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "foundation/ConfFile.h"
#include "shell/results/HotelRatesModel.h"
#include "shell/results/HotelResultsModel.h"
#include "search/SearchRun.h"
#include "shell/search/SearchRunProgress.h"
#include "search/SiteHosts.h"
#include "search/SiteSearch.h"
#include "foundation/Globals.h"
#include "shell/RoomfinchDlg.h"
#include "shell/Session.h"

namespace {

// The settings of the search start in roomfinch.conf.
// The fragment of the product name in LodgingCom's search keys that is followed by "2" while the
// login reply asks for it.
constexpr char kLodgingKeyFragmentSetting[] = "Search.LodgingKeyFragment";
// Default for the setting above, handed to Get in OnLocationMap. With it, a search key containing
// "inch" comes out containing "inch2".
constexpr char kLodgingKeyFragment[] = "inch";
// The user id of the account whose searches are never consumer searches (none by default).
constexpr char kNonConsumerUserSetting[] = "Search.NonConsumerUserID";

// TravelSiteID values that get their own treatment when the contexts are built: 14 may have its
// search key rewritten, 22 receives the lists of the hotels' own sites.
constexpr int kSiteLodgingCom = 14;
constexpr int kSiteDirect = 22;

bool IsOne(const CNameValue& rec, const char* key) { return rec.GetInt(key) == 1; }

// Pads to at least two characters and never cuts: 7 gives "07", 12 stays "12".
std::string Two(int v) {
    std::string s = rf::FormatInt(v);
    return s.size() < 2 ? "0" + s : s;
}

// The location values that the site-map reply brings for the selected location.
constexpr const char* kReplyLocationKeys[] = {"Version",  "TaxRate",  "CurrencyExchangeRate", "CurrencyExchangeRate2",
                                              "HaveBooks", "HaveMap", "Latitude",             "Longitude",
                                              "MapCity",   "MapState", "MapCountry",          "HaveAmenities"};

// An ordinary consumer search: none of the partner roles, no alias mode, not the configured
// non-consumer account.
bool IsConsumerSearch(const CNameValue& user, bool aliasMode) {
    // A single role flag equal to 1 is enough to rule the search out; any other value counts as
    // not set.
    for (const char* role : {"OrbitzUser", "CendantUser", "VegasComUser", "TravelwebAutomation",
                             "AllowFullMarketSearches", "Hotelier", "Admin"})
        if (IsOne(user, role)) return false;
    if (aliasMode) return false;
    // An empty setting excludes nobody. Otherwise only its leading number is compared with the
    // UserID.
    const std::string nonConsumer = rf::Settings().Get(kNonConsumerUserSetting);
    if (!nonConsumer.empty() && rf::LeadingInt(nonConsumer) == user.GetInt("UserID")) return false;
    return true;
}

}  // namespace

// Runs only the first stage of a search: it clears what belongs to the last one, sends the
// site-map request and returns. The work goes on in OnLocationMapReply when the answer arrives as
// a message.
void CRoomfinchDlg::StartSearch() {
    m_nBookingID = 0;
    m_nSearchID = 0;
    SaveSettingsOrTell();
    if (g_bEditAliases && UserInfo.GetInt("Admin") == 1) UnknownHotelList.DeleteAll();
    RemoveWebsitePage();
    RemoveMapPage();
    RemoveBookPage();
    // Without a rates page or a selected city the location of the previous search stays in force.
    if (m_pRatesTab)
        if (const CNameValue* city = m_pRatesTab->m_Cities.SelectedData()) m_nLocationID = city->GetInt("LocationID");

    // A new search: messages of every earlier one are stale from here on.
    ++m_nSearchGeneration;
    const std::string path = ServiceScriptPath(
        "RF_GetRFLMapEx.asp?LocationID=" + rf::FormatInt(m_nLocationID) + "&UserID=" +
        rf::FormatInt(UserInfo.GetInt("UserID")) + "&Hotelier=" + (UserInfo.GetInt("Hotelier") == 1 ? "1" : "0"));
    auto request = std::make_unique<ServiceRequest>();
    request->path = path;
    request->replyWindow = m_pView ? m_pView->Target() : rf::MessageTarget();
    // The request carries the number just raised, and OnLocationMapReply compares it with the
    // current one. A second Search before the answer therefore makes the first answer stale.
    request->generation = m_nSearchGeneration;
    StartServiceGet(std::move(request));
}

// Takes the payload out of the message before checking the generation, so a reply that is dropped
// as stale is also freed here.
int CRoomfinchDlg::OnLocationMapReply(rf::Message& msg) {
    std::unique_ptr<ServiceReply> reply = msg.Take<ServiceReply>();
    if (!reply) return 0;
    // The site map of an earlier Search, or one that comes while the window closes, is dropped.
    if (msg.generation != m_nSearchGeneration || m_bClosing) return 0;
    // A reply that succeeded but has no body, or an empty one, counts as a failure. This must be
    // worked out before the next line moves the body away.
    const bool success = reply->success && reply->hasBody && !reply->body.empty();
    std::string body = std::move(reply->body);
    reply.reset();
    OnLocationMap(success, body);
    return 0;
}

// Turns the site map into a search that is ready to run, but starts no site thread itself. It can
// end early in three places: a failed reply, no site to search, or no progress dialog. Each of
// them gives the criteria back to the user, because no FinishSearch will follow to do it.
void CRoomfinchDlg::OnLocationMap(bool success, const std::string& body) {
    rf::MainView* view = m_pView;
    // A failed request: the criteria come back and the user is told (the page disabled them).
    if (!success || body.empty()) {
        if (m_pRatesTab) m_pRatesTab->EnableAllCriteria();
        if (view)
            view->ShowMessage(
                "Roomfinch could not get the list of travel websites for this city from the Roomfinch service.  "
                "Please try your search again.",
                "Search", rf::MessageButtons::Ok, rf::MessageIcon::Warning);
        return;
    }

    // Points of interest, the hotels' own sites, the location's current values, the site map.
    PointOfInterestList.DeleteAll();
    ParseReplyTableToList(&PointOfInterestList, body, "PointsOfInterestHeader", "PointsOfInterest", "PointOfInterest");
    if (m_pRatesTab) m_pRatesTab->FillPointsOfInterest();
    if (m_pResultsTab) m_pResultsTab->FillPointsOfInterest();
    HotelWebsiteList.DeleteAll();
    ParseReplyTableToList(&HotelWebsiteList, body, "HotelWebsitesHeader", "HotelWebsites", "HotelWebsite");
    {
        CNameValueList values;
        ParseReplyTableToList(&values, body, "LocationHeader", "Locations", "Location");
        // The selected city is read again, and from here on this one value picks the location
        // entry, the sites, the grid columns and the contexts.
        if (m_pRatesTab)
            if (const CNameValue* city = m_pRatesTab->m_Cities.SelectedData()) m_nLocationID = city->GetInt("LocationID");
        // The fresh values are written into the entry of LocationList itself, because the tax
        // rate, exchange rate and version used below are read from there. If either list lacks the
        // location, the old values stay.
        CNameValue* loc = LocationList.FindByInt("LocationID", m_nLocationID);
        const CNameValue* fresh = values.FindByInt("LocationID", m_nLocationID);
        if (loc && fresh)
            for (const char* key : kReplyLocationKeys) loc->Set(key, fresh->Get(key));
    }
    SiteLocationMap.DeleteAll();
    ParseReplyTableToList(&SiteLocationMap, body, "RFLMapHeader", "RFLMapEntries", "RFLMap");

    const bool aliasMode = g_bEditAliases && UserInfo.GetInt("Admin") == 1;
    // The order of this list is the slot order for the whole search. Slot k is grid column
    // kFirstSite + k, progress row k, context k and entry k of m_SlotContextIds, so nothing below
    // may reorder or skip a site.
    const std::vector<CNameValue*> sites = rf::SearchedSites(TravelSites, m_nLocationID, SiteLocationMap);
    const int count = static_cast<int>(sites.size());
    // Number of site ends still to come. OnSiteSearchDone counts it down and finishes the search
    // at 0, and BeginSiteSearches starts nothing while it is 0 or less.
    m_nOutstandingSites = count;
    // With no site to search there is no progress dialog and no search log, and the grid keeps its
    // earlier content.
    if (count == 0) {
        if (m_pRatesTab) m_pRatesTab->EnableAllCriteria();
        return;
    }

    // Location, captions and title.
    HotelRatesModel* page = m_pRatesTab;
    SYSTEMTIME checkIn{}, checkOut{};
    if (page) {
        checkIn = page->m_stCheckInDate;
        checkOut = page->m_stCheckOutDate;
    }
    const CNameValue* loc = LocationList.FindByInt("LocationID", m_nLocationID);
    // A rate of 1 leaves amounts unchanged and stands when the location is unknown or has no rate.
    double exchangeRate = 1.0;
    if (loc) {
        const std::string name = loc->Get("Name");
        m_strCity = name;
        if (loc->Exists("CurrencyExchangeRate")) exchangeRate = loc->GetDouble("CurrencyExchangeRate");
        if (view) {
            view->SetPageCaption(rf::Page::Rates, "Hotel Rates in " + name + " (side-by-side)");
            view->SetPageCaption(rf::Page::Results, "Hotel Rates in " + name);
            const std::string country = loc->Get("Country");
            // The title gets a state or country unless a name in the USA or Canada already has a
            // comma. "Denver, CO" stays as it is, "Denver" with state CO becomes "Denver, CO", and
            // "Paris" with country France becomes "Paris, France".
            const bool northAmerica = country == "USA" || country == "Canada";
            std::string title = "Roomfinch Pro: " + name;
            if (!(northAmerica && name.find(',') != std::string::npos))
                title += ", " + (northAmerica ? loc->Get("State") : country);
            auto date = [](const SYSTEMTIME& d) {
                return rf::FormatInt(d.wMonth) + "/" + rf::FormatInt(d.wDay) + "/" + rf::FormatInt(d.wYear);
            };
            view->SetWindowTitle(title + " " + date(checkIn) + " to " + date(checkOut));
        }
    } else if (view) {
        view->SetPageCaption(rf::Page::Rates, "Hotel Rates");
        view->SetPageCaption(rf::Page::Results, "");
    }
    if (view) RefreshTabTooltips();
    m_CheckIn = checkIn;
    m_CheckOut = checkOut;
    // Cleared before the map is shown, so the reference point of the previous location cannot
    // carry over when this one has no entry.
    m_dRefLatitude = m_dRefLongitude = 0;
    if (loc) ShowLocationMap(*loc);

    // Grid columns for the same sites in the same order, then an empty result table.
    m_dDistanceMax = 0;
    if (page) {
        // The column count and the limits are set before BuildSiteColumns. The price limits and
        // the out-of-range choice carry over from the last search, the distance limit starts again
        // at 0, and both pages get the same values.
        page->m_nSiteColumns = count;
        page->m_dPriceMax = m_dPriceMax;
        page->m_dPriceMin = m_dPriceMin;
        page->m_bHideOutOfRange = m_bHideOutOfRange;
        page->m_dDistanceMax = m_dDistanceMax;
        if (HotelResultsModel* results = m_pResultsTab) {
            results->m_dPriceMax = m_dPriceMax;
            results->m_dPriceMin = m_dPriceMin;
            results->m_bHideOutOfRange = m_bHideOutOfRange;
            results->m_dDistanceMax = m_dDistanceMax;
        }
        page->BuildSiteColumns(m_nLocationID, &checkIn, &checkOut);
        UpdateFilterButtonsOfPages();
        if (m_pResultsTab) page->WriteResultsPage();
        // kFirstSite + count is the first column past the last site. After a search of 8 sites
        // sorted by the last one, a search of 5 would sort by a column that is gone, so the sort
        // returns to column 0, ascending.
        if (page->m_List.m_nSortColumn >= rf::grid::kFirstSite + count) {
            page->m_List.m_nSortColumn = 0;
            page->m_List.m_bSortAscending = true;
        }
        if (view) view->RefreshGrid();
    }
    FreeResults();

    // The progress dialog.
    auto progress = std::make_shared<SearchProgressModel>();
    progress->m_pMainDlg = this;
    progress->m_nSiteCount = count;
    progress->m_nRowCount = count;
    progress->m_nLocationID = m_nLocationID;
    // The model points at the dialog's own lists and holds no copies of them.
    progress->m_pTravelSites = &TravelSites;
    progress->m_pSiteLocationMap = &SiteLocationMap;
    progress->m_bShowDetails = m_bShowProgress;
    // m_ProgressModel keeps the model alive and m_pProgressDlg is a plain pointer into it, so the
    // two are set and cleared together, here as in CloseProgress.
    m_ProgressModel = progress;
    m_pProgressDlg = progress.get();
    // The search does not go on without its progress dialog, and a missing view takes the same
    // path. The outstanding count goes back to 0 so that the dialog does not look as if a search
    // were running.
    if (!view || !view->OpenProgressDialog(*progress)) {
        m_ProgressModel.reset();
        m_pProgressDlg = nullptr;
        m_nOutstandingSites = 0;
        if (view)
            view->ShowMessage(
                "Fatal error: the progress window could not be created.  Please close and restart Roomfinch.",
                "Fatal Error", rf::MessageButtons::Ok, rf::MessageIcon::Error);
        if (page) page->EnableAllCriteria();
        return;
    }

    const int nights = rf::StayNights(checkIn, checkOut);
    if (g_bLogHotels) {
        const std::string path = g_strProgramFolder + "NewHotels.txt";
        CDiskFile log(path, CDiskFile::modeAppend, 0600);  // the user's alone
        // A log that cannot be opened is skipped and the search goes on without it.
        if (log.IsOpen()) {
            const std::string line = "\r\nSearch Location " + rf::FormatInt(m_nLocationID) + ": " + Two(checkIn.wMonth) +
                                     "/" + Two(checkIn.wDay) + "/" + rf::FormatInt(checkIn.wYear) + ", " +
                                     rf::FormatInt(nights) + " nights\r\n---------------------------------------\r\n";
            log.Write(line);
        }
    }

    // One context per searched site, in slot order.
    const int directSites = [&] {
        // Counts only the hotel sites of the searched location, since HotelWebsiteList may hold
        // others.
        int d = 0;
        for (const CNameValue* w : HotelWebsiteList)
            if (w->GetInt("LocationID") == m_nLocationID) ++d;
        return d;
    }();
    const bool orbitzOrTravelweb = IsOne(UserInfo, "OrbitzUser") || IsOne(UserInfo, "TravelwebAutomation");
    const bool fullMarket = (IsOne(UserInfo, "Hotelier") && m_bWatchList) || IsOne(UserInfo, "AllowFullMarketSearches");
    const bool cendant = IsOne(UserInfo, "CendantUser");
    const bool consumer = IsConsumerSearch(UserInfo, aliasMode);
    const std::string lodgingFragment = rf::Settings().Get(kLodgingKeyFragmentSetting, kLodgingKeyFragment);
    std::vector<std::shared_ptr<SiteSearchContext>> slots;
    slots.reserve(sites.size());
    for (const CNameValue* site : sites) {
        const int id = site->GetInt("TravelSiteID");
        // A site without a map entry still gets its context, with an empty search key and
        // separator, so that the slots stay in step with the columns.
        const CNameValue* entry = SiteLocationMap.FindByString("LocationID-TravelSiteID", rf::SiteMapKey(m_nLocationID, id));
        auto ctx = std::make_shared<SiteSearchContext>();
        ctx->nMonth = checkIn.wMonth;
        ctx->nDay = checkIn.wDay;
        ctx->nYear = checkIn.wYear;
        ctx->nNights = nights;
        // Adults and beds come from zero-based list indexes, so index 0 means 1. The children
        // index is already the number of children.
        ctx->nAdults = (page ? page->m_nAdultsIndex : 0) + 1;
        ctx->nChildren = page ? page->m_nChildrenIndex : 0;
        ctx->nBeds = (page ? page->m_nBedsIndex : 0) + 1;
        ctx->nRooms = 1;
        ctx->hWndNotify = view ? view->Target() : rf::MessageTarget();
        ctx->nTravelSiteID = id;
        ctx->szSiteName = site->Get("Name");
        ctx->bUseProxy = m_bUseProxy;
        ctx->szProxyHost = m_strProxyHost;
        ctx->nProxyPort = m_nProxyPort;
        std::string key = entry ? entry->Get("SearchKey") : std::string();
        // Only site 14 is affected, and only while g_bUseLodgingInch2 is set. An empty fragment in
        // the settings turns the rewriting off.
        if (id == kSiteLodgingCom && g_bUseLodgingInch2 && !lodgingFragment.empty())
            rf::ReplaceAll(key, lodgingFragment, lodgingFragment + "2");
        ctx->szSearchKey = key;
        ctx->dTaxRate = loc ? loc->GetDouble("TaxRate") : 0;
        ctx->nLocationID = m_nLocationID;
        ctx->nDistributionPartnerID = UserInfo.GetInt("DistributionPartnerID");
        ctx->dCurrencyExchangeRate = exchangeRate;
        ctx->bQuickSearch = g_bEstimateTotals;
        ctx->bAliasMode = aliasMode ? 1 : 0;
        if (page) {
            ctx->bAAARate = page->m_bAAARate != 0;
            ctx->bSeniorRate = page->m_bSeniorRate != 0;
            ctx->bAmexRate = page->m_bAmexRate != 0;
            ctx->bCorporateRate = page->m_bCorporateRate != 0;
        }
        ctx->nTopHotelCount = 0;
        ctx->szSearchSeparator = entry ? entry->Get("SearchSeparator") : std::string();
        ctx->szCountry = loc ? loc->Get("Country") : std::string();
        // Sites 30 and 2 are tagged for both roles, site 17 for TravelwebAutomation alone. An
        // OrbitzUser thus gets 1 on site 30 and 0 on site 17.
        ctx->nPartnerTag =
            (orbitzOrTravelweb && (id == 30 || id == 2)) || (IsOne(UserInfo, "TravelwebAutomation") && id == 17) ? 1 : 0;
        ctx->bFullMarketSearch = fullMarket ? 1 : 0;
        // The two lists are filled in pairs, so the same index in both means the same hotel.
        if (id == kSiteDirect && directSites > 0) {
            for (const CNameValue* w : HotelWebsiteList) {
                if (w->GetInt("LocationID") != m_nLocationID) continue;
                ctx->ppDirectKeys.push_back(w->Get("Hotel"));
                ctx->ppDirectSearchKeys.push_back(w->Get("SearchKey"));
            }
        }
        if (const CNameValue* partner = PartnerKeyList.FindByInt("TravelSiteID", id))
            ctx->pszPartnerKey = partner->Get("Key");
        ctx->bCendantUser = cendant ? 1 : 0;
        ctx->bAdmin = IsOne(UserInfo, "Admin") ? 1 : 0;
        // The five Galileo flags reach the context only for a Cendant user; for others they keep
        // the context's defaults. Concurrency and radius are passed on in every case.
        if (cendant) {
            ctx->bGalileoRoomDescriptions = m_bGalileoRD;
            ctx->bGalileoCUX = m_bGalileoCUX;
            ctx->bGalileoAAA = m_bGalileoAAA;
            ctx->bGalileoTHR = m_bGalileoTHR;
            ctx->bGalileoWEBHTL = m_bGalileoWEBHTL;
        }
        ctx->nGalileoConcurrency = m_nGalileoConcurrent;
        ctx->nGalileoSearchRadius = m_nGalileoRadius;
        ctx->nOrbitzDepth = m_nOrbitzDepth;
        // The host from the dialog's settings replaces the configured one only for an OrbitzUser
        // on site 30, and only if it is not empty.
        ctx->szOrbitzHost = IsOne(UserInfo, "OrbitzUser") && id == 30 && !m_strOrbitzHost.empty()
                                ? m_strOrbitzHost
                                : rf::SiteHost("Orbitz", "SearchHost");
        ctx->bGetCancelPolicy = m_bTravelwebOption1;
        ctx->bGetRoomType = m_bTravelwebOption2;
        ctx->bConsumer = consumer ? 1 : 0;
        ctx->nSearchGeneration = m_nSearchGeneration;
        slots.push_back(std::move(ctx));
    }
    // The ids are noted before the contexts move into the slot table. OnSiteSearchDone accepts an
    // end only from the id noted for its slot and then sets it to 0, and RestartSiteSearch puts in
    // the id of the new context.
    m_SlotContextIds.clear();
    for (const auto& ctx : slots) m_SlotContextIds.push_back(ctx->nContextId);
    // The previous search's table stays with the threads that still hold it; a context of it that
    // still runs is cancelled, since nothing it reports counts any more.
    m_ppSiteContexts->WithLock([](std::vector<std::shared_ptr<SiteSearchContext>>& old) {
        // Slots whose site has already ended are empty, hence the null check.
        for (const std::shared_ptr<SiteSearchContext>& ctx : old)
            if (ctx) ctx->bCancel = 1;
    });
    m_ppSiteContexts = std::make_shared<SiteSlotTable>();
    m_ppSiteContexts->Replace(std::move(slots));
    // BeginSiteSearches returns at once unless m_nNextSite is 0, so without this reset the new
    // search would never start its sites.
    m_nNextSite = m_nSitesRunning = 0;

    // The search log, sent again every 15 seconds until the service answers with a SearchID.
    const int adults = (page ? page->m_nAdultsIndex : 0) + 1;
    // The whole request is kept as text, so that a repeat sends the same criteria even if the page
    // has changed meanwhile.
    m_strSearchLogPath = ServiceScriptPath(
        "RF_AddSearchLog2.asp?UserID=" + rf::FormatInt(UserInfo.GetInt("UserID")) + "&ArrivalDate=" +
        Two(checkIn.wMonth) + "/" + Two(checkIn.wDay) + "/" + rf::FormatInt(checkIn.wYear) +
        "&Nights=" + rf::FormatInt(nights) + "&Adults=" + rf::FormatInt(adults) +
        "&Children=" + rf::FormatInt(page ? page->m_nChildrenIndex : 0) +
        "&Beds=" + rf::FormatInt((page ? page->m_nBedsIndex : 0) + 1) + "&Rooms=1&SessionID=" +
        rf::FormatInt(UserInfo.GetInt("SessionID")) + "&LocationID=" + rf::FormatInt(m_nLocationID) +
        "&QuickSearch=" + (g_bEstimateTotals ? "1" : "0"));
    m_dSearchLogVersion = loc ? loc->GetDouble("Version") : 0;
    m_bSearchLogForce = loc && loc->GetBool("NeedsUpdating") ? 1 : 0;
    const std::time_t now = view ? view->Timers().Now() : std::time(nullptr);
    m_SearchTime = rf::LocalTime(now);
    {
        // Check-in is taken one hour later in the day than today, so a clock change that drops an
        // hour does not lose a day: 3 days ahead is normally 73 hours, or 72 with the lost hour,
        // and both divide to 3. A negative time on either side gives 0.
        const long long today = rf::LocalSeconds(rf::LocalDate(now), 11);
        const long long arrival = rf::LocalSeconds(checkIn, 12);
        m_nDaysToCheckIn = today >= 0 && arrival >= 0 ? static_cast<int>((arrival - today) / 86400) : 0;
    }
    // From here the search's criteria are copied into the dialog's own members, so that later
    // changes on the page do not alter what is known about this search.
    m_nSearchNights = nights;
    m_strLocationName = loc ? loc->Get("Name") : std::string();
    m_bSearchAAA = page && page->m_bAAARate == 1;
    m_bSearchSenior = page && page->m_bSeniorRate == 1;
    m_bSearchAmex = page && page->m_bAmexRate == 1;
    m_bSearchCorporate = page && page->m_bCorporateRate == 1;
    m_nSearchAdults = adults;
    m_bSearchQuickSearch = g_bEstimateTotals;
    // Stays -1 until site 30 reports its end, which tells "no count yet" from a count of 0.
    m_nSite30Count = -1;
    // Fixed for this search: BeginSiteSearches uses it to decide on hotel names for the contexts,
    // FinishSearch to refill the hotel list.
    m_bWatchList = page && page->m_bUseWatchList ? 1 : 0;
    if (view) m_nSearchLogTimer = view->Timers().SetTimer(rf::kSearchLogTimer, rf::kSearchLogPeriodMs);
    m_bSearchIdSeen = 0;
    m_nRatesMerged = 0;
    m_nSearchLogGeneration = m_nSearchGeneration;
    // Sent last, because the answer leads to BeginSiteSearches, which relies on the slot table,
    // the counters and the outstanding count set above.
    SendSearchLog();
}
