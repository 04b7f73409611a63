// CCustomListCtrl: the list of every price table (the side-by-side grid and its detail list, the
// Book page's rooms, ...), a wxGrid over a virtual table on a wx-free ListModel (results/). One
// cell renderer draws every cell from the model's look: the cell texts, the cheapest prices in
// yellow and green, prices outside the price range in grey, and the Book, Map and Reviews button
// cells. A press of a button cell posts its command to the owner (wxEVT_MENU with the command id,
// the row in the event's int); any other click reaches the owner as the grid's cell click. One
// press gives exactly one of the two, never both.
#pragma once

#include <wx/grid.h>

#include <map>
#include <string>

#include "results/ui/CustomListStyle.h"
#include "results/ListModel.h"

class CCustomListCtrl : public wxGrid, private ListModelObserver {
public:
    CCustomListCtrl(wxWindow* parent, wxWindowID id, ListModel* model, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);
    ~CCustomListCtrl() override;

    ListModel* Model() const { return m_pModel; }

    // Receives the button-cell commands; null: presses are not tracked.
    wxWindow* m_pOwner = nullptr;
    // The row height the grid proposed before the list made its rows taller.
    int m_nBaseItemHeight = -1;
    // The press of a button cell (column, row, drawn sunken, tracking).
    rf::CellPress m_press;

    // A header tooltip over one column; text null: the column's caption. False when the column
    // does not exist.
    bool AddColumnTip(int column, const char* text = nullptr);
    // Ends a tracked press without a command and redraws the cell raised: the pressed column, or
    // -1 when no press was tracked.
    int CancelCellPress();
    // Draws one cell's text fitted into `width` pixels from cell left + 2, aligned by `format`
    // (0 left, 1 and 3 right, 2 centre), vertically centred.
    void DrawCellText(wxDC& dc, const wxString& text, const wxRect& cell, int width, int format);
    // Grey or `normal` for a price text of a row, by the model's price range.
    wxColour PriceTextColour(int row, const std::string& text, const wxColour& normal) const;

    // The colours of the system the cells use.
    static rf::SystemColours SystemCellColours();

    // Brings the grid up to date with the model after changes it was not told of.
    void SyncWithModel();

    // The width a column is shown at: the model's width scaled to the running font, and never
    // narrower than its header caption needs.
    int ShownColumnWidth(int column) const;
    // Pixels a header needs beside its caption's text: the header's border (2 on each side) and the
    // 8 that the fitting of a text keeps free.
    static constexpr int kHeaderTextRoom = 12;

private:
    class Table;
    class Renderer;
    friend class Renderer;

    // ListModelObserver
    void RowsInserted(int first, int count) override;
    void RowsDeleted(int first, int count) override;
    void CellChanged(int row, int column) override;
    void ColumnsChanged() override;
    void RowsReset() override;
    void EnsureVisible(int row) override;

    void OnLeftDown(wxMouseEvent& e);
    void OnLeftUp(wxMouseEvent& e);
    void OnMotion(wxMouseEvent& e);
    void OnLabelMotion(wxMouseEvent& e);
    void OnSelectCell(wxGridEvent& e);
    void OnColumnSize(wxGridSizeEvent& e);
    int ShownColumnWidth(int column, wxDC& labelDC) const;
    bool CellAt(const wxPoint& windowPos, int& row, int& column) const;
    bool IsButtonCell(int row, int column) const;
    void RefreshCell(int row, int column);
    void RefreshLater();

    ListModel* m_pModel;
    Table* m_pTable = nullptr;
    int m_nRows = 0;
    int m_nColumns = 0;
    std::map<int, wxString> m_columnTips;
    bool m_bRefreshPending = false;
};
