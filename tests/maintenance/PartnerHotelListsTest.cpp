// The partners' hotel lists: what the list filter asks for, where the requests go, and the rows a
// reply makes.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/ConfFile.h"
#include "foundation/NameValue.h"
#include "maintenance/HotelMaintenanceModel.h"
#include "tests/maintenance/HotelMaintenanceFixture.h"

namespace {

using namespace rf::hotelmaint;
using rf::test::ColumnTexts;

// Each test opens a model through the fixture, triggers a load, then reads back the recorded
// requests or the rows and tables that the load changed.
class PartnerLists : public rf::test::HotelMaintenanceTest {
protected:
    // Gives the script name and query of each recorded list request. The prefix
    // "/Roomfinch/Scripts/license/" is 27 characters long, so substr(27) must change whenever that
    // path does.
    std::vector<std::string> ListTargets() {
        std::vector<std::string> out;
        for (const auto& q : Sent("/Roomfinch/Scripts/license/")) out.push_back(q.target.substr(27));
        return out;
    }
};

// A partner reply: the table's rows as given.
std::string Reply(const std::vector<std::string>& rows) {
    // Each row's values follow the order of the header's names. Two rows give Hotels=2, then
    // Hotel0= and Hotel1=: numbering starts at zero.
    std::string r =
        "HotelHeader=PropertyID|ChainCode|Name|Address|City|State|Country\r\nHotels=" + std::to_string(rows.size()) +
        "\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i) r += "Hotel" + std::to_string(i) + "=" + rows[i] + "\r\n";
    return r;
}

// The text before the comma becomes Location and the text after it State, with "n/a" sent as an
// empty state. The word "state" in any case picks the ByState script instead. Values are
// percent-encoded, so the & = and # of "A&B=C,N#V" arrive as %26, %3D and %23 and cannot split or
// end the query.
TEST_F(PartnerLists, TheFilterChoosesTheScriptAndItsValues) {
    struct Case {
        const char* filter;
        const char* target;
    } cases[] = {
        {"Henderson,NV", "RF_GetTravelwebODDInfo.asp?Location=Henderson&State=NV"},
        {"Las Vegas,n/a", "RF_GetTravelwebODDInfo.asp?Location=Las%20Vegas&State="},
        {"Boulder City", "RF_GetTravelwebODDInfo.asp?Location=Boulder%20City&State=NV"},  // the location's state
        {"sTaTe", "RF_GetTravelwebODDInfoByState.asp?State=NV"},
        {"A&B=C,N#V", "RF_GetTravelwebODDInfo.asp?Location=A%26B%3DC&State=N%23V"},
    };
    HotelMaintenanceModel& m = Open();
    for (const Case& c : cases) {
        // ListTargets reads everything recorded so far, so the log is emptied for each case to see
        // just its own request.
        ClearAnswers();
        m.m_strListFilter = c.filter;
        m.OnLoadTravelweb();
        EXPECT_EQ(ListTargets(), (std::vector<std::string>{c.target})) << c.filter;
    }
    // The admin host's scheme and port, without credentials.
    const auto q = Sent("/Roomfinch/Scripts/license/").front();
    // The first 33 characters are the scheme, host, port and the slash after them.
    EXPECT_EQ(q.url.substr(0, 33), "https://admin.roomfinch.test:443/");
    EXPECT_TRUE(q.secure);
    EXPECT_EQ(q.method, "GET");
    for (const std::string& h : q.headers) EXPECT_EQ(h.find("Authorization"), std::string::npos) << h;
    ClearAnswers();
    // The model is already open here, so the new scheme and port must be picked up when the load
    // runs, not when the model is made.
    rf::Settings().Set("AdminScheme", "http");
    rf::Settings().Set("AdminPort", "8080");
    m.m_strListFilter = "State";
    m.OnLoadOrbitz();
    EXPECT_EQ(Sent("/Roomfinch/Scripts/license/").front().url,
              "http://admin.roomfinch.test:8080/Roomfinch/Scripts/license/RF_GetOrbitzHotelInfoByState.asp?State=NV");
}

TEST_F(PartnerLists, AnEmptyFilterAsksForEveryCityOfTheLocationsHotelsOnce) {
    // "Henderson" and "henderson" differ in case only and must lead to one request. The cities are
    // set before Open, so the model sees them from the start.
    hotels.FindByInt("HotelID", 1004)->Set("City", "Henderson");
    hotels.FindByInt("HotelID", 1005)->Set("City", "NORTH Las Vegas");
    hotels.FindByInt("HotelID", 1003)->Set("City", "henderson");
    HotelMaintenanceModel& m = Open();
    m.OnLoadTravelweb();
    std::vector<std::string> targets = ListTargets();
    // The test fixes which cities are asked for, not their order, so both sides are compared
    // sorted. City and state go out in lower case on this path.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"RF_GetTravelwebODDInfo.asp?Location=henderson&State=nv",
                                                 "RF_GetTravelwebODDInfo.asp?Location=las%20vegas&State=nv",
                                                 "RF_GetTravelwebODDInfo.asp?Location=north%20las%20vegas&State=nv"}));
}

TEST_F(PartnerLists, QuestionsAndMatchingFollowTheButtonAndTheMode) {
    // One Orbitz and one Travelweb hotel that would match Aria Lane.
    Answers("RF_GetOrbitzHotel", {200, Reply({"9|OZ|Aria Lane Hotel|250 Elm Avenue|Las Vegas|NV|USA"})});
    // The answer is registered under the common start of the script names, so it serves both the
    // city and the ByState request.
    Answers("RF_GetTravelweb", {200, Reply({"7|HI|Aria Lane Hotel|250 Elm Avenue|Las Vegas|NV|USA"})});
    Unknown("HotelName=Left|Alias=Left|Address=1 A St");
    HotelMaintenanceModel& m = Open();
    // One refusal is queued and the first question uses it up; the loads after it go ahead.
    view.answers = {false};
    m.OnLoadTravelweb();  // declined: nothing asked for, nothing cleared
    EXPECT_TRUE(ListTargets().empty());
    EXPECT_EQ(m.m_Rows.RowCount(), 1);
    m.OnLoadOrbitz();  // asked; loaded, not matched
    EXPECT_EQ(view.asked.back(), "Are you sure you want to load Orbitz hotels?");
    // The cell joins chain code and property ID: the row "9|OZ|..." becomes OZ:9.
    EXPECT_EQ(m.m_Rows.CellText(0, kColCost), "OZ:9");
    EXPECT_EQ(m.m_Rows.CellText(0, kColTravelSite), "OrbitzInternal");
    // The count is still 1 because the Orbitz hotel took the place of the row set up by Unknown.
    EXPECT_EQ(unknown.GetCount(), 1u);  // the search's row went with the load
    m.OnLoadTravelwebByState();         // asked, loaded and matched
    EXPECT_EQ(view.asked.size(), 3u);
    // The map's key is the travel site's ID and the hotel's ID, here 27 and 1003, and its value is
    // the partner's key. A matched hotel leaves the list, hence no rows below.
    EXPECT_EQ(aliasMap.Get("27-1003"), "HI:7");
    EXPECT_EQ(m.m_Rows.RowCount(), 0);

    // Automatic: T-web and &Orbitz ask nothing, and Orbitz matches too; T State still asks.
    aliasMap.RemoveKey("27-1003");
    // Both alias tables must forget the first match, because a partner key that is already known
    // is not listed again and so could not be matched a second time.
    aliasLookup.RemoveAll();
    // The view goes on counting from the three questions above, so an unchanged 3 means that
    // neither automatic load asked.
    HotelMaintenanceModel& automatic = Open(1);
    automatic.OnLoadOrbitz();
    automatic.OnLoadTravelweb();
    EXPECT_EQ(view.asked.size(), 3u);
    EXPECT_EQ(aliasMap.Get("11-1003"), "OZ:9");
    EXPECT_EQ(aliasMap.Get("27-1003"), "HI:7");
    automatic.OnLoadTravelwebByState();
    EXPECT_EQ(view.asked.size(), 4u);
}

TEST_F(PartnerLists, ARowIsListedOnceUnlessItsKeyIsKnownAlready) {
    aliasLookup.SetInt("27-1-HI:2", 1001);  // an alias of the database already
    HotelMaintenanceModel& m = Open();
    // Six rows go in and two are listed. HI:2 is already an alias, and row 3 cleans to the same
    // name as row 1, so it is dropped although its address differs.
    m.LoadSiteHotelList(Reply({
                            "1|BW|Zeta's Inn & Suites|one Main street|Las Vegas|NV|USA",
                            "2|HI|Known Hotel|100 Main St|Las Vegas|NV|USA",
                            "3|BW|ZETAS INN AND SUITES|200 Main St|Las Vegas|NV|USA",  // the same cleaned name
                            "4|MC|Alpha &amp; Omega|4 B St|Las Vegas|NV|USA",
                            "5|MC",                                // cut short
                            "|MC|No Key|5 B St|Las Vegas|NV|USA",  // without its key
                        }),
                        kTravelwebPartnerSiteID, "Travelweb");
    // The list is in name order, not reply order. Cleaning removes the apostrophe, turns "&" and
    // "&amp;" into "And", and makes "one Main street" into "1 Main Street".
    EXPECT_EQ(ColumnTexts(m.m_Rows, kColAlias), (std::vector<std::string>{"Alpha And Omega", "Zetas Inn And Suites"}));
    EXPECT_EQ(ColumnTexts(m.m_Rows, kColAddress), (std::vector<std::string>{"4 B St", "1 Main Street"}));
    EXPECT_EQ(ColumnTexts(m.m_Rows, kColTravelSite), (std::vector<std::string>{"Travelweb", "Travelweb"}));
    EXPECT_EQ(ColumnTexts(m.m_Rows, kColCost), (std::vector<std::string>{"MC:4", "BW:1"}));
    ASSERT_EQ(unknown.GetCount(), 2u);
    const CNameValue* zeta = unknown.FindByString("Alias", "BW:1");
    ASSERT_NE(zeta, nullptr);
    // The reply's header has no Zip column, so the record gets the placeholder.
    EXPECT_EQ(zeta->Get("Zip"), "n/a");
    EXPECT_EQ(zeta->GetInt("TravelSiteID"), 27);
    EXPECT_EQ(zeta->Get("Country"), "USA");
    EXPECT_TRUE(m.m_bCreateAllEnabled && m.m_bClearListEnabled);

    // OneTravel names its hotels by their names; an empty or cut reply adds nothing.
    m.LoadOneTravelHotelList(Reply({"||Lucky Horseshoe Casino  |128 Fremont Street|Las Vegas|NV|USA"}));
    // The name stands in for the missing property ID, with its trailing blanks trimmed. The same
    // gap in a Travelweb row drops that row.
    const CNameValue* lucky = unknown.FindByString("Alias", "Lucky Horseshoe Casino");
    ASSERT_NE(lucky, nullptr);
    EXPECT_EQ(lucky->GetInt("TravelSiteID"), 20);
    EXPECT_EQ(ColumnTexts(m.m_Rows, kColTravelSite), (std::vector<std::string>{"Travelweb", "OneTravel", "Travelweb"}));
    // Row 1 is the new hotel, sorted between Alpha and Zetas; without a partner key its cell stays
    // empty.
    EXPECT_EQ(m.m_Rows.CellText(1, kColCost), "");
    // The replies are an empty one, one that announces four hotels but breaks off in the first,
    // and one whose count is too large for a 32-bit integer and has no rows behind it.
    for (const char* bad : {"", "HotelHeader=PropertyID|Name\r\nHotels=4\r\nHotel0=", "Hotels=99999999999\r\n"})
        m.LoadSiteHotelList(bad, kTravelwebPartnerSiteID, "Travelweb");
    EXPECT_EQ(m.m_Rows.RowCount(), 3);
}

}  // namespace
