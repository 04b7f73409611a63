// CCustomListCtrl under Xvfb: the grid over its model, one press of a button cell giving one
// command and no cell click, a plain click giving the cell click and no command, the drawn
// colours, and a large grid filling fast.
#include "results/ui/CustomListCtrl.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

#include <chrono>

#include "foundation/ui/UiScale.h"
#include "platform/wx/UiTestSupport.h"
#include "tests/ui/Shots.h"
#include "results/ResultTable.h"

using namespace std::chrono_literals;

namespace {

class ListWindow : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(700, 400));
        for (int c = 0; c < 4; ++c) model.InsertColumn(c, c == 0 ? "Room" : "Price", 0, 120);
        model.m_bBookMode = true;  // column 0 is a Book button
        model.m_bHighlightRows = true;
        model.AppendRow("", 1);  // the cheapest room: a yellow row
        model.SetCellText(0, 1, "$80.00");
        model.AppendRow("", 0);
        model.SetCellText(1, 1, "$95.00");
        list = new CCustomListCtrl(frame, wxID_ANY, &model, wxPoint(0, 0), wxSize(700, 400));
        list->m_pOwner = frame;
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
            commands.push_back(e.GetId());
            commandRows.push_back(e.GetInt());
        });
        list->Bind(wxEVT_GRID_CELL_LEFT_CLICK, [this](wxGridEvent& e) {
            ++clicks;
            e.Skip();
        });
        frame->Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& e) {
            selectedRows.push_back(e.GetRow());
            e.Skip();
        });
        frame->Show();
        rf::PumpFor(100ms);
    }
    void TearDown() override {
        frame->Destroy();
        rf::PumpFor(20ms);
    }

    // Sends a mouse event to the grid's cell window at the centre of a cell.
    void Mouse(wxEventType type, int row, int col, bool leftDown) {
        wxRect r = list->CellToRect(row, col);
        wxPoint p = list->CalcScrolledPosition(r.GetPosition()) + wxPoint(r.width / 2, r.height / 2);
        wxMouseEvent e(type);
        e.SetPosition(p);
        e.m_leftDown = leftDown;
        e.SetEventObject(list->GetGridWindow());
        list->GetGridWindow()->GetEventHandler()->ProcessEvent(e);
    }

    wxGUIEventLoop loop;
    wxEventLoopActivator active{&loop};
    wxFrame* frame = nullptr;
    ListModel model;
    CCustomListCtrl* list = nullptr;
    std::vector<int> commands, commandRows;
    std::vector<int> selectedRows;  // the rows the owner was told are selected
    int clicks = 0;
};

}  // namespace

TEST_F(ListWindow, OnePressOfAButtonCellGivesOneCommandAndNoClick) {
    EXPECT_EQ(list->GetNumberRows(), 2);
    EXPECT_EQ(list->GetNumberCols(), 4);
    Mouse(wxEVT_LEFT_DOWN, 1, 0, true);
    EXPECT_TRUE(list->m_press.m_bPressDrawn);
    Mouse(wxEVT_LEFT_UP, 1, 0, false);
    rf::PumpFor(50ms);
    EXPECT_EQ(commands, std::vector<int>{rf::ID_CELL_BOOK});
    EXPECT_EQ(commandRows, std::vector<int>{1});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(model.SelectedRow(), 1);
    // The press selected its row as a click would, and the owner was told (it shows the row's
    // details under the new selection).
    EXPECT_EQ(selectedRows, std::vector<int>{1});

    // A plain cell: the owner hears the click and no command.
    commands.clear();
    Mouse(wxEVT_LEFT_DOWN, 0, 1, true);
    Mouse(wxEVT_LEFT_UP, 0, 1, false);
    rf::PumpFor(50ms);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(clicks, 1);

    // A press released over another cell gives nothing; CancelCellPress ends a press.
    Mouse(wxEVT_LEFT_DOWN, 0, 0, true);
    Mouse(wxEVT_MOTION, 0, 2, true);
    EXPECT_FALSE(list->m_press.m_bPressDrawn);
    Mouse(wxEVT_LEFT_UP, 0, 2, false);
    Mouse(wxEVT_LEFT_DOWN, 0, 0, true);
    EXPECT_EQ(list->CancelCellPress(), 0);
    Mouse(wxEVT_LEFT_UP, 0, 0, false);
    rf::PumpFor(50ms);
    EXPECT_TRUE(commands.empty());

    // Without an owner no press is tracked.
    list->m_pOwner = nullptr;
    Mouse(wxEVT_LEFT_DOWN, 1, 0, true);
    EXPECT_FALSE(list->m_press.m_bPressTracking);
    Mouse(wxEVT_LEFT_UP, 1, 0, false);
    rf::PumpFor(50ms);
    EXPECT_TRUE(commands.empty());
}

TEST_F(ListWindow, HeaderTipsFollowTheColumnsWhenTheyChange) {
    // The tip the header shows with the pointer over the middle of a column.
    auto tipOver = [this](int col) {
        const wxRect r = list->CellToRect(0, col);
        wxMouseEvent e(wxEVT_MOTION);
        e.SetPosition(wxPoint(list->CalcScrolledPosition(r.GetPosition()).x + r.width / 2, 5));
        e.SetEventObject(list->GetGridColLabelWindow());
        list->GetGridColLabelWindow()->GetEventHandler()->ProcessEvent(e);
        return list->GetGridColLabelWindow()->GetToolTipText();
    };
    model.DeleteColumn(3);
    model.InsertColumn(1, "Sat Jan 02", 1, 70, "Sat Jan 02");  // a column comes in before the others
    model.InsertColumn(4, "*Expedia", 1, 50, "Expedia");      // and one after them
    EXPECT_EQ(tipOver(0), "Room");  // without a tip of its own: the caption
    EXPECT_EQ(tipOver(1), "Sat Jan 02");
    EXPECT_EQ(tipOver(2), "Price");
    EXPECT_EQ(tipOver(4), "Expedia");
}

TEST_F(ListWindow, WidthsAreShownInTheRunningFontsScaleAndKeptInTheirOwnUnits) {
    rf::SetUiWidthScaleForTest(1.5);
    ListModel widths;
    widths.InsertColumn(0, "Hotel", 0, 100);
    widths.InsertColumn(1, "Distance From Center of Map", 2, 20);  // narrower than its caption
    auto* shown = new CCustomListCtrl(frame, wxID_ANY, &widths, wxPoint(0, 0), wxSize(700, 400));
    EXPECT_EQ(shown->GetColSize(0), 150);
    wxClientDC dc(shown->GetGridColLabelWindow());
    dc.SetFont(shown->GetLabelFont());
    EXPECT_GE(shown->GetColSize(1), dc.GetTextExtent("Distance From Center of Map").GetWidth() + 12);
    // The user widens the first column: the model keeps the width in its own units, and a list
    // made later over it shows the same pixels.
    shown->SetColSize(0, 300);
    wxGridSizeEvent resized(shown->GetId(), wxEVT_GRID_COL_SIZE, shown, 0);
    shown->GetEventHandler()->ProcessEvent(resized);
    EXPECT_EQ(widths.Column(0)->width, 200);
    EXPECT_EQ(widths.Column(1)->width, 20);
    shown->Destroy();
    auto* again = new CCustomListCtrl(frame, wxID_ANY, &widths, wxPoint(0, 0), wxSize(700, 400));
    EXPECT_EQ(again->GetColSize(0), 300);
    again->Destroy();
    rf::SetUiWidthScaleForTest(0);
}

TEST_F(ListWindow, CellsAreDrawnInTheModelsColours) {
    model.SetSelectedRow(-1);
    list->ForceRefresh();
    rf::PumpFor(200ms);
    const std::string shot = ShotPath("list.png");
    ASSERT_TRUE(rf::SaveScreenshot(shot, list->GetGridWindow()));
    wxImage img(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(img.IsOk());
    // A pixel near the left of row 0, column 1 (the yellow row) and of row 1, column 1 (window).
    const wxRect yellow = list->CellToRect(0, 1);
    const wxRect plain = list->CellToRect(1, 1);
    const int yx = yellow.x + yellow.width - 4, yy = yellow.y + 3;
    EXPECT_EQ(wxColour(img.GetRed(yx, yy), img.GetGreen(yx, yy), img.GetBlue(yx, yy)), wxColour(255, 255, 0));
    const int px = plain.x + plain.width - 4, py = plain.y + 3;
    const rf::Rgb window = CCustomListCtrl::SystemCellColours().window;
    EXPECT_EQ(wxColour(img.GetRed(px, py), img.GetGreen(px, py), img.GetBlue(px, py)),
              wxColour(window.r, window.g, window.b));
    // The button cell's face.
    const wxRect button = list->CellToRect(1, 0);
    const int bx = button.x + 6, by = button.y + button.height / 2;
    EXPECT_EQ(wxColour(img.GetRed(bx, by), img.GetGreen(bx, by), img.GetBlue(bx, by)), wxColour(109, 158, 207));
}

TEST_F(ListWindow, TwoThousandRowsOfFiftyOneColumnsFillQuickly) {
    ListModel big;
    for (int c = 0; c < 51; ++c) big.InsertColumn(c, "c" + std::to_string(c), 0, 60);
    auto* grid = new CCustomListCtrl(frame, wxID_ANY, &big, wxPoint(0, 0), wxSize(700, 400));
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < 2000; ++r) {
        const int row = big.AppendRow("Hotel " + std::to_string(r), r + 2);
        for (int c = 1; c < 51; ++c) big.SetCellText(row, c, "$" + std::to_string(100 + c) + ".00");
    }
    grid->Refresh();
    grid->Update();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(grid->GetNumberRows(), 2000);
    EXPECT_LT(ms.count(), 400) << "filling took " << ms.count() << " ms";
    grid->Destroy();
}
