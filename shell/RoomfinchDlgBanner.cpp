// The banner at the top of the main window: which of its links stay in it, and where the others
// go (a page of the main window, the Tell Others command, or the Surf the Web page).
#include <algorithm>
#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "foundation/TextUtil.h"
#include "search/engines/EngineKit.h"
#include "shell/BannerLinks.h"
#include "shell/RoomfinchDlg.h"

namespace rf {

namespace {

// The dot test keeps a match on a label boundary: with domain "example.com", "ads.example.com" has
// '.' at index 15 - 11 - 1 = 3 and passes, while "myexample.com" has 'y' at index 1 and fails. The
// size test comes first so that this index cannot wrap below zero. An empty domain matches
// nothing.
bool IsHostOrBelow(std::string_view host, std::string_view domain) {
    if (host.empty() || domain.empty()) return false;
    if (EqualsNoCase(host, domain)) return true;
    return host.size() > domain.size() && EndsWithNoCase(host, domain) && host[host.size() - domain.size() - 1] == '.';
}

// The path, query and fragment of an "scheme://host" address ("" when it has none).
std::string_view UrlRest(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    const std::size_t end = url.find_first_of("/?#", scheme + 3);
    return end == std::string_view::npos ? std::string_view() : url.substr(end);
}

struct Command {
    const char* prefix;
    BannerLink link;
};
// Tested in this order.
constexpr Command kCommands[] = {
    {"roomfinch://TripInformation", BannerLink::Rates}, {"roomfinch://HotelRates", BannerLink::Rates},
    {"roomfinch://Map", BannerLink::Map},               {"roomfinch://SurfTheWeb", BannerLink::Surf},
    {"roomfinch://TellOthers", BannerLink::TellOthers},
};

}  // namespace

std::string UrlHost(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string();
    const std::size_t start = scheme + 3;
    // With no delimiter the count is still huge, and substr clamps it to the end of the address.
    std::string_view authority = url.substr(start, url.find_first_of("/?#", start) - start);
    // User info must go before the colon cut below, which would otherwise return "user" for
    // "user:pw@host".
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    // A bracketed IPv6 literal has colons of its own, so it is cut after ']': "[::1]:80" gives
    // "[::1]".
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        return ToLower(authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1));
    }
    return ToLower(authority.substr(0, authority.find(':')));
}

// Built afresh on each call, so a changed setting or global applies to the next link.
BannerSites CurrentBannerSites() {
    BannerSites sites;
    sites.adDomain = ShellSetting(setting::kBannerAdDomain);
    sites.webSiteHost = UrlHost(ShellSetting(setting::kServiceWebSite));
    sites.serviceHosts.push_back(ToLower(g_strServiceHost));
    const std::string bannerHost = UrlHost(g_strMainURL);
    if (!bannerHost.empty()) sites.serviceHosts.push_back(bannerHost);
    return sites;
}

BannerLink ClassifyBannerLink(std::string_view url, const BannerSites& sites) {
    if (HasWebScheme(url)) {
        const std::string host = UrlHost(url);
        // Tested before the redirect check, so an ad address stays even if it contains
        // "LinkRedirect.asp".
        if (IsHostOrBelow(host, sites.adDomain)) return BannerLink::Stay;
        const bool ownHost = !host.empty() && EqualsNoCase(host, sites.webSiteHost);
        // A service host alone is not enough; the rest of the address must also contain
        // "/Roomfinch/". The web site host needs no such path.
        const bool ownPath =
            !host.empty() && UrlRest(url).find("/Roomfinch/") != std::string_view::npos &&
            std::any_of(sites.serviceHosts.begin(), sites.serviceHosts.end(),
                        [&](const std::string& h) { return EqualsNoCase(h, host); });
        if ((ownHost || ownPath) && url.find("LinkRedirect.asp") == std::string_view::npos) return BannerLink::Stay;
        return BannerLink::SurfPage;
    }
    for (const Command& c : kCommands)
        if (StartsWithNoCase(url, c.prefix)) return c.link;
    return BannerLink::Drop;
}

}  // namespace rf

bool CRoomfinchDlg::BannerKeeps(const std::string& url) const {
    return rf::ClassifyBannerLink(url, rf::CurrentBannerSites()) == rf::BannerLink::Stay;
}

// Returns true for every link that does not stay, including a dropped one that opens nothing.
bool CRoomfinchDlg::OnBannerBeforeNavigate(const std::string& url) {
    if (BannerKeeps(url)) return false;
    OnBannerLink(url);
    return true;
}

void CRoomfinchDlg::OnBannerLink(const std::string& url) {
    if (!m_pView) return;
    switch (rf::ClassifyBannerLink(url, rf::CurrentBannerSites())) {
        case rf::BannerLink::Stay:  // a new window of the banner's own kind: still not in the banner
        case rf::BannerLink::SurfPage:
            ShowLinkInSurfTab(url);
            break;
        case rf::BannerLink::Rates:
            m_pView->ActivatePage(rf::Page::Rates);
            break;
        case rf::BannerLink::Map:
            // Without a Map page the link is ignored.
            if (m_pView->PageExists(rf::Page::Map)) m_pView->ActivatePage(rf::Page::Map);
            break;
        case rf::BannerLink::Surf:
            m_pView->ActivatePage(rf::Page::WWW);
            break;
        case rf::BannerLink::TellOthers:
            m_pView->Target().Post(rf::WM_COMMAND, rf::ID_HELP_TELL_OTHERS, 0);
            break;
        case rf::BannerLink::Drop:
            break;
    }
}
