// A main dialog with the side-by-side grid over location 7 of tests/fixtures/results/location-7.txt:
// hotels 101 "Grand Plaza", 102 "Riverside Inn", 103 "Old Mill Lodge" (disabled), 104 "Grand
// Plaza" (a second hotel of the same name), searched on site 17 (slot 0) and site 2 (slot 1).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "shell/results/HotelRatesModel.h"
#include "search/SiteSearch.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"

// Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty string,
// not an error.
inline std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(RF_FIXTURES_DIR) + "/results/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The order of the members matters: dlg takes the address of view and rates that of dlg, and
// members are built in the order they are declared.
struct ResultsWorld {
    rf::RecordingView view;
    CRoomfinchDlg dlg{&view};
    HotelRatesModel rates{&dlg};

    ResultsWorld() {
        dlg.m_pRatesTab = &rates;
        auto location = std::make_unique<CNameValue>();
        location->SetInt("LocationID", 7);
        location->SetBool("NeedsUpdating", 1);
        dlg.LocationList.Add(std::move(location));
        EXPECT_TRUE(dlg.ApplyLocationBody(7, 2.06, ReadFixture("location-7.txt")));
        dlg.m_nLocationID = 7;
        dlg.m_strCity = "Springfield";
        // Columns 0 to 8 are fixed and 9 and 10 belong to the sites, so slot k is shown in column
        // 9 + k: site 2, in slot 1, appears in column 10.
        for (int c = 0; c < 11; ++c) rates.m_List.InsertColumn(c, c < 9 ? "fixed" : "site");
        dlg.SiteColumns.SetInt("17", 0);
        dlg.SiteColumns.SetInt("2", 1);
        // Two nights, to agree with the offers that Offer builds.
        rates.m_nNights = 2;
        rates.m_nSiteColumns = 2;
    }

    // An offer of two nights: subtotal = total - taxes in two equal nightly rates.
    static std::unique_ptr<HOTEL_ROOM_INFO> Offer(int site, const std::string& name, double total, double taxes = 0) {
        // A total of 250 with taxes of 50 gives a subtotal of 200 and nightly rates of 100 and
        // 100.
        auto rec = std::make_unique<HOTEL_ROOM_INFO>();
        rec->nTravelSiteID = site;
        rec->szHotelName = name;
        rec->nNights = 2;
        rec->dTaxes = taxes;
        rec->dSubtotal = total - taxes;
        rec->dTotal = total;
        rec->pNightlyRates = {rec->dSubtotal / 2, rec->dSubtotal / 2};
        rec->pszBooking = "http://book.test/" + std::to_string(site);
        return rec;
    }
    // Hands the offer over to the dialog, which matches it to a hotel by name as it would a real
    // one. Results and cells are read back afterwards through the helpers below.
    void Merge(int site, const std::string& name, double total, double taxes = 0) {
        dlg.MergeHotelRate(Offer(site, name, total, taxes));
    }

    // Null while the table holds no result for the hotel, so a test that dereferences it must have
    // merged a matching offer first.
    const HotelResult* Result(int hotelId) const { return dlg.ResultTable.Find(hotelId); }
    // Head and chain totals of a slot: "200|250,300".
    std::string Slot(int hotelId, int k) const {
        const HotelResult* r = Result(hotelId);
        // "none" means no result or a slot number out of range. A slot with a head but no chain
        // ends in the bar.
        if (!r || !r->Slot(k)) return "none";
        std::string out = rf::FormatDouble(r->Slot(k)->dTotal, 2) + "|";
        for (const SiteRate* p = r->Slot(k)->pNext.get(); p; p = p->pNext.get()) {
            out += rf::FormatDouble(p->dTotal, 2);
            if (p->pNext) out += ",";
        }
        return out;
    }
    // Rows are found by the hotel id stored as item data, so tests do not depend on the grid's
    // sort order.
    int Row(int hotelId) const { return rates.m_List.FindRowByItemData(hotelId); }
    std::string Cell(int hotelId, int column) const { return rates.m_List.CellText(Row(hotelId), column); }
};

// ResultsWorld is a separate base so that it can also be built on its own, outside a TEST_F. Each
// TEST_F gets a fresh world.
struct ResultsFixture : ResultsWorld, ::testing::Test {};
