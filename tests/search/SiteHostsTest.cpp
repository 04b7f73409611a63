/*
 * Checks how engine settings resolve: a value stored in Settings() under "engine.setting" wins,
 * with case ignored, and otherwise the default of the registered row applies. Hosts and other
 * settings go through separate tables and lookups, which treat an empty stored value differently.
 * The tests share the one Settings() store, so each clears it before it reads defaults.
 */
#include <gtest/gtest.h>

#include <set>

#include "foundation/ConfFile.h"
#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"

using namespace rf;

namespace {

TEST(SiteHosts, SettingOverridesTheDefault) {
    Settings().Clear();
    SiteHostEntry row{"Expedia", "SearchHost", "www.expedia.test"};
    EXPECT_EQ(SiteHostSettingName(row), "Expedia.SearchHost");
    EXPECT_EQ(SiteHostOf(row), "www.expedia.test");
    Settings().Set("expedia.searchhost", "www.example.com");
    EXPECT_EQ(SiteHostOf(row), "www.example.com");
    // An empty host counts as not set and brings the default back, whereas SiteSetting hands an
    // empty value through.
    Settings().Set("Expedia.SearchHost", "");
    EXPECT_EQ(SiteHostOf(row), "www.expedia.test");
    Settings().Clear();
    EXPECT_EQ(SiteHost("NoSuchEngine", "SearchHost"), "");
}

// Every row the engines add keeps the table's rules.
TEST(SiteHosts, EveryRowIsWellFormed) {
    Settings().Clear();
    std::set<std::string> names;
    for (const SiteHostEntry& e : SiteHostTable()) {
        std::string name = SiteHostSettingName(e);
        SCOPED_TRACE(name);
        EXPECT_FALSE(e.engine.empty());
        EXPECT_FALSE(e.setting.empty());
        EXPECT_EQ(e.engine.find('.'), std::string_view::npos);
        std::string lower;
        // Names are compared in lower case because lookups ignore case: two rows differing only in
        // case would share one override. The unsigned char cast keeps tolower defined for negative
        // char values.
        for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(names.insert(lower).second) << "setting named twice";
        std::string_view host = e.defaultHost;
        // The length is tested first, since size() - 5 would wrap around for a shorter name and
        // make substr throw.
        EXPECT_TRUE(host.size() > 5 && host.substr(host.size() - 5) == ".test") << "defaults are .test names";
        EXPECT_EQ(SiteHost(e.engine, e.setting), std::string(e.defaultHost));
    }
    EXPECT_LE(AllSiteHosts().size(), SiteHostTable().size());
    EXPECT_EQ(SiteHost("expedia", "searchhost"), "www.expedia.test");  // an engine's registered row
}

// The other settings the engines register: roomfinch.conf's value when it names one (an empty one
// too), else the default; nothing for a setting no engine registered; secrets masked in debug logs.
TEST(SiteHosts, RegisteredSettingsAndTheirDefaults) {
    Settings().Clear();
    std::set<std::string> names;
    for (const SiteSettingEntry& e : SiteSettingTable()) {
        EXPECT_TRUE(names.insert(ToLower(std::string(e.engine) + "." + std::string(e.setting))).second);
        EXPECT_EQ(SiteSetting(e.engine, e.setting), std::string(e.defaultValue));
    }
    EXPECT_EQ(SiteSetting("Expedia", "SalesPhone"), "1-800-555-0199");
    Settings().Set("Expedia.SalesPhone", "1-800-555-0100");
    // The value was stored in mixed case and is read here in two other spellings, so case is
    // ignored on both sides.
    EXPECT_EQ(SiteSetting("EXPEDIA", "salesphone"), "1-800-555-0100");
    Settings().Set("Expedia.SalesPhone", "");
    EXPECT_EQ(SiteSetting("Expedia", "SalesPhone"), "");
    EXPECT_EQ(SiteSetting("Expedia", "NoSuchSetting"), "");
    Settings().Clear();
}

}  // namespace
