// The site search thread: picks the site's engine by the site's name, calls it (again, up to three
// attempts one second apart, while it finds nothing), reports the site's end with
// WM_SITE_SEARCH_DONE and clears its slot in the search's slot table.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "search/SiteSearch.h"

// How the dispatcher calls a site's engine.
enum class SiteCallForm {
    kOnce,        // one call with the context
    kPerHotel,    // one call per name of ppHotelNames (one call when there are none)
    kLodgingCom,  // SearchLodgingXml or SearchLodgingHtml, by the session's settings
    kGalileo,     // one call, timed
};

struct SiteDispatchEntry {
    const char* key;     // the site's name in the service's site list, compared ignoring case
    const char* engine;  // the engine function's name
    SiteCallForm form;
};

constexpr int kSiteKeyCount = 42;
// The dispatcher table in the order the keys are tried; the first that matches selects the engine.
extern const std::array<SiteDispatchEntry, kSiteKeyCount> kSiteDispatchTable;

// Row of the dispatcher table for a site name (ignoring case); -1 when no key matches.
int FindSiteKey(std::string_view siteName);

// The engines the dispatcher calls, by row of the table. An empty entry is a site whose engine is
// not built: it runs nothing and counts 0. Tests build their own set with fake engines.
struct SiteEngines {
    using Engine = std::function<int(SiteSearchContext*)>;
    using FlagEngine = std::function<int(SiteSearchContext*, bool)>;

    std::array<Engine, kSiteKeyCount> engines;
    FlagEngine lodgingXml;   // SearchLodgingXml (ctx, bPostWithoutRate)
    FlagEngine lodgingHtml;  // SearchLodgingHtml (ctx, bCancelFirstSearch)
    // Reads the time in whole seconds, for the Galileo timing.
    std::function<std::time_t()> clock;
    // Shows the Galileo timing box and returns when the user has closed it (or the site is cancelled).
    std::function<void(SiteSearchContext&, const std::string& text, const std::string& title)> showMessageBox;

    // The engines built into this program: the rows each engine registers from its own file
    // (search/SiteRegistry.h).
    static const SiteEngines& Built();
    // Sets the engine of the row whose key is `key`; false when there is no such key.
    bool Set(std::string_view key, Engine engine);
};

// The thread procedure of one site of an interactive search. Returns 0. Holds the context while it
// runs and drops it at the end; the search owns it. A null context returns at once.
int SiteSearchThread(std::shared_ptr<SiteSearchContext> ctx, std::shared_ptr<SiteSlotTable> slots,
                     const SiteEngines& engines = SiteEngines::Built());

// One engine call of a site thread (interactive or batch): the call runs under the context's HTTP
// cancel scope, and whatever escapes the engine ends only that call, which then counts 0.
int CallSiteEngine(SiteSearchContext& ctx, const std::function<int()>& call);

// Starts SiteSearchThread on a registered worker thread (close cancels it through bCancel).
std::uint64_t StartSiteSearchThread(std::shared_ptr<SiteSearchContext> ctx, std::shared_ptr<SiteSlotTable> slots);

// A request to the context's window to show a message box for a site thread. The thread waits
// until the request is freed: the receiver takes it (Message::Take), shows the box, and drops it
// when the user has closed the box. A request that is never delivered frees itself the same way.
constexpr unsigned WM_SITE_MESSAGE_BOX = rf::WM_USER + 7001;
class SiteMessageBoxRequest {
public:
    SiteMessageBoxRequest(std::string text, std::string title);
    ~SiteMessageBoxRequest();
    SiteMessageBoxRequest(const SiteMessageBoxRequest&) = delete;
    SiteMessageBoxRequest& operator=(const SiteMessageBoxRequest&) = delete;

    std::string text;
    std::string title;

    struct State;
    std::shared_ptr<State> state;
};
// Posts the request and waits until it is freed or the context is cancelled.
void ShowSiteMessageBox(SiteSearchContext& ctx, const std::string& text, const std::string& title);
