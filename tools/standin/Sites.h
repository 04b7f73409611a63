// What the stand-in plays: the Roomfinch service and every stand-in travel site.
//
// The service lives in tools/standin/service/; each travel site in tools/standin/sites/<Engine>.cpp,
// built on the site kit (tools/standin/SiteKit.h). A site registers itself from its own file, so
// adding one edits no shared list:
//   void AddExpediaSite(StandIn& standIn, const DemoData& data) { standIn.Handle(...); }
//   const RegisterStandInSite kRegistered({
//       .site = "Expedia",                   // its name in the service's site list (sites.txt)
//       .add = AddExpediaSite,
//       .siteMap = {{"178276"}},             // the demo city's site-map rows: search key, separator
//   });
// Handlers register on the hosts of the site-host table (rf::SiteHost, search/SiteHosts.h), so the
// stand-in answers exactly what the engines ask for and names those hosts in its certificate; the
// service registers on host "*", since the client reaches it by address (-server / -port). The
// service's site map lists the demo city's rows of every registered site, so a demo search searches
// exactly the sites that have a stand-in. A site's own spelling of the demo hotels is a file of its
// own, tools/standin/data/spellings/<Site>.txt.
#pragma once

#include <string_view>
#include <vector>

#include "tools/standin/DemoData.h"
#include "tools/standin/StandIn.h"

namespace rf::standin {

// One row of the demo city's site map for a site.
struct StandInSiteMapRow {
    std::string_view searchKey = {};
    std::string_view separator = "-";
};

struct StandInSite {
    std::string_view site = {};                   // the site's name in the service's site list
    void (*add)(StandIn&, const DemoData&) = nullptr;
    std::vector<StandInSiteMapRow> siteMap = {};  // the demo city's rows
};

// Registers a stand-in site; see the top of this file.
class RegisterStandInSite {
public:
    explicit RegisterStandInSite(StandInSite site);
};

// Every registered stand-in site, ordered by site name.
const std::vector<StandInSite>& StandInSites();
// The registered site of that name (compared ignoring case), or null.
const StandInSite* FindStandInSite(std::string_view site);

// The Roomfinch service (tools/standin/service/).
void AddRoomfinchService(StandIn& standIn, const DemoData& data);
// The outside map sites, Yahoo and MSN (tools/standin/sites/MapSites.cpp): no travel sites, so they
// are not in the service's site list.
void AddMapSites(StandIn& standIn, const DemoData& data);
// The MSN map site's slow variant ("http://slow." + the MapSite host): the same pages, each answered
// only after 30 seconds (or when the stand-in stops). Registered by AddMapSites with the MapSite
// setting of that moment.
std::string SlowMapSite();
// Every registered site. Call before StandIn::Start, so the certificate names their hosts.
void AddStandInSites(StandIn& standIn, const DemoData& data);
// The service, the map sites and every registered site.
void AddAllSites(StandIn& standIn, const DemoData& data);

}  // namespace rf::standin
