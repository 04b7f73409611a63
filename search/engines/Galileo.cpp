// The Galileo engine (site name "Galileo") and its property workers; see GalileoParts.h.
//
// Threads: the search runs on the site's thread. Each worker and each availability thread is a
// registered worker thread (platform/Threads.h), so the program's close waits for it too. The
// counters that tie them together (nGalileoWorkers and nGalileoCount of the context, each worker's
// count of availability threads) and every change of a worker's record by its availability threads
// are guarded by g_hGalileoMutex1; whoever lowers a count notifies its waiters under that mutex. The
// search waits until its workers are done at the end of each page and on every way out, then joins
// them; a worker waits for and joins its availability threads before it posts or frees its record.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "platform/Threads.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"
#include "search/engines/GalileoParts.h"
#include "search/engines/RequestText.h"

using namespace rf;
using namespace rf::galileo;

namespace {

// Placeholders in the forms the service gives them (a user of 7 capitals and digits, a password of
// 8 small letters and digits, a profile of 18 characters); a user sets the real ones in
// roomfinch.conf.
constexpr std::string_view kDefaultHost = "webservices.galileo.test";
constexpr std::string_view kDefaultUser = "RFGWS01";
constexpr std::string_view kDefaultPassword = "rfgws027";
constexpr std::string_view kDefaultProfile = "ROOMFINCHPROFILE01";
constexpr std::string_view kDefaultNamespace = "http://webservices.galileo.test/gwsxml";

// Notified, under g_hGalileoMutex1, whenever a worker takes itself off its search's nGalileoWorkers.
std::condition_variable g_galileoWorkersChanged;

// The looks of the waits: the longest time between two looks at a count (a change wakes them at once).
constexpr std::chrono::milliseconds kLimitLook{1000}, kPageLook{500}, kWorkerLook{1000};

// The request log, "GalileoDebug-<search id>.dbg", with the service's secrets masked.
EngineDebugLog RequestLog() {
    EngineDebugLog log(g_bDebugGalileo != 0, "Galileo");
    if (log.Enabled()) log.MaskSettingsOf("Galileo");
    return log;
}

// Posts a record of the search or of one of its workers, counts it in nGalileoCount and, after the
// first, posts WM_SITE_FIRST_RATE. A cancelled search frees the record instead.
bool PostGalileoRecord(SiteSearchContext& ctx, std::unique_ptr<HOTEL_ROOM_INFO> rec) {
    if (ctx.bCancel.load()) return false;
    std::lock_guard<std::mutex> lock(g_hGalileoMutex1);
    PostHotelRate(ctx, std::move(rec));
    if (++ctx.nGalileoCount == 1)
        PostSiteMessage(ctx, WM_SITE_FIRST_RATE, static_cast<std::uintptr_t>(ctx.nTravelSiteID));
    return true;
}

// Which page of the index a request asks for: the first, or the one the paging keys name.
std::string PageOf(long long runningTotal, const IndexPaging& last) {
    if (runningTotal == 0) return "first";
    return last.startDBKey + '\n' + last.endDBKey + '\n' + last.refPtDBKey + '\n' + last.bitMap;
}

class GalileoSearch {
public:
    explicit GalileoSearch(SiteSearchContext& ctx)
        : ctx_(ctx), service_(Service::FromSettings()), headers_(service_.ExtraHeaders()),
          request_(service_.Request(headers_)), log_(RequestLog()) {}

    int Run();
    // The way out of an exception: the workers are waited for, then the count.
    int Finish() {
        WaitForWorkers();
        return Count();
    }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    int Count() const {
        std::lock_guard<std::mutex> lock(g_hGalileoMutex1);
        return ctx_.nGalileoCount;
    }
    void ReadProperties(const MarkerIndex& index);
    void PostQuickRecord(const IndexProperty& p);
    void StartWorker(const IndexProperty& p);
    // Waits until none of this search's workers runs, then joins them.
    void WaitForWorkers();

    SiteSearchContext& ctx_;
    const Service service_;
    const std::string headers_;
    const SiteRequest request_;
    const EngineDebugLog log_;
    std::string reply_;
    std::vector<std::uint64_t> workers_;  // the threads of the page's workers
};

int GalileoSearch::Run() {
    {
        std::lock_guard<std::mutex> lock(g_hGalileoMutex1);
        ctx_.nGalileoCount = 0;
    }
    IndexPaging last;
    long long total = 0;  // the sum of the TotCnt values so far
    std::string body = Envelope(service_.profile, service_.ns, IndexRequestElement(ctx_, total, last));
    // A reply that asks for more but names no new page (its TotCnt missing, which asks for the first
    // page again, or the keys of a page already asked for) would be answered as before for ever.
    PageRepeatGuard sent;
    sent.Sent("POST", kPath, PageOf(total, last));
    bool pending = true;
    while (!Cancelled() && pending) {
        reply_.clear();
        const bool ok = request_.Send(ctx_, "POST", kPath, body, reply_);
        pending = false;
        if (log_.Enabled()) log_.Entry(body + reply_);
        if (!ok) break;

        const MarkerIndex index(TextBlock(reply_), kIndexMarkers);
        if (index.Contains(kIndexMarkers.Id(kFault))) {
            WaitForWorkers();
            return -1;
        }
        last = ReadIndexPaging(TextBlock(reply_));
        total += last.totCnt;
        Trace("About to end main thread");
        {
            std::lock_guard<std::mutex> lock(g_hGalileoMutex1);
            ctx_.nGalileoWorkers = 0;
        }
        ReadProperties(index);
        WaitForWorkers();
        Trace("Looking for another page of data");

        if (EqualsNoCase(last.moreInd, "Y")) {
            body = Envelope(service_.profile, service_.ns, IndexRequestElement(ctx_, total, last));
            pending = !sent.Sent("POST", kPath, PageOf(total, last));
        }
    }
    Trace("Ending the sessions");
    return Count();
}

void GalileoSearch::ReadProperties(const MarkerIndex& index) {
    BlockWalker records(index, {kIndexMarkers.Id(kPropsRecords)});
    while (!Cancelled() && records.Next()) {
        const IndexProperty p = ReadIndexProperty(index, records.Start(), records.End());
        Trace("About to allocate HOTEL_ROOM_INFO");
        if (ctx_.bAliasMode)
            PostQuickRecord(p);
        else
            StartWorker(p);
        Trace("End of main loop");
    }
}

// Quick mode: the property at its lowest stored rate, without an availability request.
void GalileoSearch::PostQuickRecord(const IndexProperty& p) {
    auto rec = NewRecord(ctx_);
    rec->szHotelName = p.name;
    rec->szStreet = p.shortAddress;
    rec->szCity = p.city;
    rec->szRoomMasterID.Assign(p.roomMasterId, 9);
    const bool isStreet = !p.shortAddress.empty() && p.shortAddress[0] >= '0' && p.shortAddress[0] <= '9';
    if (!isStreet) {
        rec->szCity = p.shortAddress;
        rec->szStreet = FetchGalileoAddress(p.roomMasterId, ctx_.nYear, ctx_.nMonth, ctx_.nDay, &ctx_);
    }
    const double rate = RateOf(p.lowestStoredRate);
    for (double& night : rec->pNightlyRates) night = rate;
    rec->dSubtotal = SumNightlyRates(*rec);
    ApplyDefaultTaxes(*rec, ctx_);
    // Posted whatever its rate: a property without one reaches the alias list all the same.
    PostGalileoRecord(ctx_, std::move(rec));
}

void GalileoSearch::StartWorker(const IndexProperty& p) {
    {
        std::lock_guard<std::mutex> lock(g_hGalileoMutex1);
        ++ctx_.nGalileoWorkers;
    }
    const std::uint64_t id = StartGalileoPropertyWorker(&ctx_, p.name, p.shortAddress, p.roomMasterId, headers_);
    std::unique_lock<std::mutex> lock(g_hGalileoMutex1);
    if (id == 0) {
        --ctx_.nGalileoWorkers;  // no thread: the property is passed over
    } else {
        workers_.push_back(id);
    }
    // At most nGalileoConcurrency workers at a time; a limit below 1 (a settings file can hold
    // one) still lets one run, where an equality test would never wait and start a thread per
    // property at once.
    const int limit = std::max(1, ctx_.nGalileoConcurrency);
    while (ctx_.nGalileoWorkers >= limit) g_galileoWorkersChanged.wait_for(lock, kLimitLook);
}

void GalileoSearch::WaitForWorkers() {
    {
        std::unique_lock<std::mutex> lock(g_hGalileoMutex1);
        while (ctx_.nGalileoWorkers > 0) g_galileoWorkersChanged.wait_for(lock, kPageLook);
    }
    for (std::uint64_t id : workers_) WorkerThreads::Instance().Join(id);
    workers_.clear();
}

// The availability threads of one worker: waited for and joined when it goes, whatever way the
// worker leaves, so the record and the counter they use outlive them.
class AvailabilityThreads {
public:
    AvailabilityThreads() = default;
    AvailabilityThreads(const AvailabilityThreads&) = delete;
    AvailabilityThreads& operator=(const AvailabilityThreads&) = delete;
    ~AvailabilityThreads() { WaitAndJoin(); }

    GalileoAvailabilityCounter* Counter() { return &counter_; }
    void Add(std::uint64_t id) {
        if (id != 0) ids_.push_back(id);
    }
    void WaitAndJoin() {
        {
            std::unique_lock<std::mutex> lock(g_hGalileoMutex1);
            while (counter_.running > 0) counter_.changed.wait_for(lock, kWorkerLook);
        }
        for (std::uint64_t id : ids_) WorkerThreads::Instance().Join(id);
        ids_.clear();
    }

private:
    GalileoAvailabilityCounter counter_;
    std::vector<std::uint64_t> ids_;
};

}  // namespace

int SearchGalileo(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    GalileoSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Finish(); });
}

std::string FetchGalileoAddress(std::string_view roomMasterId, int year, int month, int day, SiteSearchContext* ctx) {
    if (!ctx || ctx->bCancel.load()) return std::string();
    const Service service = Service::FromSettings();
    const std::string body =
        Envelope(service.profile, service.ns, DescriptionRequestElement(roomMasterId, year, month, day));
    std::string reply;
    if (!service.Request(service.ExtraHeaders()).Send(*ctx, "POST", kPath, body, reply)) return std::string();
    const EngineDebugLog log = RequestLog();
    if (log.Enabled()) log.Entry(body + reply);
    // The first "<AddrLine" is the array's start tag: its text runs to the first line's end tag.
    std::string line = ElementText(TextBlock(reply), "AddrLine");
    ReplaceAll(line, "<AddrLine>", "");
    return line;
}

std::uint64_t StartGalileoPropertyWorker(SiteSearchContext* ctx, std::string_view name, std::string_view address,
                                         std::string_view roomMasterId, const std::string& headers) {
    if (!ctx) return 0;
    auto job = std::make_shared<GalileoPropertyJob>();
    job->context = ctx;
    job->name = name;
    job->address = address;
    job->RoomMasterID = roomMasterId;
    job->headers = headers;
    try {
        return WorkerThreads::Instance().Start("Galileo property", [job] { GalileoPropertyWorker(job); });
    } catch (...) {
        return 0;
    }
}

void GalileoPropertyWorker(std::shared_ptr<GalileoPropertyJob> job) {
    SiteSearchContext& ctx = *job->context;
    HttpCancelScope cancel(&ctx.bCancel);
    try {
        auto rec = NewRecord(ctx);
        rec->szHotelName = job->name.str();
        rec->szStreet = job->address.str();
        rec->szRoomMasterID.Assign(job->RoomMasterID.str(), 9);
        {
            AvailabilityThreads threads;
            const StayDay in = CheckInDay(ctx), out = CheckOutDay(ctx);
            const std::string& id = job->RoomMasterID.str();
            std::string body = BuildCompleteAvailabilityRequest(in, out, ctx.nNights, ctx.nAdults, id, ctx.bGalileoAAA,
                                                                ctx.bGalileoCUX, ctx.bGalileoTHR, false);
            Trace("About to start 1st thread");
            threads.Add(StartGetCAThread(&ctx, "POST", kPath, std::move(body), job->headers, rec.get(), threads.Counter()));
            if (ctx.bGalileoWEBHTL) {
                std::string property;
                {
                    std::lock_guard<std::mutex> lock(g_hGalileoMutex1);
                    property = g_RMtoLC.Get(id);
                }
                // The login reply's property number is written as XML text; the RoomMasterID goes
                // back as the service wrote it.
                property = property.empty() ? id : XmlEscape(property);
                body = BuildCompleteAvailabilityRequest(in, out, ctx.nNights, ctx.nAdults, property, false, false,
                                                        false, true);
                Trace("About to start 2nd thread");
                threads.Add(
                    StartGetCAThread(&ctx, "POST", kPath, std::move(body), job->headers, rec.get(), threads.Counter()));
            }
            Trace("About to end wait loop");
            threads.WaitAndJoin();
            Trace("Done with wait loop");
        }
        ApplyDefaultTaxes(*rec, ctx);
        // Posted whatever its rates: a property without any is posted with zero rates.
        if (!ctx.bCancel.load()) {
            Trace("Posting pRoomInfo");
            PostGalileoRecord(ctx, std::move(rec));
        } else {
            Trace("deleting pRoomInfo");
        }
    } catch (...) {
        // The record is freed; the worker still takes itself off below.
    }
    std::lock_guard<std::mutex> lock(g_hGalileoMutex1);
    --ctx.nGalileoWorkers;
    g_galileoWorkersChanged.notify_all();
}

std::uint64_t StartGetCAThread(SiteSearchContext* ctx, std::string_view verb, std::string_view path,
                               std::string body, const std::string& headers, HOTEL_ROOM_INFO* record,
                               GalileoAvailabilityCounter* counter) {
    if (!ctx || !counter) return 0;
    auto job = std::make_shared<GetCAJob>();
    job->context = ctx;
    job->verb = verb;
    job->path = path;
    job->body = std::move(body);
    job->headers = headers;
    job->record = record;
    job->counter = counter;
    {
        std::lock_guard<std::mutex> lock(g_hGalileoMutex1);
        ++counter->running;
    }
    try {
        return WorkerThreads::Instance().Start("Galileo availability", [job] { GetCAThread(job); });
    } catch (...) {
        std::lock_guard<std::mutex> lock(g_hGalileoMutex1);
        --counter->running;
        counter->changed.notify_all();
        return 0;
    }
}

void GetCAThread(std::shared_ptr<GetCAJob> job) {
    HttpCancelScope cancel(&job->context->bCancel);
    GetCA(job->context, job->verb.str(), job->path, job->body, job->headers, job->record);
    // Under the mutex, so the worker, which may go once the count is 0, is not touched afterwards.
    std::lock_guard<std::mutex> lock(g_hGalileoMutex1);
    --job->counter->running;
    job->counter->changed.notify_all();
}

void GetCA(SiteSearchContext* ctx, std::string_view verb, std::string_view path, const std::string& body,
           const std::string& headers, HOTEL_ROOM_INFO* record) {
    if (!ctx || !record) return;
    Trace("GetCA start");
    try {
        const SiteRequest request = Service::FromSettings().Request(headers);
        const std::string& initial = body;
        std::string current = body;
        // A reply that hands back a continuation already followed would be followed for ever.
        PageRepeatGuard sent;
        sent.Sent(verb, path, current);
        std::optional<EngineDebugLog> log;
        if (g_bDebugGalileo) log.emplace(RequestLog());
        std::string reply;
        while (!path.empty() && !current.empty() && !ctx->bCancel.load()) {
            reply.clear();
            if (!request.Send(*ctx, verb, path, current, reply)) break;
            if (log) {
                SemaphoreLock lock(g_strProgramFolder);
                log->Entry(current + reply);
            }
            const MarkerIndex index(TextBlock(reply), kRateMarkers);
            const std::vector<HotelRate> rates = ReadHotelRates(index, ctx->bCancel);
            {
                std::lock_guard<std::mutex> lock(g_hGalileoMutex1);
                for (const HotelRate& rate : rates) {
                    if (ctx->bCancel.load()) break;
                    SortRate(rate, *record, *ctx);
                }
            }
            std::string next = ContinuationBody(initial, index);
            if (next.empty() || sent.Sent(verb, path, next)) break;
            current = std::move(next);
        }
    } catch (...) {
        Trace("GetCA caught an exception");
    }
}

std::string BuildCompleteAvailabilityRequest(const StayDay& checkIn, const StayDay& checkOut, int nNights, int nAdults,
                                             std::string_view propertyNumber, bool aaa, bool cux, bool thr,
                                             bool webhtl) {
    const int slots = int(aaa) + int(cux) + int(thr) + int(webhtl);
    std::string e;
    e += "                <HotelCompleteAvailability_9_0_2 xmlns=\"\">\r\n"
         "                    <HotelCompleteAvailabilityMods>\r\n"
         "                      <HotelInsideAvailability>\r\n";
    e += "                        <ArrivalDt>" + DateText(checkIn) + "</ArrivalDt>\r\n";
    e += "                        <DepartureDt>" + DateText(checkOut) + "</DepartureDt>\r\n";
    e += FormatText("                        <NumNights>%02d</NumNights>\r\n", {nNights});
    e += FormatText("                        <NumAdults>%d</NumAdults>\r\n", {nAdults});
    e += "                        <Vnd/>\r\n";
    e += "                        <RMNum>" + std::string(propertyNumber) + "</RMNum>\r\n";
    e += "                        <PropName/>\r\n"
         "                        <ShortAddr/>\r\n"
         "                        <AltAvailInd>N</AltAvailInd>\r\n"
         "                        <Spare1/>\r\n"
         "                        <RMOnlyInd>N</RMOnlyInd>\r\n"
         "                        <NoRelaxInd>Y</NoRelaxInd>\r\n";
    e += FormatText("                        <NumSlots>%d</NumSlots>\r\n", {slots});
    e += "                        <StoredCrncy/>\r\n"
         "                        <NumDecStoredCrncy/>\r\n"
         "                        <AltCrncy/>\r\n"
         "                        <NumDecAltCrncy/>\r\n"
         "                      </HotelInsideAvailability>\r\n";
    if (slots > 0) {
        e += "                      <HotelSlotData>\r\n"
             "                        <SlotIDAry>\r\n";
        for (const auto& [wanted, code] : {std::pair{aaa, "AAA"}, {cux, "CUX"}, {thr, "THR"}, {webhtl, "WEBHTL"}}) {
            if (!wanted) continue;
            e += "                            <SlotID>\r\n"
                 "                                <ID>M</ID>\r\n"
                 "                                <Priority>1</Priority>\r\n";
            e += FormatText("                                <Data>%s</Data>\r\n", {code});
            e += "                            </SlotID>\r\n";
        }
        e += "                        </SlotIDAry>\r\n"
             "                      </HotelSlotData>\r\n";
    }
    e += "                    </HotelCompleteAvailabilityMods>\r\n"
         "                </HotelCompleteAvailability_9_0_2>\r\n";
    const Service service = Service::FromSettings();
    return Envelope(service.profile, service.ns, e);
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = "Galileo",
    .rows = {{"Galileo", SearchGalileo}},
    .hosts = {{"ServiceHost", kDefaultHost}},
    .settings = {{"HttpUser", kDefaultUser, true},
                 {"HttpPassword", kDefaultPassword, true},
                 {"Profile", kDefaultProfile, true},
                 {"Namespace", kDefaultNamespace}},
});

}  // namespace
