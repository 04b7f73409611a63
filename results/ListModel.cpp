/*
 * Keeps the rows, columns and selection of a price list and works out how each cell is drawn.
 * Edits that notify the observer do so last, so a view that reads back sees the finished state.
 * Appends extend the item-data index in place, while inserts in the middle and single deletes mark
 * it stale for the next lookup to rebuild. Look starts from the row's background, lets the list's
 * mode override single cells and leaves the price range test to PriceTextInk.
 */
#include "results/ListModel.h"

#include <atomic>
#include <cmath>
#include <span>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "results/ResultTable.h"

namespace {
const std::string kEmpty;
}

int ListModel::InsertColumn(int index, std::string caption, int format, int width, std::string tip) {
    if (index < 0 || index > ColumnCount()) index = ColumnCount();
    columns_.insert(columns_.begin() + index, ListColumn{std::move(caption), format, width, std::move(tip)});
    // Rows may hold fewer cells than there are columns. Only a row that already reaches this index
    // is shifted; a shorter one needs no new cell, since CellText reads a missing cell as empty.
    for (Row& r : rows_) {
        if (static_cast<int>(r.cells.size()) > index) r.cells.insert(r.cells.begin() + index, std::string());
    }
    if (observer_) observer_->ColumnsChanged();
    return index;
}

bool ListModel::DeleteColumn(int index) {
    if (index < 0 || index >= ColumnCount()) return false;
    columns_.erase(columns_.begin() + index);
    for (Row& r : rows_) {
        if (static_cast<int>(r.cells.size()) > index) r.cells.erase(r.cells.begin() + index);
    }
    if (observer_) observer_->ColumnsChanged();
    return true;
}

const ListColumn* ListModel::Column(int index) const {
    if (index < 0 || index >= ColumnCount()) return nullptr;
    return &columns_[static_cast<std::size_t>(index)];
}

bool ListModel::SetColumnCaption(int index, std::string caption) {
    if (index < 0 || index >= ColumnCount()) return false;
    columns_[static_cast<std::size_t>(index)].caption = std::move(caption);
    if (observer_) observer_->ColumnsChanged();
    return true;
}

bool ListModel::SetColumnWidth(int index, int width) {
    if (index < 0 || index >= ColumnCount()) return false;
    columns_[static_cast<std::size_t>(index)].width = width;
    return true;
}

// Only rowsRevision_ is renewed, because no existing row moves. The observer is called before the
// owner has filled the other cells.
int ListModel::AppendRow(std::string text, std::int64_t itemData) {
    Row r;
    r.cells.resize(std::max<std::size_t>(columns_.size(), 1));  // every cell at once: the owners fill them next
    r.cells[0] = std::move(text);
    r.itemData = itemData;
    rows_.push_back(std::move(r));
    rowsRevision_ = NewRowsRevision();
    const int row = RowCount() - 1;
    IndexAppended(row);
    if (observer_) observer_->RowsInserted(row, 1);
    return row;
}

// An index equal to the row count, like any outside the rows, becomes an append. Otherwise the
// selection stays on its row: with row 4 selected, an insert at 2 makes it 5.
int ListModel::InsertRow(int index, std::string text, std::int64_t itemData) {
    if (index < 0 || index >= RowCount()) return AppendRow(std::move(text), itemData);
    Row r;
    r.cells.push_back(std::move(text));
    r.itemData = itemData;
    rows_.insert(rows_.begin() + index, std::move(r));
    if (selected_ >= index) ++selected_;
    indexValid_ = false;
    rowsRevision_ = movedRevision_ = NewRowsRevision();
    if (observer_) observer_->RowsInserted(index, 1);
    return index;
}

// Deleting the selected row clears the selection rather than passing it to a neighbour; with row 5
// selected, deleting row 2 makes it 4.
bool ListModel::DeleteRow(int index) {
    if (index < 0 || index >= RowCount()) return false;
    rows_.erase(rows_.begin() + index);
    if (selected_ == index) {
        selected_ = -1;
    } else if (selected_ > index) {
        --selected_;
    }
    indexValid_ = false;
    rowsRevision_ = movedRevision_ = NewRowsRevision();
    if (observer_) observer_->RowsDeleted(index, 1);
    return true;
}

void ListModel::DeleteAllRows() {
    const int n = RowCount();
    rows_.clear();
    selected_ = -1;
    // An empty map is a correct index of an empty list, so it counts as valid and a refill by
    // AppendRow keeps it current without a rebuild.
    byItem_.clear();
    indexValid_ = true;
    rowsRevision_ = movedRevision_ = NewRowsRevision();
    if (observer_ && n > 0) observer_->RowsDeleted(0, n);
}

const std::string& ListModel::CellText(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return kEmpty;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(column) >= r.cells.size()) return kEmpty;
    return r.cells[static_cast<std::size_t>(column)];
}

// Grows a short row just as far as the wanted column. Growing can move the row's strings, so
// references CellText gave earlier for that row may no longer hold.
std::string* ListModel::CellToWrite(int row, int column) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return nullptr;
    Row& r = rows_[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(column) >= r.cells.size()) r.cells.resize(static_cast<std::size_t>(column) + 1);
    return &r.cells[static_cast<std::size_t>(column)];
}

bool ListModel::SetCellText(int row, int column, std::string text) {
    std::string* cell = CellToWrite(row, column);
    if (!cell) return false;
    if (*cell == text) return true;
    *cell = std::move(text);
    if (observer_) observer_->CellChanged(row, column);
    return true;
}

bool ListModel::AssignCellText(int row, int column, std::string_view text) {
    std::string* cell = CellToWrite(row, column);
    if (!cell) return false;
    if (*cell == text) return true;
    cell->assign(text);
    if (observer_) observer_->CellChanged(row, column);
    return true;
}

std::int64_t ListModel::ItemData(int row) const {
    if (row < 0 || row >= RowCount()) return 0;
    return rows_[static_cast<std::size_t>(row)].itemData;
}

// Moves no row, yet renews movedRevision_ too: a reader that kept a row found by its old data
// would otherwise go on using it.
bool ListModel::SetItemData(int row, std::int64_t data) {
    if (row < 0 || row >= RowCount()) return false;
    rows_[static_cast<std::size_t>(row)].itemData = data;
    indexValid_ = false;
    rowsRevision_ = movedRevision_ = NewRowsRevision();
    return true;
}

void ListModel::IndexAppended(int row) {
    if (!indexValid_) return;
    byItem_.emplace(rows_[static_cast<std::size_t>(row)].itemData, row);  // keeps an earlier row
}

// Emplace does not overwrite, so walking from the top keeps the first row of a duplicate value:
// data 7 in rows 2 and 5 gives 2.
void ListModel::Reindex() const {
    byItem_.clear();
    byItem_.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) byItem_.emplace(rows_[i].itemData, static_cast<int>(i));
    indexValid_ = true;
}

std::uint64_t ListModel::NewRowsRevision() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void ListModel::PrefetchCells(int row, std::initializer_list<int> columns) const {
    if (row < 0 || row >= RowCount()) return;
    const auto& cells = rows_[static_cast<std::size_t>(row)].cells;
    for (int column : columns) {
        if (column >= 0 && static_cast<std::size_t>(column) < cells.size())
            __builtin_prefetch(&cells[static_cast<std::size_t>(column)]);
    }
}

int ListModel::FindRowByItemData(std::int64_t data) const {
    if (!indexValid_) Reindex();
    auto it = byItem_.find(data);
    return it == byItem_.end() ? -1 : it->second;
}

void ListModel::SetSelectedRow(int row) {
    if (row < -1 || row >= RowCount()) row = -1;
    selected_ = row;
}

void ListModel::SetRowMarked(int row, bool marked) {
    if (row >= 0 && row < RowCount()) rows_[static_cast<std::size_t>(row)].marked = marked;
}

bool ListModel::IsRowMarked(int row) const {
    return row >= 0 && row < RowCount() && rows_[static_cast<std::size_t>(row)].marked;
}

void ListModel::EnsureRowVisible(int row) const {
    if (observer_ && row >= 0 && row < RowCount()) observer_->EnsureVisible(row);
}

const HotelResult* ListModel::RowResult(int row) const {
    if (!resultRows_ || row < 0 || row >= RowCount()) return nullptr;
    const std::int64_t id = rows_[static_cast<std::size_t>(row)].itemData;
    // The range check comes before the narrowing cast, so an id too large for an int gives null
    // instead of matching another hotel.
    if (id <= 0 || id > INT32_MAX) return nullptr;
    return resultRows_->Find(static_cast<int>(id));
}

void ListModel::SetPriceSource(const HotelResultTable* table, int hotelId) {
    priceTable_ = hotelId != 0 ? table : nullptr;
    priceHotel_ = priceTable_ ? hotelId : 0;
}

// Text that does not begin with a currency sign keeps its ink. With a range of 50 to 120,
// "$150.00" turns grey, while a price of exactly 120 stays normal.
CellInk ListModel::PriceTextInk(int row, std::string_view text, CellInk normal) const {
    if (m_dRangeMax <= 10 || text.empty()) return normal;
    // Currency signs as Windows-1252 bytes: dollar, pound, yen, euro.
    const unsigned char sign = static_cast<unsigned char>(text[0]);
    if (sign != '$' && sign != 0xA3 && sign != 0xA5 && sign != 0x80) return normal;
    double price = 0.0;
    // When the bound hotel has a result, its slot total is the price and the text only decides
    // whether the cell is tested at all. Otherwise the number is read from the text.
    const HotelResult* source = priceTable_ ? priceTable_->Find(priceHotel_) : nullptr;
    if (source) {
        price = source->SlotTotal(row);
    } else {
        // The first digit may stand one to three bytes after the start. If none is found there the
        // price stays 0, which is grey whenever the minimum is above 0.
        for (std::size_t pos = 1; pos <= 3 && pos < text.size(); ++pos) {
            if (text[pos] >= '0' && text[pos] <= '9') {
                price = rf::LeadingDouble(text.substr(pos));
                break;
            }
        }
    }
    return (price < m_dRangeMin || price > m_dRangeMax) ? CellInk::Grey : normal;
}

CellLook ListModel::Look(int row, int column) const {
    CellLook look;
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return look;
    const bool selected = row == selected_ || rows_[static_cast<std::size_t>(row)].marked;
    const std::int64_t data = rows_[static_cast<std::size_t>(row)].itemData;

    // The row's background.
    bool yellowRow = false;
    // Result grids get no yellow rows, since their item data is a HotelID, which could happen to
    // be 1.
    if (m_bHighlightRows && !resultRows_) yellowRow = m_bBookMode ? data != 0 : data == 1;
    look.fill = yellowRow ? CellFill::Yellow : (selected ? CellFill::Highlight : CellFill::Window);
    // Yellow replaces the highlight fill, so the frame is what still shows the selection.
    look.selectedFrame = yellowRow && selected;
    const CellInk base = selected ? CellInk::HighlightText : CellInk::Black;
    CellInk ink = base;

    if (m_bTotalsMode || m_bAveragesMode) {
        // A batch row's cell is yellow where its figure is the row's cheapest price; these lists
        // grey no prices.
        struct Figure {
            int column;
            const char* key;
        };
        static constexpr Figure kTotals[] = {{16, "TravelwebTotal"}, {22, "ExpediaTotal"}, {27, "HRNTotal"}};
        static constexpr Figure kAverages[] = {{14, "OrbitzSaverAve"},
                                               {15, "ExpediaAverage"},
                                               {16, "HRNAverage"},
                                               {17, "TravelocityAverage"},
                                               {18, "OrbitzRegularAve"}};
        // Set before the early returns, so a selected row without a record still gets highlight
        // text.
        look.ink = base;
        const CNameValue* record = recordOf_ ? recordOf_(data) : nullptr;
        if (!record) return look;
        const double cheapest = record->GetDouble("CheapestPrice");
        for (const Figure& f : m_bTotalsMode ? std::span<const Figure>(kTotals) : std::span<const Figure>(kAverages)) {
            // The tolerance absorbs rounding: 199.995 matches 200.00, but 199.98 does not.
            // Requiring a cheapest price above 0 keeps a row without prices from matching at 0.
            if (f.column == column && cheapest > 0 && std::fabs(record->GetDouble(f.key) - cheapest) < 0.01) {
                look.fill = CellFill::Yellow;
                look.ink = CellInk::Black;
            }
        }
        return look;
    }

    if (m_bBookMode) {
        if (column == 0) {
            look.button = true;
            return look;
        }
        ink = yellowRow ? CellInk::Black : base;
    } else if (m_bHighlightRows && resultRows_) {
        const HotelResult* result = RowResult(row);
        if (result) {
            using namespace rf::grid;
            if (column == kBook || column == kMap || column == kReviews) {
                look.button = true;
                return look;
            }
            if (column == kBestTotal) {
                if (result->dLowestPrice > 0) {
                    look.fill = CellFill::Green;
                    ink = CellInk::Black;
                }
            } else if (column == kSavings) {
                look.fill = CellFill::LightBlue;
                // The range test reads the best-total text, so the savings cell greys along with
                // the total it belongs to.
                ink = PriceTextInk(row, CellText(row, kBestTotal), base);
            } else if (column >= kFirstSite) {
                // Site slots start at column 9, so column 11 is slot 2.
                const SiteRate* head = result->Slot(column - kFirstSite);
                if (head && result->dLowestPrice > 0 && std::fabs(head->dTotal - result->dLowestPrice) < 0.01) {
                    look.fill = CellFill::Yellow;
                    ink = CellInk::Black;
                }
            }
        }
    } else if (m_bHighlightRows && data == 1) {
        ink = CellInk::Black;
    }
    // Runs last and can only keep the chosen ink or turn it grey, so a cheapest cell outside the
    // price range keeps its yellow fill but loses its black text.
    look.ink = PriceTextInk(row, CellText(row, column), ink);
    return look;
}
