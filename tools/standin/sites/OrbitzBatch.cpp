// The Orbitz site of the stand-in as the batch pipelines' engine reads it: its hotel search form,
// location chooser, result sets, detail pages and messages, priced for the demo hotels.
//
// Requests (all on the Orbitz search host; the links of these pages carry "batch=1", which tells
// them from the interactive engine's on the paths both use, sites/OrbitzPages.h; the site registers
// with the interactive engine's pages, sites/Orbitz.cpp):
//   POST /App/ValidateHotelSearch     the search form: keywordPIB (the search key), monthInPIB and
//                                     dayInPIB, monthOutPIB and dayOutPIB ("Mar", or "Mar 2027" for
//                                     another year), nameContainsPIB (a hotel name, or empty)
//   POST /App/ValidateHotelLocation   the chooser's form: selectedLocationPIB
//   GET  /App/ViewHotelResultSet      the first result page
//   GET  /App/PerformHotelSort        a further result page (page=N)
//   GET  /App/ViewHotelDetails        a hotel's detail page, which refreshes to its rates
//   GET  /App/ViewHotelRates          the hotel's rates
// The later requests carry the stay in their token (tok = "W<yyyymmdd>N<nights>").
//
// What the pages show:
//   - a search key that begins "Las Vegas Area" gets a chooser of three locations, the second of
//     which is "Las Vegas Area"; the chooser's other answers say the destination is not known;
//   - a name search lists the demo hotels whose Orbitz name holds the name (ignoring case), or says
//     no hotel matched; a search without a name lists them all, ten a page (or the data set's
//     hotelsPerPage), each page but the last linking the next;
//   - each hotel shows its stars, a promotion strip when its id is divisible by 4, its address, a
//     details link, a saver box and a regular box at one price a night (the stay's average of the
//     site's demo prices; the regular 12% more), and for ids divisible by 5 a senior rate first
//     (which the engine passes over);
//   - data/orbitzbatch.txt names demo hotels that answer otherwise: NoRooms (no rooms available),
//     Message503 (a name search gets the site's "(Message 503)" page) and Saver999 (a saver box of
//     $999.99, the site's "no rate").
// Names are written as the site lists them, an ampersand included, so the alias names match.
#include <map>
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "foundation/TimeValue.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"
#include "tools/standin/sites/OrbitzPages.h"

namespace rf::standin {

namespace {

constexpr std::size_t kHotelsPerPage = 10;
constexpr std::string_view kChooserKey = "Las Vegas Area";
constexpr double kRegularFactor = 1.12;
constexpr double kSeniorFactor = 0.90;

// The hotels that answer otherwise, by id.
std::map<int, std::string> SpecialAnswers() {
    std::map<int, std::string> out;
    DataTable table;
    if (!ReadDataTable(std::string(RF_STANDIN_DATA_DIR) + "/orbitzbatch.txt", table)) return out;
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        out[static_cast<int>(LeadingInt(table.Get(r, "HotelID")))] = table.Get(r, "Answer");
    return out;
}

// A name or address as the site writes it: markup characters escaped, an ampersand as it stands.
std::string PageText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// A day of the form's month text ("Mar", "Mar 2027") and day; the year this year when not given.
bool ReadFormDay(const std::string& monthText, long long day, int& year, int& month, int& dayOut) {
    month = MonthFromName(monthText.substr(0, 3));
    if (month == 0 || day < 1 || day > 31) return false;
    const std::size_t blank = monthText.find(' ');
    year = blank == std::string::npos ? CTime::GetCurrentTime().GetYear()
                                      : static_cast<int>(LeadingInt(std::string_view(monthText).substr(blank + 1)));
    dayOut = static_cast<int>(day);
    return true;
}

std::string Query(const Stay& stay, const std::string& name) {
    return "batch=1&tok=" + stay.Token() + "&name=" + FormEncode(name);
}

std::string Head(const std::string& title) {
    return "<html><head><title>Orbitz.test - " + title + "</title></head><body>\n";
}

struct Site {
    const DemoData& data;
    std::map<int, std::string> answers = SpecialAnswers();

    std::string AnswerOf(int hotelId) const {
        auto it = answers.find(hotelId);
        return it == answers.end() ? std::string() : it->second;
    }

    double Nightly(const DemoHotel& h, const Stay& stay) const {
        return RoundCents(DemoPrices::For(data, "Orbitz").Total(h, stay) / stay.nights);
    }

    std::vector<const DemoHotel*> Hotels(const std::string& name) const {
        std::vector<const DemoHotel*> out;
        for (const DemoHotel& h : data.hotels) {
            if (!h.enabled) continue;
            if (!name.empty() && FindNoCase(data.SpellingOf("Orbitz", h.hotelId).name, name) == std::string::npos)
                continue;
            out.push_back(&h);
        }
        return out;
    }

    static std::string RateBox(int hotelId, const char* code, bool saver, const std::string& price,
                               const std::string& description) {
        std::string b = "<tr><td><a href=\"/App/PrepareDetailedRateInfo?batch=1&hotel=" + FormatInt(hotelId) +
                        "&rate=" + code + "\"><img src=\"/img/buttons/" +
                        (saver ? "bookIt-OrbitzSaver.gif" : "bookIt.gif") + "\" border=\"0\"></a>";
        if (saver) b += std::string("<!-- ORT 0") + "BCM"[hotelId % 3] + " -->";
        b += "</td>\n<td valign=\"top\"><div class=\"col\"><b>" + price + "</b></div></td>\n";
        if (saver)
            b += "<td colspan=\"2\" class=\"descriptions\"><span title=\"" + PageText(description) +
                 "\">OrbitzSaver</span></td></tr>\n";
        else
            b += "<td><!--BEGIN PROMO tease-->" + PageText(description) + "<!--BEGIN DAILY RATES--></td></tr>\n";
        return b;
    }

    // The saver and regular boxes of a hotel (its results block and its rates page show the same).
    std::string RateBoxes(const DemoHotel& h, const Stay& stay) const {
        const double nightly = Nightly(h, stay);
        std::string b;
        b += RateBox(h.hotelId, "S", true, AnswerOf(h.hotelId) == "Saver999" ? "$999.99" : Dollars(nightly),
                     "OrbitzSaver rate, non-refundable");
        if (h.hotelId % 5 == 0)
            b += RateBox(h.hotelId, "SR", false, Dollars(RoundCents(nightly * kSeniorFactor)),
                         "Senior rate (AARP members)");
        b += RateBox(h.hotelId, "R", false, Dollars(RoundCents(nightly * kRegularFactor)), "Standard room, 1 king bed");
        return b;
    }

    std::string HotelBlock(const DemoHotel& h, const Stay& stay) const {
        const DemoSpelling s = data.SpellingOf("Orbitz", h.hotelId);
        std::string b = "<tr><td bgcolor=\"#FFFF33\"><span class=\"t5\"><b>" + PageText(s.name) +
                        "</b></span></td></tr>\n";
        b += "<tr><td><img src=\"/img/hotel/results/star" + FormatInt(h.stars) + ".gif\" alt=\"" +
             FormatInt(h.stars) + " stars\">";
        if (h.hotelId % 4 == 0) b += " <img src=\"/img/hotel/promo_smstrip_ex.gif\">";
        b += "</td></tr>\n<tr><td><p class=\"l15 colLast\"><!--Insert Promo Strip-->\n  " + PageText(s.street) +
             ",\n  " + PageText(s.city) + ", " + PageText(s.state) + " USA\n  " + PageText(s.zip) + "</p></td></tr>\n";
        if (AnswerOf(h.hotelId) == "NoRooms") return b + "<tr><td><b>No rooms available</b> for your dates.</td></tr>\n";
        b += "<tr><td><a href=\"/App/ViewHotelDetails?batch=1&hotel=" + FormatInt(h.hotelId) + "&tok=" +
             stay.Token() + "\">Hotel details</a></td></tr>\n";
        return b + RateBoxes(h, stay);
    }

    std::string ResultPage(const Stay& stay, const std::string& name, int page) const {
        const std::vector<const DemoHotel*> hotels = Hotels(name);
        const std::size_t perPage =
            data.hotelsPerPage > 0 ? static_cast<std::size_t>(data.hotelsPerPage) : kHotelsPerPage;
        const int pages = static_cast<int>((hotels.size() + perPage - 1) / perPage);
        if (page < 1 || page > pages) page = pages;
        std::string p = Head("Hotel results");
        p += "<table width=\"100%\" cellpadding=\"4\">\n";
        const std::size_t first = static_cast<std::size_t>(std::max(page - 1, 0)) * perPage;
        for (std::size_t i = first; i < hotels.size() && i < first + perPage; ++i) p += HotelBlock(*hotels[i], stay);
        p += "</table>\n";
        if (page < pages)
            p += "<p>Page " + FormatInt(page) + " of " + FormatInt(pages) + " <a href=\"/App/PerformHotelSort?" +
                 Query(stay, name) + "&sortBy=recommended&page=" + FormatInt(page + 1) + "\">Next</a></p>\n";
        return p + "</body></html>\n";
    }

    // The answer of the search form, or of the chooser once a location is picked.
    std::string SearchAnswer(const Stay& stay, const std::string& name) const {
        if (!name.empty()) {
            const std::vector<const DemoHotel*> hotels = Hotels(name);
            if (hotels.empty())
                return Head("No hotels") +
                       "<p>Sorry, we couldn't find the exact hotels that matched your request.</p></body></html>\n";
            for (const DemoHotel* h : hotels)
                if (AnswerOf(h->hotelId) == "Message503")
                    return Head("Error") + "<p>We are sorry, an error occurred (Message 503). Please try again.</p>"
                                           "</body></html>\n";
        }
        return "<html><head><meta http-equiv=\"refresh\" content=\"0;url=ViewHotelResultSet?" + Query(stay, name) +
               "\"></head><body>Searching...</body></html>\n";
    }

    static std::string Chooser(const Stay& stay, const std::string& name) {
        return Head("Choose a destination") + "<p>Please choose your destination:</p>\n" +
               "<form method=\"POST\" action=\"/App/ValidateHotelLocation?" + Query(stay, name) + "\">\n" +
               "<select name=\"selectedLocationPIB\">\n<OPTION value=\"1\">Las Vegas, NM</OPTION>\n"
               "<OPTION value=\"2\">" +
               std::string(kChooserKey) + "</OPTION>\n<OPTION value=\"3\">North Las Vegas, NV</OPTION>\n" +
               "</select></form></body></html>\n";
    }
};

void Answer(httplib::Response& res, std::string page) { res.set_content(std::move(page), "text/html"); }

}  // namespace

void AddOrbitzBatchPages(StandIn& standIn, const DemoData& data, SharedOrbitzPaths& shared) {
    auto site = std::make_shared<Site>(Site{data});
    const std::string host = SiteHost("Orbitz", "SearchHost");
    standIn.Handle(host, "/App/ValidateHotelSearch", [site](const httplib::Request& req, httplib::Response& res) {
        int year = 0, month = 0, day = 0, outYear = 0, outMonth = 0, outDay = 0;
        if (!ReadFormDay(Param(req, "monthInPIB"), IntParam(req, "dayInPIB"), year, month, day) ||
            !ReadFormDay(Param(req, "monthOutPIB"), IntParam(req, "dayOutPIB"), outYear, outMonth, outDay)) {
            res.status = 400;
            return;
        }
        const Stay stay = Stay::FromDays(year, month, day, outYear, outMonth, outDay);
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        const std::string name = Param(req, "nameContainsPIB");
        if (StartsWithNoCase(Param(req, "keywordPIB"), kChooserKey)) return Answer(res, Site::Chooser(stay, name));
        Answer(res, site->SearchAnswer(stay, name));
    });
    standIn.Handle(host, "/App/ValidateHotelLocation", [site](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromToken(Param(req, "tok"));
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        if (Param(req, "selectedLocationPIB") != "2")
            return Answer(res, Head("Destination") +
                                   "<p>Sorry, we can't find the following destination.</p></body></html>\n");
        Answer(res, site->SearchAnswer(stay, Param(req, "name")));
    });
    auto results = [site](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromToken(Param(req, "tok"));
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        const int page = req.has_param("page") ? static_cast<int>(IntParam(req, "page")) : 1;
        Answer(res, site->ResultPage(stay, Param(req, "name"), page));
    };
    shared["/App/ViewHotelResultSet"] = results;
    standIn.Handle(host, "/App/PerformHotelSort", results);
    shared["/App/ViewHotelDetails"] = [](const httplib::Request& req, httplib::Response& res) {
        Answer(res, "<html><head><meta http-equiv=\"refresh\" content=\"1;url=ViewHotelRates?batch=1&hotel=" +
                        FormatInt(IntParam(req, "hotel")) + "&tok=" + FormEncode(Param(req, "tok")) +
                        "\"></head><body>Finding the best rates...</body></html>\n");
    };
    shared["/App/ViewHotelRates"] = [site](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromToken(Param(req, "tok"));
        const DemoHotel* hotel = site->data.Hotel(static_cast<int>(IntParam(req, "hotel")));
        if (!stay.Valid() || !hotel) {
            res.status = 404;
            return;
        }
        std::string p = Head("Rates") + "<h2>" + PageText(site->data.SpellingOf("Orbitz", hotel->hotelId).name) +
                        "</h2>\n<table>\n";
        if (site->AnswerOf(hotel->hotelId) == "NoRooms")
            p += "<tr><td>No rooms available</td></tr>\n";
        else
            p += site->RateBoxes(*hotel, stay);
        Answer(res, p + "</table></body></html>\n");
    };
}

}  // namespace rf::standin
