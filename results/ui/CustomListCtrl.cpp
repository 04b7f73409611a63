/*
 * Shows a model as a grid: the table forwards requests for text to the model, and the renderer
 * asks the model for a cell's look before painting it, so the grid keeps no cell text of its own.
 * Changes come back through the observer calls, which bring the row and column counts in line and
 * schedule a repaint. Mouse presses on button cells are taken before the grid sees them and can
 * end in a command posted to the owner. The model is not owned, and the control, table and
 * renderers all hold a pointer to it, so it must outlive the control.
 */
#include "results/ui/CustomListCtrl.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"
#include "foundation/Globals.h"

namespace {

using rf::FromBytes;
using rf::ToBytes;

wxColour ToWx(const rf::Rgb& c) { return wxColour(c.r, c.g, c.b); }
rf::Rgb FromWx(const wxColour& c) { return rf::Rgb{c.Red(), c.Green(), c.Blue()}; }

}  // namespace

// ---- the virtual table: every value comes from the model ----

class CCustomListCtrl::Table final : public wxGridTableBase {
public:
    explicit Table(ListModel* model) : model_(model) {}
    int GetNumberRows() override { return model_->RowCount(); }
    int GetNumberCols() override { return model_->ColumnCount(); }
    wxString GetValue(int row, int col) override { return FromBytes(model_->CellText(row, col)); }
    // Edits through the grid are dropped; the cell texts change in the model alone.
    void SetValue(int, int, const wxString&) override {}
    bool IsEmptyCell(int row, int col) override { return model_->CellText(row, col).empty(); }
    wxString GetColLabelValue(int col) override {
        const ListColumn* c = model_->Column(col);
        return c ? FromBytes(c->caption) : wxString();
    }
    // The list sends the grid its size changes itself.
    bool AppendRows(size_t) override { return true; }
    // The model has already changed when the grid is told of it, so these calls have nothing to do
    // and just report success.
    bool InsertRows(size_t, size_t) override { return true; }
    bool DeleteRows(size_t, size_t) override { return true; }

private:
    ListModel* model_;
};

// ---- the one renderer ----

class CCustomListCtrl::Renderer final : public wxGridCellRenderer {
public:
    explicit Renderer(CCustomListCtrl* list) : list_(list) {}

    // Paints in layers: fill, then button or text, then the selection frame, then the grey row
    // line, each over the one before. The grid's own selection flag is ignored, because the
    // model's look already says how a selected row appears.
    void Draw(wxGrid&, wxGridCellAttr&, wxDC& dc, const wxRect& rect, int row, int col, bool) override {
        ListModel* m = list_->m_pModel;
        // Read at each draw, so a change of the system's colours shows at the next repaint.
        const rf::SystemColours sys = SystemCellColours();
        const CellLook look = m->Look(row, col);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ToWx(rf::FillColour(look.fill, sys))));
        dc.DrawRectangle(rect);
        if (look.button) {
            DrawButton(dc, rect, row, col);
        } else {
            dc.SetTextForeground(ToWx(rf::InkColour(look.ink, sys)));
            const ListColumn* c = m->Column(col);
            list_->DrawCellText(dc, FromBytes(m->CellText(row, col)), rect, rect.width, c ? c->format : 0);
        }
        if (look.selectedFrame) {
            // A selected yellow row: a frame of the highlight colour, two pixels wide.
            dc.SetPen(wxPen(ToWx(sys.highlight), 1));
            // DrawLine leaves out its end point, hence the + 1 to reach the last pixel. There are
            // no lines at the sides, so the frames of neighbouring cells join into one band along
            // the row.
            dc.DrawLine(rect.GetLeft(), rect.GetTop(), rect.GetRight() + 1, rect.GetTop());
            // The frame's lower edge takes the rows at bottom - 1 and bottom - 2, because the grey
            // line drawn last covers the bottom row.
            dc.DrawLine(rect.GetLeft(), rect.GetBottom() - 1, rect.GetRight() + 1, rect.GetBottom() - 1);
            dc.DrawLine(rect.GetLeft(), rect.GetTop() + 1, rect.GetRight() + 1, rect.GetTop() + 1);
            dc.DrawLine(rect.GetLeft(), rect.GetBottom() - 2, rect.GetRight() + 1, rect.GetBottom() - 2);
        }
        // The grey line under each row.
        dc.SetPen(wxPen(ToWx(rf::listcolour::kGrey), 1));
        dc.DrawLine(rect.GetLeft(), rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
    }

    wxSize GetBestSize(wxGrid&, wxGridCellAttr&, wxDC& dc, int row, int col) override {
        return dc.GetTextExtent(FromBytes(list_->m_pModel->CellText(row, col))) + wxSize(8, 4);
    }

    // The grid owns the copy and deletes it; both copies point to the same list.
    wxGridCellRenderer* Clone() const override { return new Renderer(list_); }

private:
    void DrawButton(wxDC& dc, const wxRect& cell, int row, int col) {
        using namespace rf::listcolour;
        const rf::CellPress& p = list_->m_press;
        // Sunken follows m_press alone, so a change there becomes visible when the cell is
        // repainted. While the pointer is off the pressed cell, m_bPressDrawn is false and the
        // button is drawn raised.
        const bool sunken = p.m_bPressDrawn && p.m_nPressRow == row && p.m_nPressColumn == col;
        // The rectangle loses one pixel at left, right and bottom and gets a white frame.
        wxRect r(cell.x + 1, cell.y, cell.width - 2, cell.height - 1);
        dc.SetPen(wxPen(ToWx(kWhite)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(r);
        const int l = r.GetLeft() + 1, t = r.GetTop() + 1, rt = r.GetRight() - 1, b = r.GetBottom() - 1;
        const wxPen light(ToWx(kBevelLight)), dark(ToWx(kBevelDark)), middle(ToWx(kBevelMiddle));
        // The outer bevel swaps its light and dark sides when pressed, and the middle shade moves
        // from the lower right edges to the upper left ones.
        dc.SetPen(sunken ? dark : light);
        dc.DrawLine(l, t, l, b);
        dc.DrawLine(l, t, rt, t);
        dc.SetPen(sunken ? light : dark);
        // One pixel longer than the corner, since the vertical line at the right stops short of
        // it.
        dc.DrawLine(l, b, rt + 1, b);
        dc.DrawLine(rt, t, rt, b);
        dc.SetPen(middle);
        if (sunken) {
            dc.DrawLine(l + 1, t + 1, l + 1, b);
            dc.DrawLine(l + 1, t + 1, rt, t + 1);
        } else {
            dc.DrawLine(l + 1, b - 1, rt, b - 1);
            dc.DrawLine(rt - 1, t + 1, rt - 1, b);
        }
        // The two points are opposite corners, both included. For a cell at (0, 0) of 60 by 20, r
        // runs from (1, 0) to (58, 18); the raised face covers (3, 2) to (55, 15) and the sunken
        // one (4, 3) to (56, 16), the same size moved by one pixel. The caption moves by the same
        // pixel.
        wxRect face = sunken ? wxRect(wxPoint(r.x + 3, r.y + 3), wxPoint(r.GetRight() - 2, r.GetBottom() - 2))
                             : wxRect(wxPoint(r.x + 2, r.y + 2), wxPoint(r.GetRight() - 3, r.GetBottom() - 3));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ToWx(kButtonFace)));
        dc.DrawRectangle(face);
        dc.SetTextForeground(ToWx(kWhite));
        wxRect caption = r;
        if (sunken) caption.Offset(1, 1);
        dc.DrawLabel(ButtonCaption(col), caption, wxALIGN_CENTER);
    }

    // Book (column 1, or column 0 of the Book page's rooms), Map (2), Reviews (3).
    wxString ButtonCaption(int col) const {
        // Book mode is tested first, because there the button sits in column 0 and the meaning of
        // the other column numbers does not apply.
        if (list_->m_pModel->m_bBookMode || col == 1) return FromBytes(g_strBookButtonText);
        return FromBytes(col == 2 ? g_strMapButtonText : g_strReviewButtonText);
    }

    CCustomListCtrl* list_;
};

// ---- column headers: aligned as their column; a caption too wide for it ends in "..." ----

class HeaderRenderer final : public wxGridColumnHeaderRendererDefault {
public:
    HeaderRenderer(const ListModel* model, int col) : model_(model), col_(col) {}

    void DrawLabel(const wxGrid& grid, wxDC& dc, const wxString& value, const wxRect& rect, int /*horizAlign*/,
                   int vertAlign, int textOrientation) const override {
        // Looked up at each draw rather than stored, so the alignment follows a changed column; a
        // column the model no longer has is drawn left-aligned.
        const ListColumn* c = model_->Column(col_);
        const int format = c ? c->format : 0;
        const int align = format == 2 ? wxALIGN_CENTRE : (format == 1 || format == 3 ? wxALIGN_RIGHT : wxALIGN_LEFT);
        // The fitting below measures with the font in the dc, so the label font must be set before
        // it.
        dc.SetFont(grid.GetLabelFont());
        const std::string fitted = rf::FitCellText(ToBytes(value), rect.width, [&](std::string_view t) {
            return dc.GetTextExtent(FromBytes(std::string(t))).GetWidth();
        });
        wxGridColumnHeaderRendererDefault::DrawLabel(grid, dc, FromBytes(fitted), rect, align, vertAlign,
                                                     textOrientation);
    }

private:
    const ListModel* model_;
    int col_;
};

class HeaderProvider final : public wxGridCellAttrProvider {
public:
    explicit HeaderProvider(const ListModel* model) : model_(model) {}

    const wxGridColumnHeaderRenderer& GetColumnHeaderRenderer(int col) override {
        if (col < 0) return wxGridCellAttrProvider::GetColumnHeaderRenderer(col);
        // Renderers are made on demand up to the column asked for: the first request for column 2
        // creates those for 0, 1 and 2. The grid receives a reference, and holding them by
        // unique_ptr keeps that reference valid when the vector grows.
        while (static_cast<int>(renderers_.size()) <= col)
            renderers_.push_back(std::make_unique<HeaderRenderer>(model_, static_cast<int>(renderers_.size())));
        return *renderers_[static_cast<std::size_t>(col)];
    }

private:
    const ListModel* model_;
    std::vector<std::unique_ptr<HeaderRenderer>> renderers_;
};

// ---- the control ----

CCustomListCtrl::CCustomListCtrl(wxWindow* parent, wxWindowID id, ListModel* model, const wxPoint& pos,
                                 const wxSize& size)
    : wxGrid(parent, id, pos, size, wxWANTS_CHARS | wxBORDER_SUNKEN), m_pModel(model) {
    // The table takes over the attribute provider, the grid takes over the table (the true in
    // SetTable) and the default renderer, so none of them is deleted here.
    m_pTable = new Table(model);
    m_pTable->SetAttrProvider(new HeaderProvider(model));
    SetTable(m_pTable, true, wxGridSelectRows);
    SetDefaultRenderer(new Renderer(this));
    EnableEditing(false);
    EnableGridLines(false);
    EnableDragRowSize(false);
    SetRowLabelSize(0);
    SetCellHighlightPenWidth(0);
    SetCellHighlightROPenWidth(0);
    // Headers in the list's own font, as a list's headers are (wx draws them bold).
    SetLabelFont(GetFont());
    // Rows four pixels taller than the grid proposes, and never lower than the font.
    m_nBaseItemHeight = GetDefaultRowSize();
    // A proposed height of 18 becomes 22, unless the font is taller still. The true applies it to
    // the rows that already exist.
    SetDefaultRowSize(std::max(m_nBaseItemHeight + 4, GetCharHeight()), true);
    // SetTable has already read these counts from the table. They must be recorded before
    // ColumnsChanged, or SyncWithModel would compare with 0 and add all the rows and columns a
    // second time.
    m_nRows = model->RowCount();
    m_nColumns = model->ColumnCount();
    ColumnsChanged();
    // Registered last, so no change notice reaches a control whose table and counts are not yet
    // set up.
    model->SetObserver(this);

    GetGridWindow()->Bind(wxEVT_LEFT_DOWN, &CCustomListCtrl::OnLeftDown, this);
    GetGridWindow()->Bind(wxEVT_LEFT_UP, &CCustomListCtrl::OnLeftUp, this);
    GetGridWindow()->Bind(wxEVT_MOTION, &CCustomListCtrl::OnMotion, this);
    GetGridColLabelWindow()->Bind(wxEVT_MOTION, &CCustomListCtrl::OnLabelMotion, this);
    Bind(wxEVT_GRID_SELECT_CELL, &CCustomListCtrl::OnSelectCell, this);
    Bind(wxEVT_GRID_COL_SIZE, &CCustomListCtrl::OnColumnSize, this);
}

CCustomListCtrl::~CCustomListCtrl() {
    // The model goes on living after the list, so it must stop reporting to it.
    if (m_pModel) m_pModel->SetObserver(nullptr);
}

rf::SystemColours CCustomListCtrl::SystemCellColours() {
    rf::SystemColours s;
    s.window = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    s.highlight = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    s.highlightText = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    return s;
}

void CCustomListCtrl::DrawCellText(wxDC& dc, const wxString& text, const wxRect& cell, int width, int format) {
    // Fitting keeps 8 pixels free while drawing gives up 4: in a cell 60 wide, text of up to 52
    // pixels stays whole and is placed in a box of 56. A wider text is shortened and ends in dots.
    const std::string fitted = rf::FitCellText(ToBytes(text), width, [&](std::string_view t) {
        return dc.GetTextExtent(FromBytes(std::string(t))).GetWidth();
    });
    if (fitted.empty()) return;
    const int align =
        format == 2 ? wxALIGN_CENTER_HORIZONTAL : (format == 1 || format == 3 ? wxALIGN_RIGHT : wxALIGN_LEFT);
    dc.DrawLabel(FromBytes(fitted), wxRect(cell.x + 2, cell.y, width - 4, cell.height),
                 align | wxALIGN_CENTER_VERTICAL);
}

wxColour CCustomListCtrl::PriceTextColour(int row, const std::string& text, const wxColour& normal) const {
    // Black is passed as the ink for a normal price, so any answer but grey means the caller's
    // colour stands.
    return m_pModel->PriceTextInk(row, text, CellInk::Black) == CellInk::Grey ? ToWx(rf::listcolour::kGrey) : normal;
}

bool CCustomListCtrl::AddColumnTip(int column, const char* text) {
    const ListColumn* c = m_pModel->Column(column);
    if (!c) return false;
    // Without a text the tip is the caption, cut to its first 80 bytes. A second call for the same
    // column replaces the earlier tip.
    m_columnTips[column] = text ? FromBytes(text) : FromBytes(c->caption.substr(0, 80));
    return true;
}

void CCustomListCtrl::OnLabelMotion(wxMouseEvent& e) {
    // The tip of the column under the pointer; the columns' current widths decide, so a resized
    // column's tip follows it.
    const int x = CalcUnscrolledPosition(e.GetPosition()).x;
    const int col = XToCol(x);
    // Right of the last column XToCol gives wxNOT_FOUND, which has no entry in the map, so the tip
    // is cleared there.
    auto it = m_columnTips.find(col);
    const wxString tip = it == m_columnTips.end() ? wxString() : it->second;
    // Set only on a change, as motion events arrive constantly and setting the same tip again
    // would disturb the one being shown.
    if (GetGridColLabelWindow()->GetToolTipText() != tip) GetGridColLabelWindow()->SetToolTip(tip);
    e.Skip();
}

bool CCustomListCtrl::CellAt(const wxPoint& windowPos, int& row, int& column) const {
    // Mouse positions are relative to the visible window, while YToRow and XToCol expect positions
    // in the whole scrolled grid. Below the last row or right of the last column the result is
    // false, with wxNOT_FOUND in the part that missed.
    const wxPoint p = CalcUnscrolledPosition(windowPos);
    row = YToRow(p.y);
    column = XToCol(p.x);
    return row != wxNOT_FOUND && column != wxNOT_FOUND;
}

bool CCustomListCtrl::IsButtonCell(int row, int column) const {
    // The range test comes first so that the model is not asked for the look of a cell at -1.
    return row >= 0 && column >= 0 && m_pModel->Look(row, column).button;
}

void CCustomListCtrl::RefreshCell(int row, int column) {
    if (row < 0 || column < 0 || row >= GetNumberRows() || column >= GetNumberCols()) return;
    wxRect r = CellToRect(row, column);
    // CellToRect answers in whole-grid positions, so the rectangle is shifted back to the window:
    // with the grid scrolled down by 100 pixels, a cell at y 140 is repainted at 40.
    r.SetPosition(CalcScrolledPosition(r.GetPosition()));
    GetGridWindow()->RefreshRect(r, false);
}

void CCustomListCtrl::OnLeftDown(wxMouseEvent& e) {
    int row = -1, col = -1;
    const bool onCell = CellAt(e.GetPosition(), row, col);
    // Without an owner there is nobody to receive a command, so a button cell is then clicked like
    // any other cell.
    if (m_pOwner && onCell && IsButtonCell(row, col)) {
        // A press of a button cell: the grid sees none of it, so no cell click follows.
        m_press.Down(row, col, true);
        // The row becomes the selection as a click on it would make it, so its owner hears of it
        // (the side-by-side page shows the hotel's details).
        SetGridCursor(row, col);
        // With the mouse captured, the button-up arrives here even when the pointer has left the
        // window; otherwise the press would stay tracked.
        GetGridWindow()->CaptureMouse();
        GetGridWindow()->Refresh(false);
        return;
    }
    // Clears what an earlier press may have left, then lets the grid handle the click as usual.
    m_press.Down(-1, -1, false);
    e.Skip();
}

void CCustomListCtrl::OnMotion(wxMouseEvent& e) {
    if (m_press.m_bPressTracking) {
        int row = -1, col = -1;
        CellAt(e.GetPosition(), row, col);
        if (m_press.Move(row, col, e.LeftIsDown())) RefreshCell(m_press.m_nPressRow, m_press.m_nPressColumn);
        // The event is not skipped during a press, so the grid cannot start a drag selection from
        // it.
        return;
    }
    e.Skip();
}

void CCustomListCtrl::OnLeftUp(wxMouseEvent& e) {
    if (!m_press.m_bPressTracking) {
        e.Skip();
        return;
    }
    // wx asserts on releasing a mouse that is not captured, and the capture can be gone by now.
    if (GetGridWindow()->HasCapture()) GetGridWindow()->ReleaseMouse();
    int row = -1, col = -1;
    CellAt(e.GetPosition(), row, col);
    // Up resets the press to -1, so the cell is noted first; the repaint and the command's row
    // need it.
    const int pressRow = m_press.m_nPressRow, pressCol = m_press.m_nPressColumn;
    const int command = m_press.Up(row, col, m_pModel->m_bBookMode);
    RefreshCell(pressRow, pressCol);
    // The command is 0 when the button came up over another cell. Posting instead of calling lets
    // this handler finish before the owner acts, which may change the list.
    if (command && m_pOwner) {
        wxCommandEvent cmd(wxEVT_MENU, command);
        cmd.SetInt(pressRow);
        cmd.SetEventObject(this);
        wxPostEvent(m_pOwner->GetEventHandler(), cmd);
    }
}

int CCustomListCtrl::CancelCellPress() {
    // Noted before Cancel, which sets both to -1; RefreshCell would then have nothing to repaint.
    const int row = m_press.m_nPressRow, col = m_press.m_nPressColumn;
    const int column = m_press.Cancel();
    if (column >= 0) {
        if (GetGridWindow()->HasCapture()) GetGridWindow()->ReleaseMouse();
        RefreshCell(row, col);
    }
    return column;
}

void CCustomListCtrl::OnSelectCell(wxGridEvent& e) {
    m_pModel->SetSelectedRow(e.GetRow());
    // Both the row left and the row entered change their look, so the whole window is repainted.
    GetGridWindow()->Refresh(false);
    e.Skip();
}

// ---- following the model ----

void CCustomListCtrl::SyncWithModel() {
    // Tells the grid how many rows and columns the table has gained or lost at its end.
    auto follow = [this](int now, int& had, int appended, int deleted) {
        // Rows inserted in the middle are also reported as added at the end. That suffices because
        // the table reads its texts from the model, and the repaint shows them at their new
        // places. Going from 10 rows to 7 is reported as 3 deleted from position 7.
        if (now > had) {
            wxGridTableMessage msg(m_pTable, appended, now - had);
            ProcessTableMessage(msg);
        } else if (now < had) {
            wxGridTableMessage msg(m_pTable, deleted, now, had - now);
            ProcessTableMessage(msg);
        }
        // Must match what the grid was just told, or the next comparison would report the same
        // change again.
        had = now;
    };
    BeginBatch();
    follow(m_pModel->RowCount(), m_nRows, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, wxGRIDTABLE_NOTIFY_ROWS_DELETED);
    follow(m_pModel->ColumnCount(), m_nColumns, wxGRIDTABLE_NOTIFY_COLS_APPENDED, wxGRIDTABLE_NOTIFY_COLS_DELETED);
    EndBatch();
    RefreshLater();
}

void CCustomListCtrl::RefreshLater() {
    // Many changes in a row (a refill) end in one repaint.
    if (m_bRefreshPending) return;
    m_bRefreshPending = true;
    CallAfter([this] {
        // Cleared before the repaint, so a change that comes later schedules a new one.
        m_bRefreshPending = false;
        GetGridWindow()->Refresh(false);
    });
}

// The position and count are not needed, as SyncWithModel compares totals; several notices in a
// row are therefore harmless.
void CCustomListCtrl::RowsInserted(int, int) { SyncWithModel(); }
void CCustomListCtrl::RowsDeleted(int, int) { SyncWithModel(); }
void CCustomListCtrl::RowsReset() { SyncWithModel(); }
void CCustomListCtrl::CellChanged(int, int) { RefreshLater(); }

int CCustomListCtrl::ShownColumnWidth(int column) const {
    wxClientDC dc(GetGridColLabelWindow());
    dc.SetFont(GetLabelFont());
    return ShownColumnWidth(column, dc);
}

int CCustomListCtrl::ShownColumnWidth(int column, wxDC& labelDC) const {
    const ListColumn* c = m_pModel->Column(column);
    if (!c) return 0;
    // The model's width is in the units the layouts are given in; the header's caption always fits
    // (its text, the header's border and the room the fitting keeps).
    const int width = rf::ScaleWidth(c->width > 0 ? c->width : 50);
    const int caption =
        c->caption.empty() ? 0 : labelDC.GetTextExtent(FromBytes(c->caption)).GetWidth() + kHeaderTextRoom;
    return std::max(width, caption);
}

void CCustomListCtrl::OnColumnSize(wxGridSizeEvent& e) {
    // The user's width goes back to the model in its own units.
    const int column = e.GetRowOrCol();
    // The grid raises this event for the user's resizing and not for SetColSize, so a column
    // widened to fit its caption does not overwrite the model's width.
    m_pModel->SetColumnWidth(column, rf::UnscaleWidth(GetColSize(column)));
    e.Skip();
}

void CCustomListCtrl::ColumnsChanged() {
    // The grid must have its new columns before their widths can be set. The dc is created once
    // and shared by all the measurements below.
    SyncWithModel();
    wxClientDC dc(GetGridColLabelWindow());
    dc.SetFont(GetLabelFont());
    for (int c = 0; c < m_pModel->ColumnCount(); ++c) SetColSize(c, ShownColumnWidth(c, dc));
    // The tips follow the columns: every column has its own again.
    m_columnTips.clear();
    for (int c = 0; c < m_pModel->ColumnCount(); ++c) {
        const ListColumn* col = m_pModel->Column(c);
        // An empty tip becomes null, which makes AddColumnTip use the caption. Tips that a caller
        // set through AddColumnTip are lost at a column change and must be set again.
        AddColumnTip(c, col->tip.empty() ? nullptr : col->tip.c_str());
    }
}

void CCustomListCtrl::EnsureVisible(int row) {
    // Rows outside the grid are ignored. Aiming at column 0 also scrolls a sideways-scrolled list
    // back to its left edge.
    if (row >= 0 && row < GetNumberRows()) MakeCellVisible(row, 0);
}
