/*
 * Tests the progress rows of a search without a window, and two rules of the search run: the
 * connection limit and the choice of the automation writer. The progress tests fill a site list
 * and a location map, hand the model pointers to both, and set the location and counts before
 * BuildSiteRows makes the rows. State changes, steps and the details button then go through the
 * model, which tells an observer what changed. The rule tests call plain functions with a table of
 * inputs.
 */
#include "shell/search/SearchRunProgress.h"

#include <gtest/gtest.h>

#include "foundation/NameValue.h"
#include "search/SearchRun.h"

namespace {

std::unique_ptr<CNameValue> Site(int id, const char* display, bool use) {
    auto s = std::make_unique<CNameValue>();
    s->SetInt("TravelSiteID", id);
    s->Set("DisplayName", display);
    s->SetInt("UseWebsite", use ? 1 : 0);
    return s;
}

std::unique_ptr<CNameValue> MapEntry(int location, int site) {
    auto e = std::make_unique<CNameValue>();
    e->Set("LocationID-TravelSiteID", rf::SiteMapKey(location, site));
    return e;
}

// Counts each notification separately, so a test can prove that an ignored call notified nobody.
struct Counting : SearchProgressObserver {
    int built = 0, changed = 0, progress = 0, details = 0, freed = 0;
    void RowsBuilt() override { ++built; }
    void RowChanged(int) override { ++changed; }
    void ProgressChanged() override { ++progress; }
    void DetailsChanged() override { ++details; }
    void RowsFreed() override { ++freed; }
};

TEST(SearchProgress, RowsFollowTheSearchedSitesAndTheirStates) {
    CNameValueList sites, map;
    sites.Add(Site(2, "Orbitz", true));
    sites.Add(Site(5, "Off", false));
    sites.Add(Site(7, "Expedia", true));
    sites.Add(Site(9, "Not here", true));
    sites.Add(Site(11, "Travelocity", true));
    // Site 5 is mapped here but switched off, and site 9 is in use but mapped only to location 4.
    // That leaves 2, 7 and 11 for location 3.
    for (int id : {2, 5, 7, 11}) map.Add(MapEntry(3, id));
    map.Add(MapEntry(4, 9));

    SearchProgressModel m;
    Counting obs;
    m.SetObserver(&obs);
    m.m_pTravelSites = &sites;
    m.m_pSiteLocationMap = &map;
    m.m_nLocationID = 3;
    m.m_nSiteCount = m.m_nRowCount = 3;
    m.m_bShowDetails = 0;
    m.BuildSiteRows(500, 200, 100);
    ASSERT_EQ(m.m_Rows.size(), 3u);
    EXPECT_EQ(m.m_Rows[0].name, "Orbitz");
    EXPECT_EQ(m.m_Rows[1].name, "Expedia");
    EXPECT_EQ(m.m_Rows[2].name, "Travelocity");
    EXPECT_EQ(m.m_Rows[1].stateText, "waiting...");
    EXPECT_EQ(m.m_Rows[1].refreshTip, "Press this to refresh the prices from Expedia");
    // Rows are 28 pixels apart and start 10 below the third argument of BuildSiteRows, so row 2 is
    // at 100 + 10 + 2 * 28 = 166.
    EXPECT_EQ(m.RowTop(2), 100 + 10 + 56);
    // Hidden details keep the template's size; Show grows it to 35 pixels below the last name.
    EXPECT_EQ(m.WindowHeight(), 200);
    EXPECT_EQ(m.ShowButtonTip(), "Press this to see the travel website details");
    m.OnShowDetails();
    // The last row's top at 166, plus 18 and the 35 below it, gives 219 instead of the hidden
    // height of 200.
    EXPECT_EQ(m.WindowHeight(), 166 + 18 + 35);
    EXPECT_EQ(m.m_nExpandedWidth, 500);
    EXPECT_STREQ(m.ShowButtonFaces(), "Hide");

    // Refresh is offered only while a site is contacted and has sent no rate.
    const struct {
        int state;
        const char* text;
        bool refresh;
    } cases[] = {{kRowContacting, "contacting...", true},
                 {kRowReceiving, "receiving...", false},
                 {kRowComplete, "complete", false},
                 {kRowWaiting, "waiting...", false}};
    for (const auto& c : cases) {
        m.SetSiteState(1, c.state);
        EXPECT_EQ(m.m_Rows[1].stateText, c.text);
        EXPECT_EQ(m.m_Rows[1].refreshEnabled, c.refresh);
    }
    // Other states and rows change nothing.
    m.SetSiteState(1, kRowContacting);
    m.SetSiteState(1, 3);
    // Row 3 is one past the last of the three rows.
    m.SetSiteState(3, kRowComplete);
    m.SetSiteState(-1, kRowComplete);
    EXPECT_EQ(m.m_Rows[1].state, kRowContacting);
    // Four changes from the loop and one from going back to contacting; the three ignored calls
    // add none.
    EXPECT_EQ(obs.changed, 5);

    m.StepProgress();
    m.StepProgress();
    EXPECT_EQ(m.m_nSitesDone, 2);
    EXPECT_EQ(obs.progress, 2);
    m.FreeSiteRows();
    EXPECT_TRUE(m.m_Rows.empty());
    EXPECT_EQ(obs.built, 1);
    EXPECT_EQ(obs.freed, 1);
    EXPECT_EQ(obs.details, 1);
}

TEST(SearchProgress, RowsStopAtTheNumberOfSlots) {
    CNameValueList sites, map;
    for (int id = 1; id <= 12; ++id) {
        sites.Add(Site(id, "Site", true));
        map.Add(MapEntry(1, id));
    }
    SearchProgressModel m;
    m.m_pTravelSites = &sites;
    m.m_pSiteLocationMap = &map;
    m.m_nLocationID = 1;
    m.m_nSiteCount = 12;
    // Twelve sites qualify but only ten rows are asked for, so the last two get none.
    m.m_nRowCount = 10;
    m.BuildSiteRows(400, 150, 90);
    EXPECT_EQ(m.m_Rows.size(), 10u);
    // The tenth row has index 9, which gives 90 + 10 + 252 + 18 + 35 = 405. Details are shown here
    // without a call to OnShowDetails.
    EXPECT_EQ(m.WindowHeight(), 90 + 10 + 28 * 9 + 18 + 35);
}

TEST(SearchRunRules, ConnectionLimitAndAutomationWriter) {
    for (int v : {2, 4, 6, 8}) EXPECT_EQ(rf::ValidMaxSiteThreads(v), v);
    // Odd, zero, negative and too large limits all become 6, not the nearest permitted value.
    for (int v : {0, -1, 1, 3, 5, 7, 9, 1000}) EXPECT_EQ(rf::ValidMaxSiteThreads(v), 6) << v;

    // Several cases set two roles to fix which one wins: full market searches before Orbitz,
    // Orbitz before Travelweb, Travelweb before Admin. In the last case a role value of 2 does not
    // count as set.
    const struct {
        const char* roles;
        rf::AutomationExport want;
    } cases[] = {
        {"", rf::AutomationExport::None},
        {"Admin=1", rf::AutomationExport::NightlyRateCsv},
        {"AllowTextOutput=1|CendantUser=1", rf::AutomationExport::Cendant},
        {"TravelwebAutomation=1|OrbitzUser=1", rf::AutomationExport::OrbitzUser},
        {"TravelwebAutomation=1|Admin=1", rf::AutomationExport::Travelweb},
        {"AllowFullMarketSearches=1|OrbitzUser=1", rf::AutomationExport::ResultsCsv},
        {"Hotelier=1|VegasComUser=1", rf::AutomationExport::VegasCom},
        {"Hotelier=0|VegasComUser=2", rf::AutomationExport::None},
    };
    for (const auto& c : cases) {
        // A new object for each case keeps the roles of one from leaking into the next.
        CNameValue user;
        user.ParseAssignments(c.roles, '|');
        EXPECT_EQ(rf::AutomationExportFor(user), c.want) << c.roles;
    }
}

}  // namespace
