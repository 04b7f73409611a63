// The sort order of the side-by-side grid.
#pragma once

class ListModel;
struct HotelResult;

// Compares two results by the grid's sort column and direction: negative puts a first. Hotels
// with a price (sites, savings) stay on top in both directions; ties fall back to the names.
// 0 when a, b or the list is null, and for the button columns.
int CompareResults(const HotelResult* a, const HotelResult* b, const ListModel* list);

// Sorts the grid's rows (whose item data are HotelIDs of the table the grid is bound to) with
// CompareResults; rows of equal rank keep their order.
void SortResultRows(ListModel& grid);
