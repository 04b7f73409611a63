// The Hotel Maintenance tests' world: the dialog's window played by the test, six travel sites of
// which five serve Las Vegas (30 does not), five hotels there (two at number 100, two at 500) and
// one in Paris, a few aliases, and the site hotels the tests add. The admin host answers from
// memory through the HTTP client's seam (MaintenanceTest), recording every request.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/NameValue.h"
#include "maintenance/HotelMaintenanceModel.h"
#include "platform/ManualScheduler.h"
#include "tests/maintenance/MaintenanceFixture.h"

namespace rf::test {

// The texts of one column of a list, top to bottom.
inline std::vector<std::string> ColumnTexts(const ListModel& list, int column) {
    // Reads the cells in their present row order, so comparing the result checks sorting as well
    // as content. An empty list gives an empty vector.
    std::vector<std::string> out;
    for (int r = 0; r < list.RowCount(); ++r) out.push_back(list.CellText(r, column));
    return out;
}

// Plays the dialog's window without blocking: what the model shows, asks or posts is only
// recorded, and questions are answered from a queue filled beforehand.
class FakeHotelMaintenanceView final : public HotelMaintenanceView {
public:
    bool ReadValues() override { return true; }
    void ShowValues() override { ++shows; }
    void Tell(const std::string& text, const std::string& caption) override { told.push_back(caption + "|" + text); }
    bool Ask(const std::string& text, const std::string&) override {
        asked.push_back(text);
        // An empty queue means yes. With answers = {false} the first question is declined and the
        // next one accepted, so a test can try both in a row.
        if (answers.empty()) return true;
        // The value is copied first because pop_front destroys the element that front() refers to.
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    // Only noted: the model stays alive after closing, so a test can still look at its members.
    void EndDialog(int result) override { ended.push_back(result); }
    // The command is not carried out. A test that wants the posted Find to happen calls the
    // model's method itself.
    void PostCommand(int id) override { posted.push_back(id); }
    // Time stands still until a test advances this scheduler, so the automatic run's timer fires
    // exactly when asked.
    rf::Scheduler& Timers() override { return scheduler; }

    int shows = 0;
    std::vector<std::string> told, asked;
    std::deque<bool> answers;
    std::vector<int> ended, posted;
    rf::ManualScheduler scheduler;
};

// Owns all the data the model works on and lends it by pointer. A test adds its site hotels with
// Unknown, calls Open, then acts through the Select helpers and compares the maps, the view's
// records and the requests sent.
class HotelMaintenanceTest : public MaintenanceTest {
protected:
    void SetUp() override {
        // The base comes first: it installs the in-memory transport and the credentials that the
        // model's posts rely on.
        MaintenanceTest::SetUp();
        FillLocations(locations);
        hotels.SetKeyField("HotelID");
        // Hotels with the same number spell their street differently, "100 Main St" and "100 N
        // Main Street", so comparing whole addresses would not pair them while the house number
        // does.
        for (const char* h : {"HotelID=1001|Name=Silver Mesa Resort|Address=100 Main St",
                              "HotelID=1002|Name=Golden Palm Inn|Address=100 N Main Street",
                              "HotelID=1003|Name=Aria Lane Hotel|Address=250 Elm Ave",
                              "HotelID=1004|Name=Desert Inn North|Address=500 Main St",
                              "HotelID=1005|Name=Desert Inn South|Address=500 Main Street"})
            hotels.Add(Record(std::string(h) + "|LocationID=1|City=Las Vegas|State=NV|Zip=89109|Enabled=1"));
        hotels.Add(Record("HotelID=2001|LocationID=2|Name=Hotel du Nord|Address=1 Rue A|City=Paris|Enabled=1"));
        for (const char* s : {"TravelSiteID=2|Name=HotelDiscounts|DisplayName=HotelsCom",
                              "TravelSiteID=6|Name=Staybadger|DisplayName=Staybadger",
                              "TravelSiteID=11|Name=OrbitzInternal",  // its label: the name
                              "TravelSiteID=17|Name=Expedia|DisplayName=Expedia",
                              "TravelSiteID=27|Name=TravelwebPartner|DisplayName=TravelwebPartner",
                              "TravelSiteID=30|Name=Orbitz|DisplayName=Orbitz"})
            sites.Add(Record(s));
        // Site 30 is left out, so it has no alias box in Las Vegas although it is in the site
        // list, and no entry starts with "2-", so Paris has no boxes at all.
        for (const char* entry : {"1-2", "1-6", "1-17", "1-27", "1-11"})
            siteMap.Add(Record(std::string("LocationID-TravelSiteID=") + entry + "|SearchKey=k"));
        // The keys are site, then hotel. The alias of site 30 has no box to show it, which lets a
        // test check that an update still keeps it.
        aliasMap.ParseAssignments("17-1001=Silver Mesa|30-1001=OZ Silver|27-1004=HI:1", '|');
        user.ParseAssignments("UserID=2004|Admin=1", '|');
    }
    void TearDown() override {
        // The model goes first, while the in-memory transport is still installed and the lists it
        // points to still exist.
        model.reset();
        MaintenanceTest::TearDown();
    }

    // A site hotel of the last search (its pairs after the defaults).
    CNameValue* Unknown(const std::string& pairs) {
        // A later pair replaces an earlier one of the same key: passing "TravelSiteID=6" overrides
        // the default 17.
        CNameValue* r =
            Record("City=Las Vegas|State=NV|Zip=89109|Country=USA|Class=3|TravelSiteID=17|" + pairs).release();
        // The list owns the record. The returned pointer is good only until the row is removed,
        // for instance once its alias is saved or the list is cleared.
        unknown.Add(std::unique_ptr<CNameValue>(r));
        return r;
    }

    // Call it after the site hotels are added, since the rows are built while the dialog
    // initialises. Calling it again replaces the model, so references from an earlier call must
    // not be used afterwards.
    HotelMaintenanceModel& Open(std::uint8_t automatic = 0, std::uint8_t alsoLoad = 0) {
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
        c.automatic = automatic;
        c.alsoLoad = alsoLoad;
        // The arguments are hotel, then site, but the key is the other way round: hotel 1003 at
        // site 6 is looked up as "6-1003". A missing rate is -1, which no real price can be.
        c.currentRate = [this](int hotelId, int siteId) {
            auto it = rates.find(std::to_string(siteId) + "-" + std::to_string(hotelId));
            return it == rates.end() ? -1.0 : it->second;
        };
        c.currentRateText = [this](int hotelId, int siteId) {
            return "Current: " + std::to_string(siteId) + "/" + std::to_string(hotelId);
        };
        // Builds the key site-location-name, such as "17-1-Silver Mesa Hotel", the form in which
        // the model enters a saved alias in aliasLookup.
        c.knowsSiteHotel = [this](std::string_view name, int siteId, int locationId) {
            return aliasLookup.Exists(std::to_string(siteId) + "-" + std::to_string(locationId) + "-" +
                                      std::string(name));
        };
        model = std::make_unique<HotelMaintenanceModel>(std::move(c));
        // The view must be set before OnInitDialog, which already posts a command or starts the
        // timer through it.
        model->SetView(&view);
        model->OnInitDialog();
        return *model;
    }

    // The row of the upper list whose alias column (or, for partner rows, name) is the text.
    int RowOf(const std::string& text) const {
        // The topmost row with exactly this text, or -1. Sorting and removal move rows, so the
        // number should be looked up anew each time.
        for (int r = 0; r < model->m_Rows.RowCount(); ++r)
            if (model->m_Rows.CellText(r, 0) == text) return r;
        return -1;
    }
    // Hotel rows carry their HotelID as item data, so the row is found in whatever order the list
    // is sorted.
    int HotelRowOf(int hotelId) const { return model->m_Hotels.FindRowByItemData(hotelId); }
    void SelectRow(const std::string& text) {
        // Selecting and notifying are separate steps here: the handler has to be called for the
        // model to act on the new row.
        model->m_Rows.SetSelectedRow(RowOf(text));
        model->OnAliasSelChanged();
    }
    void SelectHotel(int hotelId) {
        model->m_Hotels.SetSelectedRow(HotelRowOf(hotelId));
        model->OnHotelSelChanged();
    }
    int SelectedHotel() const {
        const int row = model->m_Hotels.SelectedRow();
        // No selection gives 0, which is not the id of any hotel in this fixture.
        return row < 0 ? 0 : static_cast<int>(model->m_Hotels.ItemData(row));
    }
    // The alias box of a site.
    std::string& Box(int siteId) {
        // Returns a reference so that a test can type into the box by assignment. It lasts only as
        // long as the alias rows do; a change of location or closing replaces or empties them.
        for (SiteAliasRow& r : model->m_AliasRows)
            if (r.TravelSiteID == siteId) return r.text;
        // A site without a box gets this separate string, so writing to it leaves the model
        // untouched.
        static std::string none;
        return none;
    }

    CNameValueList locations, unknown, sites, siteMap;
    CNameValueMap hotels;
    // The two alias maps run in opposite directions: aliasMap gives the alias of a site and hotel,
    // aliasLookup the HotelID of a site, location and alias.
    CNameValue aliasMap, aliasLookup, user;
    std::recursive_mutex lock;
    PostedLocationVersions posted;
    std::map<std::string, double> rates;  // "site-hotel" -> the site's current rate of the hotel
    FakeHotelMaintenanceView view;
    std::unique_ptr<HotelMaintenanceModel> model;
};

}  // namespace rf::test
