// The Galileo engine (site name "Galileo"): the hotel web service of a reservation system, a SOAP
// interface reached over TLS with HTTP user credentials.
//
// The search pages through the service's property index around the location (HotelIndex_7_0). In
// the administrators' alias mode it posts each property at once at its lowest stored rate (quick
// mode); otherwise each property goes to a worker thread of its own, which asks for the property's
// complete availability (HotelCompleteAvailability_9_0_2) on one availability thread, and for the
// WEBHTL rates on a second one when that rate code is chosen, and posts the property's record when
// they are done. At most nGalileoConcurrency workers run at a time; the search waits for them at
// the end of every page and on every way out, and joins them, so no thread outlives the search.
//
// This header holds what the search and its workers share, and what the tests look at: the
// service settings, what is sent (the envelope and its three requests), how the replies are read,
// and the worker functions.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/FixedText.h"
#include "search/SiteSearch.h"
#include "search/engines/EngineKit.h"

namespace rf::galileo {

// The service's settings ("Galileo.<Name>" in roomfinch.conf): ServiceHost, HttpUser,
// HttpPassword, Profile (sent in every request) and Namespace (of the request element and the stem
// of the SOAPAction value). The user, the password and the profile are secrets: the request log
// masks them.
struct Service {
    std::string host, user, password, profile, ns;

    static Service FromSettings();
    // The extra header lines of every request: "Host: <host>" and "SOAPAction: "<namespace>/SubmitXml"".
    std::string ExtraHeaders() const;
    // The fixed arguments of every request: the host on port 443 over TLS, HTTP/1.1, the
    // credentials, 3 attempts, no cookies, an XML body in UTF-8, and these extra headers.
    SiteRequest Request(std::string extraHeaders) const;
};

// Every request is a POST of an envelope to this path.
inline constexpr std::string_view kPath = "/gws/XmlSelect";
// A reply that holds this is a SOAP fault.
inline constexpr std::string_view kFault = "<soapenv:Fault>";

// The request body: the SOAP envelope around a request element (whose lines end in CR LF).
std::string Envelope(std::string_view profile, std::string_view ns, std::string_view requestElement);

// Dates in requests: the year, then the month and the day in two digits each.
std::string DateText(const StayDay& day);

// The paging values of an index reply, read from its start.
struct IndexPaging {
    std::string startDBKey, endDBKey, refPtDBKey, bitMap, moreInd;
    long long totCnt = 0;  // 0 when absent
};
IndexPaging ReadIndexPaging(const TextBlock& reply);

// The HotelIndex_7_0 request element: the first-page form (the radius slot) while the running
// property total is 0, else the later-page form with the running total and the last reply's keys.
std::string IndexRequestElement(const SiteSearchContext& ctx, long long runningTotal, const IndexPaging& last);
// The HotelDescription_5_0 request element of a property (its RoomMasterID as the service gave it).
std::string DescriptionRequestElement(std::string_view roomMasterId, int year, int month, int day);

// One property of an index reply.
struct IndexProperty {
    std::string name, shortAddress, city, roomMasterId, lowestStoredRate;
};
// The markers of an index reply, indexed in one pass.
inline constexpr std::string_view kPropsRecords = "<PropsRecords>", kPropsName = "<PropsName",
                                  kPropsNameEnd = "</PropsName>", kShortAddr = "<ShortAddr",
                                  kShortAddrEnd = "</ShortAddr>", kCity = "<City", kCityEnd = "</City>",
                                  kRoomMasterID = "<RoomMasterID", kRoomMasterIDEnd = "</RoomMasterID>",
                                  kLowestStoredRate = "<LowestStoredRate",
                                  kLowestStoredRateEnd = "</LowestStoredRate>";
inline constexpr MarkerSet kIndexMarkers(kFault, kPropsRecords, kPropsName, kPropsNameEnd, kShortAddr, kShortAddrEnd,
                                         kCity, kCityEnd, kRoomMasterID, kRoomMasterIDEnd, kLowestStoredRate,
                                         kLowestStoredRateEnd);
// The property of the record [from, to) of an indexed index reply.
IndexProperty ReadIndexProperty(const MarkerIndex& index, std::size_t from, std::size_t to);

// A rate of the service: amounts are whole hundredths.
double RateOf(std::string_view hundredths);

// One rate record of an availability reply.
struct HotelRate {
    double rate = 0.0;
    std::string code;         // MultiLevelRateCode
    std::string bic;          // BIC
    std::string description;  // the HotelRateDescription's Desc texts, joined with one blank
};
inline constexpr std::string_view kHotelRate = "<HotelRate>", kBic = "<BIC", kBicEnd = "</BIC>",
                                  kRateAmount = "<VStoredRateAmt", kRateAmountEnd = "</VStoredRateAmt>",
                                  kRateCode = "<MultiLevelRateCode", kRateCodeEnd = "</MultiLevelRateCode>",
                                  kRateDescription = "<HotelRateDescription>", kDesc = "<Desc>",
                                  kDescEnd = "</Desc>", kMore = "<HotelInsideAvailMore>",
                                  kMoreEnd = "</HotelInsideAvailMore>";
inline constexpr MarkerSet kRateMarkers(kHotelRate, kBic, kBicEnd, kRateAmount, kRateAmountEnd, kRateCode,
                                        kRateCodeEnd, kRateDescription, kDesc, kDescEnd, kMore, kMoreEnd);
// The rate records of an indexed availability reply, in reply order; stops once `cancel` is set.
std::vector<HotelRate> ReadHotelRates(const MarkerIndex& index, const std::atomic<std::uint8_t>& cancel);
// "<description's first 112 bytes> (<code>) (<BIC>)".
std::string RateText(const HotelRate& rate);
// Sorts one rate into the record: the lowest and the highest general rate, and the lowest rate of
// each of the rate codes AAA, CUX, THR and WEBHTL (one rate may fill several). A rate not above 0
// fills nothing; descriptions are kept only with bGalileoRoomDescriptions.
void SortRate(const HotelRate& rate, HOTEL_ROOM_INFO& rec, const SiteSearchContext& ctx);
// The next availability request after a reply: the initial request with the reply's continuation
// block put before its "</HotelCompleteAvailabilityMods>"; "" when the reply has no whole block.
std::string ContinuationBody(std::string_view initialBody, const MarkerIndex& index);

// The heap trace of the Galileo threads (WriteTraceLog under the -debugheap switch).
void Trace(const char* text);

}  // namespace rf::galileo

// ---------------------------------------------------------------------------------------------
// The engine and its workers

int SearchGalileo(SiteSearchContext* ctx);

// The address line of a property from its description, or "" when the request was not sent (a
// cancelled search) or failed.
std::string FetchGalileoAddress(std::string_view roomMasterId, int year, int month, int day, SiteSearchContext* ctx);

// A property handed to a worker.
struct GalileoPropertyJob {
    SiteSearchContext* context = nullptr;
    rf::FixedText<64> name;          // PropsName
    rf::FixedText<64> address;       // ShortAddr
    rf::FixedText<64> RoomMasterID;  // RoomMasterID
    std::string headers;             // the requests' extra header lines
};

// The availability threads a worker runs: how many still run, under g_hGalileoMutex1.
struct GalileoAvailabilityCounter {
    int running = 0;
    std::condition_variable changed;  // notified, under the mutex, whenever `running` falls
};

// One availability request and its follow-ups, handed to an availability thread.
struct GetCAJob {
    SiteSearchContext* context = nullptr;
    rf::FixedText<32> verb;  // "POST"
    std::string path;        // "/gws/XmlSelect"
    std::string body;
    std::string headers;
    HOTEL_ROOM_INFO* record = nullptr;  // the worker's record, shared by its availability threads
    GalileoAvailabilityCounter* counter = nullptr;
};

// Starts a worker for the property on a registered thread and returns at once: the thread's id, or 0
// when no thread could be started. The caller counts the worker in nGalileoWorkers; the worker takes
// itself off when it ends.
std::uint64_t StartGalileoPropertyWorker(SiteSearchContext* ctx, std::string_view name, std::string_view address,
                                         std::string_view roomMasterId, const std::string& headers);
// Prices one property: its availability threads, then taxes; posts the record (or frees it once the
// search is cancelled) and takes itself off nGalileoWorkers.
void GalileoPropertyWorker(std::shared_ptr<GalileoPropertyJob> job);
// Counts one more availability thread in `counter` and starts it on a registered thread: its id, or
// 0 (and the count taken back) when no thread could be started.
std::uint64_t StartGetCAThread(SiteSearchContext* ctx, std::string_view verb, std::string_view path,
                               std::string body, const std::string& headers, HOTEL_ROOM_INFO* record,
                               GalileoAvailabilityCounter* counter);
void GetCAThread(std::shared_ptr<GetCAJob> job);
// Sends the request and its follow-ups and sorts every rate of the replies into the record.
void GetCA(SiteSearchContext* ctx, std::string_view verb, std::string_view path, const std::string& body,
           const std::string& headers, HOTEL_ROOM_INFO* record);
// The complete-availability request of a property for the stay, asking for the chosen rate codes.
std::string BuildCompleteAvailabilityRequest(const rf::StayDay& checkIn, const rf::StayDay& checkOut, int nNights, int nAdults,
                                             std::string_view propertyNumber, bool aaa, bool cux, bool thr, bool webhtl);
