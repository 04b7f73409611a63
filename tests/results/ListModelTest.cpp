/*
 * Checks how a list model keeps its rows, what it reports to its observer and how Look decides a
 * cell's fill, ink and button. A row is tied to its hotel or record by item data, which stays with
 * the row through inserts, deletes and sorts. Look takes its prices from the result table, a price
 * source, a record callback or the cell's own text, depending on how the list is set up. Several
 * tests change results, flags or the selection between two calls and expect the next Look to
 * follow, so a look must not be kept from an earlier call.
 */
#include <gtest/gtest.h>

#include "foundation/NameValue.h"
#include "results/ListModel.h"
#include "results/ResultTable.h"

namespace {

struct CountingObserver : ListModelObserver {
    // inserted and deleted add up rows, whereas cells and resets count calls.
    int inserted = 0, deleted = 0, cells = 0, resets = 0;
    void RowsInserted(int, int n) override { inserted += n; }
    void RowsDeleted(int, int n) override { deleted += n; }
    void CellChanged(int, int) override { ++cells; }
    void RowsReset() override { ++resets; }
};

// The side-by-side grid with two site columns over one hotel.
struct GridFixture {
    // Declared before the grid, so it is destroyed after the grid that points to it.
    HotelResultTable table;
    ListModel grid;
    // Points to the result inside the table; the tests change prices through it after the grid is
    // set up.
    HotelResult* r = nullptr;

    GridFixture() {
        // Columns 9 and 10 belong to the two sites, pSiteRates[0] and pSiteRates[1]; column 7
        // shows the best total.
        for (int c = 0; c < 11; ++c) grid.InsertColumn(c, "c");
        grid.m_bHighlightRows = true;
        grid.SetResultRows(&table);
        r = &table.Add(HotelResult::Make(1, 2, 1));
        r->pSiteRates[0].dTotal = 100.0;
        // 0.004 above the lowest price, close enough to count as a tie with the first site.
        r->pSiteRates[1].dTotal = 100.004;
        r->dLowestPrice = 100.0;
        r->dHighestPrice = 100.004;
        // The item data is the HotelID that leads from the row to its result. It is 1 on purpose,
        // the value that marks the cheapest row in the plain lists.
        int row = grid.AppendRow("Hotel", 1);
        grid.SetCellText(row, 7, "$100.00");
        grid.SetCellText(row, 8, "");
        grid.SetCellText(row, 9, "$100.00");
        grid.SetCellText(row, 10, "$100.00");
    }
};

}  // namespace

TEST(ListModel, RowsAreFoundByItemDataThroughInsertsDeletesAndSorts) {
    ListModel list;
    list.InsertColumn(0, "Hotel");
    CountingObserver obs;
    list.SetObserver(&obs);
    for (int id = 1; id <= 5; ++id) list.AppendRow("h" + std::to_string(id), id * 10);
    EXPECT_EQ(list.FindRowByItemData(30), 2);
    list.InsertRow(0, "first", 99);
    // The insert at the top moves item 30 from row 2 to row 3, so a position found earlier may not
    // be reused.
    EXPECT_EQ(list.FindRowByItemData(30), 3);
    EXPECT_EQ(list.FindRowByItemData(99), 0);
    list.DeleteRow(0);
    EXPECT_EQ(list.FindRowByItemData(99), -1);
    list.SetSelectedRow(list.FindRowByItemData(20));
    // Sorts in descending order: item 20 goes from row 1 to row 3. Comparing instead of
    // subtracting avoids squeezing a 64-bit difference into an int.
    list.SortByItemData([](std::int64_t a, std::int64_t b) { return a > b ? -1 : (a < b ? 1 : 0); });
    EXPECT_EQ(list.FindRowByItemData(50), 0);
    EXPECT_EQ(list.CellText(list.FindRowByItemData(20), 0), "h2");
    EXPECT_EQ(list.SelectedRow(), list.FindRowByItemData(20));  // the selection follows its row
    // Five appended rows and the one inserted at the top.
    EXPECT_EQ(obs.inserted, 6);
    EXPECT_EQ(obs.deleted, 1);
    // The sort is reported as a single reset, not as rows deleted and inserted.
    EXPECT_EQ(obs.resets, 1);
}

TEST(ListModel, CellTextsOutOfRangeAreEmptyAndUnchangedTextsAreNotReported) {
    ListModel list;
    list.InsertColumn(0, "a");
    list.InsertColumn(1, "b");
    CountingObserver obs;
    list.SetObserver(&obs);
    int row = list.AppendRow("x");
    EXPECT_EQ(list.CellText(row, 1), "");
    EXPECT_EQ(list.CellText(5, 0), "");
    EXPECT_FALSE(list.SetCellText(row, 2, "no such column"));
    EXPECT_TRUE(list.SetCellText(row, 1, "y"));
    // True says that the cell exists, not that its text changed: the same text again succeeds but
    // is not reported, so the count stays at 1.
    EXPECT_TRUE(list.SetCellText(row, 1, "y"));
    EXPECT_EQ(obs.cells, 1);
    list.DeleteColumn(0);
    // The texts move with their columns: "y" was in column 1 and is now in column 0.
    EXPECT_EQ(list.CellText(row, 0), "y");
}

TEST(ListModel, GridColoursCheapestCellsAndButtons) {
    GridFixture f;
    EXPECT_TRUE(f.grid.Look(0, 1).button);
    EXPECT_TRUE(f.grid.Look(0, 3).button);
    EXPECT_EQ(f.grid.Look(0, 7).fill, CellFill::Green);
    EXPECT_EQ(f.grid.Look(0, 8).fill, CellFill::LightBlue);
    // A tie within 0.01 makes both site cells yellow.
    EXPECT_EQ(f.grid.Look(0, 9).fill, CellFill::Yellow);
    EXPECT_EQ(f.grid.Look(0, 10).fill, CellFill::Yellow);
    // Now 0.02 above the lowest price and no longer a tie. The cell's text is still "$100.00", so
    // the colour follows the result and not the text.
    f.r->pSiteRates[1].dTotal = 100.02;
    EXPECT_EQ(f.grid.Look(0, 10).fill, CellFill::Window);
    // A HotelID of 1 is not the yellow-row mark of the plain lists.
    EXPECT_EQ(f.grid.Look(0, 0).fill, CellFill::Window);
    // Selected: the row takes the highlight, the coloured cells keep black text.
    f.grid.SetSelectedRow(0);
    EXPECT_EQ(f.grid.Look(0, 0).fill, CellFill::Highlight);
    EXPECT_EQ(f.grid.Look(0, 0).ink, CellInk::HighlightText);
    EXPECT_EQ(f.grid.Look(0, 9).ink, CellInk::Black);
    // No best price: no green cell.
    f.r->dLowestPrice = 0;
    // The row is still selected, so without the green the cell falls back to the highlight and not
    // to the window colour.
    EXPECT_EQ(f.grid.Look(0, 7).fill, CellFill::Highlight);
    // Without the highlight flag: no buttons and no colours.
    f.grid.m_bHighlightRows = false;
    EXPECT_FALSE(f.grid.Look(0, 1).button);
}

TEST(ListModel, PricesOutsideTheRangeAreGreyOnlyAboveTen) {
    GridFixture f;
    f.grid.m_dRangeMin = 50;
    f.grid.m_dRangeMax = 90;
    // 100 lies above the maximum of 90.
    EXPECT_EQ(f.grid.Look(0, 9).ink, CellInk::Grey);
    EXPECT_EQ(f.grid.Look(0, 8).ink, CellInk::Grey);  // judged on the best-total text
    f.grid.m_dRangeMax = 10;
    // A maximum of 10 switches the range off, otherwise 100 would still be grey.
    EXPECT_EQ(f.grid.Look(0, 9).ink, CellInk::Black);

    ListModel list;
    list.InsertColumn(0, "p");
    list.m_dRangeMin = 20;
    list.m_dRangeMax = 30;
    struct Case {
        // With no result table or source the price is read from the text: a currency sign first,
        // then the first digit at positions 1 to 3. "$HK40.00" reads as 40, above 30. The euro and
        // pound texts are split in two because a hex escape would otherwise take in the digits
        // after it.
        const char* text;
        CellInk ink;
    } cases[] = {
        {"$ 12", CellInk::Grey},  // first digit at position 2
        {"$25.00", CellInk::Black},
        {"$HK40.00", CellInk::Grey},  // digit at position 3
        {"\x80"
         "25.00",
         CellInk::Black},  // euro sign
        {"\xA3"
         "31.00",
         CellInk::Grey},             // pound sign
        {"A31.00", CellInk::Black},  // no currency sign: never grey
        {"$abcd", CellInk::Grey},    // no digit at 1..3 reads as 0
        {"", CellInk::Black},
    };
    for (const Case& c : cases) {
        list.DeleteAllRows();
        list.AppendRow(c.text);
        EXPECT_EQ(list.Look(0, 0).ink, c.ink) << c.text;
    }
}

TEST(ListModel, DetailListMarksRowsAndReadsItsPriceSource) {
    HotelResultTable table;
    HotelResult& r = table.Add(HotelResult::Make(3, 2, 1));
    r.pSiteRates[0].dTotal = 15;
    r.pSiteRates[1].dTotal = 60;
    ListModel detail;
    detail.InsertColumn(0, "Website");
    detail.InsertColumn(1, "Total");
    detail.m_bHighlightRows = true;
    // In this list item data 1 marks the cheapest row, which Look paints yellow; it is not a
    // HotelID.
    detail.AppendRow("site 0", 1);
    detail.AppendRow("site 1", 0);
    detail.SetCellText(0, 1, "$99.00");  // the text is not what counts with a source
    detail.SetCellText(1, 1, "$99.00");
    detail.m_dRangeMin = 20;
    detail.m_dRangeMax = 50;
    // 3 is the HotelID whose result supplies the prices; the row number picks the site, so row 1
    // reads pSiteRates[1].
    detail.SetPriceSource(&table, 3);
    EXPECT_EQ(detail.Look(0, 0).fill, CellFill::Yellow);
    EXPECT_EQ(detail.Look(0, 1).ink, CellInk::Grey);  // 15 below the range
    EXPECT_EQ(detail.Look(1, 1).ink, CellInk::Grey);  // 60 above it
    r.pSiteRates[1].dTotal = 40;
    // 40 is inside 20 to 50. The text "$99.00" would have kept the cell grey.
    EXPECT_EQ(detail.Look(1, 1).ink, CellInk::Black);
    detail.SetSelectedRow(0);
    EXPECT_TRUE(detail.Look(0, 0).selectedFrame);
    EXPECT_EQ(detail.Look(1, 0).fill, CellFill::Window);
}

TEST(ListModel, BookModeHasItsButtonInColumnZero) {
    ListModel rooms;
    rooms.InsertColumn(0, "Book");
    rooms.InsertColumn(1, "Room");
    rooms.m_bBookMode = true;
    rooms.m_bHighlightRows = true;
    rooms.AppendRow("", 1);  // the cheapest room
    rooms.AppendRow("", 0);
    EXPECT_TRUE(rooms.Look(0, 0).button);
    // In the side-by-side grid column 1 is a button; here it is an ordinary cell and takes the
    // row's yellow.
    EXPECT_FALSE(rooms.Look(0, 1).button);
    EXPECT_EQ(rooms.Look(0, 1).fill, CellFill::Yellow);
    EXPECT_EQ(rooms.Look(1, 1).fill, CellFill::Window);
}

// The batch lists: a cell is yellow where the row's figure lies within 0.01 of its cheapest price
// (only while that is above 0); no price greying in these modes.
TEST(ListModel, BatchTotalsAndAveragesMarkTheCheapestFigure) {
    CNameValue priced, unpriced;
    priced.SetDouble("CheapestPrice", 120.0);
    priced.SetDouble("TravelwebTotal", 120.004);
    priced.SetDouble("ExpediaTotal", 130.0);
    priced.SetDouble("HRNTotal", 120.0);
    priced.SetDouble("ExpediaAverage", 120.0);
    // 0.02 below the cheapest price: the tolerance of 0.01 holds in both directions.
    priced.SetDouble("TravelocityAverage", 119.98);
    unpriced.SetDouble("CheapestPrice", 0);
    // Equal to its cheapest price, yet not to be marked, because that price is 0.
    unpriced.SetDouble("TravelwebTotal", 0);
    const auto recordOf = [&](std::int64_t id) -> const CNameValue* {
        // Row 4 of the cases gets null here and must stay unmarked.
        return id == 2 ? &priced : id == 3 ? &unpriced : nullptr;
    };

    struct Case {
        bool totals;
        // The item data passed to recordOf, not a position; the list has a single row, at 0.
        std::int64_t row;
        int column;
        bool yellow;
    };
    const Case cases[] = {
        {true, 2, 16, true},    {true, 2, 22, false},   {true, 2, 27, true},   {true, 2, 15, false},
        {true, 3, 16, false},   {true, 4, 16, false},   {false, 2, 15, true},  {false, 2, 17, false},
        {false, 2, 16, false},  {false, 2, 22, false},
    };
    for (const Case& c : cases) {
        ListModel list;
        // Enough columns for the highest one tested, 27.
        for (int col = 0; col < 28; ++col) list.InsertColumn(col, "c");
        list.m_bTotalsMode = c.totals;
        // Exactly one of the two modes is on. Column 15 is yellow with the averages but not with
        // the totals, so the mode decides which figure a column stands for.
        list.m_bAveragesMode = !c.totals;
        list.m_dRangeMin = 200;  // a range that would grey every price in the other modes
        list.m_dRangeMax = 300;
        list.SetRecordRows(recordOf);
        list.AppendRow("", c.row);
        // The same text goes into the unmarked cells too, so it cannot be what makes a cell
        // yellow.
        list.SetCellText(0, c.column, "$120.00");
        const CellLook look = list.Look(0, c.column);
        EXPECT_EQ(look.fill == CellFill::Yellow, c.yellow) << c.totals << " row " << c.row << " column " << c.column;
        EXPECT_EQ(look.ink, CellInk::Black) << "no greying, column " << c.column;
        EXPECT_FALSE(look.button);
    }
}
