// The AANHotels site of the stand-in: one CGI program for every step of a transaction.
//
//   GET  /bin/webcgi.exe?agentid=N   a new transaction: its TransID
//   POST the same, PageType=Hotel    CityParam, MonthParam, DayParam, YearParam, NightsParam: the hotels
//   POST the same, PageType=Adult    TransID, HotelParam, CompInvParam: the hotel the quote is for
//   POST the same, PageType=Quote    TransID, Ad1Param: the quote (sub total and tax)
//
// The site lists each room type as a hotel of its own, in capitals: every hotel twice, as its
// STANDARD and its DELUXE room (25% more), each with its street (the spellings hold the names as the
// engine's name table leaves them), one price a night (the demo price
// rule), the hotel's information form and its quote form. A quote adds an energy fee of $3.00 a
// night to the rooms and 12% tax. The Adult step is the one the site remembers, by transaction
// (the most recent few hundred), for the Quote step that names nothing else. Another agent id is
// refused.
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "AANHotels";
constexpr double kDeluxe = 1.25;
constexpr double kEnergyFee = 3.00;
constexpr double kSiteTax = 0.12;
constexpr std::size_t kRemembered = 512;

// The transactions' chosen hotels ("<hotel id>|<inventory>"), the most recent first to go.
struct Transactions {
    std::mutex mutex;
    long next = 1;
    std::map<std::string, std::string> chosen;
    std::deque<std::string> order;

    std::string New() {
        std::lock_guard<std::mutex> lock(mutex);
        return "T" + FormatInt(next++);
    }
    void Choose(const std::string& id, const std::string& hotel) {
        std::lock_guard<std::mutex> lock(mutex);
        if (chosen.emplace(id, hotel).second) {
            order.push_back(id);
        } else {
            chosen[id] = hotel;
        }
        while (order.size() > kRemembered) {
            chosen.erase(order.front());
            order.pop_front();
        }
    }
    std::string Chosen(const std::string& id) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = chosen.find(id);
        return it == chosen.end() ? std::string() : it->second;
    }
};

std::string HotelRows(const DemoData& data, const DemoHotel& hotel, const Stay& stay, const std::string& path,
                      const std::string& transaction) {
    const DemoSpelling spelling = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    const std::string id = FormatInt(hotel.hotelId);
    std::string rows;
    for (const bool deluxe : {false, true}) {
        rows += "<tr><td><font face=\"Arial,Helvetica\" color=\"#000000\" size=-1><b>" + Html(ToUpper(hotel.name)) +
                (deluxe ? " DELUXE" : " STANDARD") + "</b></font><font size=-1> - " + Html(spelling.street) +
                "</font></td>\n";
        for (int i = 0; i < stay.nights; ++i)
            rows += "<td>" + Dollars(prices.Night(hotel, stay, i, deluxe ? kDeluxe : 1.0)) + "</td>";
        rows += "\n<td><form method=\"get\" action=\"/bin/hotelinfo.exe\"><input type=\"hidden\" name=\"hotel\" value=\"" +
                id + "\"><input type=\"submit\" value=\"Hotel details\"></form>\n";
        rows += "<form method=\"post\" action=\"" + path + "\"><input type=\"hidden\" name=\"PageType\" value=\"Adult\">"
                "<input type=\"hidden\" name=\"TransID\" value=\"" + transaction +
                "\"><input type=\"hidden\" name=\"HotelParam\" value=\"" + id +
                "\"><input type=\"hidden\" name=\"CompInvParam\" value=\"" + stay.Token() + (deluxe ? "-DLX" : "-STD") +
                "\"><input type=\"hidden\" name=\"IataNo\" value=\"\"><table><tr><td>"
                "<input type=\"submit\" value=\"Get a quote\"></td></tr></table></form></td></tr>\n";
    }
    return rows;
}

std::string QuotePage(const DemoData& data, const std::string& chosen, int adults) {
    const std::size_t bar = chosen.find('|');
    const DemoHotel* hotel = bar == std::string::npos ? nullptr : data.Hotel(static_cast<int>(LeadingInt(chosen)));
    if (!hotel) return "<html><body>Please choose a hotel first.</body></html>\n";
    const std::string inventory = chosen.substr(bar + 1);
    const Stay stay = Stay::FromToken(inventory.substr(0, inventory.find('-')));
    if (!stay.Valid()) return "<html><body>Please choose a hotel first.</body></html>\n";
    const double factor = inventory.find("-DLX") != std::string::npos ? kDeluxe : 1.0;
    const double subtotal = DemoPrices::For(data, kSite).Total(*hotel, stay, factor) + kEnergyFee * stay.nights;
    const double tax = RoundCents(subtotal * kSiteTax);
    return "<html><body>\n<p>Your quote for " + FormatInt(adults) + " adult(s):</p>\n<table>\n"
           "<tr><td>Sub Total</td><td>" + Dollars(subtotal) + "</td></tr>\n<tr><td>Tax</td><td>" + Dollars(tax) +
           "</td></tr>\n<tr><td>Total</td><td>" + Dollars(subtotal + tax) + "</td></tr>\n</table>\n</body></html>\n";
}

void AddAanHotelsSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const auto transactions = std::make_shared<Transactions>();
    const std::string path = "/bin/webcgi.exe?agentid=" + SiteSetting(kSite, "AgentId");
    standIn.Handle(SiteHost(kSite, "WebHost"), "/bin/webcgi.exe",
                   [d, transactions, path](const httplib::Request& req, httplib::Response& res) {
                       if (Param(req, "agentid") != SiteSetting(kSite, "AgentId")) {
                           res.status = 403;
                           return;
                       }
                       const std::string type = Param(req, "PageType");
                       const std::string transaction = Param(req, "TransID");
                       std::string page;
                       if (req.method == "GET") {
                           page = "<html><body><form method=\"post\" action=\"" + path +
                                  "\"><input type=\"hidden\" name=\"TransID\" value=\"" + transactions->New() +
                                  "\"></form></body></html>\n";
                       } else if (type == "Hotel") {
                           const Stay stay = Stay::FromCheckIn(static_cast<int>(IntParam(req, "YearParam")),
                                                               static_cast<int>(IntParam(req, "MonthParam")),
                                                               static_cast<int>(IntParam(req, "DayParam")),
                                                               static_cast<int>(IntParam(req, "NightsParam")));
                           if (!stay.Valid()) {
                               res.status = 400;
                               return;
                           }
                           page = "<html><body>\n<table>\n";
                           for (const DemoHotel* h : ListedHotels(*d)) page += HotelRows(*d, *h, stay, path, transaction);
                           page += "</table>\n</body></html>\n";
                       } else if (type == "Adult") {
                           transactions->Choose(transaction, Param(req, "HotelParam") + "|" + Param(req, "CompInvParam"));
                           page = "<html><body><form method=\"post\" action=\"" + path +
                                  "\">Adults: <select name=\"Ad1Param\"><option>1</option><option selected>2</option>"
                                  "</select></form></body></html>\n";
                       } else if (type == "Quote") {
                           page = QuotePage(*d, transactions->Chosen(transaction),
                                            static_cast<int>(IntParam(req, "Ad1Param")));
                       } else {
                           res.status = 400;
                           return;
                       }
                       res.set_content(page, "text/html");
                   });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddAanHotelsSite, .siteMap = {{"LAS"}}});

}  // namespace

}  // namespace rf::standin
