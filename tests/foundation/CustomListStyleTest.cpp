/*
 * Checks how a list turns mouse presses into commands and how it draws its cells. CellPress is
 * driven by scripted steps: Down starts a press on a button cell, Move keeps its sunken look in
 * step with the pointer, and Up gives a command if it falls on the pressed cell. Cancel drops the
 * press, so a later Up gives nothing. Text shortening and colours are tested without a window,
 * since the text measure and the system colours are passed in.
 */
#include "foundation/ui/CustomListStyle.h"

#include <gtest/gtest.h>

using namespace rf;

TEST(CustomListPress, OnePressGivesExactlyOneCommand) {
    struct Step {
        char what;  // 'd' down, 'm' move with the button, 'o' move without, 'u' up, 'c' cancel
        int row, column;
    };
    struct Case {
        const char* name;
        // Outside book mode columns 1, 2 and 3 give book, map and reviews. In book mode column 0
        // gives book, and a press on column 1 or 2 gives nothing.
        bool bookMode;
        std::vector<Step> steps;
        std::vector<int> commands;  // posted, in order
    };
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
        CellPress p;
        std::vector<int> posted;
        for (const Step& s : c.steps) {
            const bool button = CellPress::CommandOf(s.column, c.bookMode) != 0;
            switch (s.what) {
                case 'd': p.Down(s.row, s.column, button); break;
                case 'm': p.Move(s.row, s.column, true); break;
                case 'o': p.Move(s.row, s.column, false); break;
                case 'c': p.Cancel(); break;
                case 'u':
                    // Up returns 0 when there is nothing to post, so an empty list in the table
                    // means no command at all.
                    if (int cmd = p.Up(s.row, s.column, c.bookMode)) posted.push_back(cmd);
                    break;
            }
        }
        EXPECT_EQ(posted, c.commands) << c.name;
        // However the sequence went, no press may be left over to mix with the next one.
        EXPECT_FALSE(p.m_bPressTracking) << c.name;
    }
}

TEST(CustomListPress, SunkenWhileThePointerIsOverThePressedCell) {
    CellPress p;
    EXPECT_TRUE(p.Down(2, 1, true));
    EXPECT_TRUE(p.m_bPressDrawn);
    EXPECT_FALSE(p.Move(2, 1, true));  // still sunken: no redraw
    EXPECT_TRUE(p.Move(2, 2, true));   // off the cell: raised
    EXPECT_FALSE(p.m_bPressDrawn);
    EXPECT_TRUE(p.Move(2, 1, true));  // back: sunken
    EXPECT_TRUE(p.Move(2, 1, false));  // the button let go outside a button-up: raised
    // The move without the button raised the cell but left the press in place: the first Cancel
    // still finds one to drop, the second finds none and returns -1.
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
    // A text is drawn whole if it fits in the width less 8. At width 100 that leaves 92: the 11
    // characters of "Grand Plaza" need 110, "Grand Pla" needs 90 and fits, and its last letter
    // then makes way for the dots.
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

TEST(CustomListStyle, LooksToColours) {
    SystemColours sys;
    // These three differ from the fixed colours expected below, so a look that should follow the
    // system cannot pass with a fixed colour.
    sys.window = {250, 250, 250};
    sys.highlight = {10, 20, 30};
    sys.highlightText = {240, 240, 240};
    EXPECT_EQ(FillColour(0, sys), sys.window);
    EXPECT_EQ(FillColour(1, sys), sys.highlight);
    EXPECT_EQ(FillColour(2, sys), (Rgb{255, 255, 0}));
    EXPECT_EQ(FillColour(3, sys), (Rgb{128, 255, 128}));
    EXPECT_EQ(FillColour(4, sys), (Rgb{128, 192, 255}));
    EXPECT_EQ(InkColour(0, sys), (Rgb{0, 0, 0}));
    EXPECT_EQ(InkColour(1, sys), sys.highlightText);
    EXPECT_EQ(InkColour(2, sys), (Rgb{192, 192, 192}));
}
