// The Expedia site of the stand-in: its hotel search form and result pages, rate details and hotel
// information, priced for the demo hotels.
//
// Every request goes to "/pub/agent.dll" on the site's search host; the query tells them apart:
//   (no qscr)            the search form: date1, date2 (m/d/yyyy), name (a hotel name, or empty)
//   qscr=htwv&page=N     a further result page (the Rqst form), with date1 and date2 in the body
//   qscr=rdtl            a room's rate details (the RDtl form): htid, hart and the page's hwrq
//   qscr=dspv            a hotel's information (the HDtl form): htid and hwrq
//   qscr=book            "Book it" of the rate details: the guest's page, whose form posts to
//                        "https://<search host>/booking/confirmation", the confirmation page
//                        ("Confirmation number: ABC 123")
// The pages carry the stay in their request token (hwrq = "W<yyyymmdd>N<nights>"), so the later
// requests need no session.
//
// What the pages show, by hotel (demo hotel ids):
//   - twelve hotels a page (or the data set's hotelsPerPage), in the data set's order; each page but
//     the last links to the next;
//   - hotels whose id is divisible by 3 list a price per night (the per-night layout), the others
//     one price for the stay's nights; per-night hotels with an even id show a struck-through
//     former price before each night's price (a promotion);
//   - hotels whose id leaves 1 divided by 4 carry the special-rate logo;
//   - every hotel has a standard and a deluxe room; ids leaving 1 divided by 6 add a senior rate,
//     ids leaving 4 an AAA rate (rooms the engine drops unless the search asks for them);
//   - hotel 1021 is listed without rates ("may be available"): its rooms come from its hotel
//     information page;
//   - a name search lists the hotels whose name holds the name (ignoring case), or says that no
//     property matched.
// Prices: the site's row of the demo price rule (data/prices.txt: 45 + 30 per star + 4 x (id mod 7)
// dollars a night, 20% more on Friday and Saturday nights), 25% more for the deluxe room, 10% less
// for the senior rate and 8% less for the AAA rate. The rate details add 12% tax and a resort fee
// of 4.50 a night.
#include <ctime>
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr std::size_t kHotelsPerPage = 12;
constexpr int kInformationOnlyHotel = 1021;
constexpr double kSiteTax = 0.12;
constexpr double kResortFee = 4.50;

struct Room {
    std::string code;  // the booking call's hart
    std::string name;
    double factor;
};

std::vector<Room> RoomsOf(int hotelId) {
    std::vector<Room> rooms = {{"STD", "Standard Room, 1 king bed", 1.0}, {"DLX", "Deluxe Room, 2 queen beds", 1.25}};
    if (hotelId % 6 == 1) rooms.push_back({"SNR", "Senior Rate (AARP members), 1 king bed", 0.90});
    if (hotelId % 6 == 4) rooms.push_back({"AAA", "AAA Member Rate, 2 double beds", 0.92});
    return rooms;
}

// The site's prices: its row of the data set's price rule, times the room's factor.
double NightRate(const DemoData& data, const DemoHotel& hotel, const Room& room, const Stay& stay, int night) {
    return DemoPrices::For(data, "Expedia").Night(hotel, stay, night, room.factor);
}

// The one price of the single layout: the stay's average a night.
double AverageRate(const DemoData& data, const DemoHotel& hotel, const Room& room, const Stay& stay) {
    return RoundCents(DemoPrices::For(data, "Expedia").Total(hotel, stay, room.factor) / stay.nights);
}

bool PerNightLayout(int hotelId) { return hotelId % 3 == 0; }

std::string BookingCall(int hotelId, const Room& room) {
    return "RD(" + FormatInt(hotelId) + ",'" + room.code + "','std',-5001,0,1,0)";
}

std::string HotelBlock(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    DemoSpelling spelling = data.SpellingOf("Expedia", hotel.hotelId);
    std::string id = FormatInt(hotel.hotelId);
    std::string b = "<TR><TD COLSPAN=2><HR SIZE=1></TD></TR>\n";
    if (hotel.hotelId % 4 == 1)
        b += "<TR><TD ALIGN=CENTER><FONT CLASS=ESRLogo>Expedia Special Rate</FONT></TD><TD></TD></TR>\n";
    b += "<TR><TD VALIGN=TOP><IMG SRC=\"/pub/images/hotels/" + id + ".jpg\" WIDTH=70 HEIGHT=70></TD>\n<TD>";
    b += "<FONT CLASS=HotNm>" + Html(spelling.name) + "</FONT><BR>\n";
    b += "<IMG SRC=\"/pub/images/ratings/hotstar" + FormatInt(hotel.stars) + ".gif\" ALT=\"" + FormatInt(hotel.stars) +
         " stars\"><BR>\n";
    b += "<FONT SIZE=-1>" + Html(spelling.street) + ", " + Html(spelling.city) + "</FONT>\n";
    if (hotel.hotelId == kInformationOnlyHotel) {
        b += "<FONT SIZE=-1>Rooms/units <B>may</B> be available for your dates. <A HREF=\"javascript:HD(" + id +
             ",-5101,0,1,0)\">Check availability</A></FONT>\n</TD></TR>\n";
        return b;
    }
    const bool perNight = PerNightLayout(hotel.hotelId);
    if (perNight) b += "<SCRIPT LANGUAGE=\"JavaScript\">szARL[" + id + "]=1;</SCRIPT>\n";
    b += "<TABLE CELLPADDING=2 CELLSPACING=0>\n";
    for (const Room& room : RoomsOf(hotel.hotelId)) {
        b += "<TR><TD><FONT SIZE=-2 CLASS=small>&nbsp;" + Html(room.name) + "</FONT></TD>\n";
        if (perNight) {
            for (int i = 0; i < stay.nights; ++i) {
                double rate = NightRate(data, hotel, room, stay, i);
                b += "<TD BGCOLOR=#EEEEEE ALIGN=CENTER WIDTH=7% NOWRAP>";
                if (hotel.hotelId % 2 == 0)
                    b += "<FONT SIZE=-2 CLASS=small STYLE=\"text-decoration:line-through\">" + Dollars(rate * 1.2) +
                         "</FONT><BR>";
                b += "<FONT SIZE=-1 CLASS=small><b>" + Dollars(rate) + "</b></FONT></TD>\n";
            }
        } else {
            b += "<TD ALIGN=RIGHT><FONT SIZE=-1><B>" + Dollars(AverageRate(data, hotel, room, stay)) +
                 "</B></FONT><FONT SIZE=-2> avg/night</FONT></TD>\n";
        }
        b += "<TD><A HREF=\"javascript:" + BookingCall(hotel.hotelId, room) + "\">Select</A></TD></TR>\n";
    }
    b += "</TABLE>\n</TD></TR>\n";
    return b;
}

constexpr char kConfirmationPath[] = "/booking/confirmation";

std::string PageHead(const Stay& stay, const std::string& title) {
    return "<HTML><HEAD><TITLE>Expedia.test - " + title + "</TITLE>\n<SCRIPT LANGUAGE=\"JavaScript\">var Hwrq=\"" +
           stay.Token() +
           "\"; var Sp=\"Expedia is searching for accommodations. Please wait.\";\nvar szARL = new Array();"
           " function RD(){} function HD(){} function MR(){}</SCRIPT>\n</HEAD><BODY>\n";
}

std::string ResultPage(const DemoData& data, const Stay& stay, int page, const std::string& name) {
    std::vector<const DemoHotel*> hotels;
    for (const DemoHotel& h : data.hotels) {
        if (!h.enabled) continue;
        if (!name.empty() && FindNoCase(data.SpellingOf("Expedia", h.hotelId).name, name) == std::string::npos)
            continue;
        hotels.push_back(&h);
    }
    if (hotels.empty())
        return PageHead(stay, "No hotels") +
               "<P><FONT COLOR=RED>We were unable to find properties that matched your search request.</FONT> "
               "Please check the hotel name and try again.</P>\n</BODY></HTML>\n";

    const std::size_t perPage = data.hotelsPerPage > 0 ? static_cast<std::size_t>(data.hotelsPerPage) : kHotelsPerPage;
    const int pages = static_cast<int>((hotels.size() + perPage - 1) / perPage);
    if (page < 1 || page > pages) page = pages;
    std::string p = PageHead(stay, "Hotel search results");
    p += "<FORM NAME=RDtl METHOD=POST ACTION=\"/pub/agent.dll?qscr=rdtl&itid=&itdx=&itty=\"></FORM>\n";
    p += "<FORM NAME=HDtl METHOD=POST ACTION=\"/pub/agent.dll?qscr=dspv&flag=l&itid=&itdx=&itty=&from=f\"></FORM>\n";
    if (page < pages)
        p += "<FORM NAME=Rqst METHOD=POST ACTION=\"/pub/agent.dll?qscr=htwv&page=" + FormatInt(page + 1) +
             "\"></FORM>\n";
    p += "<TABLE WIDTH=100% CELLPADDING=4 CELLSPACING=0>\n";
    const std::size_t first = static_cast<std::size_t>(page - 1) * perPage;
    for (std::size_t i = first; i < hotels.size() && i < first + perPage; ++i)
        p += HotelBlock(data, *hotels[i], stay);
    p += "</TABLE>\n<TABLE WIDTH=100%><TR><TD ALIGN=RIGHT>Page " + FormatInt(page) + " of " + FormatInt(pages);
    if (page < pages)
        p += " <A HREF=\"javascript:MR(" + FormatInt(static_cast<long long>(first + perPage + 1)) +
             ",0,1,1,-1101)\"><B>Next</B></A>";
    p += "</TD></TR></TABLE>\n</BODY></HTML>\n";
    return p;
}

std::string RateDetailPage(const DemoData& data, const DemoHotel& hotel, const Room& room, const Stay& stay) {
    DemoSpelling spelling = data.SpellingOf("Expedia", hotel.hotelId);
    double subtotal = 0;
    std::string nights;
    for (int i = 0; i < stay.nights; ++i) {
        double rate = NightRate(data, hotel, room, stay, i);
        subtotal += rate;
        std::tm tm = stay.Night(i);
        nights += "<TR><TD>" + FormatInt(tm.tm_mon + 1) + "/" + FormatInt(tm.tm_mday) + "/" +
                  FormatInt(tm.tm_year + 1900) + "</TD><TD ALIGN=RIGHT>" + Dollars(rate) + "</TD></TR>\n";
    }
    const double taxes = RoundCents(subtotal * kSiteTax + kResortFee * stay.nights);
    std::tm deadline = stay.Night(-1);
    std::string date =
        FormatInt(deadline.tm_mon + 1) + "/" + FormatInt(deadline.tm_mday) + "/" + FormatInt(deadline.tm_year + 1900);
    std::string p = PageHead(stay, "Rate details");
    p += "<H2>" + Html(spelling.name) + "</H2>\n";
    p += "<TABLE><TR><TD><FONT SIZE=-1 CLASS=small>" + Html(spelling.street) + "<BR>" + Html(spelling.city) + ", " +
         Html(spelling.state) + " " + Html(spelling.zip) + "<BR>United States</FONT></TD></TR></TABLE>\n";
    p += "<P>" + Html(room.name) + "</P>\n<TABLE>\n" + nights;
    p += "<TR><TD>Taxes and fees</TD><TD ALIGN=RIGHT>" + Dollars(taxes) + "</TD></TR>\n";
    p += "<TR><TD><B>Total:</B></TD><TD ALIGN=RIGHT><B>" + Dollars(subtotal + taxes) + "</B></TD></TR>\n</TABLE>\n";
    p += "<UL><LI>Cancellations or changes made before 6 PM local time on " + date +
         " are subject to a $25.00 fee.</LI>\n<LI>Cancellations or changes made after 6 PM local time on " + date +
         " are charged the first night.</LI></UL>\n";
    p += "<FORM NAME=Book METHOD=POST ACTION=\"/pub/agent.dll?qscr=book\"><INPUT TYPE=SUBMIT VALUE=\"Book "
         "it\"></FORM>\n";
    p += "</BODY></HTML>\n";
    return p;
}

std::string HotelInformationPage(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    DemoSpelling spelling = data.SpellingOf("Expedia", hotel.hotelId);
    std::string p = PageHead(stay, "Hotel information");
    p += "<TABLE><TR><TD VALIGN=TOP WIDTH=\"300\">\n" + Html(spelling.street) + "<BR><FONT SIZE=-1>" +
         Html(spelling.city) + ", " + Html(spelling.state) + " " + Html(spelling.zip) + "</FONT></TD></TR></TABLE>\n";
    p += "<TABLE CELLPADDING=2>\n";
    for (const Room& room : RoomsOf(hotel.hotelId)) {
        p += "<TR><TD><FONT SIZE=-2 CLASS=small>&nbsp;" + Html(room.name) + "</FONT></TD><TD ALIGN=RIGHT><B>" +
             Dollars(AverageRate(data, hotel, room, stay)) + "</B></TD><TD><A HREF=\"javascript:RD( " +
             FormatInt(hotel.hotelId) + ", '" +
             room.code + "','std',-5102)\">Select</A></TD></TR>\n";
    }
    p += "</TABLE>\n</BODY></HTML>\n";
    return p;
}


// The booking's guest page, whose form leads to the confirmation page of the booking.
std::string GuestPage() {
    return "<HTML><HEAD><TITLE>Expedia.test - Guest details</TITLE></HEAD><BODY>\n<H2>Guest details</H2>\n"
           "<FORM NAME=Guest METHOD=POST ACTION=\"https://" + SiteHost("Expedia", "SearchHost") + kConfirmationPath +
           "\">Name: <INPUT NAME=guest VALUE=\"A Guest\"> <INPUT TYPE=SUBMIT ID=complete VALUE=\"Complete booking\">"
           "</FORM>\n</BODY></HTML>\n";
}

void AddExpediaSite(StandIn& standIn, const DemoData& data) {
    // The booking's confirmation page, with the marker of the site record in data/service/sites.txt.
    standIn.Handle(SiteHost("Expedia", "SearchHost"), kConfirmationPath,
                   [](const httplib::Request&, httplib::Response& res) {
                       res.set_content("<HTML><HEAD><TITLE>Expedia.test - Booking confirmed</TITLE></HEAD><BODY>\n"
                                       "<H2>Your booking is confirmed</H2>\n<P>Confirmation number: ABC 123</P>\n"
                                       "</BODY></HTML>\n",
                                       "text/html");
                   });
    const DemoData* d = &data;
    standIn.Handle(SiteHost("Expedia", "SearchHost"), "/pub/agent.dll",
                   [d](const httplib::Request& req, httplib::Response& res) {
                       const std::string qscr = Param(req, "qscr");
                       std::string page;
                       if (qscr == "book") {
                           // "Book it" of a rate's details: the guest's page of the booking.
                           res.set_content(GuestPage(), "text/html");
                           return;
                       }
                       if (qscr != "rdtl" && qscr != "dspv") {
                           // The search form (whose fields say qscr=htwv too) or a further page.
                           Stay stay = Stay::FromTexts(Param(req, "date1"), Param(req, "date2"), "m/d/y");
                           if (!stay.Valid()) {
                               res.status = 400;
                               return;
                           }
                           if (req.has_param("page"))
                               page = ResultPage(*d, stay, static_cast<int>(IntParam(req, "page")), "");
                           else
                               page = ResultPage(*d, stay, 1, Param(req, "name"));
                       } else {
                           Stay stay = Stay::FromToken(Param(req, "hwrq"));
                           const DemoHotel* hotel = d->Hotel(static_cast<int>(IntParam(req, "htid")));
                           if (!stay.Valid() || !hotel) {
                               res.status = 404;
                               return;
                           }
                           if (qscr == "dspv") {
                               page = HotelInformationPage(*d, *hotel, stay);
                           } else {
                               std::string code = Param(req, "hart");
                               std::vector<Room> rooms = RoomsOf(hotel->hotelId);
                               const Room* room = &rooms[0];
                               for (const Room& r : rooms)
                                   if (r.code == code) room = &r;
                               page = RateDetailPage(*d, *hotel, *room, stay);
                           }
                       }
                       res.set_content(page, "text/html");
                   });
}

const RegisterStandInSite kRegistered({.site = "Expedia", .add = AddExpediaSite, .siteMap = {{"178276"}}});

}  // namespace

}  // namespace rf::standin
