// The engines of TheReservationCompany and BookVegas (site names "TheReservationCompany" and
// "BookVegas"): one site on one host, whose pricing page serves both.
//
// Each builds its request; ScrapeReservationCompany posts it and reads one hotel per bold name:
// its name, one price per night, and the hotel and vendor ids that fill the page's one reservation
// form. Sold-out entries are passed over; in the administrators' alias mode each hotel's own page is
// asked for its address.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

int ScrapeReservationCompany(SiteSearchContext* ctx, const std::string& path, const std::string& body,
                             const std::string& host);

namespace {

constexpr std::string_view kEngine = "TheReservationCompany";
constexpr std::string_view kPricingPage = "trcrmshowpricing.cfm?";  // the site's path has no leading "/"
constexpr std::string_view kHotelMarker = "\"><b>";
constexpr std::string_view kReserveForm = "<form name=\"reserveform\"";
constexpr std::string_view kHotelIdSet = "hotelid.value=";
constexpr std::string_view kVendorIdSet = "vendorid.value=";
constexpr std::string_view kRowStart = "<TD ";
constexpr std::string_view kRowEnd = "</TR>";
constexpr std::string_view kHotelIdField = "name=\"hotelid\" value=\"\"";
constexpr std::string_view kVendorIdField = "name=\"vendorid\" value=\"\"";
constexpr std::string_view kHotelPagePicture = "<td class=\"pic\">";
constexpr double kLowestAmount = 5.0;
constexpr double kHighestAmount = 30000.0;
constexpr std::size_t kLinkLookBack = 50;

// The markers of the pricing page, found in one pass over it.
constexpr MarkerSet kPageMarkers(kHotelMarker, kRowStart, kRowEnd, kHotelIdSet, kVendorIdSet);

// The hotels whose resort fee the site leaves out of its prices.
double Surcharge(std::string_view name) {
    return RateOfName(name, {{"Las Vegas Club Hotel Casino", 0.02},
                             {"Plaza Hotel Casino", 0.02},
                             {"Fairfield Inn", 0.0025},
                             {"Hyatt Regency Lake Las Vegas", 0.01}});
}

std::string RequestPath() {
    FormBody path(kPricingPage);
    path.Add("cscheme", "1").Add("amid", SiteSetting(kEngine, "AffiliateId")).Add("mc", "1");
    path.Add("auth_user", SiteSetting(kEngine, "AuthUser"));
    return path.Take();
}

std::string RequestBody(const SiteSearchContext& ctx, std::string_view city) {
    const StayDay in = CheckInDay(ctx), out = CheckOutDay(ctx);
    return FormatText("cityid=%s&orgid=-1&arrival=%d/%d/%d&departure=%d/%d/%d&nights=%d&guests=%d",
                      {city, in.month, in.day, in.year, out.month, out.day, out.year, ctx.nNights,
                       ctx.nAdults + ctx.nChildren});
}

class ReservationCompanyScrape {
public:
    ReservationCompanyScrape(SiteSearchContext& ctx, std::string host)
        : ctx_(ctx),
          poster_(ctx),
          waitingText_(WaitingTextFormPage(ctx.nLocationID == 1 ? "BookVegas" : "TheReservationCompany")) {
        request_.host = std::move(host);
        request_.http11 = false;
    }

    int Run(const std::string& path, const std::string& body);
    int Count() const { return poster_.Count(); }

private:
    // Reads the hotel whose marker stands at `marker` and whose name ends at `nameEnd`; the end of
    // its rates row.
    std::size_t ReadHotel(const TextBlock& page, std::size_t marker, std::size_t nameEnd, std::string_view name);
    // The hotel's address from its own page, linked before its marker (alias mode).
    void ReadHotelPage(const TextBlock& page, std::size_t marker, HOTEL_ROOM_INFO& rec);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
    const std::string waitingText_;  // the waiting text names BookVegas in Las Vegas
    // The page's reservation form, shared by every hotel: its text cut where the hotel's and the
    // vendor's ids go.
    struct ReserveForm {
        std::vector<std::string_view> texts;  // one more than the ids
        std::vector<bool> vendor;             // per id: the vendor's (else the hotel's)
        bool Empty() const { return texts.empty(); }
        void Read(std::string_view form);
        std::string Fill(std::string_view hotel, std::string_view vendorId) const;
    } reserveForm_;
    std::unique_ptr<MarkerIndex> markers_;
    std::optional<BackwardFinderNoCase> links_;  // the "http://" before each hotel (alias mode)
};

int ReservationCompanyScrape::Run(const std::string& path, const std::string& body) {
    std::string reply;
    if (!request_.Send(ctx_, "POST", path, body, reply)) return Count();

    const TextBlock page(reply);
    if (const std::size_t form = page.Find(kReserveForm); form != TextBlock::npos)
        reserveForm_.Read(page.Through(form, "</form>").value_or(std::string_view()));
    markers_ = std::make_unique<MarkerIndex>(page, kPageMarkers);

    std::size_t from = 0;
    while (!poster_.Cancelled()) {
        const std::size_t marker = markers_->Find(kPageMarkers.Id(kHotelMarker), from);
        if (marker == TextBlock::npos) break;
        TextCursor name(page, marker + kHotelMarker.size());
        const std::string_view rawName = TrimTextRight(name.ReadUpTo("<"));
        if (!name) break;  // no tag follows: nothing more can be read
        if (EqualsNoCase(rawName, "Sold")) {
            from = marker + 1;
            continue;
        }
        const std::size_t rowEnd = ReadHotel(page, marker, name.Pos(), rawName);
        from = std::max(rowEnd > 0 ? rowEnd - 1 : 0, marker + 1);
    }
    poster_.PageDone();
    return Count();
}

std::size_t ReservationCompanyScrape::ReadHotel(const TextBlock& page, std::size_t marker, std::size_t nameEnd,
                                                std::string_view rawName) {
    auto rec = NewRecord(ctx_);
    std::string name = DecodeNameEntities(rawName);
    ReplaceEach(name, {{"Blair House Suites - Ramada", "Blair House Suites"},
                       {"Tuscany Hotel", "Tuscany Hotel & Casino"},
                       {"Lady Luck Casino Hotel", "Lady Luck"}});
    rec->szHotelName = name;
    rec->szHotelName = CutAtChar(rec->szHotelName, '(');

    if (ctx_.bAliasMode) ReadHotelPage(page, marker, *rec);

    // The rates row: from the first "<TD " after the name to its "</TR>".
    const std::size_t rowStart = markers_->Find(kPageMarkers.Id(kRowStart), nameEnd);
    std::size_t rowEnd = nameEnd, ratesEnd = nameEnd;
    bool allNights = rowStart != TextBlock::npos;
    if (rowStart != TextBlock::npos) {
        rowEnd = BlockEndAt(markers_->Find(kPageMarkers.Id(kRowEnd), rowStart), page.Size());
        const TextBlock row = page.Sub(0, rowEnd);
        std::size_t pos = rowStart;
        for (double& night : rec->pNightlyRates) {
            TextCursor amount(row, pos);
            amount.SkipPast("$");
            const std::string_view text = amount.ReadUpTo("&");
            if (!amount) {
                allNights = false;
                break;
            }
            pos = amount.Pos();
            const double value = ParseAmount(text);
            if (value < kLowestAmount || value > kHighestAmount) {
                allNights = false;  // not a price the site sells at: the night does not count
                continue;
            }
            night = value;
            rec->dSubtotal += value;
        }
        ratesEnd = pos;
    }

    if (allNights) {
        // The ids of this hotel, after its rates, fill the page's reservation form.
        const std::size_t hotelId = markers_->Find(kPageMarkers.Id(kHotelIdSet), ratesEnd);
        const auto hotel =
            hotelId == TextBlock::npos ? std::nullopt : page.UpTo(hotelId + kHotelIdSet.size(), ";");
        const std::size_t vendorId = hotel ? markers_->Find(kPageMarkers.Id(kVendorIdSet), hotelId) : TextBlock::npos;
        const auto vendor =
            vendorId == TextBlock::npos ? std::nullopt : page.UpTo(vendorId + kVendorIdSet.size(), ";");
        if (!reserveForm_.Empty() && hotel && vendor) {
            SetBookingPage(*rec, SiteFormPage(kFormPageHead, reserveForm_.Fill(*hotel, *vendor), waitingText_));
        }
    } else {
        rec->dSubtotal = 0;
    }
    ApplyDefaultTaxes(*rec, ctx_, Surcharge(rec->szHotelName));
    if (PassesWebRule(*rec)) poster_.Post(std::move(rec));
    return rowEnd;
}

// Every empty id field of the form, of either kind, is a place for its id. An id goes in escaped, so
// that it cannot end its attribute; the form is the site's HTML as it stands.
void ReservationCompanyScrape::ReserveForm::Read(std::string_view form) {
    texts.clear();
    vendor.clear();
    if (form.empty()) return;
    const TextBlock f(form);
    std::size_t pos = 0;
    for (;;) {
        const MarkerHit id = FindFirstOf(f, {kHotelIdField, kVendorIdField}, pos);
        if (!id.Found()) break;
        texts.push_back(f.Slice(pos, id.pos));
        vendor.push_back(id.index == 1);
        pos = id.End();
    }
    texts.push_back(f.Slice(pos));
}

std::string ReservationCompanyScrape::ReserveForm::Fill(std::string_view hotel, std::string_view vendorId) const {
    std::string form(texts.front());
    for (std::size_t i = 0; i < vendor.size(); ++i) {
        form.append(vendor[i] ? "name=\"vendorid\" value=\"" : "name=\"hotelid\" value=\"");
        AppendEscapedHtml(form, vendor[i] ? vendorId : hotel);
        form.append("\"").append(texts[i + 1]);
    }
    return form;
}

void ReservationCompanyScrape::ReadHotelPage(const TextBlock& page, std::size_t marker, HOTEL_ROOM_INFO& rec) {
    if (marker < kLinkLookBack || poster_.Cancelled()) return;
    // Back from 50 bytes before the marker (that byte included) to the link that opens its page.
    if (!links_) links_.emplace(page, "http://");
    const std::size_t link = links_->FindBefore(marker - kLinkLookBack + 1);
    if (link == TextBlock::npos) return;
    const auto url = page.UpTo(link + 7, "\"");
    if (!url) return;
    const std::size_t slash = url->find('/');
    SiteRequest hotelPage = request_;
    hotelPage.host = std::string(url->substr(0, slash));
    hotelPage.http11 = true;
    const std::string path(slash == std::string_view::npos ? std::string_view() : url->substr(slash));
    std::string reply;
    if (!hotelPage.Send(ctx_, "GET", path, "", reply)) return;

    TextCursor c{TextBlock(reply)};
    c.SkipPast(kHotelPagePicture).SkipWhitespace();
    const std::string_view street = c.ReadUpTo("<");
    if (!c) return;
    rec.szStreet = TrimText(FixStreetText(street));
    c.Advance(4).SkipWhitespace();
    const std::string_view city = c.ReadUpTo(",");
    if (!c) return;
    rec.szCity = TrimText(city);
    const TextBlock r(reply);
    rec.szState = r.Slice(c.Pos() + 2, c.Pos() + 4);
    rec.szZip = r.Slice(c.Pos() + 5, c.Pos() + 10);
}

int Scrape(SiteSearchContext* ctx, const std::string& city) {
    if (!ctx) return 0;
    const std::string host = SiteHost(kEngine, "WebHost");
    return ScrapeReservationCompany(ctx, RequestPath(), RequestBody(*ctx, city), host);
}

}  // namespace

int ScrapeReservationCompany(SiteSearchContext* ctx, const std::string& path, const std::string& body,
                             const std::string& host) {
    if (!ctx) return 0;
    ReservationCompanyScrape scrape(*ctx, host);
    return RunEngine([&] { return scrape.Run(path, body); }, [&] { return scrape.Count(); });
}

int SearchReservationCompany(SiteSearchContext* ctx) { return ctx ? Scrape(ctx, ctx->szSearchKey.str()) : 0; }

int SearchBookVegas(SiteSearchContext* ctx) { return Scrape(ctx, "1"); }

namespace {

// One host and one affiliate number for both rows.
const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"BookVegas", SearchBookVegas}, {"TheReservationCompany", SearchReservationCompany}},
    .hosts = {{"WebHost", "www.thereservationcompany.test"}},
    .settings = {{"AffiliateId", "10427"}, {"AuthUser", "public"}},
});

}  // namespace
