// The model behind every price list of the program (the side-by-side grid, its detail list, the
// Book page's rooms): columns, rows of cell texts with one item-data number each, the sort state,
// the selection and the colour rules. The grid control of the window draws it; everything that
// decides what a cell shows and how it is coloured lives here, without any toolkit.
//
// In the side-by-side grid a row's item data is the HotelID of its result, which the model reads
// from the result table it is bound to (SetResultRows); a row is found by its HotelID in constant
// time, never by its name. In the other lists the item data is 1 for a row marked cheapest and 0
// otherwise.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/LargePages.h"

class HotelResultTable;
struct HotelResult;

// Grid column numbers of the side-by-side grid.
namespace rf::grid {
constexpr int kName = 0;
constexpr int kBook = 1;
constexpr int kMap = 2;
constexpr int kReviews = 3;
constexpr int kRating = 4;
constexpr int kCity = 5;
constexpr int kDistance = 6;
constexpr int kBestTotal = 7;
constexpr int kSavings = 8;
constexpr int kFirstSite = 9;  // site slot k is column 9 + k
}  // namespace rf::grid

struct ListColumn {
    std::string caption;
    int format = 0;  // 0 left, 1 right, 2 centre (3 reads as right)
    int width = 0;
    std::string tip;
};

class CNameValue;

// How one cell is drawn, in the control's own terms. The grid control maps the numbers to colours
// (results/ui/CustomListStyle.h): keep them.
enum class CellFill : std::uint8_t {
    Window = 0,     // normal background
    Highlight = 1,  // selected row
    Yellow = 2,     // cheapest row or cell
    Green = 3,      // best-total cell of the grid
    LightBlue = 4,  // savings cell of the grid
};
enum class CellInk : std::uint8_t {
    Black = 0,          // normal text
    HighlightText = 1,  // text of a selected row
    Grey = 2,           // a price outside the price range
};
struct CellLook {
    CellFill fill = CellFill::Window;
    CellInk ink = CellInk::Black;
    bool button = false;         // a push-button cell; its list text is not drawn
    bool selectedFrame = false;  // a selected yellow row: frame of the highlight colour
    bool operator==(const CellLook&) const = default;
};

// What the view is told after a change, so it repaints only what changed.
class ListModelObserver {
public:
    virtual ~ListModelObserver() = default;
    virtual void RowsInserted(int /*first*/, int /*count*/) {}
    virtual void RowsDeleted(int /*first*/, int /*count*/) {}
    virtual void CellChanged(int /*row*/, int /*column*/) {}
    virtual void ColumnsChanged() {}
    // Rows were reordered or refilled at large.
    virtual void RowsReset() {}
    // The row should be scrolled into view.
    virtual void EnsureVisible(int /*row*/) {}
};

class ListModel {
public:
    // --- columns
    int InsertColumn(int index, std::string caption, int format = 0, int width = 0, std::string tip = {});
    bool DeleteColumn(int index);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const ListColumn* Column(int index) const;
    bool SetColumnCaption(int index, std::string caption);
    bool SetColumnWidth(int index, int width);

    // --- rows
    // Appends a row whose first cell is text; returns its index.
    int AppendRow(std::string text, std::int64_t itemData = 0);
    int InsertRow(int index, std::string text, std::int64_t itemData = 0);
    bool DeleteRow(int index);
    void DeleteAllRows();
    int RowCount() const { return static_cast<int>(rows_.size()); }

    // The text of a cell; empty when row or column does not exist.
    const std::string& CellText(int row, int column) const;
    // Sets a cell of an existing row and column; false otherwise. Tells the observer only when
    // the text changed.
    bool SetCellText(int row, int column, std::string text);
    // The same with a copy of text (made in a buffer of the caller's, so no string is made for
    // a text the cell already holds).
    bool AssignCellText(int row, int column, std::string_view text);

    std::int64_t ItemData(int row) const;
    bool SetItemData(int row, std::int64_t data);
    // First row whose item data equals data; -1 when none.
    int FindRowByItemData(std::int64_t data) const;
    // Asks the processor for the memory of these cells of a row ahead of their use (a hint: nothing
    // changes).
    void PrefetchCells(int row, std::initializer_list<int> columns) const;
    // Grows whenever rows are added, removed or reordered or an item data changes (for readers that
    // keep a row FindRowByItemData gave).
    std::uint64_t RowsRevision() const { return rowsRevision_; }
    // The same but for rows appended at the end, which leave every other row where it was: a row
    // that was found stays found while this is unchanged.
    std::uint64_t RowsMovedRevision() const { return movedRevision_; }

    // --- selection (single)
    int SelectedRow() const { return selected_; }
    void SetSelectedRow(int row);  // -1 clears
    // --- selection (several rows, for lists that allow it): a row's mark moves with its row and is
    // drawn as the selection is.
    void SetRowMarked(int row, bool marked);
    bool IsRowMarked(int row) const;
    // Asks the view to scroll the row into view (nothing for a row that does not exist).
    void EnsureRowVisible(int row) const;

    // --- sorting: orders the rows by cmp(a, b) < 0 on their item data, keeping equal rows in
    // their order; the selection follows its row.
    template <class Cmp>
    void SortByItemData(Cmp cmp);
    // Deletes, in one pass, every row whose item data pred holds for; the selection follows its
    // row (none when its row went). The number deleted.
    template <class Pred>
    int DeleteRowsIf(Pred pred);

    // --- drawing state, set by the owners
    int m_nSortColumn = 0;
    bool m_bSortAscending = true;
    bool m_bHighlightRows = false;
    double m_dRangeMax = 0;  // prices are greyed only while it is above 10
    double m_dRangeMin = 0;
    bool m_bBookMode = false;  // Book page rooms: column 0 is a Book button

    // Rows are hotel results: the item data of a row is a HotelID of this table (null: plain rows).
    void SetResultRows(const HotelResultTable* table) { resultRows_ = table; }
    const HotelResultTable* ResultRows() const { return resultRows_; }
    // The result of a row, when rows are results and the table holds it.
    const HotelResult* RowResult(int row) const;

    // Price source of the detail list: row i's price is the total of slot i of this hotel's
    // result (hotelId 0 clears it).
    void SetPriceSource(const HotelResultTable* table, int hotelId);

    // Batch lists: in totals or averages mode the item data of a row is a batch row's id, and
    // `recordOf` gives that row's record (null for an id it does not know).
    bool m_bTotalsMode = false;
    bool m_bAveragesMode = false;
    void SetRecordRows(std::function<const CNameValue*(std::int64_t)> recordOf) { recordOf_ = std::move(recordOf); }

    // How a cell is drawn.
    CellLook Look(int row, int column) const;
    // Grey or `normal` for a price text of a row (the range test of the price filter).
    CellInk PriceTextInk(int row, std::string_view text, CellInk normal) const;

    void SetObserver(ListModelObserver* observer) { observer_ = observer; }

private:
    struct Row {
        std::vector<std::string, rf::PooledAllocator<std::string>> cells;  // read at random by the merge
        std::int64_t itemData = 0;
        bool marked = false;
    };
    void Reindex() const;
    void IndexAppended(int row);
    // The cell to write (made when the row has none yet); null outside the rows and columns.
    std::string* CellToWrite(int row, int column);

    std::vector<ListColumn> columns_;
    std::vector<Row> rows_;
    int selected_ = -1;
    const HotelResultTable* resultRows_ = nullptr;
    const HotelResultTable* priceTable_ = nullptr;
    std::function<const CNameValue*(std::int64_t)> recordOf_;
    int priceHotel_ = 0;
    ListModelObserver* observer_ = nullptr;

    // Item data -> first row holding it; rebuilt after inserts in the middle, deletes and sorts.
    mutable std::unordered_map<std::int64_t, int> byItem_;
    mutable bool indexValid_ = true;
    // Unique among all lists of the process, so that a list made where another was never repeats
    // a revision that list had.
    static std::uint64_t NewRowsRevision();
    std::uint64_t rowsRevision_ = NewRowsRevision();
    std::uint64_t movedRevision_ = rowsRevision_;
};

template <class Cmp>
void ListModel::SortByItemData(Cmp cmp) {
    const Row* selectedRow = selected_ >= 0 ? &rows_[static_cast<std::size_t>(selected_)] : nullptr;
    std::vector<std::size_t> order(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return cmp(rows_[a].itemData, rows_[b].itemData) < 0; });
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    int newSelected = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (selectedRow == &rows_[order[i]]) newSelected = static_cast<int>(i);
        sorted.push_back(std::move(rows_[order[i]]));
    }
    rows_ = std::move(sorted);
    selected_ = newSelected;
    indexValid_ = false;
    rowsRevision_ = movedRevision_ = NewRowsRevision();
    if (observer_) observer_->RowsReset();
}

template <class Pred>
int ListModel::DeleteRowsIf(Pred pred) {
    std::vector<Row> kept;
    kept.reserve(rows_.size());
    int newSelected = -1;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (pred(rows_[i].itemData)) continue;
        if (static_cast<int>(i) == selected_) newSelected = static_cast<int>(kept.size());
        kept.push_back(std::move(rows_[i]));
    }
    const int deleted = static_cast<int>(rows_.size() - kept.size());
    if (deleted == 0) return 0;
    rows_ = std::move(kept);
    selected_ = newSelected;
    indexValid_ = false;
    rowsRevision_ = NewRowsRevision();
    if (observer_) observer_->RowsReset();
    return deleted;
}
