/*
 * Builds the lookup requests for the two map sites, sends one on a worker thread and reads
 * coordinates out of the text that comes back. A path or form builder turns a hotel's address into
 * a query, GeocodeThread sends it and posts the raw reply to the request's window, and a reader
 * then pulls latitude, longitude and zip from it. Builders and readers keep no state and report an
 * unlisted country or a missing latitude as an empty optional. Only the request and the reply
 * cross between threads, each handed over by unique_ptr.
 */
#include "maintenance/Geocoding.h"

#include <optional>

#include "foundation/HttpClient.h"
#include "foundation/ImplementationSettings.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "platform/Threads.h"
#include "search/SiteHosts.h"

int GeocodeThread(std::unique_ptr<GeocodeRequest> request, const std::atomic<std::uint8_t>* stop) {
    if (!request) return 0;
    auto reply = std::make_unique<GeocodeReply>();
    reply->listIndex = request->listIndex;
    reply->HotelID = request->HotelID;
    {
        // The inner braces end the cancel scope as soon as the request is over, so it covers
        // neither the length nor the posting of the reply.
        rf::HttpCancelScope scope(stop);
        const bool post = request->hasPostBody;
        // HttpRequest returns 0 on success, so the comparison turns its result into the flag. A
        // failed request still goes on to be posted, with the flag at 0.
        reply->succeeded =
            HttpRequest(request->host.c_str(), request->port, post ? "POST" : "GET", request->path.c_str(), "", "",
                        post ? request->postBody.c_str() : "", &reply->reply, true, false, nullptr, 0, nullptr, false,
                        3, false, false, false, false) == 0;
    }
    reply->length = static_cast<int>(reply->reply.size());
    if (!request->replyWindow.IsNull()) {
        rf::Message msg(WM_GEOCODE_REPLY, 0, 0);
        msg.Attach(std::move(reply));
        request->replyWindow.Post(std::move(msg));  // a window that is gone frees the reply
    }
    return 0;
}

void StartGeocodeThread(std::unique_ptr<GeocodeRequest> request) {
    // A lambda holding the unique_ptr directly could not be copied; the shared holder makes it
    // copyable. The request moves out on the first call, and a second call would pass null, for
    // which GeocodeThread returns 0 at once.
    auto shared = std::make_shared<std::unique_ptr<GeocodeRequest>>(std::move(request));
    rf::WorkerThreads::Instance().StartWithStopFlag(
        "geocode", [shared](const std::atomic<std::uint8_t>* stop) { GeocodeThread(std::move(*shared), stop); });
}

namespace rf::geo {
namespace {

struct YahooCountry {
    const char* country;
    const char* code;
};
constexpr YahooCountry kYahooCountries[] = {
    {"USA", "us"},   {"Canada", "ca"}, {"France", "fr"},         {"Germany", "de"},
    {"Italy", "it"}, {"Spain", "es"},  {"United Kingdom", "uk"},
};

struct MsnCountry {
    const char* country;
    int region;
    bool stateSent;
};
constexpr MsnCountry kMsnCountries[] = {
    {"United Kingdom", 11, false}, {"USA", 12, true},     {"Canada", 2, true},        {"France", 4, false},
    {"Germany", 5, false},         {"Italy", 6, false},   {"Spain", 9, false},        {"Austria", 0, false},
    {"Belgium", 1, false},         {"Denmark", 3, false}, {"Finland", 16, false},     {"Netherlands", 8, false},
    {"Norway", 17, false},         {"Sweden", 19, false}, {"Switzerland", 10, false},
};

std::string Encoded(std::string text) {
    UrlEncode(text);
    return text;
}

// Takes the text out wherever it stands, not just when it is the whole value, so a zip of "n/a"
// becomes empty.
void RemoveNotAvailable(std::string& text) { rf::ReplaceAll(text, "n/a", ""); }

// The text of a hidden input's value after its marker and a double quote, up to the next quote.
std::optional<std::string> HiddenValue(std::string_view reply, std::string_view marker) {
    std::size_t at = reply.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    at = reply.find('"', at + marker.size());
    // An empty string here means the marker was found but no quote followed, which callers can
    // tell from the empty optional of an absent marker. Without a closing quote the value runs to
    // the end of the reply.
    if (at == std::string_view::npos) return std::string();
    const std::size_t end = reply.find('"', at + 1);
    return std::string(reply.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1));
}

}  // namespace

std::optional<std::string> YahooCountryCode(std::string_view country) {
    for (const YahooCountry& c : kYahooCountries)
        if (rf::EqualsNoCase(country, c.country)) return std::string(country == c.country ? c.code : country);
    return std::nullopt;
}

bool MsnRegion(std::string_view country, int& region, bool& stateSent) {
    // region and stateSent are written on a match only; for an unlisted country they keep what the
    // caller put there.
    for (const MsnCountry& c : kMsnCountries) {
        if (!rf::EqualsNoCase(country, c.country)) continue;
        region = c.region;
        stateSent = c.stateSent;
        return true;
    }
    return false;
}

std::string YahooMapHost() { return rf::SiteHost("YahooMap", "SearchHost"); }

std::string MsnMapServer() {
    std::string site = rf::ShellSetting(rf::setting::kMapSite);
    const std::size_t scheme = site.find("://");
    const std::size_t slash = site.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (slash != std::string::npos) site.erase(slash);
    return site;
}

bool MsnMapHost(std::string& host, int& port) {
    std::string server = MsnMapServer();
    const std::size_t scheme = server.find("://");
    if (scheme != std::string::npos) server.erase(0, scheme + 3);
    host.clear();
    port = 80;
    std::size_t colon = server.rfind(':');
    // A ']' after the last colon means that the colon belongs to a bracketed IPv6 address: "[::1]"
    // has no port, while "[::1]:8080" gives 8080.
    if (colon != std::string::npos && server.find(']', colon) == std::string::npos) {
        const long long value = rf::LeadingInt(server.substr(colon + 1));
        // On this failure host is already empty and port is 80, so no part of the bad server text
        // reaches the caller.
        if (value < 1 || value > 65535) return false;
        port = static_cast<int>(value);
        server.erase(colon);
    }
    host = server;
    return !host.empty();
}

std::optional<std::string> YahooHotelPath(std::string address, std::string city, std::string state, std::string zip,
                                          std::string_view country) {
    std::optional<std::string> code = YahooCountryCode(country);
    if (!code) return std::nullopt;
    RemoveNotAvailable(zip);
    RemoveNotAvailable(state);
    if (rf::EqualsNoCase(country, "United Kingdom")) state.clear();
    // The separators are written already encoded and stay outside Encoded, which would turn their
    // percent signs into "%25". A cleared state leaves its separators in place: city "London" and
    // zip "W1" give "London%2C++W1".
    return "/py/maps.py?BFCat=&Pyt=Tmap&newFL=Use+Address+Below&addr=" + Encoded(std::move(address)) +
           "&csz=" + Encoded(std::move(city)) + "%2C+" + Encoded(std::move(state)) + "+" + Encoded(std::move(zip)) +
           "&country=" + Encoded(*code) + "&Get%A0Map=Get+Map";
}

std::optional<std::string> YahooCentrePath(std::string name, std::string state, std::string_view country) {
    std::optional<std::string> code = YahooCountryCode(country);
    if (!code) return std::nullopt;
    RemoveNotAvailable(state);
    if (rf::EqualsNoCase(country, "United Kingdom")) state.clear();
    // The name goes where a hotel's path has its city, with addr left empty and no zip.
    return "/py/maps.py?BFCat=&Pyt=Tmap&newFL=Use+Address+Below&addr=&csz=" + Encoded(std::move(name)) + "%2C+" +
           Encoded(std::move(state)) + "&country=" + Encoded(*code) + "&Get%A0Map=Get+Map";
}

std::string MsnFormPath(std::string_view formAction, std::string_view server) {
    const bool ours =
        !server.empty() && rf::StartsWithNoCase(formAction, server) &&
        (formAction.size() == server.size() || formAction[server.size()] == '/' || formAction[server.size()] == '?');
    if (!ours) return "/home.aspx";
    std::string path(formAction.substr(server.size()));
    // An action with only a query still needs a root path: "?a=1" becomes "/?a=1".
    if (path.empty() || path.front() != '/') path.insert(0, "/");
    return path;
}

std::optional<std::string> MsnHotelBody(std::string_view viewState, std::string address, std::string city,
                                        std::string state, std::string zip, std::string_view country) {
    RemoveNotAvailable(state);
    int region = 0;
    bool stateSent = false;
    if (!MsnRegion(country, region, stateSent)) return std::nullopt;
    if (!stateSent) state.clear();
    const std::string r = rf::FormatInt(region);
    // The view state is encoded like the typed values, since a plain '+' in a form body would be
    // read as a space. ARegionSelect and BkARegion carry the same region, 12 for "USA", and
    // StateText is sent even when empty.
    return "__VIEWSTATE=" + Encoded(std::string(viewState)) + "&FndControl:SearchType=Address" +
           "&FndControl:ARegionSelect=" + r + "&FndControl:PRegionSelect=13" +
           "&FndControl:StreetText=" + Encoded(std::move(address)) +
           "&FndControl:CityText=" + Encoded(std::move(city)) + "&FndControl:StateText=" + Encoded(std::move(state)) +
           "&FndControl:ZipText=" + Encoded(std::move(zip)) + "&FndControl:isRegionChange=0" +
           "&FndControl:resultOffSet=0" + "&FndControl:BkARegion=" + r + "&FndControl:BkPRegion=13" +
           "&FndControl:hiddenSearchType=";
}

std::optional<double> NumberAfter(std::string_view text, std::string_view marker) {
    std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    at += marker.size();
    std::size_t end = at;
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == '-')) ++end;
    // Just the scanned run is converted, so text behind it cannot change the number:
    // "slt=47.61&sln=" reads 47.61, and "1e5" reads 1.
    return rf::LeadingDouble(text.substr(at, end - at));
}

std::optional<GeocodeResult> ReadYahooReply(std::string_view reply, std::string_view zip) {
    std::optional<double> latitude = NumberAfter(reply, "slt=");
    if (!latitude) return std::nullopt;
    GeocodeResult r;
    r.latitude = *latitude;
    r.longitude = NumberAfter(reply, "sln=").value_or(0.0);
    r.zip = std::string(zip);
    const std::size_t at = reply.find("zip=");
    if ((zip.empty() || rf::EqualsNoCase(zip, "n/a")) && reply.find("country=us") != std::string_view::npos &&
        at != std::string_view::npos) {
        // at + 4 steps over "zip=". "zip=98101&" gives "98101", while "zip=&city" starts with '&'
        // and so gives "n/a".
        const std::string_view digits = reply.substr(at + 4, 5);
        r.zip = !digits.empty() && digits[0] >= '0' && digits[0] <= '9' ? std::string(digits) : std::string("n/a");
    }
    return r;
}

std::optional<GeocodeResult> ReadMsnReply(std::string_view reply, std::string_view zip) {
    // The marker is matched as literal text, so the attributes must come in this order and spacing
    // for the input to be found.
    std::optional<std::string> latitude = HiddenValue(reply, "id=\"MapForm_TextLatitude\" type=\"hidden\" value=");
    if (!latitude) return std::nullopt;
    GeocodeResult r;
    r.latitude = rf::LeadingDouble(*latitude);
    r.longitude = rf::LeadingDouble(
        HiddenValue(reply, "id=\"MapForm_TextLongitude\" type=\"hidden\" value=").value_or(std::string()));
    r.zip = std::string(zip);
    return r;
}

std::optional<GeocodeResult> ReadCentre(std::string_view reply) {
    GeocodeResult r;
    // The two pairs are not mixed: with "mlt=" present but "mln=" missing, the longitude is 0 even
    // if the reply has "sln=". The zip stays empty in both cases.
    if (std::optional<double> latitude = NumberAfter(reply, "mlt=")) {
        r.latitude = *latitude;
        r.longitude = NumberAfter(reply, "mln=").value_or(0.0);
        return r;
    }
    if (std::optional<double> latitude = NumberAfter(reply, "slt=")) {
        r.latitude = *latitude;
        r.longitude = NumberAfter(reply, "sln=").value_or(0.0);
        return r;
    }
    return std::nullopt;
}

}  // namespace rf::geo
