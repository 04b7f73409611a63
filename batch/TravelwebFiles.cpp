/*
 * Turns transaction text into rows and rows back into result lines. Reading passes each line
 * through NewTransaction, which stores its seven fields and derives the nights and extras. Writing
 * picks rows with IsTravelwebResultRow and formats each with TravelwebResultLine, both handed to
 * the shared result-file writer. The two directions meet in the row's key names. A site without a
 * price still fills its columns, so every line has 56 fields and later ones keep their places.
 */
#include "batch/TravelwebFiles.h"

#include <algorithm>

#include "batch/BatchRows.h"
#include "batch/ResultFile.h"
#include "foundation/FileUtil.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"

namespace rf {
namespace {

// Drops the thousands separators, "1,234.50" becoming "1234.50", so that GetDouble can read the
// whole amount.
std::string Amount(std::string_view field) {
    std::string amount(field);
    std::erase(amount, ',');
    return amount;
}

// Takes the fields in file order: chain, property, check-in, check-out, guests, average, total.
// Chain "AB" and property "123" give the alias "AB:123".
std::unique_ptr<CNameValue> NewTransaction(const std::string (&f)[7]) {
    auto row = std::make_unique<CNameValue>();
    row->Set("ChainCode", f[0]);
    row->Set("PropertyID", f[1]);
    row->Set("TravelwebAlias", f[0] + ":" + f[1]);
    row->Set("CheckinDate", f[2]);
    row->Set("CheckoutDate", f[3]);
    row->Set("Guests", f[4]);
    row->Set("TravelwebAverage", Amount(f[5]));
    row->Set("TravelwebTotal", Amount(f[6]));
    SetNewRowKeys(*row);
    long long nights = 0;
    const std::optional<CTime> in = ParseDate(f[2], 11);
    const std::optional<CTime> out = ParseDate(f[3], 12);
    if (in && out) {
        const long long seconds = *out - *in;
        // 10 to 12 May is 49 hours, so 2 nights; the same day is 1 hour, so 0. A check-out one day
        // before check-in is -23 hours and must give -1, where plain division would cut it to 0.
        nights = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);  // rounded down
        // The clamp keeps the value within int when the dates lie absurdly far apart.
        row->SetInt("Nights", static_cast<int>(std::clamp<long long>(nights, -(1 << 30), 1 << 30)));
        SetRowDateParts(*row, "Arrival", *in);
        SetRowDateParts(*row, "Departure", *out);
    }
    // A total of 250 at an average of 100 for 2 nights leaves extras of 50. When a date cannot be
    // read, nights is still 0 and the extras equal the total.
    row->SetDouble("TravelwebExtras",
                   row->GetDouble("TravelwebTotal") - row->GetDouble("TravelwebAverage") * static_cast<double>(nights));
    return row;
}

std::string Money(double v) { return FormatDouble(v, 2); }

// Appends "%.2lf|" of each value.
void Amounts(std::string& line, const CNameValue& row, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        line += Money(row.GetDouble(key));
        line += '|';
    }
}
// Appends "%s|" of each stored text.
void Texts(std::string& line, const CNameValue& row, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        line += row.Get(key);
        line += '|';
    }
}
// An Orbitz rate's group: "%.2lf|%.2lf|%.2lf|USD|" of its average, total and extras when the total
// is a price, else their texts and the average's again; whether it is a price.
bool OrbitzRate(std::string& line, const CNameValue& row, std::string_view total, std::string_view average,
                std::string_view extras) {
    // Both branches write four fields. The columns run average, total, extras, although the total
    // comes first among the parameters.
    if (row.GetDouble(total) > 0) {
        Amounts(line, row, {average, total, extras});
        line += "USD|";
        return true;
    }
    Texts(line, row, {average, total, extras, average});
    return false;
}

// Appends "|%s|%s" of a room type and its policy, or "||" when the site has no rate.
void Room(std::string& line, bool rated, const std::string& roomType, const std::string& policy) {
    // The bar comes before each value, not after it, because the Travelocity group ahead of the
    // first pair ends without one.
    line += '|';
    if (rated) line += roomType;
    line += '|';
    if (rated) line += policy;
}

}  // namespace

std::vector<std::unique_ptr<CNameValue>> ReadTravelwebTransactions(std::string_view text) {
    std::vector<std::unique_ptr<CNameValue>> rows;
    ForEachTransactionLine(text, [&rows](const std::string& line) {
        CTokenizer fields(line);
        std::string f[7];
        // Six fields are split off at the bars and the seventh takes the rest of the line,
        // including any further bars.
        for (int i = 0; i < 6; ++i) f[i] = std::string(TrimText(fields.NextToken('|')));
        f[6] = std::string(TrimText(fields.Rest()));
        rows.push_back(NewTransaction(f));
        // The row is added before the test, so the row that reaches the limit is kept and the
        // callback then returns false.
        return rows.size() < kMaxTravelwebRowsPerFile;
    });
    return rows;
}

std::vector<std::unique_ptr<CNameValue>> LoadTransactionFile(const std::string& path) {
    return ReadTravelwebTransactions(ReadFileText(path));
}

bool IsTravelwebResultRow(const CNameValue& row, bool topHotelRows) {
    // Rows of a top-hotels load are written whatever their status; other rows need F, H or L, in
    // either case.
    if (topHotelRows) return true;
    const std::string status = row.Get("Status");
    return EqualsNoCase(status, "F") || EqualsNoCase(status, "H") || EqualsNoCase(status, "L");
}

// The column order is fixed, so a change in one branch of a site's group needs the same number of
// fields in the other.
std::string TravelwebResultLine(const CNameValue& row) {
    std::string line;
    line.reserve(512);
    // 1. The row.
    line += row.Get("Status") + "|" + FormatInt(row.GetInt("HotelID")) + "|";
    Texts(line, row, {"ChainCode", "PropertyID", "RoomfinchHotelName", "Address", "City", "State", "Zip", "Country",
                      "Location"});
    line += FormatInt(row.GetInt("Guests")) + "|";
    Texts(line, row, {"SearchDate", "CheckinDate", "CheckoutDate"});
    Amounts(line, row, {"TravelwebAverage", "TravelwebTotal"});
    line += FormatInt(row.GetInt("OrbitzRank")) + "|USD|";
    // 2, 3. The Orbitz saver and regular rates.
    const bool saver = OrbitzRate(line, row, "OrbitzSaver", "OrbitzSaverAve", "OrbitzSaverExtra");
    const bool regular = OrbitzRate(line, row, "OrbitzRegular", "OrbitzRegularAve", "OrbitzRegularExtra");
    // 4, 5. Expedia and HotelDiscounts.
    const bool expedia = row.GetDouble("ExpediaAverage") > 0;
    if (expedia) {
        Amounts(line, row, {"ExpediaAverage", "ExpediaTotal", "ExpediaExtras"});
        line += row.Get("ExpediaSpecialRate") + "|USD|";
    } else {
        // Without a price the stored texts go out unformatted, and the total's text also fills the
        // currency column.
        Texts(line, row, {"ExpediaAverage", "ExpediaTotal", "ExpediaExtras", "ExpediaSpecialRate", "ExpediaTotal"});
    }
    const bool hrn = row.GetDouble("HRNAverage") > 0;
    if (hrn) {
        Amounts(line, row, {"HRNAverage", "HRNTotal", "HRNExtras"});
        line += "USD|";
    } else {
        Texts(line, row, {"HRNAverage", "HRNTotal", "HRNExtras", "HRNTotal"});
    }
    // 6, 7. Ranks and stars.
    if (expedia)
        line += FormatInt(row.GetInt("ExpediaRank")) + "|" + FormatInt(row.GetInt("ExpediaStars")) + "|";
    else
        Texts(line, row, {"ExpediaTotal", "ExpediaTotal"});
    if (hrn) {
        const double stars = row.GetDouble("HotelsComStars");
        // Half stars survive here, 3.5 giving "3.5", while Expedia's and Travelocity's stars are
        // written as whole numbers when they have a price.
        line += FormatInt(row.GetInt("HotelsComRank")) + "|" + (stars > 0 ? FormatDouble(stars, 1) : "0.0") + "|";
    } else {
        Texts(line, row, {"HRNTotal", "HRNTotal"});
    }
    // 8. Travelocity (no '|' after it).
    const bool travelocity = row.GetDouble("TravelocityAverage") > 0;
    if (travelocity) {
        Amounts(line, row, {"TravelocityAverage", "TravelocityTotal"});
        // The extras column is a constant "0.00" in both branches, as no Travelocity extras are
        // read from the row.
        line += "0.00|" + FormatInt(row.GetInt("TravelocitySpecialRate")) + "|USD|" +
                FormatInt(row.GetInt("TravelocityStars"));
    } else {
        Texts(line, row, {"TravelocityAverage", "TravelocityTotal"});
        line += "0.00|" + row.Get("TravelocitySpecialRate") + "|USD|" + row.Get("TravelocityStars");
    }
    // 9 to 13. Room types.
    Room(line, saver, row.Get("OrbitzSaverRoomType"), "$25 to 100%");
    Room(line, regular, row.Get("OrbitzRegularRoomType"), "$25 to 100%");
    Room(line, expedia, row.Get("ExpediaRoomType"), row.Get("ExpediaCancellationPolicy"));
    Room(line, travelocity, row.Get("TravelocityRoomType"), row.Get("TravelocityCancellationPolicy"));
    Room(line, hrn, row.Get("HRNRoomType"), row.Get("HRNCancellationPolicy"));
    line += "\r\n";
    return line;
}

bool SaveTravelwebResults(const std::string& path, std::span<const CNameValue* const> rows, bool topHotelRows,
                          const std::string& lockFolder) {
    // The flag is captured by value, so the row filter holds no reference to this call's
    // arguments.
    return AppendResultFile(path, lockFolder, rows,
                            {[topHotelRows](const CNameValue& row) { return IsTravelwebResultRow(row, topHotelRows); },
                             TravelwebResultLine});
}

}  // namespace rf
