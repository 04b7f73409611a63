/*
 * Reads a partner's stays file into dialog rows and turns finished rows into lines of the
 * comma-separated results file. Text passes line by line through ReadOrbitzTransactions, which
 * builds each row with NewOrbitzStay. On the way out, WriteOrbitzResults hands AppendResultFile a
 * filter and a formatter, IsOrbitzResultRow and OrbitzResultLine. Prices share one convention: a
 * value above zero is money and a negative one may be a no-rate code, which OrbitzNoRateText
 * translates. The texts of those codes and the switch that shows them are globals.
 */
#include "batch/OrbitzFiles.h"

#include <cstdio>

#include "batch/BatchRows.h"
#include "batch/ResultFile.h"
#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"

namespace rf {
namespace {

constexpr long long kDay = 86400;

// "%02d/%02d/%d" of a date's month, day and year.
std::string StayDate(const CTime& t) {
    const std::tm tm = t.LocalParts();
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    return text;
}

std::string Money(double v) { return FormatDouble(v, 2); }

// "%.2lf" of the value when it is above zero, else nothing.
std::string Positive(const CNameValue& row, std::string_view key) {
    const double v = row.GetDouble(key);
    return v > 0 ? Money(v) : std::string();
}

// The text of an Orbitz no-rate code in fields 5 and 6 (only while the switch is on, and only a text
// of two characters or more).
std::string CodeText(double code) {
    if (!g_bOrbitzErrorCodes) return "";
    std::optional<std::string> text = OrbitzNoRateText(code);
    return text && text->size() >= 2 ? *text : std::string();
}

// The Orbitz saver or regular total of fields 5 and 6: by its average.
std::string OrbitzRate(const CNameValue& row, std::string_view total, std::string_view average) {
    // The average decides, not the total: above zero the total is printed, otherwise the average
    // is read as a code. An average of -1 gives the no-rooms text while the switch is on; 0 gives
    // an empty field.
    const double ave = row.GetDouble(average);
    return ave > 0 ? Money(row.GetDouble(total)) : CodeText(ave);
}

// Expedia and Travelocity place a value in one of two fields by their special-rate flag.
void BySpecialRate(std::string (&fields)[34], int first, const CNameValue& row, std::string_view key,
                   std::string_view specialRate) {
    // The field not chosen stays empty, so a reader learns the kind of rate from the position
    // alone.
    const std::string v = Positive(row, key);
    if (row.GetInt(specialRate) == 1)
        fields[first] = v;
    else
        fields[first + 1] = v;
}

}  // namespace

std::unique_ptr<CNameValue> NewOrbitzStay(const std::string& chain, const std::string& property, const CTime& in,
                                          const CTime& out, int nights, int searchId) {
    auto row = std::make_unique<CNameValue>();
    row->Set("OrbitzInternalAlias", chain + ":" + property);
    row->Set("ChainCode", chain);
    row->Set("PropertyID", property);
    row->Set("CheckinDate", StayDate(in));
    row->Set("CheckoutDate", StayDate(out));
    row->SetInt("Nights", nights);
    // Without a search id the key is left out, and OrbitzResultsUploadQuery then makes no upload
    // for the row.
    if (searchId > 0) row->Set("OrbitzSearchID", FormatInt(searchId));
    row->Set("Guests", "1");
    SetNewRowKeys(*row);
    SetRowDateParts(*row, "Arrival", in);
    SetRowDateParts(*row, "Departure", out);
    return row;
}

std::vector<std::unique_ptr<CNameValue>> ReadOrbitzTransactions(std::string_view text) {
    std::vector<std::unique_ptr<CNameValue>> rows;
    ForEachTransactionLine(text, [&rows](const std::string& line) {
        CTokenizer fields(line);
        std::string f[4];
        for (std::string& field : f) field = std::string(TrimText(fields.NextToken('\t')));
        long long nights = LeadingInt(TrimText(fields.Rest()));
        if (nights <= 0) nights = 1;
        // Stays are added as multiples of 86400 seconds, so starting at 11:00 leaves room for a
        // clock change: an hour more or less still falls on the same calendar date.
        const std::optional<CTime> date = ParseDate(f[2], 11);
        if (!date) return true;
        const long long stays = std::min<long long>(LeadingInt(f[3]), kMaxStaysPerLine);
        // The cap makes the count fit an int; the product with kDay is taken in long long, so it
        // does not overflow either. Three stays of 2 nights from 03/01 check in on 03/01, 03/03
        // and 03/05.
        const int n = static_cast<int>(std::min<long long>(nights, 1 << 30));
        CTime in = *date;
        for (long long s = 0; s < stays && rows.size() < kMaxOrbitzRowsPerFile; ++s) {
            const CTime out = in + n * kDay;
            rows.push_back(NewOrbitzStay(f[0], f[1], in, out, n));
            in = out;
        }
        // False ends the reading once the file's row limit is reached; a line with a bad date
        // returns true above, so the lines after it are still read.
        return rows.size() < kMaxOrbitzRowsPerFile;
    });
    return rows;
}

std::vector<std::unique_ptr<CNameValue>> ReadOrbitzInputFile(const std::string& path) {
    return ReadOrbitzTransactions(ReadFileText(path));
}

// A code of -404 gives "e/404". The row code -2 has no text here, and callers rely on that to tell
// it from a code worth showing.
std::optional<std::string> OrbitzNoRateText(double code) {
    if (code == -1) return g_strNoRoomsText;
    if (code == -5) return g_strNoHotelsText;
    if (code == -6) return g_strNoHotelsText2;
    if (code == -3) return g_strNoMappingText;
    if (code == -4) return g_strNoLocationText;
    if (code <= -100) return "e/" + FormatDouble(-code, 0);
    return std::nullopt;
}

bool IsOrbitzResultRow(const CNameValue& row) {
    const std::string status = row.Get("Status");
    return EqualsNoCase(status, "F") || EqualsNoCase(status, "H");
}

std::string OrbitzResultLine(const CNameValue& row) {
    // Index 0 is unused so that the subscripts equal the field numbers. Fields 10 and 22 are not
    // assigned and go out empty, which keeps the later fields in their places.
    std::string f[34];  // fields 1 to 33
    f[1] = row.Get("SearchDate");
    f[2] = row.Get("CheckinDate");
    f[3] = row.Get("CheckoutDate");
    f[4] = row.Get("Location");
    f[5] = OrbitzRate(row, "OrbitzSaver", "OrbitzSaverAve");
    f[6] = OrbitzRate(row, "OrbitzRegular", "OrbitzRegularAve");
    BySpecialRate(f, 7, row, "ExpediaTotal", "ExpediaSpecialRate");
    f[9] = Positive(row, "HRNTotal");
    BySpecialRate(f, 11, row, "TravelocityTotal", "TravelocitySpecialRate");
    f[13] = row.Get("ChainCode");
    f[14] = row.Get("PropertyID");
    f[15] = FormatInt(row.GetInt("HotelID"));
    f[16] = "P";
    f[17] = Positive(row, "OrbitzSaverExtra");
    f[18] = Positive(row, "OrbitzRegularExtra");
    BySpecialRate(f, 19, row, "ExpediaExtras", "ExpediaSpecialRate");
    f[21] = Positive(row, "HRNExtras");
    BySpecialRate(f, 23, row, "TravelocityExtras", "TravelocitySpecialRate");
    if (const int stars = row.GetInt("ExpediaStars"); stars > 0) f[25] = FormatInt(stars);
    if (const double stars = row.GetDouble("HotelsComStars"); stars > 0) f[26] = FormatDouble(stars, 1);
    if (const int stars = row.GetInt("TravelocityStars"); stars > 0) f[27] = FormatInt(stars);
    const double distance = row.GetDouble("Distance");
    // A negative distance means none could be given; zero is a real distance and prints as 0.00.
    f[28] = distance >= 0 ? FormatDouble(distance, 2) : "n/a";
    f[29] = (row.GetInt("OrbitzPromotion") == 1 ? "P" : "S") + row.Get("OrbitzRateCode");
    f[30] = row.GetInt("ExpediaPromotion") == 1 ? "P" : "S";
    f[31] = row.GetInt("HRNPromotion") == 1 ? "P" : "S";
    f[32] = "S";
    f[33] = "S";
    std::string line;
    for (int i = 1; i <= 33; ++i) {
        if (i > 1) line += ',';
        line += f[i];
    }
    line += "\r\n";
    return line;
}

bool WriteOrbitzResults(const std::string& path, std::span<const CNameValue* const> rows,
                        const std::string& lockFolder) {
    return AppendResultFile(path, lockFolder, rows, {IsOrbitzResultRow, OrbitzResultLine});
}

}  // namespace rf
