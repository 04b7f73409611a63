// The banner's rule for the addresses it is asked to load: pages of the advertising network and
// of the service's own site stay in the banner; everything else is taken out of it and goes to a
// page of the main window. Hosts are compared, never text anywhere in the address, so an outside
// page that names the network or the service in its query does not stay.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rf {

// Where a link of the banner goes.
enum class BannerLink {
    Stay,        // loads in the banner
    Rates,       // "roomfinch://TripInformation", "roomfinch://HotelRates": the side-by-side page
    Map,         // "roomfinch://Map": the Map page, when it exists
    Surf,        // "roomfinch://SurfTheWeb": the Surf the Web page
    TellOthers,  // "roomfinch://TellOthers": the Tell Others command (32831) posted
    SurfPage,    // an http or https address shown in the Surf the Web page
    Drop,        // anything else (javascript:, file:, an unknown "roomfinch://" command)
};

struct BannerSites {
    std::string adDomain;  // the advertising network: this host and every host below it
    std::string webSiteHost;  // the service's web site: every page
    // The service's other hosts (its request host, the banner page's own host): pages under
    // "/Roomfinch/".
    std::vector<std::string> serviceHosts;
};

// The sites of this run: the BannerAdDomain and ServiceWebSite settings, the service host and the
// host of the banner page the service named (g_strMainURL).
BannerSites CurrentBannerSites();

// The lower-cased host of an "scheme://" address (without user, port, path, query and fragment);
// "" when the address has none.
std::string UrlHost(std::string_view url);

BannerLink ClassifyBannerLink(std::string_view url, const BannerSites& sites);

}  // namespace rf
