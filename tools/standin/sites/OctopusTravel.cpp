// The OctopusTravel site of the stand-in: a servlet application that keeps each search in a session,
// with the price list of the demo hotels twenty rows at a time.
//
//   GET  /us/GetSiteServlet                 opens a session: the page links to "Home.jsp;jsessionid=..."
//   POST /us/HotelSearchServlet;jsessionid  arrival (yyyy-mm-dd), duration: the search of the session;
//                                           answers with the script that goes to the price list
//   GET  /us/HotelPriceList.jsp;jsessionid  row (the first row of the page): "Result: <n> hotels" and
//                                           twenty rows from there
//   GET  /us/HotelInfo.jsp;jsessionid       item (the hotel): its address
// The site's price is the stay's total, the location's taxes included. Hotels whose id leaves 5
// divided by 7 are on request (no price). A session that does not exist, or has no search yet,
// answers the site's "session expired" page.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr int kRowsPerPage = 20;
constexpr std::size_t kMaxSessions = 4096;
constexpr char kSite[] = "OctopusTravel";

// The sessions of the site: each holds its search once it has one. The oldest go first.
class Sessions {
public:
    std::string Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto n = static_cast<long long>(++counter_);
        const std::string id = "RF" + FormatInt(n) + "X" + FormatInt(n * 7919 % 100000);
        stays_[id] = Stay();
        order_.push_back(id);
        if (order_.size() > kMaxSessions) {
            stays_.erase(order_.front());
            order_.erase(order_.begin());
        }
        return id;
    }
    bool SetStay(const std::string& id, const Stay& stay) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = stays_.find(id);
        if (it == stays_.end()) return false;
        it->second = stay;
        return true;
    }
    Stay StayOf(const std::string& id) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = stays_.find(id);
        return it == stays_.end() ? Stay() : it->second;
    }

private:
    mutable std::mutex mutex_;
    std::uint64_t counter_ = 0;
    std::map<std::string, Stay> stays_;
    std::vector<std::string> order_;
};

// The session of a path "/us/Page.jsp;jsessionid=<id>".
std::string SessionOf(const std::string& path) {
    const std::size_t at = path.find(";jsessionid=");
    return at == std::string::npos ? std::string() : path.substr(at + sizeof ";jsessionid=" - 1);
}

std::string Expired() {
    return "<html><body><h2>Your session has expired.</h2><a href=\"/us/GetSiteServlet\">Start again</a>"
           "</body></html>\n";
}

std::string PriceList(const DemoData& data, const Stay& stay, int row) {
    const std::vector<const DemoHotel*> hotels = ListedHotels(data);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    std::string p = "<html><head><title>OctopusTravel - Hotel price list</title></head><body>\n<p>Search Result: " +
                    FormatInt(static_cast<long long>(hotels.size())) + " hotels found</p>\n<table>\n";
    const std::size_t first = static_cast<std::size_t>(std::max(row, 0));
    for (std::size_t i = first; i < hotels.size() && i < first + kRowsPerPage; ++i) {
        const DemoHotel& h = *hotels[i];
        const DemoSpelling s = data.SpellingOf(kSite, h.hotelId);
        const std::string id = FormatInt(h.hotelId);
        p += "<tr><td><a href=\"#\" onclick=\"showItemBook(event,gShowInfoUrl,&quot;LAS &quot;,&quot;" + id +
             "&amp;x=1&quot;);return false;\" onmouseover=\"hl('HotelPriceList','" + FormatInt(static_cast<long long>(i)) +
             "')\">Hotel details</a></td>\n<td class=\"hotelName\">";
        p += "<SPAN DIR=LTR>" + Html(s.name) + "</SPAN> <img src=\"/us/images/" + FormatInt(h.stars) + "star.gif\"></td>\n";
        if (h.hotelId % 7 == 5) {
            p += "<td>ON REQUEST</td></tr>\n";
            continue;
        }
        const double total = RoundCents(prices.Total(h, stay) * (1 + data.location.taxRate));
        p += "<td>AVAILABLE</td><td><a href=\"javascript:pb('/us/HHPriceBreakdown.jsp?item=" + id + "')\">" +
             AmountText(total) + "</a></td></tr>\n";
    }
    p += "</table>\n</body></html>\n";
    return p;
}

void AddOctopusTravelSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    auto sessions = std::make_shared<Sessions>();
    const std::string host = SiteHost(kSite, "SiteHost");
    standIn.Handle(host, "/us/GetSiteServlet", [sessions](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><body><h1>OctopusTravel</h1><a href=\"/us/Home.jsp;jsessionid=" + sessions->Open() +
                            "\">Hotels</a></body></html>\n",
                        "text/html");
    });
    standIn.Handle(host, "/us/HotelSearchServlet*", [sessions](const httplib::Request& req, httplib::Response& res) {
        const std::string id = SessionOf(req.path);
        int year = 0, month = 0, day = 0;
        if (!ParseDay(Param(req, "arrival"), "yyyy-mm-dd", year, month, day)) {
            res.status = 400;
            return;
        }
        const Stay stay = Stay::FromCheckIn(year, month, day, static_cast<int>(IntParam(req, "duration")));
        if (!stay.Valid() || !sessions->SetStay(id, stay)) {
            res.set_content(Expired(), "text/html");
            return;
        }
        res.set_content("<html><head><script language=\"JavaScript\">location.replace('/us/HotelPriceList.jsp;jsessionid=" +
                            id + "?row=0&x=0');</script></head><body>Searching...</body></html>\n",
                        "text/html");
    });
    standIn.Handle(host, "/us/HotelPriceList.jsp*", [d, sessions](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = sessions->StayOf(SessionOf(req.path));
        res.set_content(stay.Valid() ? PriceList(*d, stay, static_cast<int>(IntParam(req, "row"))) : Expired(),
                        "text/html");
    });
    standIn.Handle(host, "/us/HotelInfo.jsp*", [d](const httplib::Request& req, httplib::Response& res) {
        const DemoHotel* hotel = HotelOr404(*d, IntParam(req, "item"), res);
        if (!hotel) return;
        const DemoSpelling s = d->SpellingOf(kSite, hotel->hotelId);
        res.set_content("<html><body><table><tr><td class=\"smBold\" colspan=2>" + Html(s.street) + "<br>" +
                            Html(s.city) + ", " + Html(s.state) + " " + Html(s.zip) + "</td></tr></table></body></html>\n",
                        "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddOctopusTravelSite,
                                       .siteMap = {{"destination=Las Vegas, Nevada"}}});

}  // namespace

}  // namespace rf::standin
