// A main dialog with its side-by-side page ready to search location 7 ("Springfield", IL) of
// tests/fixtures/results/location-7.txt on up to ten sites, headless: the service's requests are
// answered from memory through the HTTP client's test seam (site map, search log with SearchID 77,
// location download), the site threads are recorded instead of started, and the test plays the
// sites.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/HttpClient.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/TimeValue.h"
#include "shell/results/HotelRatesModel.h"
#include "shell/search/SearchRunProgress.h"
#include "search/SiteSearch.h"
#include "foundation/Globals.h"
#include "shell/RecordingView.h"
#include "platform/Threads.h"
#include "shell/RoomfinchDlg.h"
#include "shell/Session.h"
#include "tests/platform/TestHelper.h"

inline std::string ReadResultsFixture(const std::string& name) {
    std::ifstream in(std::string(RF_FIXTURES_DIR) + "/results/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SearchWorld {
    // Site ids and dispatcher names of the ten sites, in the login's list order. 17 and 2 have
    // aliases in the location fixture.
    static constexpr int kSiteIds[10] = {17, 2, 31, 32, 33, 34, 35, 36, 37, 38};
    static constexpr const char* kSiteNames[10] = {"HotelDiscounts", "Orbitz",   "QuikBook",  "OneTravel",
                                                   "InnTopia",       "TurboTrip", "RoomStar", "HotelKingdom",
                                                   "TripGenius",     "TravelSwitch"};

    rf::test::ScopedEnv tz{"TZ", "America/Chicago"};
    rf::test::TempFolder folder;
    rf::RecordingView view;
    CRoomfinchDlg dlg{&view};
    HotelRatesModel page{&dlg};
    std::vector<std::shared_ptr<SiteSearchContext>> started;        // contexts whose thread started
    std::vector<std::string> requests;  // request targets the service got, in order
    std::vector<int> mapSites = std::vector<int>(kSiteIds, kSiteIds + 10);  // the sites the site map names
    bool siteMapFails = false;
    std::mutex mu;
    std::vector<bool> locationLoadedAtStart;  // hotel 101 was known when each thread started

    SearchWorld() {
        ResetGlobals();
        g_strProgramFolder = folder.Path();
        dlg.m_strFolder = folder.Path();
        view.CreatePage(rf::Page::Rates);
        dlg.m_pRatesTab = &page;
        dlg.UserInfo.SetInt("UserID", 55);
        dlg.UserInfo.SetInt("SessionID", 9001);
        dlg.UserInfo.Set("CurrencyCode", "USD");
        dlg.UserInfo.SetDouble("CurrencyRate", 1.0);
        auto loc = std::make_unique<CNameValue>();
        loc->ParseAssignments(
            "LocationID=7|Name=Springfield|State=IL|Country=USA|TaxRate=0.1|CurrencyExchangeRate=1|Version=2|"
            "NeedsUpdating=TRUE|HaveAmenities=1",
            '|');
        dlg.LocationList.Add(std::move(loc));
        for (int i = 0; i < 10; ++i) {
            auto site = std::make_unique<CNameValue>();
            site->SetInt("TravelSiteID", kSiteIds[i]);
            site->Set("Name", kSiteNames[i]);
            site->Set("DisplayName", std::string("Site") + rf::FormatInt(kSiteIds[i]));
            site->SetInt("UseWebsite", 1);
            site->SetInt("ColumnWidth", 60);
            site->Set("CancelationFee", "none");
            dlg.TravelSites.Add(std::move(site));
        }
        // 18 March 2024 at 09:00 local time; the stay is one night from 25 March.
        view.scheduler.SetNow(static_cast<std::int64_t>(CTime::FromLocal(2024, 3, 18, 9)->GetTime()) * 1000);
        dlg.m_nLocationID = 7;
        dlg.m_CheckIn = SYSTEMTIME{2024, 3, 0, 25, 0, 0, 0, 0};
        dlg.m_CheckOut = SYSTEMTIME{2024, 3, 0, 26, 0, 0, 0, 0};
        dlg.m_nAdultsIndex = 1;
        page.TakeDialogValues();
        page.OnInitDialog(view.scheduler.Now());
        rf::SetHttpRetryPause([](std::chrono::milliseconds) {});
        rf::SetHttpTransport([this](const rf::HttpTransportRequest& q, rf::HttpTransportReply& r) {
            std::lock_guard<std::mutex> lock(mu);
            requests.push_back(q.target);
            r.status = 200;
            if (q.target.find("RF_GetRFLMapEx.asp") != std::string::npos) {
                if (siteMapFails) r.status = 404;
                r.body = SiteMap(mapSites);
            } else if (q.target.find("RF_AddSearchLog2.asp") != std::string::npos) {
                r.body = "Success=1\r\nSearchID=77\r\nLocationVersion=2.06\r\n";
            } else if (q.target.find("RF_GetLocation.asp") != std::string::npos) {
                r.body = ReadResultsFixture("location-7.txt");
            } else {
                r.body = "Success=1\r\n";
            }
            return true;
        });
        dlg.m_fnStartSiteThread = [this](std::shared_ptr<SiteSearchContext> ctx, std::shared_ptr<SiteSlotTable>) {
            locationLoadedAtStart.push_back(dlg.HotelMap.FindByInt("HotelID", 101) != nullptr);
            started.push_back(std::move(ctx));
        };
    }

    ~SearchWorld() {
        rf::WorkerThreads::Instance().CancelAndJoinAll(std::chrono::seconds(5));
        rf::SetHttpTransport(nullptr);
        rf::SetHttpRetryPause(nullptr);
    }

    // Hands the next message of the service's threads to the dialog; false when none came.
    bool Deliver(unsigned id) {
        rf::Message m;
        while (view.target.WaitNext(m, std::chrono::seconds(5))) {
            if (m.id == WM_SERVICE_GET_REPLY) dlg.OnLocationMapReply(m);
            if (m.id == WM_SERVICE_REPLY) dlg.OnServiceReply(m);
            if (m.id == id) return true;
        }
        return false;
    }
    std::string Request(std::size_t i) {
        std::lock_guard<std::mutex> lock(mu);
        return i < requests.size() ? requests[i] : std::string();
    }

    // A site-map reply that maps these sites to location 7.
    static std::string SiteMap(const std::vector<int>& siteIds) {
        std::string r = "Success=1\r\nPointsOfInterestHeader=Name|Latitude|Longitude\r\nPointsOfInterest=1\r\n"
                        "PointOfInterest0=Old Capitol|39.80|-89.65\r\n"
                        "HotelWebsitesHeader=LocationID|Hotel|SearchKey\r\nHotelWebsites=0\r\n"
                        "LocationHeader=LocationID|Version|TaxRate|CurrencyExchangeRate|HaveMap\r\nLocations=1\r\n"
                        "Location0=7|2.06|0.12|1|0\r\n"
                        "RFLMapHeader=LocationID-TravelSiteID|SearchKey|SearchSeparator\r\nRFLMapEntries=" +
                        rf::FormatInt(static_cast<long long>(siteIds.size())) + "\r\n";
        for (std::size_t i = 0; i < siteIds.size(); ++i)
            r += "RFLMap" + rf::FormatInt(static_cast<long long>(i)) + "=7-" + rf::FormatInt(siteIds[i]) + "|key" +
                 rf::FormatInt(siteIds[i]) + "|-\r\n";
        return r;
    }

    // Search pressed and the site map of the first n sites answered.
    void Search(int n = 10) {
        {
            std::lock_guard<std::mutex> lock(mu);
            mapSites.assign(kSiteIds, kSiteIds + n);
        }
        page.OnSearch();
        EXPECT_TRUE(Deliver(WM_SERVICE_GET_REPLY));
    }
    // The service answers the search log with a SearchID and the location download.
    void Answer() { EXPECT_TRUE(Deliver(WM_SERVICE_REPLY)); }

    static rf::Message Stamped(const SiteSearchContext& ctx, unsigned id, std::uintptr_t w, std::intptr_t l) {
        rf::Message m(id, w, l);
        m.generation = ctx.nSearchGeneration;
        m.contextId = ctx.nContextId;
        return m;
    }
    // The thread of ctx reports its end with count offers.
    bool Done(const SiteSearchContext& ctx, int count = 1) {
        rf::Message m = Stamped(ctx, WM_SITE_SEARCH_DONE, static_cast<std::uintptr_t>(ctx.nTravelSiteID),
                                SiteDoneLParam(count));
        return dlg.OnSiteMessage(m);
    }
    // The site of ctx posts an offer of one night.
    void Offer(const SiteSearchContext& ctx, const std::string& hotel, double total) {
        auto rec = std::make_unique<HOTEL_ROOM_INFO>();
        rec->nTravelSiteID = ctx.nTravelSiteID;
        rec->szHotelName = hotel;
        rec->nNights = 1;
        rec->pNightlyRates = {total};
        rec->dSubtotal = rec->dTotal = total;
        rf::Message m = Stamped(ctx, WM_HOTEL_RATE, 0, 0);
        m.Attach(std::move(rec));
        dlg.OnSiteMessage(m);
    }

    SearchProgressModel* Progress() const { return dlg.m_pProgressDlg; }
    std::string RowState(int k) const {
        const SearchProgressModel* p = Progress();
        return p && k < static_cast<int>(p->m_Rows.size()) ? p->m_Rows[static_cast<std::size_t>(k)].stateText : "none";
    }
    int Row(int hotelId) const { return page.m_List.FindRowByItemData(hotelId); }
    std::string Cell(int hotelId, int column) const { return page.m_List.CellText(Row(hotelId), column); }
};
