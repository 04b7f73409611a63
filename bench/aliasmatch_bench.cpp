// Hotel Maintenance's Match All over 500 and over 4,000 site hotels against the 2,000 hotels of one
// location, the admin host answering every alias save at once (through the HTTP client's transport
// seam). Two hotels share each house number, so every row walks its candidates the way Find does.
// The work per row should not grow with the rows: the program prints microseconds per row at both
// sizes and their ratio (goal: at most 1.5). "best" is the fastest of a few passes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/ConfFile.h"
#include "foundation/HttpClient.h"
#include "foundation/NameValue.h"
#include "maintenance/HotelMaintenanceModel.h"
#include "platform/ManualScheduler.h"

namespace {

constexpr int kHotels = 2000;
constexpr int kPasses = 3;

class QuietView final : public HotelMaintenanceView {
public:
    bool ReadValues() override { return true; }
    void ShowValues() override {}
    void Tell(const std::string&, const std::string&) override {}
    bool Ask(const std::string&, const std::string&) override { return true; }
    void EndDialog(int) override {}
    void PostCommand(int) override {}
    rf::Scheduler& Timers() override { return scheduler; }
    rf::ManualScheduler scheduler;
};

std::unique_ptr<CNameValue> Record(const std::string& pairs) {
    auto r = std::make_unique<CNameValue>();
    r->ParseAssignments(pairs, '|');
    return r;
}

// The hotel name of hotel k: unique in its first six characters.
std::string HotelName(int k) { return "H" + std::to_string(100000 + k) + " Grand Hotel"; }

struct World {
    CNameValueList locations, unknown, sites, siteMap;
    CNameValueMap hotels;
    CNameValue aliasMap, aliasLookup, user;
    std::recursive_mutex lock;
    PostedLocationVersions posted;

    explicit World(int rows) {
        locations.Add(Record("LocationID=1|Name=Las Vegas|State=NV|Country=USA|Version=1.5"));
        hotels.SetKeyField("HotelID");
        for (int k = 0; k < kHotels; ++k)
            hotels.Add(Record("HotelID=" + std::to_string(1000 + k) + "|LocationID=1|Name=" + HotelName(k) +
                              "|Address=" + std::to_string(1 + k / 2) + " Main St|City=Las Vegas|State=NV|Enabled=1"));
        for (int s : {2, 6, 17, 27, 11}) {
            sites.Add(Record("TravelSiteID=" + std::to_string(s) + "|Name=Site" + std::to_string(s)));
            siteMap.Add(Record("LocationID-TravelSiteID=1-" + std::to_string(s) + "|SearchKey=k"));
        }
        user.ParseAssignments("UserID=7|Admin=1", '|');
        // Row r is a site's spelling of hotel (r * 7) mod 2,000, the second hotel of its number half
        // the time, so that Find has to move on to it.
        const int siteIds[] = {2, 6, 17};
        for (int r = 0; r < rows; ++r) {
            const int k = (r * 7) % kHotels;
            unknown.Add(Record("HotelName=" + HotelName(k) + "|Alias=A" + std::to_string(r) +
                               "|Address=" + std::to_string(1 + k / 2) + " Main Street|City=Las Vegas|State=NV|"
                               "TravelSiteID=" + std::to_string(siteIds[r % 3]) + "|Total=120"));
        }
    }

    HotelMaintenanceContext Context() {
        HotelMaintenanceContext c;
        c.LocationID = 1;
        c.LocationList = &locations;
        c.HotelMap = &hotels;
        c.UnknownHotelList = &unknown;
        c.TravelSites = &sites;
        c.SiteLocationMap = &siteMap;
        c.AliasMap = &aliasMap;
        c.UserInfo = &user;
        c.AliasLookup = &aliasLookup;
        c.HotelLookupLock = &lock;
        c.PostedVersions = &posted;
        c.currentRate = [](int, int) { return -1.0; };
        c.currentRateText = [](int, int) { return std::string("Current: "); };
        c.knowsSiteHotel = [](std::string_view, int, int) { return false; };
        return c;
    }
};

// Microseconds per row of the fastest pass, and the rows matched in it.
double MeasureRows(int rows, int* matchedOut) {
    double best = 1e300;
    for (int pass = 0; pass < kPasses; ++pass) {
        World world(rows);
        QuietView view;
        HotelMaintenanceModel model(world.Context());
        model.SetView(&view);
        model.OnInitDialog();
        const int before = model.m_Rows.RowCount();
        const auto start = std::chrono::steady_clock::now();
        model.AutoMatchAliases();
        const auto end = std::chrono::steady_clock::now();
        *matchedOut = before - model.m_Rows.RowCount();
        best = std::min(best, std::chrono::duration<double, std::micro>(end - start).count() / rows);
    }
    return best;
}

}  // namespace

int main() {
    rf::Settings().Set("AdminUser", "bench");
    rf::Settings().Set("AdminPassword", "bench");
    rf::SetHttpRetryPause([](std::chrono::milliseconds) {});
    rf::SetHttpTransport([](const rf::HttpTransportRequest&, rf::HttpTransportReply& r) {
        r.status = 200;
        r.body = "Success=1\r\n";
        return true;
    });
    int matchedSmall = 0, matchedLarge = 0;
    const double small = MeasureRows(500, &matchedSmall);
    const double large = MeasureRows(4000, &matchedLarge);
    std::printf("Match All against %d hotels (best of %d passes)\n", kHotels, kPasses);
    std::printf("  %5d rows: %8.2f us per row (%d matched)\n", 500, small, matchedSmall);
    std::printf("  %5d rows: %8.2f us per row (%d matched)\n", 4000, large, matchedLarge);
    std::printf("  ratio 4,000 / 500: %.2f (goal <= 1.5)\n", large / small);
    rf::SetHttpTransport(nullptr);
    return 0;
}
