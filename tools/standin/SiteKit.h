// What every stand-in travel site shares: the texts its pages are made of, the stay a request asks
// for, the demo price rule, and the request's parameters.
//
//   Stay stay = Stay::FromTexts(Param(req, "date1"), Param(req, "date2"), "m/d/y");
//   if (!stay.Valid()) { res.status = 400; return; }
//   DemoPrices prices = DemoPrices::For(data, "Foo");
//   for (const DemoHotel& h : data.hotels)
//       page += "<B>" + Html(data.SpellingOf("Foo", h.hotelId).name) + "</B> " +
//               Dollars(prices.Night(h, stay, 0)) + "\n";
// Later requests of a search carry the stay in the site's own token (Stay::Token, FromToken), so
// the sites keep no session.
#pragma once

#include <httplib.h>

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "tools/standin/DemoData.h"

namespace rf::standin {

// A text put into a page: & < > " ' as entities.
std::string Html(std::string_view text);

// An amount in whole cents, the one rounding of the stand-in's prices (halves away from zero).
double RoundCents(double amount);
// "1,234.50": two decimals (as "%.2f" writes them), thousands commas.
std::string AmountText(double amount);
// "1234.50": two decimals, no commas.
std::string PlainAmount(double amount);
// "$1,234.50".
std::string Dollars(double amount);

// The stay of a search as a site reads it from a request.
struct Stay {
    int year = 0, month = 0, day = 0, nights = 0;
    std::time_t checkIn = 0;  // at 12:00 local time

    // 1 to 60 nights from a date the clock can hold.
    bool Valid() const;
    // The local date of night i (-1: the day before the check-in).
    std::tm Night(int i) const;
    // The site's request token of the stay, "W<yyyymmdd>N<nights>".
    std::string Token() const;

    static Stay FromCheckIn(int year, int month, int day, int nights);
    // From the check-in and check-out days; the nights as the client counts them (check-out at
    // 12:00 less check-in at 11:00, in whole days).
    static Stay FromDays(int year, int month, int day, int outYear, int outMonth, int outDay);
    // From two dates written by a day pattern of the engine kit (DayText: "m/d/yyyy", "dd-mm-yyyy",
    // "yyyy-mm-dd", "mmm d yyyy" ...); not valid when either does not read.
    static Stay FromTexts(std::string_view checkIn, std::string_view checkOut, std::string_view pattern);
    static Stay FromToken(std::string_view token);
    // The year of a day that a site is sent without one: the year of `now`, or the next when the day
    // would then lie more than 31 days before `now`.
    static int YearOf(int month, int day, std::time_t now = std::time(nullptr));
    // From a check-in and a check-out month (1..12) and day without a year, as some sites' forms
    // send them: the check-in in the year YearOf gives, and the first check-out after it (the next
    // year's when its day comes earlier in the year).
    static Stay FromMonthDays(int month, int day, int outMonth, int outDay, std::time_t now = std::time(nullptr));
};

// Reads a day written by a DayText pattern: numbers for d, dd, m, mm, y, yy (2000 added), yyyy;
// English month names for mmm, mmmm, MMM, MMMM (any case); weekday names for ddd, dddd are passed
// over; every other pattern byte must stand as it is. False when the text does not fit.
bool ParseDay(std::string_view text, std::string_view pattern, int& year, int& month, int& day);

// The demo price rule of a site: its row of the data set's prices.txt, or the default row "*"
// shifted by a few dollars a site, so sites differ and the cheapest is not always the same one.
// A night costs Base + PerStar x stars + PerId x (hotel id mod 7) dollars, Weekend times that on
// Friday and Saturday nights, times the room's factor, in whole cents. Two hotels of the row carry
// the edge prices the engines' rules test: FiveDollarHotel's first night is exactly 5.00 (which
// fails the web rule), ThousandHotel costs 1,000 dollars more a night (a price with a thousands
// comma).
class DemoPrices {
public:
    static DemoPrices For(const DemoData& data, std::string_view site);

    double Night(const DemoHotel& hotel, const Stay& stay, int night, double factor = 1.0) const;
    // Every night of the stay.
    double Total(const DemoHotel& hotel, const Stay& stay, double factor = 1.0) const;

    double base = 50, perStar = 28, perId = 3, weekend = 1.15;
    int fiveDollarHotel = 0, thousandHotel = 0;
};

// The demo city as the sites' search forms name it: "Las Vegas, NV".
std::string CityAndState(const DemoData& data);
// The data set's hotels a site lists, in the data set's order: the enabled ones, and, when `name` is
// given, only those whose spelling on `site` holds it (ignoring case).
std::vector<const DemoHotel*> ListedHotels(const DemoData& data, std::string_view site = {},
                                           std::string_view name = {});
// The hotels one result page lists: the data set's hotelsPerPage when set, else the site's own.
std::size_t HotelsPerPage(const DemoData& data, std::size_t siteDefault);

// One result page of the listed hotels: `perPage` hotels a page (the data set's hotelsPerPage when
// it sets one), the page counted from 1 and kept within 1..pages.
struct HotelPage {
    std::vector<const DemoHotel*> hotels;  // the page's
    int page = 1, pages = 1;
    bool Last() const { return page >= pages; }
};
HotelPage PageOfHotels(const DemoData& data, int page, std::size_t perPage);

// The demo hotel of that id; null, with the response's status set to 404, when there is none.
const DemoHotel* HotelOr404(const DemoData& data, long long hotelId, httplib::Response& res);

// A request's parameter (query or form field), "" when it is not there.
std::string Param(const httplib::Request& req, const char* name);
// Its leading number, 0 when it is not there.
long long IntParam(const httplib::Request& req, const char* name);

}  // namespace rf::standin
