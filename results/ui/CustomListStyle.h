// The wx-free rules of CCustomListCtrl: the colours of a cell's look, the fitting of a cell text
// into its column, and the press of a button cell from button-down to button-up, which posts
// exactly one command. Header only, so the headless tests check the rules without a display.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "results/ListModel.h"

namespace rf {

// Commands of the button cells, posted to the list's owner.
constexpr int ID_CELL_MAP = 1021;
constexpr int ID_CELL_BOOK = 1022;
constexpr int ID_CELL_REVIEWS = 1031;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

namespace listcolour {
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kGreen{128, 255, 128};
constexpr Rgb kLightBlue{128, 192, 255};
constexpr Rgb kButtonFace{109, 158, 207};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGrey{192, 192, 192};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBevelDark{0, 32, 64};
constexpr Rgb kBevelLight{166, 202, 240};
constexpr Rgb kBevelMiddle{32, 96, 128};
}  // namespace listcolour

// The system's colours the list uses.
struct SystemColours {
    Rgb window{255, 255, 255};
    Rgb highlight{51, 102, 204};
    Rgb highlightText{255, 255, 255};
};

// The colours of the model's cell looks.
inline Rgb FillColour(CellFill fill, const SystemColours& sys) {
    switch (fill) {
        case CellFill::Highlight: return sys.highlight;
        case CellFill::Yellow: return listcolour::kYellow;
        case CellFill::Green: return listcolour::kGreen;
        case CellFill::LightBlue: return listcolour::kLightBlue;
        case CellFill::Window: break;
    }
    return sys.window;
}

inline Rgb InkColour(CellInk ink, const SystemColours& sys) {
    switch (ink) {
        case CellInk::HighlightText: return sys.highlightText;
        case CellInk::Grey: return listcolour::kGrey;
        case CellInk::Black: break;
    }
    return listcolour::kBlack;
}

// The text of a cell as it is drawn in a column `width` pixels wide: "" when nothing is drawn
// (width 0, width - 4 of 4 or less, an empty text); a text wider than width - 8 loses characters
// from its end until it fits, then one more, and ends in "...". `measure` gives a text's width.
inline std::string FitCellText(std::string_view text, int width, const std::function<int(std::string_view)>& measure) {
    if (width == 0 || width - 4 <= 4 || text.empty()) return std::string();
    std::string t(text);
    if (measure(t) <= width - 8) return t;
    while (!t.empty() && measure(t) > width - 8) t.pop_back();
    if (t.empty()) return std::string();
    t.pop_back();
    return t + "...";
}

// The press of a button cell: button-down on a button cell starts it, the pointer moving off and
// on draws the cell raised and sunken, button-up over the pressed cell gives its command. Every
// other ending (up elsewhere, a new press outside a button cell, CancelCellPress) gives none.
class CellPress {
public:
    int m_nButtonColumn = -1;
    int m_nPressRow = -1;
    int m_nPressColumn = -1;
    bool m_bPressDrawn = false;
    bool m_bPressTracking = false;

    // The command of a button cell of this column; 0 for a column without a button.
    static int CommandOf(int column, bool bookMode) {
        if (bookMode) return column == 0 ? ID_CELL_BOOK : 0;
        switch (column) {
            case 1: return ID_CELL_BOOK;
            case 2: return ID_CELL_MAP;
            case 3: return ID_CELL_REVIEWS;
            default: return 0;
        }
    }

    // Button down on (row, column). True when a press started (the cell is drawn sunken).
    bool Down(int row, int column, bool isButtonCell) {
        if (isButtonCell && row >= 0) {
            m_nButtonColumn = m_nPressColumn = column;
            m_nPressRow = row;
            m_bPressDrawn = m_bPressTracking = true;
            return true;
        }
        Reset();
        return false;
    }

    // The pointer moved to (row, column), the left button down or not. True when the pressed cell
    // must be drawn again (its sunken state changed).
    bool Move(int row, int column, bool leftDown) {
        if (!m_bPressTracking) return false;
        const bool over = leftDown && row == m_nPressRow && column == m_nPressColumn;
        if (over == m_bPressDrawn) return false;
        m_bPressDrawn = over;
        return true;
    }

    // Button up at (row, column): the command to post (0 for none). The press ends either way.
    int Up(int row, int column, bool bookMode) {
        if (!m_bPressTracking) return 0;
        const bool over = row == m_nPressRow && column == m_nPressColumn;
        const int command = over ? CommandOf(m_nPressColumn, bookMode) : 0;
        Reset();
        return command;
    }

    // Ends a press without a command: the pressed column, or -1 when none was tracked.
    int Cancel() {
        if (!m_bPressTracking) return -1;
        Reset();
        return m_nButtonColumn;
    }

private:
    void Reset() {
        m_nPressRow = m_nPressColumn = -1;
        m_bPressDrawn = m_bPressTracking = false;
    }
};

}  // namespace rf
