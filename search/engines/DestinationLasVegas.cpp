// The DestinationLasVegas engine (site name "DestinationLasVegas").
//
// One form post returns one booking form per hotel. Per form the engine reads the hotel's name, the
// room price of each night (with the extra-person fee the site adds), the site's tax line, and
// rebuilds the form as a self-submitting booking page. Its taxes are the site's tax plus a fixed
// booking fee; the location's tax rate is not used.
#include <string>
#include <string_view>

#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "DestinationLasVegas";
constexpr std::string_view kPath = "/hotels.asp?";
constexpr std::string_view kFormMarker = "<form name=\"Form";
constexpr std::string_view kCallForRates = "callstatus\" value=\"Call";
constexpr std::string_view kFormHeadEnd = "<p align=\"center\">";
constexpr std::string_view kNameMarker = "<font FACE=\"Verdana, Arial, Helvetica\" SIZE=\"4\" color=\"#000000\">";
constexpr std::string_view kIdField = "<input type=\"hidden\" name=\"ID\" value=\"";
constexpr std::string_view kRatesStart = "Rates Subject to Availability.";
constexpr std::string_view kRoomPrice = "1 Room(s) = ";
constexpr std::string_view kExtraPersonFee = "(Extra Person Fee)";
constexpr std::string_view kPriceField = "<input type=\"hidden\" name=\"Price\" value=\"";
constexpr std::string_view kFontEnd = "</font>";
constexpr std::string_view kTableEnd = "</table>";
constexpr std::string_view kCallStatusField = "\n<input type=\"hidden\" name=\"callstatus\" value=\"\">";
constexpr std::string_view kPageHead = "<HTML>\n<BODY OnLoad=\"window.name='main'; document.forms[0].submit()\">\n\n";
constexpr double kBookingFee = 5.95;

// The markers of the hotel list, found in one pass over it.
constexpr MarkerSet kPageMarkers(kFormMarker, kCallForRates, kFormHeadEnd, kNameMarker, kFontEnd, kIdField,
                                 kRatesStart, kRoomPrice, kExtraPersonFee, kTableEnd, kPriceField);

class DestinationSearch {
public:
    explicit DestinationSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx) {
        request_.host = SiteHost(kEngine, "WebHost");
        request_.http11 = true;
        checkOut_ = SiteUrl(request_.host, "/check_outcc.asp?");
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    void ReadHotel(const IndexedBlock& hotel);
    // The extra-person fee that follows a night's price at `from`: the 2 bytes after the last "$"
    // before the next fee note; 0 when no note follows.
    double ExtraPersonFee(const IndexedBlock& hotel, std::size_t from);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
    std::string checkOut_;  // the absolute address of the booking form's action
    std::size_t feeNote_ = TextBlock::npos;  // the hotel's fee note last read, and its fee
    double fee_ = 0.0;
};

int DestinationSearch::Run() {
    const std::string body = FormatText(
        "RESMO=%02d&RESDAY=%02d&RESYEAR=%d&Nights=%02d&rooms=%d&people=%d&children=%d&age=&beds=%d"
        "&smoking=NonSmoking",
        {ctx_.nMonth, ctx_.nDay, ctx_.nYear, ctx_.nNights, ctx_.nRooms, ctx_.nAdults, ctx_.nChildren, ctx_.nBeds});
    std::string reply;
    if (!request_.Send(ctx_, "POST", kPath, body, reply)) return Count();

    const MarkerIndex markers(TextBlock(reply), kPageMarkers);
    BlockWalker hotels(markers, {kPageMarkers.Id(kFormMarker)});
    while (hotels.Next()) {
        if (poster_.Cancelled()) return Count();
        const IndexedBlock hotel(markers, hotels.Start(), hotels.End());
        if (hotel.Contains(kPageMarkers.Id(kCallForRates))) continue;  // booked by telephone only
        ReadHotel(hotel);
    }
    poster_.PageDone();
    return Count();
}

void DestinationSearch::ReadHotel(const IndexedBlock& hotel) {
    const TextBlock& block = hotel.Text();
    const std::size_t nameMarker = hotel.Find(kPageMarkers.Id(kNameMarker));
    const std::size_t nameStart = nameMarker == TextBlock::npos ? nameMarker : nameMarker + kNameMarker.size();
    const std::size_t nameEnd = hotel.Find(kPageMarkers.Id(kFontEnd), nameStart);
    if (nameEnd == TextBlock::npos) return;  // a form without the hotel's name holds nothing to read

    auto rec = NewRecord(ctx_);
    feeNote_ = TextBlock::npos;
    std::string text = DecodeNameEntities(block.Slice(nameStart, nameEnd));
    ReplaceEach(text, {{" / Low Rise", ""},
                       {" / Tower", ""},
                       {" - Deluxe", ""},
                       {" - Tower", ""},
                       {"Casaers", "Caesars"},
                       {"Atrium", ""},
                       {"Emerald Tower", ""},
                       {"Grand Tower", ""}});
    rec->szHotelName = TrimText(text);

    // The booking form: its head, the hotel's id and, after the rates, its price.
    std::string form;
    const std::size_t headEnd = hotel.Find(kPageMarkers.Id(kFormHeadEnd));
    std::size_t pos = nameEnd;
    if (const std::size_t id = hotel.Find(kPageMarkers.Id(kIdField), pos); id != TextBlock::npos) {
        if (auto field = block.Through(id, "\">")) {
            form.append(*field);
            pos = id + field->size();
        }
    }

    // The room price of each night, with the extra-person fee that follows it.
    bool allNights = false;
    if (const std::size_t rates = hotel.Find(kPageMarkers.Id(kRatesStart), pos); rates != TextBlock::npos) {
        pos = rates + kRatesStart.size();
        allNights = true;
        for (double& night : rec->pNightlyRates) {
            const std::size_t line = hotel.Find(kPageMarkers.Id(kRoomPrice), pos);
            const std::size_t dollar = line == TextBlock::npos ? line : block.FindChar('$', line + kRoomPrice.size());
            const std::size_t blank = dollar == TextBlock::npos ? dollar : block.FindChar(' ', dollar + 1);
            if (blank == TextBlock::npos) {
                allNights = false;
                break;
            }
            night = ParseAmount(block.Slice(dollar + 1, blank)) + ExtraPersonFee(hotel, blank);
            rec->dSubtotal += night;
            pos = blank;
        }
    }

    if (allNights) {
        // The site's tax: the amount after the second "$" after the rates table.
        double siteTax = 0.0;
        if (const std::size_t table = hotel.Find(kPageMarkers.Id(kTableEnd), pos); table != TextBlock::npos) {
            const std::size_t first = block.FindChar('$', table);
            const std::size_t second = first == TextBlock::npos ? first : block.FindChar('$', first + 1);
            if (second != TextBlock::npos) siteTax = ReadPriceUpTo(block, second + 1).value_or(0.0);
        }
        rec->dTaxes = siteTax + kBookingFee;

        const std::size_t priceField = hotel.Find(kPageMarkers.Id(kPriceField), pos);
        const auto field = priceField == TextBlock::npos ? std::nullopt : block.Through(priceField, "\">");
        if (headEnd != TextBlock::npos && field) {
            form.insert(0, block.Slice(0, headEnd));
            form.append(*field).append(kCallStatusField);
            SetBookingPage(*rec, SiteFormPage(kPageHead, form, kContactingWaitText,
                                              {{"check_outcc.asp?", checkOut_}, {" target=\"main\"", ""}}));
        }
    }
    rec->dTotal = rec->dSubtotal + rec->dTaxes;
    if (PassesWebRule(*rec)) poster_.Post(std::move(rec));
}

double DestinationSearch::ExtraPersonFee(const IndexedBlock& hotel, std::size_t from) {
    const std::size_t note = hotel.Find(kPageMarkers.Id(kExtraPersonFee), from);
    if (note == TextBlock::npos) return 0.0;
    if (note != feeNote_) {  // the nights before one note share its fee
        feeNote_ = note;
        const std::size_t dollar = hotel.Text().FindBack("$", note);
        fee_ = dollar == TextBlock::npos ? 0.0 : ParseAmount(hotel.Text().Slice(dollar + 1, dollar + 3));
    }
    return fee_;
}

}  // namespace

int SearchDestinationLasVegas(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    DestinationSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"DestinationLasVegas", SearchDestinationLasVegas}},
    .hosts = {{"WebHost", "www.destinationlasvegas.test"}},
});

}  // namespace
