/*
 * Builds and reads the key/value rows of the batch dialogs and keeps the running site searches by
 * id. The site table drives much of it: a row key is a site's prefix plus a suffix, so loops over
 * the sites need no code of their own per site. A context stays reachable by its id until Take,
 * Cancel or CancelAll forgets it; the two cancelling calls also raise its flag, which the search
 * thread reads through its own reference.
 */
#include "batch/BatchRows.h"

#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"

namespace rf {
namespace {

// The entries stand in the order of the BatchSite enumerators, because BatchSiteOf uses the enum
// value as the index. Reordering one without the other would pair a site with another's id and
// prefix.
constexpr std::array<BatchSiteInfo, 4> kSites = {{
    {BatchSite::kExpedia, 17, "Expedia", "Expedia"},
    {BatchSite::kHotelDiscounts, 2, "HotelDiscounts", "HRN"},
    {BatchSite::kTravelocity, 15, "Travelocity", "Travelocity"},
    {BatchSite::kOrbitz, 30, "Orbitz", "Orbitz"},
}};

}  // namespace

const std::array<BatchSiteInfo, 4>& BatchSites() { return kSites; }

const BatchSiteInfo& BatchSiteOf(BatchSite site) { return kSites[static_cast<std::size_t>(site)]; }

const BatchSiteInfo* BatchSiteById(int travelSiteId) {
    for (const BatchSiteInfo& s : kSites)
        if (s.travelSiteId == travelSiteId) return &s;
    return nullptr;
}

std::string RowKey(BatchSite site, std::string_view rest) {
    std::string key(BatchSiteOf(site).keyPrefix);
    key += rest;
    return key;
}

void SetRowCode(CNameValue& row, std::string_view key, int code) { row.SetInt(key, code); }
void SetRowDash(CNameValue& row, std::string_view key) { row.Set(key, "-"); }
void SetRowValue(CNameValue& row, std::string_view key, double value) { row.SetDouble(key, value); }

void SetNewRowKeys(CNameValue& row) {
    row.Set("Status", "U");
    row.SetInt("LocationID", 0);
    row.SetInt("HotelID", 0);
    // These aliases and the Done keys below are spelled out, so they must stay equal to what
    // RowKey builds from the site prefixes.
    for (const char* key : {"Address", "City", "State", "Zip", "Country", "Location", "ExpediaAlias", "HRNAlias",
                            "OrbitzAlias", "TravelocityAlias"})
        row.Set(key, "");
    for (const char* key : {"ExpediaDone", "HRNDone", "OrbitzDone", "TravelocityDone"}) row.SetBool(key, 0);
    row.SetDouble("CheapestPrice", 0.0);
}

void ForEachTransactionLine(std::string_view text, const std::function<bool(const std::string& line)>& line) {
    CTokenizer lines(text);
    while (lines.HasMoreTokens()) {
        const std::string trimmed(TrimText(lines.NextToken('\n')));
        if (!trimmed.empty() && !line(trimmed)) return;
    }
}

void SetRowDateParts(CNameValue& row, std::string_view prefix, const CTime& t) {
    const std::tm tm = t.LocalParts();
    const std::string p(prefix);
    // tm counts months from 0 and years from 1900: March 2024 arrives as 2 and 124 and is stored
    // as 3 and 2024.
    row.SetInt(p + "Month", tm.tm_mon + 1);
    row.SetInt(p + "Day", tm.tm_mday);
    row.SetInt(p + "Year", tm.tm_year + 1900);
}

bool BatchRowStartable(const CNameValue& row) { return row.GetInt("Nights") >= 1; }

int BatchRows::Add(std::unique_ptr<CNameValue> row) {
    // A null row still takes a slot, as an empty row, so Find returns a row for every number
    // handed out.
    rows_.push_back(row ? std::move(row) : std::make_unique<CNameValue>());
    // The size is read after the push: the first row gets 2 + 1 - 1 = 2.
    return kFirstId + static_cast<int>(rows_.size()) - 1;
}

CNameValue* BatchRows::Find(int id) const {
    // With three rows the numbers 2, 3 and 4 are valid; 5 gives offset 3, equal to the size, and
    // yields null.
    if (id < kFirstId || static_cast<std::size_t>(id - kFirstId) >= rows_.size()) return nullptr;
    return rows_[static_cast<std::size_t>(id - kFirstId)].get();
}

int BatchContexts::Add(std::shared_ptr<SiteSearchContext> ctx) {
    if (!ctx) return 0;
    // Read before the move below, which leaves ctx empty.
    const int id = ctx->nContextId;
    contexts_[id] = std::move(ctx);
    return id;
}

std::shared_ptr<SiteSearchContext> BatchContexts::Find(int id) const {
    auto it = contexts_.find(id);
    return it == contexts_.end() ? nullptr : it->second;
}

std::shared_ptr<SiteSearchContext> BatchContexts::Take(int id) {
    auto it = contexts_.find(id);
    if (it == contexts_.end()) return nullptr;
    // Moved out before the erase, which destroys the map's entry.
    std::shared_ptr<SiteSearchContext> ctx = std::move(it->second);
    contexts_.erase(it);
    return ctx;
}

bool BatchContexts::Cancel(int id) {
    std::shared_ptr<SiteSearchContext> ctx = Take(id);
    if (!ctx) return false;
    ctx->bCancel = 1;
    return true;
}

void BatchContexts::CancelAll() {
    for (auto& [id, ctx] : contexts_) ctx->bCancel = 1;
    contexts_.clear();
}

bool AllSitesDone(const CNameValue& row) {
    for (const BatchSiteInfo& s : BatchSites())
        if (!row.GetBool(RowKey(s.site, "Done"))) return false;
    return true;
}

void SetAllSitesDone(CNameValue& row) {
    for (const BatchSiteInfo& s : BatchSites()) row.SetBool(RowKey(s.site, "Done"), 1);
}

BatchLocationFactors LocationFactorsOf(const CNameValueList* locations, const std::string& locationId, int hotelId) {
    BatchLocationFactors f;
    if (hotelId <= 0 || locationId.empty() || !locations) return f;
    if (const CNameValue* location = locations->FindByString("LocationID", locationId)) {
        f.taxRate = location->GetDouble("TaxRate");
        f.exchangeRate = location->GetDouble("CurrencyExchangeRate");
    }
    return f;
}

void DropAliasesOfUnusedSites(CNameValue& row, const CNameValueList* travelSites) {
    if (!travelSites) return;
    for (const BatchSiteInfo& s : BatchSites()) {
        const CNameValue* site = travelSites->FindByInt("TravelSiteID", s.travelSiteId);
        // A site with no record in the list keeps its alias.
        if (site && !site->GetBool("UseWebsite")) row.Set(RowKey(s.site, "Alias"), "");
    }
}

bool RowStatusIs(const CNameValue& row, std::string_view letter) { return EqualsNoCase(row.Get("Status"), letter); }

std::string DollarPrice(double value) { return "$" + FormatDouble(value, 2); }

// Works on the sign, not a cast to int, so a difference of -0.3 still orders as -1.
int CompareSign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

}  // namespace rf
