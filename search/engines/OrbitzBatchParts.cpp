/*
 * Turns the text of Orbitz pages into the next request, a hotel's details, its nightly rates, stay
 * totals and booking links. A reply is indexed once by PageMarkers, and the readers that take it
 * work from those positions; the hotel and rate readers search their bounded text themselves.
 * ReadHotelHead yields the offset where the rates begin, and the two rate readers put nightly
 * prices or a negative code into the record. ApplyOrbitzPrices has to come after both, once per
 * record, because it overwrites nightly figures with totals for the stay. The scraping markers
 * come from globals, and a mutex guards the replaceable test year.
 */
#include "search/engines/OrbitzBatchParts.h"

#include <mutex>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "foundation/TimeValue.h"
#include "foundation/Utilities.h"

namespace rf::orbitzbatch {
namespace {

constexpr std::string_view kMessageMark = "(Message ";
constexpr std::string_view kRefreshMark = "content=\"0;url=";
constexpr std::string_view kReplaceMark = "window.location.replace(\"";
constexpr std::string_view kResultSetMark = "/App/ViewHotelResultSet";
constexpr std::string_view kNextLink = ">Next</a>";
constexpr std::size_t kNextLookBack = 50;
constexpr std::string_view kFormAction = "<form method=\"POST\" action=";
constexpr std::string_view kPromotionMark = "promo_smstrip_ex.gif";
constexpr std::string_view kRateSource = "<!-- ORT ";
constexpr std::string_view kDescriptionCell = "<td colspan=\"2\" class=\"descriptions\">";
// Ends before the opening quote, so its users must get past that quote themselves: SpanTitle
// advances one byte, BoxDescription searches for it.
constexpr std::string_view kSpanTitle = "<span title=";
constexpr std::string_view kPromoTease = "<!--BEGIN PROMO tease-->";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Guards g_year, which CurrentYear reads and SetCurrentYearForTests replaces.
std::mutex g_yearMutex;
std::function<int()> g_year;

// The text after a "<span title=" and the quote that follows it, up to the next quote.
std::optional<std::string_view> SpanTitle(const TextBlock& text, std::size_t from) {
    TextCursor c(text, from);
    c.SkipPast(kSpanTitle).Advance(1);
    std::string_view title = c.ReadUpTo("\"");
    if (!c) return std::nullopt;
    return title;
}

}  // namespace

// The list given to index_ must keep the order of the Marker enum, since Find and Text use the
// enum value as the index into it. hotel_ and details_ are declared before index_ and so are
// initialised first, which lets the list refer to them.
PageMarkers::PageMarkers(TextBlock page)
    : hotel_(g_strOrbitzNextHotel),
      details_(g_strOrbitzHotelDetails),
      index_(page, {kLocationForm, kNoMatchText, kNoDestinationText, kNoHotelsThereText, kMessageMark, kRefreshMark, kReplaceMark,
                    kResultSetMark, kNextLink, hotel_, kNoRoomsText, kPromotionMark, details_}) {}

// The qualified names are marker positions in the index and the unqualified ones are the negative
// result codes, so dropping the qualifier in a call would pass the wrong kind of value.
std::optional<double> PageMessageCode(const PageMarkers& page) {
    if (page.Contains(PageMarkers::kNoDestination)) return kNoDestination;
    if (page.Contains(PageMarkers::kNoHotelsThere)) return kNoHotelsThere;
    if (page.Contains(PageMarkers::kNoMatch)) return kNoMatch;
    const TextBlock text = page.Page();
    for (std::size_t p = page.Find(PageMarkers::kMessage); p != TextBlock::npos;
         p = page.Find(PageMarkers::kMessage, p + 1)) {
        std::size_t q = p + kMessageMark.size();
        while (IsDigit(text.At(q))) ++q;
        // Needs at least one digit and the closing parenthesis: "(Message 12)" gives -12, while
        // "(Message )" and "(Message 12a)" are passed over and the search goes on to the next
        // mark.
        if (q > p + kMessageMark.size() && text.At(q) == ')')
            return -static_cast<double>(LeadingInt(text.Slice(p + kMessageMark.size(), q)));
    }
    return std::nullopt;
}

Chooser ReadChooser(const TextBlock& page, std::size_t formPos, std::string_view searchKey) {
    Chooser chooser;
    TextCursor action(page, formPos);
    // The marker stops at "action=", so one more byte is skipped to get inside the quotes. If the
    // path cannot be read, the action stays empty and the options are still searched.
    action.SkipPast(kFormAction).Advance(1);
    std::string_view path = action.ReadUpTo("\"");
    if (action) chooser.action = std::string(path);
    std::size_t from = formPos;
    std::string option;
    for (int i = 1;; ++i) {
        // The closing quote and bracket are part of the searched text, so option 1 does not match
        // option 10. The first number that is not found ends the list, which means a gap hides the
        // options after it.
        option = "<OPTION value=\"" + FormatInt(i) + "\">";
        const std::size_t p = page.Find(option, from);
        if (p == TextBlock::npos) break;
        from = p;
        const std::size_t end = page.FindChar('<', p + option.size());
        if (end == TextBlock::npos) break;
        // With option 1 "Paris, France" and option 2 "Paris, TX", the key "paris, tx" gives 2. The
        // whole trimmed text has to match, not just a part of it.
        if (EqualsNoCase(TrimText(page.Slice(p + option.size(), end)), searchKey)) {
            chooser.option = i;
            break;
        }
    }
    return chooser;
}

NextRequest ReadNextRequest(const PageMarkers& markers) {
    const TextBlock page = markers.Page();
    NextRequest next;
    // The text after a marker up to the next quote.
    auto after = [&](PageMarkers::Marker m) -> std::optional<std::string_view> {
        const std::size_t p = markers.Find(m);
        if (p == TextBlock::npos) return std::nullopt;
        return page.UpTo(p + markers.Text(m).size(), "\"");
    };
    // These three steps run from weakest to strongest, each overwriting the path of the one
    // before. A marker whose link cannot be read leaves the earlier path in place.
    if (auto url = after(PageMarkers::kRefresh)) next.path = "/App/" + std::string(*url);
    if (auto url = after(PageMarkers::kReplace)) next.path = "/App/" + std::string(*url);
    if (std::size_t p = markers.Find(PageMarkers::kResultSet); p != TextBlock::npos) {
        // Read from the marker's own start rather than from behind it: the marker already begins
        // with "/App/", so no prefix is added here.
        if (auto link = page.UpTo(p, "\"")) {
            next.path = std::string(*link);
            next.resultSet = true;
        }
    }
    return next;
}

std::string NextPagePath(const PageMarkers& markers) {
    const std::string& marker = g_strOrbitzNextPage;
    const std::size_t next = markers.Find(PageMarkers::kNext);
    if (next == TextBlock::npos || marker.empty()) return {};
    const TextBlock page = markers.Page();
    const std::string_view text = page.Text();
    // Walks backwards so that the nearest link before the button wins. With ">Next</a>" at 1200
    // the first position tried is 1150, then 1149, down to 0; a button nearer than 50 bytes to the
    // start leaves only position 0 to try. The test for 0 comes before the decrement because q is
    // unsigned and would wrap.
    for (std::size_t q = next >= kNextLookBack ? next - kNextLookBack : 0;; --q) {
        if (StartsWithNoCase(text.substr(q), marker)) {
            auto link = page.UpTo(q, "\"");
            return link ? std::string(*link) : std::string();
        }
        if (q == 0) return {};
    }
}

HotelHead ReadHotelHead(const TextBlock& block, std::size_t markerLength, std::string_view country) {
    HotelHead h;
    // Limiting the length to the block keeps the look at the byte before pos inside the text.
    std::size_t pos = std::min(markerLength, block.Size());
    // The login's marker may end inside a tag. Unless it ends with '>', the name starts after the
    // next '>', or at the block's end when there is none, which leaves the name empty.
    if (pos == 0 || block.At(pos - 1) != '>') {
        const std::size_t gt = block.FindChar('>', pos);
        pos = gt == TextBlock::npos ? block.Size() : gt + 1;
    }
    if (std::size_t lt = block.FindChar('<', pos); lt != TextBlock::npos) {
        h.linkName = std::string(TrimText(block.Slice(pos, lt)));
        h.name = h.linkName.find('&') == std::string::npos ? h.linkName : DecodeNameEntities(h.linkName);
    }
    // ratesFrom moves forward after each address part that is read, so an early return below still
    // hands the rate readers a start behind the last part found.
    h.ratesFrom = pos;

    const std::string& starMarker = g_strOrbitzStarRating;
    if (std::size_t star = block.Find(starMarker); star != TextBlock::npos)
        h.stars = DigitValue(block.Slice(star + starMarker.size(), star + starMarker.size() + 1));

    const std::string& addressMarker = g_strOrbitzAddress;
    const std::size_t address = block.Find(addressMarker);
    if (address == TextBlock::npos) return h;
    std::size_t at = address + addressMarker.size();
    while (at < block.Size() && (block.At(at) == ' ' || block.At(at) == '\t' || block.At(at) == '\r' ||
                                 block.At(at) == '\n'))
        ++at;
    const std::size_t streetEnd = block.FindChar(',', at);
    if (streetEnd == TextBlock::npos) return h;
    const std::string_view streetText = TrimText(block.Slice(at, streetEnd));
    std::string street =
        streetText.find('&') == std::string_view::npos ? std::string(streetText) : FixStreetText(streetText);
    // The text was cut at its first comma, so a comma at the end can only have come out of
    // FixStreetText.
    if (!street.empty() && street.back() == ',') street.pop_back();
    h.address.street = std::move(street);
    h.ratesFrom = streetEnd + 1;
    // The city is taken from the line after the street: from the next line end to the comma that
    // follows it.
    const std::size_t cityFrom = block.FindChar('\n', streetEnd);
    const std::size_t cityEnd = cityFrom == TextBlock::npos ? TextBlock::npos : block.FindChar(',', cityFrom);
    if (cityEnd == TextBlock::npos) return h;
    h.address.city = std::string(TrimText(block.Slice(cityFrom, cityEnd)));
    std::size_t rest;
    if (country == "USA") {
        // Relies on fixed positions: one byte between the comma and a two-letter state, and one
        // byte after it. With the comma at 40, the state is bytes 42 and 43 and the postal code is
        // searched from 45.
        h.address.state = std::string(block.Slice(cityEnd + 2, cityEnd + 4));
        rest = cityEnd + 5;
    } else {
        // Outside the USA no state is stored; the search for the postal code resumes after the
        // first blank behind the city's comma.
        const std::size_t blank = block.FindChar(' ', cityEnd);
        if (blank == TextBlock::npos) return h;
        rest = blank + 1;
    }
    h.ratesFrom = std::min(rest, block.Size());
    const std::size_t zipFrom = block.FindChar('\n', rest);
    const std::size_t zipEnd = zipFrom == TextBlock::npos ? TextBlock::npos : block.FindChar('<', zipFrom);
    if (zipEnd == TextBlock::npos) return h;
    h.address.zip = CutToField(TrimText(block.Slice(zipFrom, zipEnd)), 10);
    h.ratesFrom = zipEnd;
    return h;
}

std::optional<BoxPrice> ReadBoxPrice(const TextBlock& text, std::size_t from, std::string_view marker,
                                     std::string_view fallback, double exchangeRate) {
    std::size_t p = text.Find(marker, from);
    std::size_t length = marker.size();
    // The fallback is tried only when the marker occurs nowhere from `from` to the end of the
    // text, even if the fallback stands earlier.
    if (p == TextBlock::npos) {
        p = text.Find(fallback, from);
        length = fallback.size();
        if (p == TextBlock::npos) return std::nullopt;
    }
    std::size_t at = p + length;
    const bool dollar = text.At(at) == '$';
    if (dollar) ++at;
    const std::size_t end = text.FindChar('<', at);
    if (end == TextBlock::npos) return std::nullopt;
    const std::string_view price = text.Slice(at, end);
    const bool foreign = !dollar && price.find("USD") == std::string_view::npos;
    double value = ParseAmount(price);
    // Tested before the conversion, so the site's 999.99 is recognised in every currency, and a
    // real price that converts to such a value is kept. At a rate of 1.5, "100.00" becomes 150,
    // while "$100.00" and "USD 100.00" stay 100. A "no rate" price still returns a BoxPrice, so
    // callers can tell it from a box without a price.
    if (value > 999.98 && value < 1000)
        value = kNoRate;
    else if (foreign)
        value *= exchangeRate;
    return BoxPrice{value, end};
}

void ParseOrbitzSaverRate(const TextBlock& text, std::size_t from, const SiteSearchContext& ctx, HOTEL_ROOM_INFO& rec) {
    // Set first, so each early return before a price is found leaves the record saying there is no
    // saver rate.
    rec.dOrbitzSaverTotal = rec.dOrbitzSaverAverage = rec.dOrbitzSaverExtras = kNoRate;
    const std::size_t image = text.Find(g_strOrbitzSaverImage, from);
    if (image == TextBlock::npos) return;
    if (std::size_t ort = text.Find(kRateSource, image); ort != TextBlock::npos) {
        // Looks at the second byte after the mark, skipping one: in "<!-- ORT xB" it is the 'B'.
        // Other letters leave szRateSource as it was.
        switch (text.At(ort + kRateSource.size() + 1)) {
            case 'B':
                rec.szRateSource = "PEGS";
                break;
            case 'C':
                rec.szRateSource = "OMH";
                break;
            case 'M':
                rec.szRateSource = "HDS";
                break;
            default:
                break;
        }
    }
    const std::optional<BoxPrice> price = ReadBoxPrice(text, image, g_strOrbitzSaverRate,
                                                       g_strOrbitzHotelRateSummaryPage, ctx.dCurrencyExchangeRate);
    if (!price) return;
    rec.dOrbitzSaverTotal = rec.dOrbitzSaverAverage = price->value;

    std::string description;
    // Two page layouts are handled: a description cell whose span title holds the text, or else
    // the promo tease. When the chosen one cannot be read, the price set above stays and the
    // description fields are not touched.
    if (std::size_t cell = text.Find(kDescriptionCell, price->end); cell != TextBlock::npos) {
        std::optional<std::string_view> title = SpanTitle(text, cell);
        if (!title) return;
        description = std::string(*title);
    } else {
        std::optional<std::string_view> tease = text.Between(kPromoTease, "</div>", price->end);
        if (!tease) return;
        description = std::string(*tease);
        ReplaceAll(description, "<br />", "");
        ReplaceAll(description, "OrbitzSaver - Buy now and save!", "");
        // Cuts the tease at its first link, so only the text before it is kept.
        if (std::size_t link = description.find("<a "); link != std::string::npos) description.resize(link);
    }
    const std::string_view trimmed = TrimText(description);
    rec.szRoomType = trimmed;
    rec.szOrbitzSaverDescription = trimmed;
}

namespace {

// A regular rate box's description from `from` on (the box's text), cleaned.
std::string BoxDescription(const TextBlock& box, std::size_t from) {
    const std::string& startMarker = g_strOrbitzRoomDescriptionDetailsPage;
    const std::size_t start = box.Find(startMarker, from);
    if (start == TextBlock::npos) return {};
    const std::size_t end = box.Find(g_strOrbitzRoomDescriptionDetailsPageEnd, start + startMarker.size());
    if (end == TextBlock::npos) return {};
    // Without its "<br />"s, then its line ends and tabs, then its "<p>"s.
    const std::string_view raw = box.Slice(start + startMarker.size(), end);
    std::string d;
    d.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '<' && raw.compare(i, 6, "<br />") == 0) {
            // Together with the loop's own increment this skips the six bytes of "<br />".
            i += 5;
        } else if (c != '\r' && c != '\n' && c != '\t') {
            d += c;
        }
    }
    if (d.find("<p>") != std::string::npos) ReplaceAll(d, "<p>", "");
    if (const std::string_view trimmed = TrimText(d); trimmed.size() != d.size()) d = std::string(trimmed);
    // When markup still leads the text, the description is the span's title: <span title="Queen
    // bed">Room</span> gives "Queen bed". Without a closing quote the rest of the text is taken.
    if (!d.empty() && d[0] == '<') {
        const std::size_t span = d.find(kSpanTitle);
        const std::size_t quote = span == std::string::npos ? span : d.find('"', span + kSpanTitle.size());
        if (quote != std::string::npos) {
            const std::size_t close = d.find('"', quote + 1);
            d = std::string(TrimText(
                std::string_view(d).substr(quote + 1, close == std::string::npos ? std::string::npos : close - quote - 1)));
        }
    }
    return d;
}

}  // namespace

void ParseOrbitzRateDescription(const TextBlock& text, std::size_t from, const SiteSearchContext& ctx,
                                HOTEL_ROOM_INFO& rec) {
    rec.dOrbitzRegularTotal = rec.dOrbitzHighestRegularTotal = rec.dOrbitzRegularAverage = rec.dOrbitzRegularExtras =
        kNoRate;
    // ApplyOrbitzPrices tests dSubtotal to see whether the saver has already filled the stay, so a
    // leftover value would keep the regular rate out of the nightly rates and the total.
    rec.dSubtotal = 0;
    std::fill(rec.pNightlyRates.begin(), rec.pNightlyRates.end(), 0.0);

    const std::string& boxMarker = g_strOrbitzRateSearchText;
    bool accepted = false;
    std::string lower;
    // Each box is cut at the next box marker, so a price or description missing from one box is
    // not taken from its neighbour. `box` moves on before the checks, which lets `continue` go
    // straight to the next box.
    for (std::size_t box = text.Find(boxMarker, from); box != TextBlock::npos;) {
        const std::size_t next = text.Find(boxMarker, box + 1);
        const TextBlock b = text.Sub(box, next == TextBlock::npos ? text.Size() : next);
        box = next;
        // The box's button: from the first "/img" after its first quote up to the next quote.
        std::string_view image;
        if (std::size_t quote = b.FindChar('"'); quote != TextBlock::npos)
            if (std::size_t img = b.Find("/img", quote); img != TextBlock::npos)
                if (auto button = b.UpTo(img, "\"")) image = *button;
        if (!image.empty() && EqualsNoCase(image, g_strOrbitzSaverImage)) continue;

        const std::optional<BoxPrice> price = ReadBoxPrice(b, 0, g_strOrbitzRegularRate,
                                                           g_strOrbitzHotelRateSummaryPage, ctx.dCurrencyExchangeRate);
        // A box without a readable price ends the reading; boxes accepted before it keep their
        // values.
        if (!price) break;
        // Provisional until a box is accepted: a refused box's price is replaced by the next box's
        // or cleared after the loop. With boxes at 80 (refused), 120 and 150 (both accepted), the
        // regular rate is 120 and the highest 150, while the description is that of the last box.
        if (!accepted) rec.dOrbitzRegularTotal = rec.dOrbitzRegularAverage = price->value;
        const std::string description = BoxDescription(b, price->end);
        lower.assign(description);
        MakeLower(lower);
        if (RefusedDiscountRoom(lower, ctx, false, true)) continue;
        accepted = true;
        rec.szRoomType = description;
        rec.szOrbitzRegularDescription = description;
        // Raised by the price in dollars, like every other total.
        if (price->value > rec.dOrbitzHighestRegularTotal) rec.dOrbitzHighestRegularTotal = price->value;
    }
    if (!accepted)
        rec.dOrbitzRegularTotal = rec.dOrbitzHighestRegularTotal = rec.dOrbitzRegularAverage =
            rec.dOrbitzRegularExtras = kNoRate;
}

// The tests for values above 0 keep the negative result codes out of the arithmetic. The average
// fields are not touched and so stay nightly.
void ApplyOrbitzPrices(HOTEL_ROOM_INFO& rec, const SiteSearchContext& ctx, bool taxIncluded) {
    const double n = rec.nNights;
    const double r = ctx.dTaxRate;
    if (rec.dOrbitzSaverTotal > 0) {
        // Copied first, because dOrbitzSaverTotal changes below from the nightly rate to the
        // stay's total.
        const double nightly = rec.dOrbitzSaverTotal;
        std::fill(rec.pNightlyRates.begin(), rec.pNightlyRates.end(), nightly);
        rec.dSubtotal = n * nightly;
        if (taxIncluded) {
            // For 3 nights at 100 and a tax rate of 0.1, the subtotal is 300 and the taxes are 15
            // + 22.5 = 37.5, giving 337.5. With nPartnerTag 1 they are 10.5 + 30 = 40.5, giving
            // 340.5.
            rec.dTaxes = ctx.nPartnerTag == 1 ? n * 3.5 + r * rec.dSubtotal : n * 5.0 + 0.75 * r * rec.dSubtotal;
            rec.dOrbitzSaverExtras = rec.dTaxes;
        }
        rec.dTotal = rec.dOrbitzSaverTotal = rec.dSubtotal + rec.dTaxes;
    }
    if (rec.dOrbitzRegularTotal > 0) {
        const double nightly = rec.dOrbitzRegularTotal;
        // The regular rate fills the shared nightly rates, subtotal and total only if the saver
        // did not. Its own total is worked out below in either case: 3 nights at 120 with a tax
        // rate of 0.1 give 360 + 36 = 396.
        if (!(rec.dSubtotal > 0)) {
            std::fill(rec.pNightlyRates.begin(), rec.pNightlyRates.end(), nightly);
            rec.dSubtotal = n * nightly;
            if (taxIncluded) {
                rec.dTaxes = r * rec.dSubtotal;
                rec.dOrbitzRegularExtras = rec.dTaxes;
            }
            rec.dTotal = rec.dSubtotal + rec.dTaxes;
        }
        const double base = n * nightly;
        double extras = 0;
        if (taxIncluded) {
            extras = base * r;
            rec.dOrbitzRegularExtras = extras;
        }
        rec.dOrbitzRegularTotal = base + extras;
    }
    if (rec.dOrbitzHighestRegularTotal > 0) rec.dOrbitzHighestRegularTotal = n * rec.dOrbitzHighestRegularTotal * (1 + r);
}

// dOrbitzHighestRegularTotal is not among these fields and keeps its value.
void SetResultCode(HOTEL_ROOM_INFO& rec, double code) {
    rec.dOrbitzSaverTotal = rec.dOrbitzRegularTotal = rec.dOrbitzSaverExtras = rec.dOrbitzRegularExtras =
        rec.dOrbitzSaverAverage = rec.dOrbitzRegularAverage = code;
}

std::string MonthText(const StayDay& day, int currentYear) {
    std::string text = DayText(day, "mmm yyyy");
    // The blank before the year is removed with it, so no trailing blank reaches the link.
    ReplaceAll(text, " " + FormatInt(currentYear), "");
    return text;
}

int CurrentYear() {
    {
        std::lock_guard<std::mutex> lock(g_yearMutex);
        // Runs with the mutex held, so a test's function must not call CurrentYear or
        // SetCurrentYearForTests: the mutex is not recursive.
        if (g_year) return g_year();
    }
    return CTime::GetCurrentTime().GetYear();
}

void SetCurrentYearForTests(std::function<int()> year) {
    std::lock_guard<std::mutex> lock(g_yearMutex);
    g_year = std::move(year);
}

namespace {

// A query value: QueryEncode, then every blank as "+".
void AppendValue(std::string& out, std::string_view value) {
    // Remembers where the new value starts, so that only its blanks are changed and not the text
    // already in `out`.
    const std::size_t from = out.size();
    out += QueryEncode(value);
    for (std::size_t i = from; i < out.size(); ++i)
        if (out[i] == ' ') out[i] = '+';
}

}  // namespace

// Builds all but the hotel's name once: head_ ends with the name parameter still open and tail_
// carries the stay. For then only encodes the name and joins the three parts. Both strings are
// owned here, so a link does not depend on the context or the stay afterwards.
BookingLinks::BookingLinks(const SiteSearchContext& ctx, const BookingStay& stay, std::string_view searchHost,
                           std::string_view partnerSiteId) {
    if (ctx.szSearchSeparator.size() >= 2) {
        head_ = ctx.szSearchSeparator.str();
    } else {
        head_ = "http://";
        head_ += searchHost;
        head_ += "/App/OffsiteHotelSearch?siteID=";
        head_ += partnerSiteId;
        head_ += "&placementID=1&pageID=12";
    }
    // The start of the link is not run through QueryEncode, which would be meant for single
    // values; only its blanks are replaced.
    for (char& c : head_)
        if (c == ' ') c = '+';
    head_ += "&city=";
    AppendValue(head_, ctx.szSearchKey.str());
    head_ += "&nameContainsPIB=";
    tail_ = "&inMonth=";
    AppendValue(tail_, stay.inMonth);
    tail_ += "&inDay=" + FormatInt(stay.inDay) + "&outMonth=";
    AppendValue(tail_, stay.outMonth);
    // Children are counted as adults: 2 adults and 1 child give adults=3.
    tail_ += "&outDay=" + FormatInt(stay.outDay) + "&adults=" + FormatInt(ctx.nAdults + ctx.nChildren);
}

std::string BookingLinks::NameValue(std::string_view linkName) {
    std::string value;
    AppendValue(value, linkName);
    return value;
}

std::string BookingLinks::For(std::string_view linkName) const { return head_ + NameValue(linkName) + tail_; }

std::string BookingLink(const SiteSearchContext& ctx, std::string_view linkName, const BookingStay& stay,
                        std::string_view searchHost, std::string_view partnerSiteId) {
    return BookingLinks(ctx, stay, searchHost, partnerSiteId).For(linkName);
}

}  // namespace rf::orbitzbatch
