// The central list of what the stand-in plays: the Roomfinch service and every stand-in travel site.
//
// Each part of the stand-in lives in its own files (tools/standin/service/ for the service,
// tools/standin/sites/<Engine>.cpp for a site) and has one function that registers its handlers:
//   void AddExpediaSite(StandIn& standIn, const DemoData& data);
// To add one: declare the function below (one line) and call it from AddAllSites in Sites.cpp (one
// line). Register handlers on the hosts of the site-host table (rf::SiteHost, search/SiteHosts.h),
// so the stand-in answers exactly what the engines ask for and names those hosts in its certificate;
// the service registers on host "*", since the client reaches it by address (-server / -port).
#pragma once

#include "tools/standin/DemoData.h"
#include "tools/standin/StandIn.h"

namespace rf::standin {

// --- the parts of the stand-in (one declaration each) ---
void AddRoomfinchService(StandIn& standIn, const DemoData& data);  // tools/standin/service/
void AddExpediaSite(StandIn& standIn, const DemoData& data);        // tools/standin/sites/Expedia.cpp
void AddMapSites(StandIn& standIn, const DemoData& data);           // tools/standin/sites/MapSites.cpp

// Registers every part above. Call before StandIn::Start, so the certificate names their hosts.
void AddAllSites(StandIn& standIn, const DemoData& data);

}  // namespace rf::standin
