// The rows of the partner batch dialogs (Orbitz Processing, Travelweb Processing) and the site
// searches that run for them. Shared by both dialogs, the top-hotel walk and the feeds.
//
// A row (an OrbitzTransaction or a TravelwebTransaction) is a CNameValue with the dialogs' keys.
// BatchRows owns the rows of a dialog and gives each a number, 2 and up, that never changes and is
// never given twice: the row's site contexts carry it in nPartnerTag (the engines read 0 as "no
// row" and 1 as "a partner-role search"), so every offer an engine posts names its row, and the
// list shows the row with it as item data. Rows stay until the dialog goes, also when a new file
// replaces the ones listed.
//
// BatchContexts holds a dialog's running site searches by context id. A row's "<Site>pIDTS" key
// (ExpediapIDTS, HRNpIDTS, TravelocitypIDTS, OrbitzpIDTS) holds that id, 0 when the site has no
// running search; never an address. Stop and the stalled-search timer reach a context through it.
// Both look-ups take constant time.
//
// Values in a row follow one rule, so the result files read the same whatever wrote them:
//   - a no-rate code a dialog sets itself (-1 the site has no name for the hotel, -2 the search
//     ended without a rate, -8 a code the dialog does not know): SetRowCode, stored as SetInt does
//     ("-2");
//   - "-" (the fields of an unknown hotel): SetRowDash;
//   - a value copied from an engine's record (a price, or the Orbitz engine's own negative code):
//     SetRowValue, stored as SetDouble does ("129.500000", "-3.000000").
// The result writers print "%.2lf" of a value that is a price and the stored text of one that is
// not, so this rule decides those texts.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/NameValue.h"
#include "foundation/TimeValue.h"
#include "search/SiteSearch.h"

namespace rf {

// The four sites of the batch pipelines, in the order the dialogs walk them.
enum class BatchSite { kExpedia, kHotelDiscounts, kTravelocity, kOrbitz };

struct BatchSiteInfo {
    BatchSite site;
    int travelSiteId;           // 17, 2, 15, 30
    std::string_view name;      // the site's name in the site list: the batch thread's key
    std::string_view keyPrefix;  // of the row's keys: "Expedia", "HRN", "Travelocity", "Orbitz"
};

// Expedia, HotelDiscounts, Travelocity, Orbitz.
const std::array<BatchSiteInfo, 4>& BatchSites();
const BatchSiteInfo& BatchSiteOf(BatchSite site);
// The site of a TravelSiteID; null for another id.
const BatchSiteInfo* BatchSiteById(int travelSiteId);
// A row key of the site: its prefix and the key's rest (RowKey(kHotelDiscounts, "Alias") is
// "HRNAlias"; "SearchKey", "pIDTS", "Done" likewise).
std::string RowKey(BatchSite site, std::string_view rest);

// The values of the rule at the top of this file.
void SetRowCode(CNameValue& row, std::string_view key, int code);
void SetRowDash(CNameValue& row, std::string_view key);
void SetRowValue(CNameValue& row, std::string_view key, double value);

// The keys a transaction file's reader gives every new row besides the file's own: Status "U",
// LocationID and HotelID 0, the hotel's texts (Address, City, State, Zip, Country, Location) and
// the four aliases empty, the four Done keys FALSE, CheapestPrice 0.
void SetNewRowKeys(CNameValue& row);

// The lines of a transaction file's text (LF; blanks, tabs and CR trimmed; empty lines skipped),
// each handed to `line` in order until it returns false.
void ForEachTransactionLine(std::string_view text, const std::function<bool(const std::string& line)>& line);

// The stay's "<prefix>Month", "<prefix>Day" and "<prefix>Year" (prefix "Arrival" or "Departure")
// from a local time.
void SetRowDateParts(CNameValue& row, std::string_view prefix, const CTime& t);

// A row the dialogs may start: one of at least one night. A stay whose dates did not read, or
// whose check-out is not after its check-in, is kept and listed but never searched, so no engine
// sees 0 nights and no merge divides by them.
bool BatchRowStartable(const CNameValue& row);

// The four sites' Done keys: all TRUE; and set to TRUE (the row needs no further search).
bool AllSitesDone(const CNameValue& row);
void SetAllSitesDone(CNameValue& row);

// A hotel lookup's location factors: the TaxRate and CurrencyExchangeRate of the location whose
// LocationID is locationId (compared ignoring case) for a known hotel (hotelId above 0); 0.0 and 1.0
// for an unknown hotel, an empty LocationID or a location not in the list.
struct BatchLocationFactors {
    double taxRate = 0.0;
    double exchangeRate = 1.0;
};
BatchLocationFactors LocationFactorsOf(const CNameValueList* locations, const std::string& locationId, int hotelId);

// A site whose record in the site list has UseWebsite off loses its alias in the row, so it is not
// searched.
void DropAliasesOfUnusedSites(CNameValue& row, const CNameValueList* travelSites);

class BatchRows {
public:
    static constexpr int kFirstId = 2;

    // Takes the row; its number (kFirstId and up, in the order added).
    int Add(std::unique_ptr<CNameValue> row);
    // The row of that number; null for a number that is no row's.
    CNameValue* Find(int id) const;
    std::size_t Count() const { return rows_.size(); }

private:
    std::vector<std::unique_ptr<CNameValue>> rows_;
};

class BatchContexts {
public:
    // Keeps a running context; its id (nContextId), the value of the row's pIDTS key.
    int Add(std::shared_ptr<SiteSearchContext> ctx);
    // The running context of that id; null for 0 or an id no longer kept.
    std::shared_ptr<SiteSearchContext> Find(int id) const;
    // Forgets the context (its done message has come); it, or null when it was not kept.
    std::shared_ptr<SiteSearchContext> Take(int id);
    // Sets the context's cancel flag and forgets it (its thread then drops it without posting);
    // false when it was not kept.
    bool Cancel(int id);
    // Cancels every context kept.
    void CancelAll();
    std::size_t Count() const { return contexts_.size(); }

private:
    std::unordered_map<int, std::shared_ptr<SiteSearchContext>> contexts_;
};

// Small helpers of the batch dialogs' rows: a row's "Status" letter (any case), a price as
// "$12.34", and the sign of a difference for the list comparators.
bool RowStatusIs(const CNameValue& row, std::string_view letter);
std::string DollarPrice(double value);
int CompareSign(double d);

}  // namespace rf
