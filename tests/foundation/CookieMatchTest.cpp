#include <gtest/gtest.h>

#include "foundation/HttpClient.h"

using rf::HttpCookie;

// Which stored cookies the embedded browser is given before it loads a page of a host.
TEST(CookieDomain, AHostGetsItsOwnCookiesAndThoseOfItsDomainsOnly) {
    struct Case {
        const char* domain;
        bool subdomains;
        const char* host;
        bool sent;
    };
    const Case cases[] = {
        {"www.expedia.test", false, "www.expedia.test", true},
        {"WWW.Expedia.test", false, "www.expedia.TEST", true},       // letter case ignored
        {"www.expedia.test", false, "secure.www.expedia.test", false},  // host-only cookie
        {".expedia.test", true, "www.expedia.test", true},
        {".expedia.test", false, "www.expedia.test", true},  // a leading dot marks a domain cookie
        {"expedia.test", true, "expedia.test", true},
        {"expedia.test", true, "badexpedia.test", false},  // a label boundary, not a suffix
        {".expedia.test", true, "orbitz.test", false},       // another domain
        {"", true, "www.expedia.test", false},
        {".", true, "test", false},
    };
    for (const Case& c : cases) {
        HttpCookie cookie;
        cookie.domain = c.domain;
        cookie.includeSubdomains = c.subdomains;
        EXPECT_EQ(rf::CookieDomainMatches(cookie, c.host), c.sent) << c.domain << " for " << c.host;
    }
}
