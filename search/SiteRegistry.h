// What each engine adds to the program from its own file: the dispatcher rows it serves, the rows of
// the batch pipelines' engine set it serves, its host settings and its other settings. Nothing else
// names the engines, so adding one edits no shared list.
//
// An engine registers once, at namespace scope of its own .cpp file (the object runs during static
// initialisation; the search/engines/ objects are linked into every program whole):
//   const rf::RegisterEngineSite kRegistered({
//       .engine = "Expedia",
//       .rows = {{"Expedia", SearchExpedia}},
//       .batchRows = {{"Expedia", SearchExpedia}},
//       .hosts = {{"SearchHost", "www.expedia.test"}},
//       .settings = {{"SalesPhone", "1-800-555-0199"}},
//   });
// The dispatcher (SiteEngines::Built(), search/SiteSearchThread.h) calls the engine of each row whose
// key it knows; the host table (search/SiteHosts.h) serves rf::SiteHost("Expedia", "SearchHost") and
// rf::SiteSetting("Expedia", "SalesPhone"), read from roomfinch.conf as "Expedia.<Name>" when set.
// Registrations are read only after static initialisation; nothing registers later.
#pragma once

#include <string_view>
#include <vector>

#include "search/SiteSearch.h"

namespace rf {

using EngineFunction = int (*)(SiteSearchContext*);
using FlagEngineFunction = int (*)(SiteSearchContext*, bool);

// A row of the dispatcher (or of the batch set): the site's name in the service's site list, which
// the dispatcher compares ignoring case, and the engine it runs.
struct EngineRow {
    std::string_view key = {};
    EngineFunction engine = nullptr;
};

// A host the engine talks to: the setting "<engine>.<setting>" and its default under ".test".
struct HostSetting {
    std::string_view setting = {};
    std::string_view defaultHost = {};
};

// Another setting of the site (a credential, an affiliate id, a text the site is sent), with the
// value it has when roomfinch.conf does not set it. A secret is masked in the engine's debug log
// (EngineDebugLog::MaskSettingsOf).
struct SiteSettingDefault {
    std::string_view name = {};
    std::string_view value = {};
    bool secret = false;
};

struct EngineSite {
    std::string_view engine = {};                   // the engine's name: its settings are "<engine>.<name>"
    std::vector<EngineRow> rows = {};               // dispatcher rows it serves
    std::vector<EngineRow> batchRows = {};          // rows of the batch pipelines' engine set it serves
    std::vector<HostSetting> hosts = {};
    std::vector<SiteSettingDefault> settings = {};
    FlagEngineFunction lodgingXml = nullptr;   // the LodgingCom row's two engines
    FlagEngineFunction lodgingHtml = nullptr;
};

// Registers a site's engine; see the top of this file.
class RegisterEngineSite {
public:
    explicit RegisterEngineSite(EngineSite site);
};

// Every registered engine, ordered by its name.
const std::vector<EngineSite>& EngineSites();

// The registered rows of the batch pipelines' engine set, ordered by key.
std::vector<EngineRow> BatchEngineRows();

}  // namespace rf
