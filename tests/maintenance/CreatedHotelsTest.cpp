// Database hotels created from site hotels: the create body, the new hotel in the loaded data, and
// the rows that stay when the service created nothing.
#include <gtest/gtest.h>

#include "foundation/NameValue.h"
#include "maintenance/HotelMaintenanceModel.h"
#include "tests/maintenance/HotelMaintenanceFixture.h"

namespace {

using namespace rf::hotelmaint;
using rf::test::ColumnTexts;

// Builds on the shared maintenance fixture and adds one reader for what the create script was
// sent. Field looks at the last request only, so a test that creates several hotels has to go
// through SentBodies itself.
class CreatedHotels : public rf::test::HotelMaintenanceTest {
protected:
    // The field of the last create body.
    std::string Field(const std::string& name) {
        const std::vector<std::string> bodies = SentBodies("Hotel_CreateResult.asp");
        // The two bracketed texts keep a request that was not sent apart from a field that was not
        // in it, and both apart from a field sent empty, such as Alias2 below.
        if (bodies.empty()) return "(none)";
        const std::string& body = bodies.back();
        // The added '&' lets the first field match like the others and keeps a name from matching
        // the tail of a longer one. It also shifts positions by one, so the index of the '&' is
        // the index of the name in body. With "A=1&B=2" and "B", at is 4 and the value starts at 4
        // + 1 + 1 = 6.
        const std::size_t at = ("&" + body).find("&" + name + "=");
        if (at == std::string::npos) return "(absent)";
        const std::size_t start = at + name.size() + 1;
        // For the last field find gives npos. The length is then far too large, and substr cuts it
        // at the end of the body.
        return body.substr(start, body.find('&', start) - start);
    }
};

TEST_F(CreatedHotels, CreateNewHotelSendsTheBoxesAndAddsTheHotelItsServiceNames) {
    // Site 17 comes back twice below: as the field Alias17 of the request and as the first half of
    // the alias key "17-4711".
    Unknown("HotelName=x|Alias=Bell+Book Inn|Address=x|TravelSiteID=17");
    Unknown("HotelName=y|Alias=Other|Address=y");
    HotelMaintenanceModel& m = Open();
    Answers("Hotel_CreateResult.asp", {200, "Created.<br>HotelID=4711.\r\n"});
    SelectRow("Bell+Book Inn");
    m.m_strHotelName = "bell and book inn";
    m.m_strAddress = "12 bell &amp; book & candle way";
    // The leading word is dropped from the city, and the rest is capitalised to "Las Vegas".
    m.m_strCity = "Netrate las vegas";
    m.m_strState = "";
    m.m_strZip = "89109";
    m.m_strCountry = "";
    m.m_nRating = 9;
    m.CreateHotelFromAlias();

    // Field returns the text still encoded: '+' is a space here, while a real plus sign shows as
    // %2B.
    EXPECT_EQ(Field("HotelName"), "Bell+And+Book+Inn");
    EXPECT_EQ(Field("HotelAddress"), "12+Bell+And+Book+And+Candle+Way");
    EXPECT_EQ(Field("HotelCity"), "Las+Vegas");
    EXPECT_EQ(Field("HotelState"), "n%2Fa");
    EXPECT_EQ(Field("HotelCountry"), "n%2Fa");
    EXPECT_EQ(Field("HotelFax"), "n%2Fa");
    EXPECT_EQ(Field("HotelClass"), "0");             // a rating outside 0..5 goes as 0
    EXPECT_EQ(Field("Alias17"), "Bell%2BBook+Inn");  // the '+' of the site's name survives
    EXPECT_EQ(Field("Alias2"), "");
    EXPECT_EQ(Field("UserID"), "2004");

    const CNameValue* hotel = hotels.FindByInt("HotelID", 4711);
    ASSERT_NE(hotel, nullptr);
    EXPECT_EQ(hotel->Get("Name"), "Bell And Book Inn");
    EXPECT_EQ(hotel->Get("LocalPhone"), "n/a");
    EXPECT_EQ(hotel->Get("UseHotel"), "TRUE");
    EXPECT_EQ(hotel->GetInt("LocationID"), 1);
    // The alias map is keyed by site and hotel, the lookup by site, location and alias. Only the
    // first is filled by the create.
    EXPECT_EQ(aliasMap.Get("17-4711"), "Bell+Book Inn");
    EXPECT_FALSE(aliasLookup.Exists("17-1-Bell+Book Inn"));  // learnt when the lookup is built again
    // The new hotel's row among the names, the site hotel's row gone, the next one chosen.
    EXPECT_EQ(ColumnTexts(m.m_Hotels, kColName),
              (std::vector<std::string>{"Aria Lane Hotel", "Bell And Book Inn", "Desert Inn North", "Desert Inn South",
                                        "Golden Palm Inn", "Silver Mesa Resort"}));
    EXPECT_EQ(ColumnTexts(m.m_Rows, kColAlias), (std::vector<std::string>{"Other"}));
    EXPECT_EQ(m.m_Rows.SelectedRow(), 0);
    EXPECT_TRUE(m.m_Changes.changed);
}

TEST_F(CreatedHotels, ARowStaysWhenTheServiceNamesNoNewHotel) {
    struct Case {
        long status;
        const char* reply;
    } cases[] = {{200, "Hotel created.\r\n"}, {200, "HotelID=x.\r\n"}, {500, "HotelID=12."}};
    // The hotels are deliberately not reset between cases. One added by mistake would push the
    // count past six in its own case and in those after it.
    for (const Case& c : cases) {
        ClearAnswers();
        unknown.DeleteAll();
        view.told.clear();
        Unknown("HotelName=New Inn|Alias=New Inn|Address=5 A St");
        Unknown("HotelName=Second Inn|Alias=Second Inn|Address=6 A St");
        HotelMaintenanceModel& m = Open();
        // Each reply misses in its own way: no ID at all, an ID that is no number, and a usable ID
        // under a failing status.
        Answers("Hotel_CreateResult.asp", {c.status, c.reply});
        m.CreateHotelFromAlias();
        EXPECT_EQ(m.m_Rows.RowCount(), 2) << c.reply;
        EXPECT_EQ(m.m_Rows.SelectedRow(), 1) << c.reply;  // the next row is chosen
        EXPECT_EQ(hotels.GetCount(), 6u) << c.reply;
        EXPECT_EQ(view.told.size(), 1u) << c.reply;
    }
}

TEST_F(CreatedHotels, CreateNewHotelRefusesANameTheListHasAndAnEmptyOne) {
    Unknown("HotelName=Golden Palm Inn|Alias=GP|Address=1 A St");
    HotelMaintenanceModel& m = Open();
    // The name differs from the listed "Golden Palm Inn" in case alone and still counts as taken.
    // The message quotes it as typed.
    m.m_strHotelName = "GOLDEN palm inn";
    m.CreateHotelFromAlias();
    m.m_strHotelName = "";
    m.CreateHotelFromAlias();
    EXPECT_EQ(view.told,
              (std::vector<std::string>{
                  "Hotel already exists|The hotel \"GOLDEN palm inn\" already exists.  Please change the name.",
                  "Error|Hotel name is missing."}));
    EXPECT_TRUE(Sent("Hotel_CreateResult.asp").empty());
}

TEST_F(CreatedHotels, CreateAllMakesAHotelOfEveryRowAndKeepsThoseNotCreated) {
    Unknown("HotelName=Zed Inn|Alias=Zed|Address=12 bell &amp; book & candle way|Class=7");
    Unknown("HotelName=Alpha Inn|Alias=Alpha|Address=|City=|Class=2");
    Unknown("HotelName=|Alias=Nameless|Address=3 C St");
    HotelMaintenanceModel& m = Open();
    // One refusal is queued. The first run uses it up and sends nothing; the second run goes ahead
    // without another answer being set.
    view.answers = {false};
    m.CreateAllHotels();
    EXPECT_TRUE(Sent("Hotel_CreateResult.asp").empty());

    // These answers are matched by text in the body, not by script name, so two requests to the
    // same script can get different replies.
    Answers("HotelName=Alpha", {200, "HotelID=5002."});
    Answers("HotelName=Zed", {500, "Error"});
    m.CreateAllHotels();
    // Alpha was created; Zed failed and the nameless row was passed over: both stay.
    const std::vector<std::string> bodies = SentBodies("Hotel_CreateResult.asp");
    ASSERT_EQ(bodies.size(), 2u);
    // Alpha is sent first although Zed was added first.
    EXPECT_NE(bodies[0].find("&HotelAddress=n%2Fa&HotelCity=n%2Fa&"), std::string::npos);
    // Here only the "&amp;" becomes "And", while the bare '&' is kept and encoded. The single
    // create above turns both into "And".
    EXPECT_NE(bodies[1].find("&HotelAddress=12+Bell+And+Book+%26+Candle+Way&"), std::string::npos);
    EXPECT_NE(bodies[1].find("&HotelClass=0&"), std::string::npos);
    EXPECT_NE(bodies[0].find("&HotelClass=2&"), std::string::npos);
    EXPECT_EQ(ColumnTexts(m.m_Rows, kColAlias), (std::vector<std::string>{"Nameless", "Zed"}));
    EXPECT_EQ(unknown.GetCount(), 2u);
    ASSERT_NE(hotels.FindByInt("HotelID", 5002), nullptr);
    // "Alpha Inn" sorts ahead of "Aria Lane Hotel", so the new hotel takes row 0.
    EXPECT_EQ(m.m_Hotels.CellText(0, kColName), "Alpha Inn");
    EXPECT_EQ(view.told.size(), 1u);  // the failure, once at the end
    EXPECT_TRUE(m.m_Changes.changed);
}

}  // namespace
