// The QuikBook site of the stand-in: its home page and its availability search, for the demo
// hotels.
//
//   GET  /                      the market list (options of short values: the market id and a
//                               one-letter market type) and the page's message value
//   POST /avail_search_mix.asp  txtMarketId, txtMarketType, txtDate (m/d/yyyy), txtNights,
//                               txtmsg; only with the Referer of the site's main page
// The result page assigns result_array[r][c] hotel by hotel: key, name, tier key, tier name, one
// inventory key a night in row 4, one price a night from row 19 (the demo price rule, in dollars
// and cents, of which the site's readers take the whole dollars).
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "QuikBook";
constexpr char kMarket[] = "LAS";
constexpr char kMessage[] = "QB2009WELCOME";

std::string Cell(int row, int column, const std::string& value) {
    return "result_array[" + FormatInt(row) + "][" + FormatInt(column) + "] = " + value + ";\n";
}

void AddQuikBookSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost(kSite, "WebHost");
    standIn.Handle(host, "/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string("<html><body><form action=\"main.asp\">\n<select name=\"market\">\n"
                                    "<option value=\"12C\">New York</option>\n<option value=\"") +
                            kMarket + "C\">Las Vegas</option>\n<option value=\"7A\">Las Vegas Airport</option>\n"
                            "</select>\n<input type=\"hidden\" name=\"txtmsg\" value=\"" + kMessage +
                            "\">\n</form></body></html>\n",
                        "text/html");
    });
    standIn.Handle(host, "/avail_search_mix.asp", [d, host](const httplib::Request& req, httplib::Response& res) {
        const std::string date = Param(req, "txtDate");
        int year = 0, month = 0, day = 0;
        const long long nights = IntParam(req, "txtNights");
        Stay stay;
        if (ParseDay(date, "m/d/yyyy", year, month, day) && nights > 0 && nights <= 60)
            stay = Stay::FromCheckIn(year, month, day, static_cast<int>(nights));
        if (req.get_header_value("Referer") != "http://" + host + "/main.asp" || Param(req, "txtmsg") != kMessage ||
            !stay.Valid()) {
            res.status = 400;
            return;
        }
        std::string page = "<html><body>\n<input type=\"hidden\" name=\"MarketAreaId\" value=\"3\">\n"
                           "<input type=\"hidden\" name=\"MarketAreaName\" value=\"Las Vegas Strip\">\n"
                           "<script language=\"JavaScript\">\nvar result_array = new Array();\n";
        if (Param(req, "txtMarketId") == kMarket && Param(req, "txtMarketType") == "C") {
            const DemoPrices prices = DemoPrices::For(*d, kSite);
            int column = 0;
            for (const DemoHotel* h : ListedHotels(*d)) {
                const DemoSpelling s = d->SpellingOf(kSite, h->hotelId);
                std::string name = s.name;
                ReplaceAll(name, "&", "&#38;");
                page += Cell(0, column, FormatInt(h->hotelId)) + Cell(1, column, "\"" + name + "\"") +
                        Cell(2, column, FormatInt(h->hotelId % 10 + 1)) + Cell(3, column, "\"Run of House\"");
                for (int j = 0; j < stay.nights; ++j) page += Cell(4, column + j, FormatInt(50000 + h->hotelId * 10 + j));
                for (int j = 0; j < stay.nights; ++j)
                    page += Cell(19 + j, column, PlainAmount(prices.Night(*h, stay, j)));
                column += stay.nights;
            }
        }
        page += "</script>\n</body></html>\n";
        res.set_content(page, "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddQuikBookSite, .siteMap = {{"Las Vegas"}}});

}  // namespace

}  // namespace rf::standin
