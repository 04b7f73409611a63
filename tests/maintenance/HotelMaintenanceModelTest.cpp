// The Hotel Maintenance dialog's model: opening, Find, Set Alias and Update Aliases with their
// posts, the matcher over the rows, Clear List, and closing (interactive and automatic).
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "maintenance/HotelMaintenanceModel.h"
#include "tests/maintenance/HotelMaintenanceFixture.h"

namespace {

using namespace rf::hotelmaint;
using rf::test::ColumnTexts;

class HotelMaintenance : public rf::test::HotelMaintenanceTest {};

TEST_F(HotelMaintenance, OpensWithTheRowsOfKnownSitesAndTheLocationsHotels) {
    Unknown("HotelName=Silver Mesa Hotel|Alias=Silver Mesa Hotel|Address=100 Main Street|Total=120.5");
    Unknown("HotelName=Somewhere|Alias=Somewhere|Address=1 A St|TravelSiteID=99");  // a site not in the list
    Unknown("HotelName=Aria|Alias=aria lane|Address=250 Elm Avenue|TravelSiteID=6");
    unknown.Add(Record("HotelName=Nowhere|Alias=Nowhere|Address=2 B St"));  // a record without a site
    HotelMaintenanceModel& m = Open();

    EXPECT_EQ(ColumnTexts(m.m_Rows, kColAlias), (std::vector<std::string>{"aria lane", "Silver Mesa Hotel"}));
    EXPECT_EQ(ColumnTexts(m.m_Rows, kColTravelSite), (std::vector<std::string>{"Staybadger", "Expedia"}));
    EXPECT_EQ(ColumnTexts(m.m_Rows, kColCost), (std::vector<std::string>{"0.00", "120.50"}));
    EXPECT_EQ(unknown.GetCount(), 4u);  // the rows of the unknown site and of none stay for a later run
    EXPECT_EQ(ColumnTexts(m.m_Hotels, kColName),
              (std::vector<std::string>{"Aria Lane Hotel", "Desert Inn North", "Desert Inn South", "Golden Palm Inn",
                                        "Silver Mesa Resort"}));
    // One alias row per serving site, in the sites' order.
    std::vector<std::string> labels;
    for (const SiteAliasRow& r : m.m_AliasRows) labels.push_back(r.label);
    EXPECT_EQ(labels,
              (std::vector<std::string>{"HotelsCom", "Staybadger", "OrbitzInternal", "Expedia", "TravelwebPartner"}));
    // The first row is chosen and "&Find" posted; the new-hotel boxes hold it.
    EXPECT_EQ(m.m_Rows.SelectedRow(), 0);
    EXPECT_EQ(view.posted, (std::vector<int>{kFind}));
    EXPECT_EQ(m.m_strHotelName, "Aria");
    EXPECT_TRUE(m.m_bCreateAllEnabled && m.m_bClearListEnabled && m.m_bFindEnabled && m.m_bCreateNewHotelEnabled);
    EXPECT_FALSE(m.m_bSetAliasEnabled || m.m_bUpdateAliasesEnabled);
    EXPECT_FALSE(view.scheduler.IsRunning(kMatchTimer));

    // Headers: the site column sorts its ids as text ("17" before "6"), a second click turns it.
    m.OnAliasColumnClick(kColTravelSite);
    EXPECT_EQ(ColumnTexts(m.m_Rows, kColTravelSite), (std::vector<std::string>{"Expedia", "Staybadger"}));
    m.OnAliasColumnClick(kColTravelSite);
    EXPECT_EQ(ColumnTexts(m.m_Rows, kColTravelSite), (std::vector<std::string>{"Staybadger", "Expedia"}));
    m.OnHotelColumnClick(kColHotelID);
    m.OnHotelColumnClick(kColHotelID);
    EXPECT_EQ(m.m_Hotels.CellText(0, kColHotelID), "1005");
}

TEST_F(HotelMaintenance, FindAlternatesBetweenTheHotelsOfOneHouseNumber) {
    Unknown("HotelName=A|Alias=A|Address=100 Main Street");
    Unknown("HotelName=B|Alias=B|Address=Main Street");
    HotelMaintenanceModel& m = Open();
    SelectRow("A");
    m.FindByHouseNumber();
    EXPECT_EQ(SelectedHotel(), 1002);  // Golden Palm comes first in the list
    m.FindByHouseNumber();
    EXPECT_EQ(SelectedHotel(), 1001);
    m.FindByHouseNumber();
    EXPECT_EQ(SelectedHotel(), 1002);
    EXPECT_EQ(m.m_strListFilter, "Las Vegas,NV");
    EXPECT_TRUE(m.m_bSetAliasEnabled);
    EXPECT_EQ(m.m_strCurrentRate, "Current: 17/1002");
    // An address without a house number finds nothing and leaves no hotel chosen.
    SelectRow("B");
    m.FindByHouseNumber();
    EXPECT_EQ(SelectedHotel(), 0);
    EXPECT_FALSE(m.m_bUpdateAliasesEnabled || m.m_bSetAliasEnabled);

    // Find Next Match goes on from the chosen row: B has none, so the list ends without a choice.
    SelectRow("A");
    m.OnFindNextMatch();
    EXPECT_EQ(m.m_Rows.SelectedRow(), -1);
    m.OnFindNextMatch();  // from the top: A
    EXPECT_EQ(m.m_Rows.SelectedRow(), RowOf("A"));
    EXPECT_EQ(SelectedHotel(), 1002);
}

TEST_F(HotelMaintenance, SetAliasReplacesTheSitesAliasAndTheRowGoesOnceSaved) {
    Unknown("HotelName=Silver|Alias=Silver Mesa Hotel|Address=100 Main Street");
    Unknown("HotelName=Next|Alias=Tropics|Address=100 Main Street");
    Unknown("HotelName=Z|Alias=Zed|Address=100 Main Street|TravelSiteID=30");  // a site without a row
    HotelMaintenanceModel& m = Open();
    SelectRow("Silver Mesa Hotel");
    SelectHotel(1001);
    EXPECT_EQ(Box(17), "Silver Mesa");
    Answers("HotelAlias_ModifyThisResult.asp", {500, "<html>Error</html>"});
    EXPECT_TRUE(m.SetAlias(true, true));
    // The service refused: told, the maps as they were, the row kept, the box still marked.
    EXPECT_EQ(m.m_strModified, "(modified)");
    EXPECT_EQ(Box(17), "Silver Mesa Hotel");
    EXPECT_EQ(aliasMap.Get("17-1001"), "Silver Mesa");
    EXPECT_FALSE(aliasLookup.Exists("17-1-silver mesa hotel"));
    EXPECT_EQ(unknown.GetCount(), 3u);
    ASSERT_EQ(view.told.size(), 1u);
    EXPECT_NE(view.told[0].find("could not be saved"), std::string::npos);
    EXPECT_FALSE(m.m_Changes.changed);

    ClearAnswers();
    EXPECT_TRUE(m.SetAlias(true, true));
    EXPECT_EQ(m.m_strModified, "");
    EXPECT_EQ(aliasMap.Get("17-1001"), "Silver Mesa Hotel");
    EXPECT_EQ(aliasLookup.GetInt("17-1-Silver Mesa Hotel"), 1001);
    EXPECT_EQ(unknown.GetCount(), 2u);
    EXPECT_EQ(ColumnTexts(m.m_Rows, kColAlias), (std::vector<std::string>{"Tropics", "Zed"}));
    // The row now at the same place is chosen and found.
    EXPECT_EQ(m.m_Rows.SelectedRow(), 0);
    EXPECT_EQ(m.m_strHotelName, "Next");
    EXPECT_EQ(SelectedHotel(), 1002);
    EXPECT_TRUE(m.m_Changes.changed);

    // Without overwriting, a box that holds an alias stays; a site without an alias row takes none.
    SelectHotel(1001);
    EXPECT_FALSE(m.SetAlias(false, false));
    SelectRow("Zed");
    EXPECT_FALSE(m.SetAlias(true, true));
    EXPECT_EQ(m.m_Rows.RowCount(), 2);
    EXPECT_EQ(Sent("HotelAlias_ModifyThisResult.asp").size(), 1u);
}

TEST_F(HotelMaintenance, UpdateAliasesSendsEverySiteAndKeepsTheAliasesOfSitesWithoutARow) {
    HotelMaintenanceModel& m = Open();
    SelectHotel(1001);
    Box(17) = "Silver+Gold & Co";
    Box(2) = "HC Silver";
    EXPECT_TRUE(m.UpdateAliases());
    // Every site in the list's order; site 30 serves no location here and keeps its alias.
    EXPECT_EQ(SentBodies("HotelAlias_ModifyThisResult.asp"),
              (std::vector<std::string>{"HotelID=1001&UserID=2004&Alias2=HC+Silver&Alias6=&Alias11=&Alias17=Silver%"
                                        "2BGold+%26+Co&Alias27=&Alias30=OZ+Silver"}));
    EXPECT_EQ(aliasMap.Get("30-1001"), "OZ Silver");
    EXPECT_EQ(aliasMap.Get("2-1001"), "HC Silver");
    EXPECT_EQ(aliasLookup.GetInt("17-1-silver+gold & co"), 1001);

    // Another location: no site serves it, and an update sends the aliases the hotel has.
    aliasMap.Set("17-2001", "Nord");
    m.m_nLocationIndex = 1;  // Paris
    m.OnLocationSelChange();
    EXPECT_TRUE(m.m_AliasRows.empty());
    SelectHotel(2001);
    EXPECT_TRUE(m.UpdateAliases());
    EXPECT_NE(SentBodies("HotelAlias_ModifyThisResult.asp").back().find("&Alias17=Nord&"), std::string::npos);
    EXPECT_EQ(aliasMap.Get("17-2001"), "Nord");
    // Leaving Las Vegas after its change raised its version once.
    ASSERT_EQ(SentBodies("Location_UpdateVersion.asp").size(), 1u);
    EXPECT_NE(SentBodies("Location_UpdateVersion.asp")[0].find("Version=1.24&"), std::string::npos);
}

TEST_F(HotelMaintenance, MatchAllSetsEachRowsAliasOnTheCandidateThatTakesIt) {
    // Visited in the list's order: Aria (one candidate), LM:77 (the first candidate has a
    // Travelweb alias it may not replace), Nowhere Inn (no hotel of its number), Silver (the
    // first candidate's name differs).
    Unknown("HotelName=Aria Lane|Alias=Aria Lane|Address=250 Elm Avenue");
    Unknown("HotelName=Desert Inn|Alias=LM:77|Address=500 Main St|TravelSiteID=27");
    Unknown("HotelName=Nowhere Inn|Alias=Nowhere Inn|Address=999 Elm");
    Unknown("HotelName=Silver Mesa Hotel|Alias=Silver Mesa Hotel|Address=100 North Main Street|TravelSiteID=6");
    HotelMaintenanceModel& m = Open();
    view.answers = {false};
    m.OnMatchAllAliases();  // declined
    EXPECT_TRUE(Sent("HotelAlias_ModifyThisResult.asp").empty());
    m.OnMatchAllAliases();

    EXPECT_EQ(aliasMap.Get("17-1003"), "Aria Lane");
    EXPECT_EQ(aliasMap.Get("27-1004"), "HI:1");
    EXPECT_EQ(aliasMap.Get("27-1005"), "LM:77");
    EXPECT_EQ(aliasMap.Get("6-1001"), "Silver Mesa Hotel");
    EXPECT_FALSE(aliasMap.Exists("6-1002"));
    EXPECT_EQ(Sent("HotelAlias_ModifyThisResult.asp").size(), 3u);
    EXPECT_EQ(ColumnTexts(m.m_Rows, kColAlias), (std::vector<std::string>{"Nowhere Inn"}));
    ASSERT_EQ(unknown.GetCount(), 1u);
    EXPECT_EQ(unknown.GetHead()->Get("Alias"), "Nowhere Inn");
    EXPECT_TRUE(view.told.empty());
}

TEST_F(HotelMaintenance, MatchAllKeepsTheRowsWhoseAliasTheServiceRefused) {
    Unknown("HotelName=Aria Lane|Alias=Aria Lane|Address=250 Elm Avenue");
    Unknown("HotelName=Silver Mesa Hotel|Alias=Silver Mesa Hotel|Address=100 North Main Street|TravelSiteID=6");
    HotelMaintenanceModel& m = Open();
    Answers("HotelAlias_ModifyThisResult.asp", {500, "<html>Error</html>"});
    m.AutoMatchAliases();
    EXPECT_EQ(m.m_Rows.RowCount(), 2);
    EXPECT_EQ(unknown.GetCount(), 2u);
    EXPECT_FALSE(aliasMap.Exists("17-1003"));
    EXPECT_FALSE(aliasMap.Exists("6-1001"));
    ASSERT_EQ(view.told.size(), 1u);  // once, at the end of the run
    EXPECT_NE(view.told[0].find("2 changes could not be saved"), std::string::npos);
}

TEST_F(HotelMaintenance, TheOverwriteRuleComparesTheRowsTotalInTheUsersCurrency) {
    // The row's total is the site's price in dollars; the current rate is in the user's currency.
    struct Case {
        const char* currencyRate;
        bool replaced;
    } cases[] = {{"1", false}, {"1.5", true}};  // 120 dollars are 80 euros, below the 100 shown
    for (const Case& c : cases) {
        unknown.DeleteAll();
        aliasMap.Set("6-1003", "Old Aria");
        user.Set("CurrencyRate", c.currencyRate);
        rates["6-1003"] = 100;
        Unknown("HotelName=Aria Lane|Alias=Aria Lane|Address=250 Elm Avenue|TravelSiteID=6|Total=120");
        Open().AutoMatchAliases();
        EXPECT_EQ(aliasMap.Get("6-1003"), c.replaced ? "Aria Lane" : "Old Aria") << c.currencyRate;
    }
}

TEST_F(HotelMaintenance, ClearListAsksAndEmptiesBoth) {
    Unknown("HotelName=A|Alias=A|Address=1 A St");
    HotelMaintenanceModel& m = Open();
    view.answers = {false};
    m.OnClearList();
    EXPECT_EQ(m.m_Rows.RowCount(), 1);
    m.OnClearList();
    EXPECT_EQ(view.asked.back(), "Are you sure you want to clear the unknown hotel list?");
    EXPECT_EQ(m.m_Rows.RowCount(), 0);
    EXPECT_TRUE(unknown.IsEmpty());
    EXPECT_FALSE(m.m_bCreateAllEnabled || m.m_bClearListEnabled || m.m_bFindEnabled);
    EXPECT_EQ(m.m_strHotelName, "");
}

TEST_F(HotelMaintenance, ClosingRaisesTheVersionAfterAChangeOrAYes) {
    struct Case {
        bool changed;
        std::deque<bool> answers;
        std::size_t asked, bumps;
    } cases[] = {{false, {false}, 1, 0}, {false, {true}, 1, 1}, {true, {}, 0, 1}};
    for (const Case& c : cases) {
        ClearAnswers();
        view.asked.clear();
        view.ended.clear();
        view.answers = c.answers;
        HotelMaintenanceModel& m = Open();
        if (c.changed) {
            SelectHotel(1003);
            ASSERT_TRUE(m.UpdateAliases());
        }
        m.OnCancel();
        EXPECT_EQ(view.asked.size(), c.asked);
        EXPECT_EQ(Sent("Location_UpdateVersion.asp").size(), c.bumps);
        EXPECT_EQ(view.ended.size(), 1u);
        EXPECT_TRUE(m.m_AliasRows.empty());
    }
}

TEST_F(HotelMaintenance, AnAutomaticRunMatchesLoadsThePartnerListsAndCloses) {
    Unknown("HotelName=Aria Lane|Alias=Aria Lane|Address=250 Elm Avenue");
    HotelMaintenanceModel& m = Open(1, 1);
    EXPECT_EQ(view.scheduler.PeriodOf(kMatchTimer), kMatchTimerPeriodMs);
    view.scheduler.SetHandler([&](int id) { m.OnTimer(id); });
    view.scheduler.Advance(kMatchTimerPeriodMs);

    EXPECT_FALSE(view.scheduler.IsRunning(kMatchTimer));
    EXPECT_EQ(aliasMap.Get("17-1003"), "Aria Lane");
    EXPECT_TRUE(view.asked.empty());  // an automatic run never asks
    std::vector<std::string> targets;
    for (const auto& q : requests) targets.push_back(q.target.substr(q.target.rfind('/') + 1));
    EXPECT_EQ(targets, (std::vector<std::string>{
                           "HotelAlias_ModifyThisResult.asp",
                           "RF_GetOrbitzHotelInfo.asp?Location=las%20vegas&State=nv",
                           "RF_GetTravelwebODDInfo.asp?Location=las%20vegas&State=nv",
                           "Location_UpdateVersion.asp",
                       }));
    EXPECT_EQ(view.ended.size(), 1u);
}

}  // namespace
