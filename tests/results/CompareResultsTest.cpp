#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/ListModel.h"
#include "results/ResultSort.h"
#include "results/ResultTable.h"

namespace {

// A grid over a table of four hotels; sorting returns the names in row order.
struct SortFixture {
    HotelResultTable table;
    ListModel grid;

    SortFixture() { grid.SetResultRows(&table); }

    HotelResult& Add(int id, std::string name) {
        auto r = HotelResult::Make(id, 2, 1);
        r->szName = std::move(name);
        HotelResult& ref = table.Add(std::move(r));
        grid.AppendRow(ref.szName, id);
        return ref;
    }
    std::string Sorted(int column, bool ascending) {
        grid.m_nSortColumn = column;
        grid.m_bSortAscending = ascending;
        SortResultRows(grid);
        std::string out;
        for (int i = 0; i < grid.RowCount(); ++i) out += grid.CellText(i, 0).substr(0, 1);
        return out;
    }
};

}  // namespace

TEST(CompareResults, NullArgumentsAndButtonColumnsCompareEqual) {
    ListModel list;
    HotelResult a, b;
    a.szName = "a";
    b.szName = "b";
    EXPECT_EQ(CompareResults(nullptr, &b, &list), 0);
    EXPECT_EQ(CompareResults(&a, &b, nullptr), 0);
    for (int col : {1, 2, 3}) {
        list.m_nSortColumn = col;
        EXPECT_EQ(CompareResults(&a, &b, &list), 0);
    }
    list.m_nSortColumn = 0;
    EXPECT_LT(CompareResults(&a, &b, &list), 0);
}

TEST(CompareResults, ColumnsAndDirections) {
    SortFixture f;
    f.grid.InsertColumn(0, "Hotel");
    HotelResult& a = f.Add(1, "alpha");
    HotelResult& b = f.Add(2, "Bravo");
    HotelResult& c = f.Add(3, "charlie");
    HotelResult& d = f.Add(4, "delta");
    // Stars: b and c tie (fall back to names).
    a.nStars = 5, b.nStars = 2, c.nStars = 2, d.nStars = 0;
    // Cities: d has none.
    a.szCity = "Zed", b.szCity = "alpha", c.szCity = "Alpha", d.szCity = "";
    // Distances: c unknown.
    a.dDistance = 3, b.dDistance = 1, c.dDistance = -1, d.dDistance = 1;
    // Best price: d has none; savings: a and d none.
    a.dLowestPrice = 100, a.dHighestPrice = 100;
    b.dLowestPrice = 80, b.dHighestPrice = 120;
    c.dLowestPrice = 90, c.dHighestPrice = 95;
    // Site slot 1: only b and c.
    b.pSiteRates[1].dTotal = 120;
    c.pSiteRates[1].dTotal = 95;

    EXPECT_EQ(f.Sorted(0, true), "aBcd");  // names ignore case
    EXPECT_EQ(f.Sorted(0, false), "dcBa");
    EXPECT_EQ(f.Sorted(4, true), "dBca");  // stars, ties by name
    EXPECT_EQ(f.Sorted(4, false), "acBd");
    EXPECT_EQ(f.Sorted(5, true), "Bcad");   // empty city last when ascending...
    EXPECT_EQ(f.Sorted(5, false), "dacB");  // ...first when descending
    EXPECT_EQ(f.Sorted(6, true), "Bdac");   // unknown distance last, ties by name
    EXPECT_EQ(f.Sorted(6, false), "cadB");
    EXPECT_EQ(f.Sorted(7, true), "Bcad");   // no price last when ascending
    EXPECT_EQ(f.Sorted(7, false), "dacB");  // and first when descending
    EXPECT_EQ(f.Sorted(8, true), "cBad");   // no savings at the bottom in both directions
    EXPECT_EQ(f.Sorted(8, false), "Bcda");
    EXPECT_EQ(f.Sorted(10, true), "cBad");  // site column: unpriced at the bottom both ways
    EXPECT_EQ(f.Sorted(10, false), "Bcda");
}

TEST(CompareResults, ButtonColumnKeepsTheOrder) {
    SortFixture f;
    f.grid.InsertColumn(0, "Hotel");
    f.Add(1, "c");
    f.Add(2, "a");
    f.Add(3, "b");
    EXPECT_EQ(f.Sorted(2, true), "cab");
}
