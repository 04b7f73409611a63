// The IHG engine: the hotel chain's partner XML interface, run by the " Direct" site for its key
// "IHG".
//
// One OpenTravel availability request (OTA_HotelAvailRQ, 2002:11 schema) for the city, posted with
// HTTP Basic authorization; every room rate of the reply becomes one record, named after the
// chain and hotel codes and booked through the affiliate click-through page.
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/SystemUtil.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/DirectHotels.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

// Run drives one search: it checks the key index, posts the request built by RequestBody, builds
// one marker index over the reply and walks its room stays in document order. ReadRoomStay reads
// what a stay's rates share once, then makes a record for each room rate and hands it to the
// poster. The element readers are shared by all stays and their positions only move forward, so
// stays and rates must be read front to back. A bad index, a failed request or a reply without the
// success tag ends the search with 0 and no records.
constexpr std::string_view kSearchPath = "/b2b/xml/hotelavailsearch/hotels.xml";
constexpr std::string_view kDisplayName = "InterContinental Hotels Group";

constexpr std::string_view kSuccess = "<IHG:Success>";
constexpr std::string_view kRoomStay = "<IHG:RoomStay>";
// The trailing blank keeps this marker from matching "<IHG:RoomRates>" or
// "<IHG:RoomRateDescription>", which begin with the same letters.
constexpr std::string_view kRoomRate = "<IHG:RoomRate ";
constexpr std::string_view kBase = "<IHG:Base ";
// Left without '>' so that the tag matches with or without attributes; StartTag looks for the '>'
// itself.
constexpr std::string_view kUrl = "<IHG:URL";
constexpr std::string_view kUrlEnd = "</IHG:URL>";
constexpr std::string_view kRateDescription = "<IHG:RateDescription>";
constexpr std::string_view kRoomDescription = "<IHG:RoomRateDescription>";
constexpr std::string_view kText = "<IHG:Text";
constexpr std::string_view kTextEnd = "</IHG:Text>";
// Marker ids are taken from this set, so the index they are used with must be built from the same
// set.
constexpr MarkerSet kReplyMarkers(kRoomStay, kRoomRate, kBase, kUrl, kUrlEnd, kRateDescription, kRoomDescription,
                                  kText, kTextEnd);

// The search key "city,state,country code,country name": each comma ends a field, so an empty
// state stays empty; the country name is the rest of the key.
struct IhgPlace {
    std::string city, state, countryCode, countryName;
};

// "Paris,,FR,France" gives city "Paris", an empty state, code "FR" and name "France". A key with
// too few commas leaves the later fields empty.
IhgPlace SplitSearchKey(std::string_view key) {
    IhgPlace place;
    std::string* fields[] = {&place.city, &place.state, &place.countryCode};
    for (std::string* field : fields) {
        const std::size_t comma = key.find(',');
        *field = std::string(key.substr(0, comma));
        // After the last comma the key becomes empty; otherwise the same text would be copied into
        // every field that is left.
        key = comma == std::string_view::npos ? std::string_view() : key.substr(comma + 1);
    }
    // Commas past the third stay in the name: "Seoul,,KR,Korea, Republic of" ends as "Korea,
    // Republic of".
    place.countryName = std::string(key);
    return place;
}

// An element of the reply read from the room rates of a room stay, whose positions only move on:
// the element's start tag comes from the index, its '>' from a finder of its own, so the reads of a
// whole reply cost one pass however many elements are missing.
class ElementReader {
public:
    // The reader keeps a reference to the index, so it may be used only while that index lives.
    // Without a `close` marker, Text ends at the next '<'.
    ElementReader(const MarkerIndex& index, MarkerId open, std::optional<MarkerId> close)
        : index_(index), open_(open), close_(close), tagEnd_(index.Text(), ">"), textEnd_(index.Text(), "<") {}

    // The start tag of the next element at or after `from` inside [from, blockEnd): its text up to
    // its '>' (excluded); nullopt when there is none.
    std::optional<std::string_view> StartTag(std::size_t from, std::size_t blockEnd, std::size_t* contentStart) {
        const std::size_t at = index_.Find(open_, from, blockEnd);
        if (at == TextBlock::npos) return std::nullopt;
        const std::size_t gt = tagEnd_.Find(at + index_.Marker(open_.index).size());
        // A tag whose '>' lies at or past the block's end counts as missing, so the returned text
        // never runs into the next block.
        if (gt == TextBlock::npos || gt >= blockEnd) return std::nullopt;
        // Written only on success; callers that need just the attributes pass null.
        if (contentStart) *contentStart = gt + 1;
        return index_.Text().Slice(at, gt);
    }
    // The element's text: up to its end tag, or the next '<' when it has none.
    std::optional<std::string> Text(std::size_t from, std::size_t blockEnd) {
        std::size_t start = 0;
        if (!StartTag(from, blockEnd, &start)) return std::nullopt;
        // The end tag is tried first because CDATA content starts with '<'. The fallback alone
        // would stop right at "<![CDATA[" and give an empty text.
        std::size_t end = close_ ? index_.Find(*close_, start, blockEnd) : TextBlock::npos;
        if (end == TextBlock::npos) end = textEnd_.Find(start);
        if (end == TextBlock::npos || end >= blockEnd) return std::nullopt;
        std::string content(index_.Text().Slice(start, end));
        // Only the CDATA wrapper is taken off here; entities such as "&amp;" are left to the
        // caller.
        ReplaceAll(content, "<![CDATA[", "");
        ReplaceAll(content, "]]>", "");
        return content;
    }

private:
    const MarkerIndex& index_;
    MarkerId open_;
    std::optional<MarkerId> close_;
    ForwardFinder tagEnd_, textEnd_;
};

// A description text as the site writes it, in the words the results show.
std::string DescriptionText(std::string_view text, bool ratePlan) {
    // The phrases are matched in the site's own spelling, so they are replaced before TitleCase
    // changes the letters. Room descriptions skip the replacements and are only trimmed and
    // title-cased.
    std::string out(TrimText(text));
    if (ratePlan)
        ReplaceEach(out, {{"DISCOUNT RATE", "Discount Rate"},
                          {"ADVANCE PURCHASE", "Advance Purchase"},
                          {"No penalty for changes or cancellations.", "Best Flexible Rate"},
                          {"Value rate with Breakfast. Cancellation penalty applies.", "Best Breaks"},
                          {"SUITERATE", "Suite Rate"}});
    TitleCase(out);
    return out;
}

class IhgSearch {
public:
    IhgSearch(SiteSearchContext& ctx, int index)
        : ctx_(ctx), index_(index), poster_(ctx), log_(g_bDebugIhg != 0, "IHG") {
        request_.host = SiteHost("IHG", "InterfaceHost");
        request_.port = 80;
        request_.secure = false;
        request_.http11 = true;
        request_.attempts = 3;
        request_.noCookies = true;
        request_.appXml = true;
        // Basic authorization takes the Base64 form of "user:password", joined by a colon before
        // encoding.
        const std::string credential =
            Base64Encode(SiteSetting("IHG", "UserId") + ":" + SiteSetting("IHG", "Password"));
        request_.extraHeaders = "Authorization: Basic " + credential;
        log_.MaskSettingsOf("IHG");
        // The encoded credential is a different string from the two settings it is made of, so it
        // is masked separately. Both masks must be in place before Run writes its first log entry.
        log_.Mask(credential);
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    std::string RequestBody() const;
    void ReadRoomStay(const MarkerIndex& index, std::size_t start, std::size_t end);

    SiteSearchContext& ctx_;
    // Position of this search's key in ppDirectSearchKeys; Run checks its range before anything
    // uses it.
    int index_;
    RecordPoster poster_;
    SiteRequest request_;
    EngineDebugLog log_;
    // Empty until Run has a reply to index; ReadRoomStay uses them unchecked. The two description
    // readers look for the same tags but are kept apart, so reading one description does not move
    // the other's position.
    std::optional<ElementReader> base_, url_, rateText_, roomText_;
};

// Uses index_ without a check, so it may be called only after Run's range test.
std::string IhgSearch::RequestBody() const {
    const IhgPlace place = SplitSearchKey(ctx_.ppDirectSearchKeys[static_cast<std::size_t>(index_)]);
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    std::string b = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    b += "<OTA_HotelAvailRQ xmlns=\"urn:org:opentravel:schemas:OTA:2002:11\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:schemaLocation=\"urn:org:opentravel:schemas:OTA:2002:11 "
         "urn:org:opentravel:schemas:OTA:2002:11:OTA_HotelAvailRQ.xsd\">\r\n";
    b += "\t<POS>\r\n\t\t<Source>\r\n";
    b += FormatXml("\t\t\t<UniqueId URL=\"%s\" Type=\"0\" Id=\"%s\">\r\n",
                   {SiteSetting("IHG", "MakerUrl"), SiteSetting("IHG", "RequesterId")});
    b += "\t\t\t\t<CompanyName CompanyShortName=\"Roomfinch\">Roomfinch, Inc.</CompanyName>\r\n";
    b += "\t\t\t</UniqueId>\r\n\t\t</Source>\r\n\t</POS>\r\n";
    b += "\t<AvailRequestSegments>\r\n\t\t<AvailRequestSegment AvailReqType=\"Room\">\r\n";
    // Month and day are padded to two digits, as XML dates require: 7 March 2031 becomes
    // "2031-03-07".
    b += FormatText("\t\t\t<StayDateRange Start=\"%d-%02d-%02d\" End=\"%d-%02d-%02d\"/>\r\n",
                    {in.year, in.month, in.day, out.year, out.month, out.day});
    b += "\t\t\t<RoomStayCandidates>\r\n";
    // Exactly two beds ask for "2BD"; any other count, zero included, asks for "1BD".
    b += FormatText("\t\t\t\t<RoomStayCandidate Quantity=\"%d\" NonSmoking=\"true\" RoomTypeCode=\"%s\">\r\n",
                    {ctx_.nRooms, ctx_.nBeds == 2 ? "2BD" : "1BD"});
    // "false" makes the guest counts totals for the whole party, not per room.
    b += "\t\t\t\t\t<GuestCounts IsPerRoom=\"false\">\r\n";
    // Code 8 stands for children and 10 for adults. The children's line is left out when there are
    // none, while the adults' line is always sent.
    if (ctx_.nChildren > 0)
        b += FormatText("\t\t\t\t\t\t<GuestCount AgeQualifyingCode=\"8\" Count=\"%d\"/>\r\n", {ctx_.nChildren});
    b += FormatText("\t\t\t\t\t\t<GuestCount AgeQualifyingCode=\"10\" Count=\"%d\"/>\r\n", {ctx_.nAdults});
    b += "\t\t\t\t\t</GuestCounts>\r\n\t\t\t\t</RoomStayCandidate>\r\n\t\t\t</RoomStayCandidates>\r\n";
    b += "\t\t\t<HotelSearchCriteria>\r\n\t\t\t\t<Criterion>\r\n\t\t\t\t\t<Address>\r\n";
    b += FormatXml("\t\t\t\t\t\t<CityName>%s</CityName>\r\n", {place.city});
    // Both an empty state and "NA" in any letter case mean no state, and the element is then left
    // out rather than sent empty.
    if (!place.state.empty() && !EqualsNoCase(place.state, "NA"))
        b += FormatXml("\t\t\t\t\t\t<StateProv StateCode=\"%s\"/>\r\n", {place.state});
    b += FormatXml("\t\t\t\t\t\t<CountryName Code=\"%s\">%s</CountryName>\r\n", {place.countryCode, place.countryName});
    b += "\t\t\t\t\t</Address>\r\n\t\t\t\t</Criterion>\r\n\t\t\t</HotelSearchCriteria>\r\n";
    b += "\t\t</AvailRequestSegment>\r\n\t</AvailRequestSegments>\r\n</OTA_HotelAvailRQ>";
    return b;
}

int IhgSearch::Run() {
    // With three keys, indexes 0 to 2 pass; others return before a request is built or sent.
    if (index_ < 0 || static_cast<std::size_t>(index_) >= ctx_.ppDirectSearchKeys.size()) return 0;
    const std::string body = RequestBody();
    // Logged before sending, so the request is on record even when no reply comes.
    log_.Entry(body);
    std::string reply;
    if (!request_.Send(ctx_, "POST", kSearchPath, body, reply)) return 0;
    log_.Entry(reply);
    const TextBlock page(reply);
    if (!page.Contains(kSuccess)) return 0;

    const MarkerIndex index(page, kReplyMarkers);
    // Base has no end marker because only its attributes are read. Creating the readers here
    // starts them at the beginning of this reply.
    base_.emplace(index, kReplyMarkers.Id(kBase), std::nullopt);
    url_.emplace(index, kReplyMarkers.Id(kUrl), kReplyMarkers.Id(kUrlEnd));
    rateText_.emplace(index, kReplyMarkers.Id(kText), kReplyMarkers.Id(kTextEnd));
    roomText_.emplace(index, kReplyMarkers.Id(kText), kReplyMarkers.Id(kTextEnd));
    BlockWalker stays(index, {kReplyMarkers.Id(kRoomStay)});
    while (!poster_.Cancelled() && stays.Next()) ReadRoomStay(index, stays.Start(), stays.End());
    return poster_.Count();
}

void IhgSearch::ReadRoomStay(const MarkerIndex& index, std::size_t start, std::size_t end) {
    // The XML lookups below work on this slice, with offset 0 as the stay's start, so they cannot
    // pick up a neighbouring stay's values.
    const std::string_view stay = index.Text().Slice(start, end);
    // The name is the two codes joined by a colon: chain "AB" and hotel "CDEFG" give "AB:CDEFG".
    const std::string name = FormatText("%s:%s", {GetXmlAttribute(stay, 0, "IHG:BasicPropertyInfo", "ChainCode", '"'),
                                                  GetXmlAttribute(stay, 0, "IHG:BasicPropertyInfo", "HotelCode", '"')});
    Address address;
    address.street = GetXmlElementText(stay, 0, "IHG:AddressLine");
    address.city = GetXmlElementText(stay, 0, "IHG:CityName");
    address.zip = GetXmlElementText(stay, 0, "IHG:PostalCode");
    address.state = GetXmlAttribute(stay, 0, "IHG:StateProv", "StateCode", '"');

    // The hotel's booking URL goes into the affiliate click-through URL as its last ("url") value.
    const RefreshTemplate clickThrough(SiteSetting("IHG", "ClickThroughUrl"), "", 1, kDisplayName);
    // Searching on from rate + 1 steps past the current tag; from `rate` itself the same tag would
    // be found forever.
    for (std::size_t rate = index.Find(kReplyMarkers.Id(kRoomRate), start, end); rate != TextBlock::npos;
         rate = index.Find(kReplyMarkers.Id(kRoomRate), rate + 1, end)) {
        auto rec = NewRecord(ctx_);
        double base = 0.0;
        std::string currency;
        // Without a Base tag the amount stays 0 and the currency empty, and the record still goes
        // on to the posting rule below.
        if (auto tag = base_->StartTag(rate, end, nullptr)) {
            base = LeadingDouble(GetXmlAttribute(*tag, 0, "IHG:Base", "AmountBeforeTax", '"'));
            currency = GetXmlAttribute(*tag, 0, "IHG:Base", "CurrencyCode", '"');
        }
        rec->szHotelName = name;
        CopyAddress(address, *rec);
        // State and zip are set again after CopyAddress so that the limits of 31 and 9 given here
        // are the ones that apply.
        rec->szState.Assign(address.state, 31);
        rec->szZip.Assign(address.zip, 9);

        std::string booking = url_->Text(rate, end).value_or(std::string());
        // The URL comes from XML text, so "a=1&amp;b=2" must become "a=1&b=2" before it is put
        // into the click-through URL.
        ReplaceAll(booking, "&amp;", "&");
        SetBookingPage(*rec, clickThrough.Fill(booking));

        std::string ratePlan, room;
        // The text is searched from the description's own tag, not from the rate's, so that a Text
        // element standing before the description is not taken for it.
        if (std::size_t at = index.Find(kReplyMarkers.Id(kRateDescription), rate, end); at != TextBlock::npos)
            ratePlan = DescriptionText(rateText_->Text(at, end).value_or(std::string()), true);
        if (std::size_t at = index.Find(kReplyMarkers.Id(kRoomDescription), rate, end); at != TextBlock::npos)
            room = DescriptionText(roomText_->Text(at, end).value_or(std::string()), false);
        rec->szRatePlan = ratePlan;
        // Read back from the record, so the room type below repeats the plan exactly as the record
        // holds it.
        const std::string plan = rec->szRatePlan.str();
        // "Best Flexible Rate" and "King Bed" give "Best Flexible Rate: King Bed"; if one is empty
        // the other stands alone, without the colon.
        rec->szRoomType = !plan.empty() && !room.empty() ? plan + ": " + room : plan.empty() ? room : plan;

        // Any currency but USD is multiplied by the search's exchange rate, a missing one too: 100
        // at a rate of 1.5 gives 150. The reply's single amount then serves for every night, so
        // three nights sum to 450.
        const double night = EqualsNoCase(currency, "USD") ? base : base * ctx_.dCurrencyExchangeRate;
        for (double& r : rec->pNightlyRates) r = night;
        rec->dSubtotal = SumNightlyRates(*rec);
        // The test saves formatting the line for each rate when logging is off.
        if (log_.Enabled())
            log_.Append(FormatText("\r\nDebug: Hotel[%s], Room[%s], Rate[%s], Address[%s], BaseRate[%.2lf], "
                                   "Subtotal[%.2lf]\r\n",
                                   {rec->szHotelName.str(), rec->szRoomType.str(), plan, rec->szStreet.str(), base,
                                    rec->dSubtotal}));
        // The amount read is the one before tax, so the default taxes are applied, once the
        // subtotal is in place.
        ApplyDefaultTaxes(*rec, ctx_);
        poster_.PostIf(PassesMachineRule(*rec), std::move(rec));
    }
}

}  // namespace

// `index` selects the search key to run; a null context gives 0. RunEngine receives the count as
// well as the run, so it can ask how many records were posted.
int SearchIHG(SiteSearchContext* ctx, int index) {
    if (!ctx) return 0;
    IhgSearch search(*ctx, index);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

// No row is listed, since the search needs a key index and is reached through the " Direct" site.
// The click-through URL must keep "url=" at its end, where the hotel's booking URL is filled in.
const RegisterEngineSite kRegistered({
    .engine = "IHG",
    .hosts = {{"InterfaceHost", "xml.ihg.test"}},
    .settings = {{"UserId", "4711"},
                 {"Password", "quorvante", true},
                 {"RequesterId", "4830215967"},
                 {"MakerUrl", "http://www.roomfinch.test"},
                 {"ClickThroughUrl", "http://click.affiliates.test/fs-bin/click?id=4711&offerid=95012&url="}},
});

}  // namespace
