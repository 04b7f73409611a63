/*
 * Checks three parts of the results grid: how a button press becomes a command, how a text is cut
 * to its cell, and which colours a cell gets. The press tests feed pointer steps to a CellPress,
 * which remembers the pressed cell from Down until Up or Cancel, so the order of steps decides the
 * outcome. The colour test fills a ListModel over one hotel, asks Look for a fill and an ink, and
 * resolves both with FillColour and InkColour. No window is needed, because pointer positions,
 * text widths and system colours are all passed in as plain values.
 */
#include "results/ui/CustomListStyle.h"

#include "results/ResultTable.h"

#include <gtest/gtest.h>

using namespace rf;

TEST(CustomListPress, OnePressGivesExactlyOneCommand) {
    struct Step {
        char what;  // 'd' down, 'm' move with the button, 'o' move without, 'u' up, 'c' cancel
        // A 'c' step ignores both numbers.
        int row, column;
    };
    struct Case {
        const char* name;
        bool bookMode;
        std::vector<Step> steps;
        std::vector<int> commands;  // posted, in order
    };
    // A command needs the release on the same row and column as the press. Down at (2, 1), moves
    // to (3, 1) and back, then up at (2, 1) post ID_CELL_BOOK, while down at (2, 1) and up at (3,
    // 1) post nothing.
    const Case cases[] = {
        {"book button", false, {{'d', 4, 1}, {'u', 4, 1}}, {ID_CELL_BOOK}},
        {"map button", false, {{'d', 0, 2}, {'u', 0, 2}}, {ID_CELL_MAP}},
        {"reviews button", false, {{'d', 0, 3}, {'u', 0, 3}}, {ID_CELL_REVIEWS}},
        {"a second up posts nothing", false, {{'d', 2, 1}, {'u', 2, 1}, {'u', 2, 1}}, {ID_CELL_BOOK}},
        {"moved off and released elsewhere", false, {{'d', 2, 1}, {'m', 2, 4}, {'u', 2, 4}}, {}},
        {"moved off and back", false, {{'d', 2, 1}, {'m', 3, 1}, {'m', 2, 1}, {'u', 2, 1}}, {ID_CELL_BOOK}},
        {"released over another row", false, {{'d', 2, 1}, {'u', 3, 1}}, {}},
        {"not a button column", false, {{'d', 2, 5}, {'u', 2, 5}}, {}},
        {"cancelled by the owner's click", false, {{'d', 2, 1}, {'c', 0, 0}, {'u', 2, 1}}, {}},
        {"book mode column 0", true, {{'d', 1, 0}, {'u', 1, 0}}, {ID_CELL_BOOK}},
        {"book mode ignores columns 1 to 3", true, {{'d', 1, 1}, {'u', 1, 1}, {'d', 1, 2}, {'u', 1, 2}}, {}},
        {"two presses, two commands", false, {{'d', 0, 1}, {'u', 0, 1}, {'d', 0, 2}, {'u', 0, 2}},
         {ID_CELL_BOOK, ID_CELL_MAP}},
    };
    for (const Case& c : cases) {
        // A new press object for each case, so no state is carried over from the case before.
        CellPress p;
        std::vector<int> posted;
        for (const Step& s : c.steps) {
            // CommandOf gives 0 for a column without a button, and the mode shifts the buttons:
            // column 1 is one in normal mode, column 0 in book mode.
            const bool button = CellPress::CommandOf(s.column, c.bookMode) != 0;
            switch (s.what) {
                case 'd': p.Down(s.row, s.column, button); break;
                case 'm': p.Move(s.row, s.column, true); break;
                case 'o': p.Move(s.row, s.column, false); break;
                case 'c': p.Cancel(); break;
                case 'u':
                    // Up returns 0 when the release completes no press, so those releases leave
                    // nothing in the list.
                    if (int cmd = p.Up(s.row, s.column, c.bookMode)) posted.push_back(cmd);
                    break;
            }
        }
        EXPECT_EQ(posted, c.commands) << c.name;
        // Tracking must be off after every sequence, also when the release missed the cell; a
        // press left open could turn a later release into a command.
        EXPECT_FALSE(p.m_bPressTracking) << c.name;
    }
}

// Down and Move return true when the drawn state changes, which tells the caller to repaint the
// cell.
TEST(CustomListPress, SunkenWhileThePointerIsOverThePressedCell) {
    CellPress p;
    EXPECT_TRUE(p.Down(2, 1, true));
    EXPECT_TRUE(p.m_bPressDrawn);
    EXPECT_FALSE(p.Move(2, 1, true));  // still sunken: no redraw
    EXPECT_TRUE(p.Move(2, 2, true));   // off the cell: raised
    EXPECT_FALSE(p.m_bPressDrawn);
    EXPECT_TRUE(p.Move(2, 1, true));  // back: sunken
    EXPECT_TRUE(p.Move(2, 1, false));  // the button let go outside a button-up: raised
    // The move without the button raised the cell but did not end the press, so the first Cancel
    // still finds it and gives 1. The second has nothing left to cancel and gives -1.
    EXPECT_EQ(p.Cancel(), 1);
    EXPECT_EQ(p.Cancel(), -1);
    EXPECT_FALSE(p.Down(2, 4, false));
    EXPECT_EQ(p.m_nPressRow, -1);
    EXPECT_EQ(p.m_nButtonColumn, 1);  // the last pressed button column stays
}

TEST(CustomListStyle, CellTextsThatDoNotFitEndInDots) {
    auto measure = [](std::string_view t) { return static_cast<int>(t.size()) * 10; };  // 10 px per character
    struct Case {
        const char* text;
        int width;
        const char* drawn;
    };
    // A text is drawn whole if it needs at most the width less 8, the limit included. Otherwise
    // the longest part that fits loses one more character before the dots: at width 100 the limit
    // is 92, nine characters take 90, and eight are kept.
    const Case cases[] = {
        {"Hotel", 0, ""},           // no width
        {"Hotel", 8, ""},           // width - 4 is 4
        {"Hotel", 9, ""},           // the text cannot fit one character
        {"", 100, ""},              // empty
        {"Hotel", 58, "Hotel"},     // 50 <= 58 - 8
        {"Hotel", 57, "Hot..."},    // cut to "Hote" (40 <= 49), one more removed
        {"Grand Plaza", 100, "Grand Pl..."},  // 9 characters fit, one more goes
    };
    for (const Case& c : cases) EXPECT_EQ(FitCellText(c.text, c.width, measure), c.drawn) << c.text << " " << c.width;
}

TEST(CustomListStyle, GridCellColoursAndPriceGreying) {
    // The side-by-side grid over one hotel with three site columns: the colours the renderer
    // paints for each cell, with and without a price range.
    HotelResultTable table;
    ListModel grid;
    // Columns 9 to 11 are the site columns, one for each of the three rate slots.
    for (int c = 0; c < 12; ++c) grid.InsertColumn(c, "c");
    grid.m_bHighlightRows = true;
    grid.SetResultRows(&table);
    HotelResult* r = &table.Add(HotelResult::Make(7, 3, 1));
    r->pSiteRates[0].dTotal = 80.0;
    r->pSiteRates[1].dTotal = 80.005;  // a tie within 0.01
    r->pSiteRates[2].dTotal = 95.0;
    r->dLowestPrice = 80.0;
    r->dHighestPrice = 95.0;
    // The row carries the same id, 7, as the result added above.
    const int row = grid.AppendRow("Harbor Inn", 7);
    const char* texts[12] = {"Harbor Inn", "", "", "", "3", "Demo City", "1.2", "$80.00", "$15.00", "$80.00", "$80.01",
                             "$95.00"};
    for (int c = 1; c < 12; ++c) grid.SetCellText(row, c, texts[c]);

    SystemColours sys;
    sys.window = {250, 250, 250};
    sys.highlight = {10, 20, 30};
    sys.highlightText = {240, 240, 240};
    const Rgb W = sys.window, Y = listcolour::kYellow, G = listcolour::kGreen, B = listcolour::kLightBlue,
              K = listcolour::kBlack, S = listcolour::kGrey;
    struct Case {
        const char* name;
        double rangeMin, rangeMax;
        int column;
        bool button;
        Rgb fill, ink;
    };
    const Case cases[] = {
        {"name", 0, 0, 0, false, W, K},
        {"book button", 0, 0, 1, true, W, K},
        {"map button", 0, 0, 2, true, W, K},
        {"reviews button", 0, 0, 3, true, W, K},
        {"best total", 0, 0, 7, false, G, K},
        {"savings", 0, 0, 8, false, B, K},
        {"cheapest site", 0, 0, 9, false, Y, K},
        {"tied site", 0, 0, 10, false, Y, K},
        {"dearer site", 0, 0, 11, false, W, K},
        {"range 90..200 greys the cheapest", 90, 200, 9, false, Y, S},
        {"range 90..200 keeps 95", 90, 200, 11, false, W, K},
        {"savings judged on the best total", 90, 200, 8, false, B, S},
        {"range up to 10 greys nothing", 90, 10, 9, false, Y, K},
        {"a text without a currency sign is never grey", 90, 200, 4, false, W, K},
    };
    for (const Case& c : cases) {
        // The grid is shared by the cases, so each one sets both limits. With 90..200 the 80.00 is
        // grey and the 95.00 is not; 0..0 and 90..10 grey nothing.
        grid.m_dRangeMin = c.rangeMin;
        grid.m_dRangeMax = c.rangeMax;
        const CellLook look = grid.Look(row, c.column);
        EXPECT_EQ(look.button, c.button) << c.name;
        EXPECT_EQ(FillColour(look.fill, sys), c.fill) << c.name;
        // The ink listed for a button cell is only a filler and is not compared.
        if (!c.button) {
            EXPECT_EQ(InkColour(look.ink, sys), c.ink) << c.name;
        }
    }
    // A selected row takes the highlight; its coloured cells keep their colour and black text.
    grid.m_dRangeMax = 0;
    // With the upper limit back at 0 no price is greyed, so the inks below depend on the selection
    // alone.
    grid.SetSelectedRow(row);
    EXPECT_EQ(FillColour(grid.Look(row, 0).fill, sys), sys.highlight);
    EXPECT_EQ(InkColour(grid.Look(row, 0).ink, sys), sys.highlightText);
    EXPECT_EQ(FillColour(grid.Look(row, 9).fill, sys), Y);
    EXPECT_EQ(InkColour(grid.Look(row, 9).ink, sys), K);
}
