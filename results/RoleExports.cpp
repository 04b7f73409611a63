/*
 * Turns the grid's rows into partner-specific text exports: comma-separated OrbitzUser and Cendant
 * lines, pipe-separated Travelweb lines, and lists with one line per hotel, site and night. A
 * writer first resolves site names to slot numbers, then builds the text of the rows from the
 * hotel's result, its record and the alias table, and hands it to the sink. Without a location
 * name a writer produces nothing and reports success; a refused write makes it return false. In
 * the column formats a partner without data still fills its fields with blanks or codes, because
 * readers find a figure by its position in the line.
 */
#include "results/RoleExports.h"

#include <algorithm>
#include <cstdio>

#include "foundation/Globals.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "results/ExportDates.h"
#include "results/ExportText.h"
#include "results/ResultTable.h"
#include "search/SearchRun.h"
#include "search/SiteNames.h"

namespace rf {

using exporttext::AppendFixed2;
using exporttext::AppendInt;
using exporttext::AppendMdyPadded;

namespace {

std::string Fixed2(double value) {
    std::string s;
    AppendFixed2(s, value);
    return s;
}

std::string Int(long long value) {
    std::string s;
    AppendInt(s, value);
    return s;
}

// "%02d-%02d-%d" of a date.
void AppendMdyDashed(std::string& out, const SYSTEMTIME& t) {
    char buf[32];
    // The braces widen the 16-bit date parts to the unsigned that %u expects.
    std::snprintf(buf, sizeof buf, "%02u-%02u-%u", unsigned{t.wMonth}, unsigned{t.wDay}, unsigned{t.wYear});
    out += buf;
}

// A real in a printf form ("%.1f", "%.0f").
std::string Real(double value, const char* format) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// A rating: written only when above 0.
std::string RatingReal(double value, const char* format) { return value > 0 ? Real(value, format) : std::string(); }

// Zero and negative values give an empty field, not "0.00", so a missing figure cannot be read as
// a price.
std::string PositiveFixed2(double value) { return value > 0 ? Fixed2(value) : std::string(); }
std::string PositiveInt(long long value) { return value > 0 ? Int(value) : std::string(); }

// The head offer of a partner's slot, or null when the partner has no slot.
const SiteRate* PartnerRate(const HotelResult& r, int slot) { return slot >= 0 ? ExportSlot(r, slot) : nullptr; }

// The key joins both numbers with a dash: site 3 and hotel 1201 give "3-1201". HasAlias and Alias
// must build it the same way, which is why both come here.
std::string AliasKey(int site, int hotelId) { return Int(site) + "-" + Int(hotelId); }

// Without an alias table no hotel is known to a partner, so exports that ask for an alias write
// their blanks or codes.
bool HasAlias(const RoleExportInput& role, int site, int hotelId) {
    return role.aliases && role.aliases->Exists(AliasKey(site, hotelId));
}

std::string Alias(const RoleExportInput& role, int site, int hotelId) {
    return role.aliases ? role.aliases->Get(AliasKey(site, hotelId)) : std::string();
}

// A local moment as SYSTEMTIME plus whole days.
SYSTEMTIME DaysAfter(long long seconds, long long days) {
    // A day is taken as 86400 seconds, so across a clock change the time of day moves by an hour.
    // Callers start from noon or 11:00, where such a shift stays on the same date; a start near
    // midnight could land on the wrong day.
    return LocalTime(static_cast<std::time_t>(seconds + days * 86400));
}

// Writes the line's fields joined by the separator, CR LF at the end.
void AppendLine(std::string& out, const std::vector<std::string>& fields, char separator) {
    // Fields are joined as they are, so a text that may contain the separator has to be quoted by
    // the caller beforehand. Empty fields keep their separators and with them their column.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += separator;
        out += fields[i];
    }
    out += "\r\n";
}

// ---- OrbitzUser ----

// Fields 5 and 6: a total, or the status text of the code it holds.
std::string OrbitzTotal(double total) { return total > 0 ? Fixed2(total) : OrbitzStatusText(total); }

// A result page of a 1-based position with the site's page size; empty without a position.
std::string ResultPage(int position, int perPage) {
    // Subtracting 1 first keeps the last position of a page on that page: with 20 per page,
    // position 20 gives 19 / 20 + 1 = 1 and position 21 gives 2.
    return position > 0 ? Int((position - 1) / perPage + 1) : std::string();
}

// Fields of a partner that splits its figure between two fields by its special-rate flag.
void BySpecialRate(std::vector<std::string>& f, std::size_t first, const SiteRate* rate, double value, bool special) {
    // Only one field of the pair is filled. With first = 6, a special rate of 120 goes to field 6
    // and leaves 7 empty; an ordinary one goes to 7 and leaves 6 empty.
    if (!rate || value <= 0) return;
    f[special ? first : first + 1] = Fixed2(value);
}

// Builds one line of 41 fields set by index, so a field that no branch touches stays empty and the
// columns do not move. The first four come from head and are the same for the whole export.
void OrbitzUserLine(std::string& out, const std::vector<std::string>& head, const ExportRow& row,
                    const PartnerSlots& p, const RoleExportInput& role) {
    std::vector<std::string> f(41);
    for (std::size_t i = 0; i < head.size(); ++i) f[i] = head[i];
    const HotelResult* r = row.result;
    // A row without a result still gets a full line, with placeholders in the key, rating and
    // distance fields and no prices.
    if (!r) {
        f[12] = "XX";
        f[13] = "XXXX";
        f[14] = "X";
        f[15] = "M";
        f[24] = f[25] = f[26] = "0";
        f[27] = "n/a";
        AppendLine(out, f, ',');
        return;
    }
    const SiteRate* orbitz = PartnerRate(*r, p.orbitz);
    const SiteRate* expedia = PartnerRate(*r, p.expedia);
    const SiteRate* hotelsCom = PartnerRate(*r, p.hotelsCom);
    const SiteRate* travelocity = PartnerRate(*r, p.travelocity);
    if (orbitz) {
        // The saver and regular totals come from the result itself, not from the slot's head
        // offer. A total that is not above 0 can be a status code, which OrbitzTotal turns into
        // its text.
        f[4] = OrbitzTotal(r->dOrbitzSaverTotal);
        f[5] = OrbitzTotal(r->dOrbitzRegularTotal);
        f[16] = PositiveFixed2(r->dOrbitzSaverExtras);
        f[17] = PositiveFixed2(r->dOrbitzRegularExtras);
        // The promotion letter is followed directly by the rate source, so a promotion with source
        // "ABC" reads "PABC".
        f[28] = std::string(orbitz->bOrbitzPromotion ? "P" : "S") + orbitz->szRateSource;
    }
    if (expedia) {
        // Fields 6 and 7 share the price, 18 and 19 the taxes. Both calls get the same flag, so
        // price and taxes land on the same side of their pairs.
        BySpecialRate(f, 6, expedia, expedia->dTotal, expedia->bExpediaSpecialRate);
        BySpecialRate(f, 18, expedia, expedia->dTaxes, expedia->bExpediaSpecialRate);
        f[29] = expedia->bExpediaPromotion ? "P" : "S";
    }
    if (hotelsCom) {
        f[8] = PositiveFixed2(hotelsCom->dTotal);
        f[20] = PositiveFixed2(hotelsCom->dTaxes);
        f[30] = hotelsCom->bA1Promotion ? "P" : "S";
    }
    if (travelocity) {
        BySpecialRate(f, 10, travelocity, travelocity->dTotal, travelocity->bTravelocitySpecialRate);
        BySpecialRate(f, 22, travelocity, travelocity->dTaxes, travelocity->bTravelocitySpecialRate);
    }
    // The Orbitz partner's "chain:property" key.
    const std::string alias = Alias(role, aliassite::kOrbitzCodes, r->nHotelID);
    // "AB:1234" gives chain "AB" and property "1234". An alias without a colon is taken whole as
    // the property with chain "XX"; no alias gives "XX" and "XXXX".
    const std::size_t colon = alias.find(':');
    f[12] = colon == std::string::npos ? std::string("XX") : alias.substr(0, colon);
    f[13] = alias.empty() ? std::string("XXXX") : colon == std::string::npos ? alias : alias.substr(colon + 1);
    f[14] = Int(r->nHotelID);
    f[15] = "M";
    f[24] = PositiveInt(r->nExpediaStars);
    f[25] = RatingReal(r->dStars, "%.1f");
    // Diamonds stand in only when there are no stars: 0 stars and 3 diamonds write 3.
    f[26] = PositiveInt(r->nTravelocityStars > 0 ? r->nTravelocityStars : r->nTravelocityDiamonds);
    // A negative distance means unknown; 0 is a real distance and is written as a number.
    f[27] = r->dDistance >= 0 ? Fixed2(r->dDistance) : std::string("n/a");
    f[31] = f[32] = "S";
    f[33] = PositiveInt(r->nOrbitzRank);
    f[34] = PositiveInt(r->nExpediaRank);
    f[35] = PositiveInt(r->nHotelsComRank);
    f[36] = PositiveInt(r->nTravelocityRank);
    // The page sizes differ by site, so the same rank can fall on different pages: rank 31 is on
    // page 2 at 20 or 25 per page, but on page 3 at 15.
    f[37] = ResultPage(r->nOrbitzRank, 20);
    f[38] = ResultPage(r->nExpediaRank, 25);
    f[39] = ResultPage(r->nHotelsComRank, 25);
    f[40] = ResultPage(r->nTravelocityRank, 15);
    AppendLine(out, f, ',');
}


// ---- Travelweb ----

// A group of figures: its values, or its code ("-1" no alias or slot, "-2" no rate) in every field.
void Group(std::vector<std::string>& f, std::vector<std::string> values, const char* code, std::size_t count) {
    // count is read only together with a code. It is not checked against the number of values, so
    // the two must agree at each call, or hotels with and without a rate would get different
    // columns.
    if (code) values.assign(count, code);
    f.insert(f.end(), values.begin(), values.end());
}

// The code of a partner's group: "-1" without the hotel's alias or the site's slot, "-2" when the
// slot's total is not above 0, null when the group holds values.
const char* GroupCode(bool known, const SiteRate* rate) {
    // A null return also promises that rate is not null; the callers read the offer on the
    // strength of that alone.
    if (!known || !rate) return "-1";
    return rate->dTotal > 0 ? nullptr : "-2";
}

// Without nights the figure is 0, which avoids a division by zero; 300 over 3 nights is 100.
double PerNight(double value, int nights) { return nights > 0 ? value / nights : 0; }

std::string Flag(bool set) { return set ? "1" : "0"; }

void TravelwebLine(std::string& out, const ExportInput& in, const RoleExportInput& role, const ExportRow& row,
                   const PartnerSlots& p) {
    // A row that cannot be exported leaves a bare line end, so the lines still correspond to the
    // grid's rows.
    if (!IsExportedHotel(row)) {
        out += "\r\n";
        return;
    }
    const HotelResult& r = *row.result;
    const CNameValue& hotel = *row.hotel;
    const int id = r.nHotelID;
    std::vector<std::string> f;
    // 19 fields up to the first "USD", 27 in the site groups and 10 rate texts make 56.
    f.reserve(56);
    f.emplace_back("M");
    f.push_back(Int(id));
    // The Travelweb partner's "chain:property" key.
    const std::string alias = Alias(role, aliassite::kTravelwebCodes, id);
    const std::size_t colon = alias.find(':');
    // Unlike the OrbitzUser line, an alias without a colon is not used as a property here: both
    // fields fall back to their placeholders.
    f.push_back(colon == std::string::npos ? std::string("XX") : alias.substr(0, colon));
    f.push_back(colon == std::string::npos ? std::string("XXXX") : alias.substr(colon + 1));
    for (const char* key : {"Name", "Address", "City", "State", "Zip", "Country"}) f.push_back(CsvQuote(hotel.Get(key)));
    f.push_back(CsvQuote(in.locationName));
    f.push_back(Int(in.adults));
    {
        const SYSTEMTIME t = LocalTime(static_cast<std::time_t>(r.tUpdated));
        char buf[64];
        std::snprintf(buf, sizeof buf, "%02u/%02u/%02u %02u:%02u:%02u", unsigned{t.wMonth}, unsigned{t.wDay},
                      unsigned{t.wYear} % 100u, unsigned{t.wHour}, unsigned{t.wMinute}, unsigned{t.wSecond});
        f.emplace_back(buf);
    }
    f.emplace_back(FormatDateShort(in.checkIn));
    f.emplace_back(FormatDateShort(in.checkOut));
    for (const char* v : {"0", "0", "0", "USD"}) f.emplace_back(v);

    const int nights = in.searchNights;
    const SiteRate* orbitz = PartnerRate(r, p.orbitz);
    // Needs both the alias and a slot in this search; either one missing gives "-1" in both Orbitz
    // groups.
    const bool orbitzKnown = HasAlias(role, aliassite::kOrbitz, id) && orbitz;
    // GroupCode does not fit here, since Orbitz has two totals on the result, saver and regular,
    // and each group must get its own "-2" when its total is missing.
    auto orbitzGroup = [&](double total, double average) {
        if (!orbitzKnown) return Group(f, {}, "-1", 4);
        if (total <= 0) return Group(f, {}, "-2", 4);
        // The third figure is what the total holds beyond the nightly prices: a total of 330 for 3
        // nights averaging 100 leaves 30. The nights are the result's own.
        Group(f, {Fixed2(average), Fixed2(total), Fixed2(total - r.nNights * average), "USD"}, nullptr, 4);
    };
    orbitzGroup(r.dOrbitzSaverTotal, r.dOrbitzSaverAverage);
    orbitzGroup(r.dOrbitzRegularTotal, r.dOrbitzRegularAverage);

    const SiteRate* expedia = PartnerRate(r, p.expedia);
    const char* expediaCode = GroupCode(HasAlias(role, aliassite::kExpedia, id), expedia);
    // With a code the offer may be null, so it is read in the else branch alone. The code is kept
    // because the rank group and the rate texts further down depend on it too.
    if (expediaCode) Group(f, {}, expediaCode, 5);
    else Group(f, {Fixed2(PerNight(expedia->dSubtotal, nights)), Fixed2(expedia->dTotal), Fixed2(expedia->dTaxes),
                   Flag(expedia->bExpediaSpecialRate), "USD"}, nullptr, 5);

    const SiteRate* hotelsCom = PartnerRate(r, p.hotelsCom);
    const char* hotelsComCode = GroupCode(HasAlias(role, aliassite::kHotelsCom, id), hotelsCom);
    if (hotelsComCode) Group(f, {}, hotelsComCode, 4);
    else Group(f, {Fixed2(PerNight(hotelsCom->dSubtotal, nights)), Fixed2(hotelsCom->dTotal), Fixed2(hotelsCom->dTaxes), "USD"},
               nullptr, 4);

    // The positions and ratings follow their site's group.
    if (expediaCode) Group(f, {}, expediaCode, 2);
    else Group(f, {Int(r.nExpediaRank), Int(r.nExpediaStars)}, nullptr, 2);
    if (hotelsComCode) Group(f, {}, hotelsComCode, 2);
    else Group(f, {Int(r.nHotelsComRank), Real(r.dStars, "%.1f")}, nullptr, 2);

    const SiteRate* travelocity = PartnerRate(r, p.travelocity);
    const char* travelocityCode = GroupCode(HasAlias(role, aliassite::kTravelocity, id), travelocity);
    if (travelocityCode) Group(f, {}, travelocityCode, 6);
    else Group(f, {Fixed2(PerNight(travelocity->dSubtotal, nights)), Fixed2(travelocity->dTotal),
                   Fixed2(travelocity->dTaxes), Flag(travelocity->bTravelocitySpecialRate), "USD",
                   Int(r.nTravelocityStars)}, nullptr, 6);

    // The rate texts: a pair is written only where its group holds values.
    auto pair = [&](bool written, const std::string& first, const std::string& second) {
        // Both fields are added in either case; leaving them out for a missing group would shift
        // the pairs that follow.
        f.push_back(written ? first : std::string());
        f.push_back(written ? second : std::string());
    };
    pair(orbitzKnown && r.dOrbitzSaverTotal > 0, r.szOrbitzSaverDescription, "$25 to 100%");
    pair(orbitzKnown && r.dOrbitzRegularTotal > 0, r.szOrbitzRegularDescription, "$25 to 100%");
    // Arguments are built before pair looks at its flag, so a null offer has to be caught here as
    // well and not just inside the lambda.
    pair(!expediaCode, expedia ? expedia->pszRoomType : std::string(), expedia ? expedia->pszCancellation : std::string());
    // For Travelocity the cancellation text is chosen by the special-rate flag from two fixed
    // sentences; the offer's own text is not used.
    pair(!travelocityCode, travelocity ? travelocity->pszRoomType : std::string(),
         travelocity && travelocity->bTravelocitySpecialRate
             ? std::string("$25.00 to 100%")
             : std::string("Cancel by 6PM host inn time date of arrival to avoid charges"));
    pair(!hotelsComCode, hotelsCom ? hotelsCom->pszRoomType : std::string(),
         hotelsCom ? hotelsCom->pszCancellation : std::string());
    AppendLine(out, f, '|');
}

// ---- VegasCom and nightly rate ----

// One line per night of every priced slot of the row's hotel; the location's name after the
// hotel's when it is given.
void NightlyLines(std::string& out, const ExportInput& in, const std::vector<std::string>& names,
                  const std::string& today, const ExportRow& row, const std::string* location) {
    if (!IsExportedHotel(row)) return;
    const HotelResult& r = *row.result;
    // The result's own nights set the number of lines, so a hotel priced on two sites for 3 nights
    // gives 6 lines.
    if (r.nNights <= 0) return;
    const std::string hotel = CsvQuote(row.hotel->Get("Name"));
    // The position of a name is also the slot number, so names must list the sites in slot order.
    for (std::size_t k = 0; k < names.size(); ++k) {
        const SiteRate* rate = ExportSlot(r, static_cast<int>(k));
        // A slot without a subtotal above 0 is left out entirely; these lists have no placeholder
        // lines.
        if (!rate || rate->dSubtotal <= 0) continue;
        for (int i = 0; i < r.nNights; ++i) {
            const SYSTEMTIME night = NightOf(in.checkIn, i).date;
            out += names[k];
            out += ',';
            out += today;
            out += ',';
            out += hotel;
            out += ',';
            // A null location drops the column itself, not just its text, which is the one
            // difference between the two nightly formats.
            if (location) {
                out += *location;
                out += ',';
            }
            AppendMdyDashed(out, night);
            out += ',';
            AppendFixed2(out, NightRate(rate, i));
            out += "\r\n";
        }
    }
}

bool WriteNightlyLines(const ExportInput& in, ExportSink& sink, bool withLocation) {
    // Nothing to export is not an error, so the sink stays untouched and the result is true.
    if (in.locationName.empty()) return true;
    const std::vector<std::string> names = SiteHeaderNames(in);
    std::string today;
    AppendMdyDashed(today, LocalTime(in.now));
    const std::string location = CsvQuote(in.locationName);
    std::string text;
    for (const ExportRow& row : in.rows) {
        // The text is handed over hotel by hotel, so no more than one hotel's lines are held at a
        // time. A refused write ends the export, but lines already accepted stay written.
        NightlyLines(text, in, names, today, row, withLocation ? &location : nullptr);
        if (!text.empty() && !sink.Write(text)) return false;
        text.clear();
    }
    return true;
}

// ---- Cendant ----

// A site's block of the Cendant line and its header: a rating, then kind groups of N nightly
// fields, an average and a total (the Galileo kinds lead with a rate description).
struct CendantKind {
    const char* suffix;       // of the date titles: "" or " (P)" ...
    std::string description;  // header title before the dates (Galileo), empty for none
    std::string average;      // header titles after the dates
    std::string total;
};

void DateTitles(std::vector<std::string>& h, const std::vector<std::string>& dates, const char* suffix) {
    for (const std::string& d : dates) h.push_back(d + suffix);
}

// Builds the column titles in exactly the order in which CendantDataLine appends its fields.
// Nothing ties the two together but this order, so a column added, moved or removed here needs the
// same change there.
std::vector<std::string> CendantHeader(const ExportInput& in, int n) {
    const std::string L = kSiteNameLodgingCom, H = kSiteNameHotelsCom;
    std::vector<std::string> dates;
    // Counting from noon keeps each title on its own date when the clock changes during the stay.
    const long long noon = LocalSeconds(in.checkIn, 12);
    for (int i = 0; i < n; ++i) {
        const SYSTEMTIME t = DaysAfter(noon, i);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02u/%02u/%02u", unsigned{t.wMonth}, unsigned{t.wDay}, unsigned{t.wYear} % 100u);
        dates.emplace_back(buf);
    }
    std::vector<std::string> h = {"Average Rating", " Hotel Name", L + " Hotel Name", "Address", "City", "State",
                                  "Zip", "Country", "Phone", "Checkin Date", "Checkout Date"};
    // Adds n + 2 titles: the dates with their suffix, the average and the total. This is the width
    // that groupWidth stands for in the data line.
    auto group = [&](const char* suffix, const std::string& average, const std::string& total) {
        DateTitles(h, dates, suffix);
        h.push_back(average);
        h.push_back(total);
    };
    h.push_back(L + " Rating");
    h.push_back(" " + L + " ChainCode");
    h.push_back(" " + L + " Property");
    group("", L + " Average", L + " Total");
    // The temporary string lives until the call returns, and group copies the suffix into the
    // titles at once, so the c_str pointer is not used after it dies.
    for (const char* k : {"P", "G", "R"}) group((std::string(" (") + k + ")").c_str(), L + " Average (" + k + ")", L + " Total (" + k + ")");
    for (const char* site : {"Expedia", "Orbitz"}) {
        h.push_back(std::string(site) + " Rating");
        for (const char* k : {"M", "R"})
            group((std::string(" (") + k + ")").c_str(), std::string(site) + " Average (" + k + ")",
                  std::string(site) + " Total (" + k + ")");
    }
    h.push_back(H + " Rating");
    group("", H + " Average", H + " Total");
    h.push_back("Travelocity Rating");
    for (const char* k : {"M", "R"})
        group((std::string(" (") + k + ")").c_str(), std::string("Travelocity Average (") + k + ")",
              std::string("Travelocity Total (") + k + ")");
    h.push_back("Galileo PropertyID");
    h.push_back("Galileo Rating");
    // The order of these six kinds must match the Galileo part of the data line, where the lowest
    // rate comes first and the kinds table supplies the other five.
    for (const char* k : {"Lowest", "Highest", "AAA", "CUX", "THR", "WEBHTL"}) {
        h.push_back(std::string("Rate Description (") + k + ")");
        group((std::string(" (") + k + ")").c_str(), std::string("Galileo Average (") + k + ")",
              std::string("Galileo Total (") + k + ")");
    }
    for (const char* site : {"OctopusTravel", "HotelClub", "Travelweb"}) {
        h.push_back(std::string(site) + " Rating");
        group(" (R)", std::string(site) + " Average", std::string(site) + " Total");
    }
    return h;
}

// The Cendant slots, by the sites' export names in any case, the last match counting.
struct CendantSlots {
    // -1 marks a site that is not in the search; PartnerRate turns it into a null offer.
    int lodging = -1, expedia = -1, orbitz = -1, hotelsCom = -1, travelocity = -1, galileo = -1, octopus = -1,
        hotelClub = -1, travelweb = -1;
};

CendantSlots FindCendantSlots(const std::vector<std::string>& names) {
    auto find = [&](const char* name) {
        return LastMatchingSlot(names, [name](const std::string& n) { return EqualsNoCase(n, name); });
    };
    // The values are assigned by position, in the order in which CendantSlots declares its
    // members. Swapping two would still compile and put one site's prices under another's titles.
    return {find(kSiteNameLodgingCom), find("Expedia"),       find("Orbitz"),    find(kSiteNameHotelsCom),
            find("Travelocity"),       find("Galileo"),       find("OctopusTravel"), find("HotelClub"),
            find(kSiteNameTravelweb)};
}

// Appends blanks or figures to a field list that it refers to but does not own, so the list has to
// outlive it. A group is n + 2 fields wide whether it is filled or blank.
struct CendantLine {
    std::vector<std::string>& f;
    int n;  // the search's nights

    void Empty(std::size_t count) const { f.insert(f.end(), count, std::string()); }
    // N nightly fields, the average and the total.
    void Values(const SiteRate& rate) const {
        for (int i = 0; i < n; ++i) f.push_back(Fixed2(NightRate(&rate, i)));
        // The average is spread over the search's nights, so it matches the number of date
        // columns: a subtotal of 220 over 2 nights gives 110.
        f.push_back(Fixed2(PerNight(rate.dSubtotal, n)));
        f.push_back(Fixed2(rate.dTotal));
    }
    // The kind groups of a block: only the group `filled` holds the offer's values.
    void Kinds(const SiteRate& rate, int kinds, int filled) const {
        // With 2 kinds, 3 nights and filled = 1, five blanks are followed by five figures. The
        // blanks are what places the offer under the titles of its own kind.
        for (int g = 0; g < kinds; ++g) {
            if (g == filled) Values(rate);
            else Empty(static_cast<std::size_t>(n) + 2);
        }
    }
};

std::string RatingInt(int value) { return PositiveInt(value); }

// Appends the fields in the order of CendantHeader. Each site's branches add the same number of
// fields with or without data, and any change to one branch must keep that balance, or later sites
// slide under the wrong titles.
void CendantDataLine(std::string& out, const ExportInput& in, const RoleExportInput& role, const ExportRow& row,
                     const CendantSlots& s, int n) {
    if (!IsExportedHotel(row)) {
        out += "\r\n";
        return;
    }
    const HotelResult& r = *row.result;
    const CNameValue& hotel = *row.hotel;
    const int id = r.nHotelID;
    std::vector<std::string> f;
    // 20 groups of n + 2 fields plus 29 single ones come to 20n + 69, so 109 for 2 nights. The
    // header has the same count. The cast needs n not to be negative, which WriteCendantExport
    // ensures.
    f.reserve(static_cast<std::size_t>(20 * n + 69));
    const CendantLine line{f, n};
    f.push_back(Int(r.nStars));
    f.push_back(CsvQuote(hotel.Get("Name")));
    f.push_back(CsvQuote(Alias(role, aliassite::kLodgingCom, id)));
    for (const char* key : {"Address", "City", "State", "Zip", "Country", "LocalPhone"}) f.push_back(CsvQuote(hotel.Get(key)));
    f.emplace_back(FormatDateShort(in.checkIn));
    f.emplace_back(FormatDateShort(in.checkOut));
    const std::size_t groupWidth = static_cast<std::size_t>(n) + 2;

    // LodgingCom: a slot without an offer still writes its codes and "n/a" in its kind's group.
    const SiteRate* lodging = PartnerRate(r, s.lodging);
    // A subtotal of exactly 0 passes this test and leads to "n/a" below; a negative one blanks the
    // whole block, codes included.
    if (lodging && HasAlias(role, aliassite::kLodgingCom, id) && lodging->dSubtotal >= 0) {
        f.push_back(RatingReal(r.dRating, "%.0f"));
        f.push_back(r.szChainCode);
        f.push_back(r.szPropertyCode);
        // The numbers follow the header's group order: no suffix, (P), (G), (R). When several
        // flags are set the first one tested wins, and an offer with none goes to (R).
        const int kind = lodging->bRateSourceLDC ? 0 : lodging->bRateSourceLDP ? 1 : lodging->bRateSourceGTA ? 2 : 3;
        for (int g = 0; g < 4; ++g) {
            if (g != kind) line.Empty(groupWidth);
            else if (lodging->dSubtotal > 0) line.Values(*lodging);
            else f.insert(f.end(), groupWidth, "n/a");
        }
    } else {
        // Four groups plus the rating, chain and property fields: 19 blanks for 2 nights.
        line.Empty(4 * groupWidth + 3);
    }

    // A block of a rating and kind groups, filled with an alias, a slot and a subtotal above 0.
    auto block = [&](int slot, int aliasSite, const std::string& rating, int kinds, auto filledKind) {
        // filledKind is called only once the offer is known to exist and to have a price, so the
        // lambdas passed in need no null test.
        const SiteRate* rate = PartnerRate(r, slot);
        if (rate && HasAlias(role, aliasSite, id) && rate->dSubtotal > 0) {
            f.push_back(rating);
            line.Kinds(*rate, kinds, filledKind(*rate));
        } else {
            // The extra blank stands for the rating, which is dropped too when the site has no
            // price.
            line.Empty(static_cast<std::size_t>(kinds) * groupWidth + 1);
        }
    };
    // Sites with a single kind put their offer in group 0.
    auto single = [](const SiteRate&) { return 0; };
    // (M) when the offer has its site's special mark, else (R). The offer records keep one
    // special-rate mark, which an Orbitz offer's merchant rate sets as well.
    block(s.expedia, aliassite::kExpedia, RatingInt(r.nExpediaStars), 2,
          [](const SiteRate& x) { return x.bExpediaSpecialRate ? 0 : 1; });
    block(s.orbitz, aliassite::kOrbitz, RatingInt(r.nOrbitzStars), 2,
          [](const SiteRate& x) { return x.bExpediaSpecialRate ? 0 : 1; });
    block(s.hotelsCom, aliassite::kHotelsCom, RatingReal(r.dStars, "%.1f"), 1, single);
    block(s.travelocity, aliassite::kTravelocity, RatingInt(r.nTravelocityDiamonds), 2,
          [](const SiteRate& x) { return x.bTravelocitySpecialRate ? 0 : 1; });

    // Galileo: the property id, an empty rating, six kinds of a description and a value group.
    const SiteRate* galileo = PartnerRate(r, s.galileo);
    // An alias and a slot are enough to write the property id; a missing price then blanks just
    // its own kind.
    if (galileo && HasAlias(role, aliassite::kGalileo, id)) {
        f.push_back(r.szRoomMasterID);
        f.emplace_back();
        auto description = [&](const std::string& text) {
            // With descriptions turned off the field is still added, only empty, because the
            // header lists its title in either case.
            f.push_back(role.galileoDescriptions ? "\"" + text + "\"" : std::string());
        };
        if (galileo->dSubtotal > 0) {
            description(r.szLowestRateDescription);
            line.Values(*galileo);
        } else {
            line.Empty(groupWidth + 1);
        }
        // The text members refer to strings of the result, which outlives this table. The first
        // number feeds the nightly and average columns, the second the total.
        const struct {
            double subtotal, total;
            const std::string& text;
        } kinds[] = {{r.dHighestTotal, r.dHighestTotalWithTax, r.szHighestRateDescription},
                     {r.dAAATotal, r.dAAATotalWithTax, r.szAAARateDescription},
                     {r.dCUXTotal, r.dCUXTotalWithTax, r.szCUXRateDescription},
                     {r.dTHRTotal, r.dTHRTotalWithTax, r.szTHRRateDescription},
                     {r.dWEBHTLTotal, r.dWEBHTLTotalWithTax, r.szWEBHTLRateDescription}};
        for (const auto& k : kinds) {
            if (k.subtotal <= 0) {
                line.Empty(groupWidth + 1);
                continue;
            }
            description(k.text);
            // These kinds have no price per night, so the average fills the night columns as well:
            // a subtotal of 300 for 3 nights writes 100 four times, then the total.
            const std::string perNight = Fixed2(PerNight(k.subtotal, n));
            f.insert(f.end(), static_cast<std::size_t>(n) + 1, perNight);
            f.push_back(Fixed2(k.total));
        }
    } else {
        // Six kinds of a description and a group, plus the property id and rating: 38 blanks for 3
        // nights.
        line.Empty(6 * (groupWidth + 1) + 2);
    }

    block(s.octopus, aliassite::kOctopusTravel, RatingInt(r.nOctopusTravelStars), 1, single);
    block(s.hotelClub, aliassite::kHotelClub, std::string(), 1, single);
    block(s.travelweb, aliassite::kTravelweb, std::string(), 1, single);
    AppendLine(out, f, ',');
}

}  // namespace

// The short names must match in exact case, while the "Merchant" names match in any case. With
// "Orbitz" in slot 0 and "orbitz merchant" in slot 2 the last match counts, so Orbitz is slot 2.
PartnerSlots OrbitzUserPartnerSlots(const std::vector<std::string>& names) {
    PartnerSlots p;
    p.orbitz = LastMatchingSlot(names, [](const std::string& n) { return n == "Orbitz" || EqualsNoCase(n, "Orbitz Merchant"); });
    p.expedia =
        LastMatchingSlot(names, [](const std::string& n) { return n == "Expedia" || EqualsNoCase(n, "Expedia Merchant"); });
    p.hotelsCom = LastMatchingSlot(
        names, [](const std::string& n) { return n == "HotelDiscounts" || EqualsNoCase(n, kSiteNameHotelsCom); });
    p.travelocity = LastMatchingSlot(names, [](const std::string& n) { return EqualsNoCase(n, "Travelocity"); });
    return p;
}

std::string OrbitzStatusText(double code) {
    // With the codes switched off the field stays empty, the same as for a total of 0 or an
    // unlisted code.
    if (!g_bOrbitzErrorCodes) return {};
    const std::string* text = nullptr;
    // The codes are small whole numbers, which a double holds exactly, so comparing with == is
    // reliable.
    if (code == -1) text = &g_strNoRoomsText;
    else if (code == -3) text = &g_strNoMappingText;
    else if (code == -4) text = &g_strNoLocationText;
    else if (code == -5) text = &g_strNoHotelsText;
    else if (code == -6) text = &g_strNoHotelsText2;
    // A text shorter than two characters counts as not set and gives an empty field.
    return text && text->size() >= 2 ? *text : std::string();
}

bool WriteOrbitzUserExport(const ExportInput& in, const RoleExportInput& role, ExportSink& sink) {
    if (in.locationName.empty()) return true;
    // The stay as counted from the day of writing: today at 11:00 plus the search's days ahead.
    const SYSTEMTIME today = LocalTime(in.now);
    const long long today11 = LocalSeconds(today, 11);
    const SYSTEMTIME checkIn = DaysAfter(today11, role.daysToCheckIn);
    // Widened before the addition, so the sum is not computed in int. With 14 days ahead and 3
    // nights, check-in is today + 14 and check-out today + 17.
    const SYSTEMTIME checkOut = DaysAfter(today11, static_cast<long long>(role.daysToCheckIn) + in.searchNights);
    std::vector<std::string> head(4);
    head[0] = FormatDatePadded(in.searchTime);
    AppendMdyPadded(head[1], checkIn);
    AppendMdyPadded(head[2], checkOut);
    head[3] = CsvQuote(in.locationName);
    std::vector<std::string> names;
    names.reserve(in.sites.size());
    // Slots are numbered by position in in.sites, so no name may be skipped here, or later
    // partners would read a neighbour's offers.
    for (const ExportSite& s : in.sites) names.push_back(s.name);
    const PartnerSlots partners = OrbitzUserPartnerSlots(names);
    std::string text;
    for (const ExportRow& row : in.rows) OrbitzUserLine(text, head, row, partners, role);
    // The export goes out in a single write. Without rows there is nothing to send, which counts
    // as success.
    return text.empty() || sink.Write(text);
}

}  // namespace rf

namespace rf {

// Here the site names must match in full, in any case: unlike in the OrbitzUser export, "Expedia
// Merchant" is not taken for Expedia.
bool WriteTravelwebExport(const ExportInput& in, const RoleExportInput& role, ExportSink& sink) {
    if (in.locationName.empty()) return true;
    const std::vector<std::string> names = SiteHeaderNames(in);
    PartnerSlots p;
    auto find = [&](const char* name) {
        return LastMatchingSlot(names, [name](const std::string& n) { return EqualsNoCase(n, name); });
    };
    p.orbitz = find("Orbitz");
    p.expedia = find("Expedia");
    p.hotelsCom = find(kSiteNameHotelsCom);
    p.travelocity = find("Travelocity");
    std::string text;
    for (const ExportRow& row : in.rows) TravelwebLine(text, in, role, row, p);
    return text.empty() || sink.Write(text);
}

// The fields are site, today's date, hotel, night and price.
bool WriteVegasComExport(const ExportInput& in, ExportSink& sink) { return WriteNightlyLines(in, sink, false); }

// The same lines with the location between the hotel and the night.
bool WriteNightlyRateCsv(const ExportInput& in, ExportSink& sink) { return WriteNightlyLines(in, sink, true); }

bool WriteCendantExport(const ExportInput& in, const RoleExportInput& role, ExportSink& sink) {
    if (in.locationName.empty()) return true;
    // One number of nights for the header and every line: the search's (every nightly array has
    // that many entries), so each line has as many fields as the header.
    const int n = std::max(in.searchNights, 0);
    // Only the slot numbers are needed later, so the list of names can be a temporary.
    const CendantSlots slots = FindCendantSlots(SiteHeaderNames(in));
    std::string text;
    AppendLine(text, CendantHeader(in, n), ',');
    // The header goes out before the rows are looked at, so an export without rows still consists
    // of its titles.
    if (!sink.Write(text)) return false;
    for (const ExportRow& row : in.rows) {
        text.clear();
        CendantDataLine(text, in, role, row, slots, n);
        // Lines are written one at a time; after a refused write the header and earlier lines
        // remain in the sink, and false tells the caller that the export is incomplete.
        if (!sink.Write(text)) return false;
    }
    return true;
}

}  // namespace rf
