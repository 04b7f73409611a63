// Engines against their stand-in sites, run by the site thread as a demo search runs them.
//
// DemoCitySites (a test fixture) starts the stand-in with some sites, answered over loopback HTTP;
// DemoCityContext is a site's search of the demo city (the site's row of the city's map, two adults,
// one room); RunSiteThread runs it and gives the records by the site's hotel names and the count of
// the done message; Names and Nights say what the site's demo data should give.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "platform/Messages.h"
#include "search/SiteSearch.h"
#include "search/SiteSearchThread.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::test {

struct SiteThreadResult {
    std::multimap<std::string, std::unique_ptr<HOTEL_ROOM_INFO>> records;  // by hotel name
    int count = -2;                                                        // the done message's, -2 without one

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& [name, record] : records) names.insert(name);
        return names;
    }
};

inline std::shared_ptr<SiteSearchContext> DemoCityContext(const std::string& site, int id, const standin::Stay& stay,
                                                          RecordingTarget& window) {
    auto ctx = std::make_shared<SiteSearchContext>();
    ctx->hWndNotify = window.Target();
    ctx->nTravelSiteID = id;
    ctx->szSiteName = site;
    ctx->nYear = stay.year;
    ctx->nMonth = stay.month;
    ctx->nDay = stay.day;
    ctx->nNights = stay.nights;
    ctx->nAdults = 2;
    ctx->nRooms = 1;
    ctx->dTaxRate = 0.12;
    ctx->dCurrencyExchangeRate = 1.0;
    ctx->szCountry = "USA";
    ctx->nLocationID = 1;
    const standin::StandInSite* standInSite = standin::FindStandInSite(site);
    if (standInSite && !standInSite->siteMap.empty()) {
        ctx->szSearchKey = standInSite->siteMap.front().searchKey;
        ctx->szSearchSeparator = standInSite->siteMap.front().separator;
    }
    return ctx;
}

// Runs the context (whose hWndNotify is `window`) on this thread and takes what it posted.
inline SiteThreadResult RunSiteThread(const std::shared_ptr<SiteSearchContext>& ctx, RecordingTarget& window) {
    auto slots = std::make_shared<SiteSlotTable>();
    slots->Replace({ctx});
    SiteSearchThread(ctx, slots);
    SiteThreadResult result;
    for (auto& m : window.Drain()) {
        if (m.id == WM_HOTEL_RATE) {
            auto r = m.Take<HOTEL_ROOM_INFO>();
            std::string name = r->szHotelName.str();
            result.records.emplace(std::move(name), std::move(r));
        }
        if (m.id == WM_SITE_SEARCH_DONE) result.count = SiteDoneCount(m.lParam);
    }
    return result;
}

class DemoCitySites : public ::testing::Test {
protected:
    static constexpr int kFiveDollarHotel = 1023;  // the demo hotel whose first night costs 5.00

    void Start(std::initializer_list<std::string_view> sites) {
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        Settings().Clear();
        HttpClearCookies();
        for (std::string_view site : sites) standin::FindStandInSite(site)->add(standIn_, standin::Demo());
        ASSERT_TRUE(standIn_.Start()) << standIn_.Error();
        standIn_.ConfigureClient(Settings());
        g_bTaxIncluded = 1;
    }
    void TearDown() override {
        standIn_.Stop();
        Settings().Clear();
        HttpClearCookies();
    }

    SiteThreadResult Run(const std::string& site, int id, const standin::Stay& stay) {
        return RunSiteThread(DemoCityContext(site, id, stay, window_), window_);
    }
    // The site's names of the demo hotels (without the five-dollar hotel, which the web rule refuses).
    static std::set<std::string> Names(const std::string& site, bool withFiveDollarHotel = false) {
        std::set<std::string> names;
        for (const standin::DemoHotel& h : standin::Demo().hotels)
            if (withFiveDollarHotel || h.hotelId != kFiveDollarHotel)
                names.insert(standin::Demo().SpellingOf(site, h.hotelId).name);
        return names;
    }
    // The site's demo price of each night of the stay.
    static std::vector<double> Nights(const std::string& site, int hotelId, const standin::Stay& stay,
                                      double factor = 1.0) {
        std::vector<double> n;
        for (int i = 0; i < stay.nights; ++i)
            n.push_back(standin::DemoPrices::For(standin::Demo(), site)
                            .Night(*standin::Demo().Hotel(hotelId), stay, i, factor));
        return n;
    }

    standin::StandIn standIn_;
    RecordingTarget window_;
};

}  // namespace rf::test
