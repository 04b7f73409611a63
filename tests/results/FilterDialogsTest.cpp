// The filter dialogs' models and the Select Output File dialog's: what OK accepts and refuses,
// what each list shows and what OK and Cancel leave in the records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/TimeValue.h"
#include "results/FilterDialogs.h"
#include "results/SelectOutputFile.h"
#include "tests/platform/TestHelper.h"

namespace {

// Builds one record from "Key=Value" pairs separated by '|', so a value may hold blanks and "&&".
// The caller owns the record until Add takes the pointer; the tests then reach it through the list
// or map.
std::unique_ptr<CNameValue> Record(const char* assignments) {
    auto r = std::make_unique<CNameValue>();
    r->ParseAssignments(assignments, '|');
    return r;
}

}  // namespace

TEST(PriceFilter, WhatOkAcceptsAndRefuses) {
    struct Case {
        // The texts as typed. Both 0 and 99999 pass while -1 and 100000 are refused, as are an
        // empty text, trailing letters, inf and nan.
        const char *min, *max;
        bool accepted;
        // Just the refusal for a minimum above the maximum carries a caption; for a text that is
        // no valid price the caption must be empty.
        const char* caption;  // of the refusal
        // The edit that gets the focus after a refusal; the 0 of the accepted cases is not
        // compared.
        int focus;
    } cases[] = {
        {"50", "0", false, "Invalid Price Limits", rf::PriceFilterModel::IDC_MIN},  // no limits are 0 and 0
        {"0", "0", true, "", 0},                                                    // the filter off
        {"75", "75", true, "", 0},                                                  // equal limits
        {" 10.5 ", "200", true, "", 0},
        {"abc", "100", false, "", rf::PriceFilterModel::IDC_MIN},
        {"10", "12x", false, "", rf::PriceFilterModel::IDC_MAX},
        {"", "100", false, "", rf::PriceFilterModel::IDC_MIN},
        {"-1", "100", false, "", rf::PriceFilterModel::IDC_MIN},
        {"0", "100000", false, "", rf::PriceFilterModel::IDC_MAX},
        {"0", "99999", true, "", 0},
        {"0", "inf", false, "", rf::PriceFilterModel::IDC_MAX},
        {"nan", "10", false, "", rf::PriceFilterModel::IDC_MIN},
    };
    for (const Case& c : cases) {
        rf::PriceFilterModel m;
        // 1 and 2 are the result of no accepted case, so a refusal that stored either limit would
        // show below.
        m.m_dMinPrice = 1;
        m.m_dMaxPrice = 2;
        const rf::FilterRefusal r = m.OnOK(c.min, c.max, true);
        // The returned refusal tests true when OK is turned down, hence !r for accepted.
        EXPECT_EQ(!r, c.accepted) << c.min << " / " << c.max;
        if (c.accepted) {
            // Blanks around a number do no harm: " 10.5 " is stored as 10.5.
            EXPECT_EQ(m.m_dMinPrice, rf::LeadingDouble(c.min));
            EXPECT_EQ(m.m_dMaxPrice, rf::LeadingDouble(c.max));
            EXPECT_EQ(m.m_bHideOutside, 1);
        } else {
            EXPECT_EQ(r.caption, c.caption) << c.min << " / " << c.max;
            EXPECT_EQ(r.focusId, c.focus) << c.min << " / " << c.max;
            EXPECT_FALSE(r.text.empty());
            EXPECT_EQ(m.m_dMinPrice, 1);  // nothing taken
            EXPECT_EQ(m.m_dMaxPrice, 2);
        }
    }
    rf::PriceFilterModel m;
    EXPECT_EQ(m.OnOK("50", "0", false).text, "The minimum price limit must be less than the maximum price limit.");
    // Prices go into the edits without padding zeros: 150 gives "150", not "150.00".
    EXPECT_EQ(rf::PriceFilterModel::PriceText(150), "150");
    EXPECT_EQ(rf::PriceFilterModel::PriceText(99.5), "99.5");
}

TEST(DistanceFilter, TextsAndValues) {
    ASSERT_EQ(rf::DistanceFilterModel::Choices().size(), 17u);
    struct Case {
        // Each case is a round trip: the stored limit picks a list position, and OK turns that
        // position back into a limit. For 2.5 that is "2.50 miles" and 2.5 again, while -3 has no
        // entry and comes back as 0.
        double stored;
        const char* shown;
        double afterOk;
    } cases[] = {
        {2.5, "2.50 miles", 2.5}, {10, "10.00 miles", 10}, {1, "1.00 mile", 1}, {0.25, "0.25 miles", 0.25},
        {7, "Any Distance", 0},  // a limit not in the list shows as Any and becomes 0
        {0, "Any Distance", 0},  {-3, "Any Distance", 0},   {25, "25.00 miles", 25},
    };
    for (const Case& c : cases) {
        rf::DistanceFilterModel m;
        m.m_dDistance = c.stored;
        // Has to run after m_dDistance is set, since it derives m_nSelected from it.
        m.OnInitDialog();
        EXPECT_EQ(rf::DistanceFilterModel::Choices()[static_cast<std::size_t>(m.m_nSelected)], c.shown) << c.stored;
        m.OnOK();
        EXPECT_EQ(m.m_dDistance, c.afterOk) << c.stored;
    }
}

TEST(NameFilter, KeywordsTrimmedLimitedAndCleared) {
    rf::NameFilterModel m;
    // False means no refusal. Keywords keep their places when a neighbour is blank: "Inn" stays
    // third and does not move up into the empty second place.
    EXPECT_FALSE(m.OnOK({"  Plaza ", "   ", "\tInn", ""}));
    EXPECT_EQ(m.m_strKeyword, (std::array<std::string, 4>{"Plaza", "", "Inn", ""}));
    // A keyword over 64 characters is refused, at its own edit, and nothing is taken.
    const rf::FilterRefusal r = m.OnOK({"a", "b", std::string(65, 'x'), "d"});
    EXPECT_TRUE(r);
    // The focus id is the first edit's id plus the keyword's index, so the ids of the keyword
    // edits have to stay consecutive.
    EXPECT_EQ(r.focusId, rf::NameFilterModel::IDC_KEYWORD1 + 2);
    // "a" and "b" were valid, yet the old "Plaza" is still there: the keywords are checked before
    // the first one is stored.
    EXPECT_EQ(m.m_strKeyword[0], "Plaza");
    // Exactly 64 characters is still within the limit.
    EXPECT_FALSE(m.OnOK({std::string(64, 'x'), "", "", ""}));
    m.OnClear();
    EXPECT_FALSE(m.OnOK(m.m_strKeyword));
    EXPECT_EQ(m.m_strKeyword, (std::array<std::string, 4>{}));
}

TEST(AmenitiesFilter, OkCommitsCancelLeavesAndNoAmenityData) {
    CNameValueList amenities, locations;
    amenities.Add(Record("Amenity=Pool|Description=Swimming Pool|Selected=TRUE"));
    amenities.Add(Record("Amenity=Parking|Description=Free Self Parking && Valet Parking On Site|Selected=FALSE"));
    locations.Add(Record("LocationID=1|HaveAmenities=1"));
    locations.Add(Record("LocationID=2|HaveAmenities=0"));
    int mode = 0;
    // Each call stands for opening the dialog anew. The lists and the mode outlive the models, so
    // whatever a later model sees of an earlier one went through them. The pointers and the
    // location must be set before OnInitDialog, which builds the lines from them.
    auto open = [&](int locationId) {
        rf::AmenitiesFilterModel m;
        m.m_pAmenities = &amenities;
        m.m_pLocations = &locations;
        m.m_nLocationID = locationId;
        m.m_pAmenityMode = &mode;
        m.OnInitDialog();
        return m;
    };
    rf::AmenitiesFilterModel m = open(1);
    ASSERT_EQ(m.m_Lines.size(), 2u);
    EXPECT_EQ(m.m_Lines[0].text, "Swimming Pool");
    // The first 37 characters of the description, with "&&" counted as two, end at "On"; with the
    // pair shown as one, 36 remain.
    EXPECT_EQ(m.m_Lines[1].text, "Free Self Parking & Valet Parking On");  // 37 characters, "&&" shown as "&"
    EXPECT_TRUE(m.m_Lines[0].selected);
    EXPECT_TRUE(m.m_strPrompt.empty());
    // Cancel after a change: no "Selected" changes.
    m.SelectAll(true);
    // Cancel is simply OnOK not being called. Pool was selected before, so it is Parking in the
    // next line that would show a change leaking out of the model.
    EXPECT_TRUE(amenities.GetHead()->GetBool("Selected"));
    EXPECT_FALSE(amenities.GetTail()->GetBool("Selected"));
    // OK: the lines' states and the mode go into the records and the main dialog.
    m = open(1);
    // Both lines are set opposite to their records, so OK has to write each of them.
    m.m_Lines[0].selected = false;
    m.m_Lines[1].selected = true;
    m.m_nAmenityMode = 1;
    m.OnOK();
    EXPECT_FALSE(amenities.GetHead()->GetBool("Selected"));
    EXPECT_TRUE(amenities.GetTail()->GetBool("Selected"));
    // The records outlive the dialog, so the temporary key must not stay behind in them.
    EXPECT_FALSE(amenities.GetTail()->Exists("SelectedTemp"));
    EXPECT_EQ(mode, 1);
    // A location without amenity data (or one the list lacks): nothing selected, the prompt, and OK
    // clears every selection.
    for (int location : {2, 99}) {
        // Location 2 says it has no amenities and 99 is not in the list. Parking is still TRUE
        // from the OK above when 2 opens, so its unselected line comes from the location and not
        // from the record.
        m = open(location);
        EXPECT_EQ(m.m_bHaveAmenities, 0);
        EXPECT_EQ(m.m_strPrompt, rf::AmenitiesFilterModel::kNoAmenities);
        EXPECT_FALSE(m.m_Lines[1].selected);
        m.OnOK();
        EXPECT_FALSE(amenities.GetTail()->GetBool("Selected"));
    }
}

TEST(HotelFilter, ListsTheLocationsEnabledHotelsSortedAndCommitsOnOk) {
    CNameValueMap hotels;
    // Lookup("2") below finds hotels by this key.
    hotels.SetKeyField("HotelID");
    hotels.Add(Record("HotelID=1|LocationID=7|Name=Zephyr Suites|Address=1 Main|City=Springfield|Zip=6270|Enabled=1|UseHotel=TRUE"));
    hotels.Add(Record("HotelID=2|LocationID=7|Name=apple Inn && Spa|Address=2 Main Street Northwest Corner|City=Springfield Heights|Zip=62704-1234-5678-9|Enabled=1|UseHotel=FALSE"));
    hotels.Add(Record("HotelID=3|LocationID=7|Name=Closed Lodge|Enabled=0|UseHotel=FALSE"));
    hotels.Add(Record("HotelID=4|LocationID=8|Name=Elsewhere|Enabled=1|UseHotel=FALSE"));
    CNameValueList locations;
    // Location 7 is deliberately not the first one, which keeps finding it apart from falling back
    // to the head of the list.
    locations.Add(Record("LocationID=8|Name=Other"));
    locations.Add(Record("LocationID=7|Name=Springfield"));
    rf::HotelFilterModel m;
    m.m_pHotelMap = &hotels;
    m.m_pLocations = &locations;
    m.m_nLocationID = 7;
    m.OnInitDialog();
    ASSERT_EQ(m.m_Lines.size(), 2u);
    // Sorting ignores case: by character code "Zephyr" would come before "apple". The address is
    // cut to 26 characters, the city and the zip to 16 each.
    EXPECT_EQ(m.m_Lines[0].columns, (std::array<std::string, 4>{"apple Inn & Spa", "2 Main Street Northwest Co",
                                                                 "Springfield Heig", "62704-1234-5678-"}));
    EXPECT_FALSE(m.m_Lines[0].selected);
    EXPECT_EQ(m.m_Lines[1].columns[0], "Zephyr Suites");
    EXPECT_TRUE(m.m_Lines[1].selected);
    m.SelectAll(true);
    // Together with SelectAll this reverses both stored flags, so OK must write TRUE to hotel 2
    // and FALSE to hotel 1.
    m.m_Lines[1].selected = false;
    m.OnOK();
    EXPECT_TRUE(hotels.Lookup("2")->GetBool("UseHotel"));
    EXPECT_FALSE(hotels.Lookup("1")->GetBool("UseHotel"));
    // Hotels not listed keep their flag; no working copy is left.
    EXPECT_FALSE(hotels.Lookup("3")->GetBool("UseHotel"));
    // Hotel 3 is disabled and hotel 4 belongs to another location, so neither had a line to take a
    // flag from.
    EXPECT_FALSE(hotels.Lookup("4")->GetBool("UseHotel"));
    EXPECT_FALSE(hotels.Lookup("4")->Exists("UseHotelTemp"));
    // A location the list does not hold: the first location's hotels.
    m.m_nLocationID = 55;
    // Opening again on the same model replaces the old lines; were they kept, the count below
    // would be 3.
    m.OnInitDialog();
    // The location actually listed is kept apart from the one asked for, 55.
    EXPECT_EQ(m.m_nListedLocationID, 8);
    ASSERT_EQ(m.m_Lines.size(), 1u);
    EXPECT_EQ(m.m_Lines[0].columns[0], "Elsewhere");
}

TEST(WebsiteFilter, SelectionOkRuleAndFlags) {
    CNameValueList sites;
    sites.Add(Record("TravelSiteID=17|DisplayName=Hotel Discounts|UseWebsite=FALSE"));
    sites.Add(Record("TravelSiteID=2|DisplayName=Orbitz|UseWebsite=false"));
    rf::WebsiteFilterModel m;
    m.m_pTravelSites = &sites;
    m.OnInitDialog();
    // Nothing selected, yet Ok is enabled until the first change; Ok then writes FALSE everywhere.
    EXPECT_FALSE(m.m_Lines[0].selected || m.m_Lines[1].selected);
    EXPECT_TRUE(m.m_bOkEnabled);
    // The lines are plain data, so the model learns of a direct change only through this call. It
    // enables Ok when at least one site is selected.
    m.OnSelChangeSites();
    EXPECT_FALSE(m.m_bOkEnabled);
    m.m_Lines[1].selected = true;
    m.OnSelChangeSites();
    EXPECT_TRUE(m.m_bOkEnabled);
    // SelectAll brings the Ok state up to date itself, without OnSelChangeSites.
    m.SelectAll(false);
    EXPECT_FALSE(m.m_bOkEnabled);
    m.SelectAll(true);
    EXPECT_TRUE(m.m_bOkEnabled);
    m.m_Lines[0].selected = false;
    m.OnOK();
    EXPECT_EQ(sites.GetHead()->Get("UseWebsite"), "FALSE");
    // OK writes the flags as upper-case words, replacing the "false" this record started with.
    EXPECT_EQ(sites.GetTail()->Get("UseWebsite"), "TRUE");
    // The "1" the start-up writes reads as used.
    sites.GetHead()->SetInt("UseWebsite", 1);
    m.OnInitDialog();
    EXPECT_EQ(m.m_Lines[0].text, "Hotel Discounts");
    EXPECT_TRUE(m.m_Lines[0].selected);
}

TEST(SelectOutputFile, ProposalsFormatsAndTheMissingName) {
    // The zone must be set before FromLocal converts 9:00 on March 5, so that the date in the
    // proposed name is the same on any machine.
    rf::test::ScopedEnv tz{"TZ", "America/Chicago"};
    const std::time_t march5 = CTime::FromLocal(2009, 3, 5, 9)->GetTime();
    rf::SelectOutputFileModel m;
    m.m_strFolder = "/data/rf/";
    m.OnInitDialog();
    // m_bHtml has not been touched here, so HTML is the default.
    EXPECT_EQ(m.m_strFileLabel, "Output file (.html):");
    // OK without touching the combo: format 6; an empty name is refused.
    EXPECT_FALSE(m.OnOK());
    // The refused OK has set the format all the same: it is stored even when the name is missing.
    // Unlike in the filter dialogs, OnOK returns true here when it accepts.
    EXPECT_EQ(m.m_nExportFormat, rf::kByDateHotelsAcross);
    struct Case {
        int html;
        const char* typed;
        // An empty name gives the folder, the dated name and the extension. A typed name keeps its
        // own path and gets the chosen format's extension: "/tmp/a.html.csv" loses both endings
        // before ".csv" is added, and "report" gets no folder.
        const char* proposed;
    } cases[] = {
        {1, "", "/data/rf/Roomfinch Pricing Data 03-05-2009.html"},
        {0, "", "/data/rf/Roomfinch Pricing Data 03-05-2009.csv"},
        {1, "/tmp/out.csv", "/tmp/out.html"},
        {0, "/tmp/a.html.csv", "/tmp/a.csv"},
        {1, "report", "report.html"},
    };
    for (const Case& c : cases) {
        m.m_bHtml = c.html;
        m.m_strFileName = c.typed;
        const auto request = m.BrowseRequest(march5);
        EXPECT_EQ(request.fileName, c.proposed) << c.typed;
        EXPECT_EQ(request.defaultExtension, c.html ? ".html" : ".csv");
        // The folder stays m_strFolder even where the typed name points to /tmp.
        EXPECT_EQ(request.folder, "/data/rf/");
    }
    m.m_bHtml = 0;
    // The label is worked out when the dialog opens, so it has to be opened again after m_bHtml
    // changes.
    m.OnInitDialog();
    EXPECT_EQ(m.m_strFileLabel, "Output file (.csv):");
    // Each position stands for its layout's format.
    const int formats[7] = {0, 1, 5, 6, 2, 3, 4};
    // Without a name each OnOK below would be refused.
    m.m_strFileName = "x.csv";
    for (int i = 0; i < 7; ++i) {
        m.m_nSelectedLayout = i;
        EXPECT_TRUE(m.OnOK());
        EXPECT_EQ(m.m_nExportFormat, formats[i]);
    }
}
