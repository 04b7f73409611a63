// The reply to the login: its outcome, the login log, and the configuration of the session.
#include <cstdio>
#include <map>

#include "foundation/FileUtil.h"
#include "foundation/HttpClient.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "search/SiteNames.h"
#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "shell/LoginModel.h"
#include "shell/RoomfinchDlg.h"

namespace {

constexpr char kCannotLogInCaption[] = "Cannot log in";
constexpr char kNoServerText[] =
    "Error: Roomfinch cannot contact the server.\n\n"
    "If you use any Web accelerators, ad/popup stoppers or adware/spyware software, you may need to disable them "
    "in order to use Roomfinch.\n\n"
    "If you use some kind of security software, please make sure Roomfinch has permission to access the Internet.";
// Names the button that leads to OnVerifyEmail, so the two must keep the same wording.
constexpr char kNotVerifiedText[] =
    "Your email address has not been verified yet.\n\n"
    "Roomfinch now requires all email addresses to be verified before being able to log in.\n\n"
    "Press the \"Verify Email\" button on the log in window to have a verification message sent to your email "
    "address.\n\n"
    "You may log in anonymously while waiting for the verification email.";
constexpr char kInvalidText[] =
    "You have entered an invalid email and/or password.  Please make sure you have entered them correctly.\n\n"
    "If you need to create a Roomfinch account, click the \"Register\" button on the log in screen.\n\n"
    "If you use any Web accelerators, ad/popup stoppers or adware/spyware software, you may need to disable them "
    "in order to use Roomfinch.\n\n"
    "If you use some kind of security software, please make sure Roomfinch has permission to access the Internet.";
constexpr char kUnsupportedText[] =
    "This version of Roomfinch Pro is no longer supported, and a new version is not yet available.\n\n"
    "Please check again soon for an upgrade.\n\n"
    "We appologize for any inconvenience this causes.";

// Exactly 1 counts as yes: a value of 2 is as much a no as 0.
bool IsOne(const std::string& value) { return rf::LeadingInt(value) == 1; }

// A text global from its key; an empty value sets the fallback.
void SetText(std::string& global, const std::string& reply, const char* key, const std::string& fallback) {
    // Because an empty value selects the fallback, the server cannot blank one of these texts
    // through its reply.
    std::string value = GetReplyValue(key, reply);
    global = value.empty() ? fallback : value;
}

// A flag global: 1 when the value is the integer 1; an empty value sets the fallback.
void SetFlag(std::uint8_t& global, const std::string& reply, const char* key, std::uint8_t fallback) {
    std::string value = GetReplyValue(key, reply);
    // With a fallback of 1, an empty value gives 1, "1" gives 1, and "0" or "2" gives 0.
    global = value.empty() ? fallback : (IsOne(value) ? 1 : 0);
}

// Fetches a results-page template; a failed fetch leaves the text empty.
std::string FetchTemplate(const std::string& url) {
    // An address the reply left out costs no request.
    if (url.empty()) return std::string();
    std::string body;
    // Any result other than 0 is a failure, and whatever had arrived in the body by then is thrown
    // away.
    if (HttpGetUrl(url, &body) != 0) return std::string();
    return body;
}

// "[UserID]", "[Password]" and "[Email]" of a template address. The password goes only into an
// address that is fetched over TLS; elsewhere its place stays empty.
std::string FillTemplateURL(std::string url, const CNameValue& user) {
    rf::ReplaceAll(url, "[UserID]", user.Get("UserID"));
    rf::ReplaceAll(url, "[Email]", user.Get("Email"));
    rf::ReplaceAll(url, "[Password]", rf::StartsWithNoCase(url, "https://") ? user.Get("Password") : std::string());
    return url;
}

// The text after a leading ',' (when there is one).
std::string WithoutLeadingComma(std::string value) {
    // Removes one comma at most: ",AA,BB" becomes "AA,BB", while ",,AA" becomes ",AA". An empty
    // value is returned as it is.
    if (!value.empty() && value[0] == ',') value.erase(0, 1);
    return value;
}

}  // namespace

// Used when the server answered but the login was turned down. The focus is set last, after
// EnableLoginControls has enabled the fields again; OnOK had disabled them.
void LoginModel::ShowFailureAndRetry(const std::string& text, const std::string& caption) {
    m_pView->ShowMessage(text, caption, rf::MessageIcon::Error);
    m_pView->ShowCentred();
    EnableLoginControls();
    m_pView->FocusEmail(true);
}

// Sorts the reply into one of four outcomes: no usable answer, LogonSuccess not 1, logged on but
// not verified, or logged on and verified. Only the last one configures the session; the others
// leave the dialog open with its controls enabled for another try.
void LoginModel::OnLoginReply(std::unique_ptr<LoginReply> reply) {
    // Cleared ahead of every return, because OnOK refuses to run while it is set.
    m_bLoggingIn = false;
    if (!reply) return;
    // Here there is no server text to judge, so the log gets a fixed error entry. The window is
    // shown before the message, since it may have been hidden for an automatic login.
    if (!reply->hasText || !reply->success) {
        m_pView->ShowCentred();
        EnableLoginControls();
        AppendLoginLog(m_strFolder, "Received server response...\r\nError from server:\r\n");
        m_pView->ShowMessage(kNoServerText, kCannotLogInCaption, rf::MessageIcon::Error);
        return;
    }
    // A reference into the reply, which this method owns until it returns, so it stays valid
    // throughout ConfigureSession.
    const std::string& text = reply->text;
    const std::string logonSuccess = GetReplyValue("LogonSuccess", text);
    const bool verified = IsOne(GetReplyValue("Verified", text));
    // Both the single value and the whole reply pass through MaskLoginSecrets before they reach
    // the file, as the reply carries the user record with its password.
    AppendLoginLog(m_strFolder, "Received server response...\r\nServer response:\r\nLogonSuccess:[" +
                                    MaskLoginSecrets(logonSuccess) + "]\r\n\r\n" + MaskLoginSecrets(text));
    const bool guest = IsGuest();
    if (IsOne(logonSuccess)) {
        // The log is kept only for logins that fail. It is removed as soon as LogonSuccess is 1,
        // even if the address then turns out not to be verified.
        std::remove(LoginLogPath(m_strFolder).c_str());
        if (verified) {
            ConfigureSession(text);
            return;
        }
        // A guest has no address to verify and no password to correct, so a guest sees the server
        // text for either refusal.
        ShowFailureAndRetry(guest ? kNoServerText : kNotVerifiedText,
                            guest ? kCannotLogInCaption : "Email not verified");
        return;
    }
    ShowFailureAndRetry(guest ? kNoServerText : kInvalidText, kCannotLogInCaption);
}

// Applies the reply step by step, and the order matters: the template addresses need the user
// record, and the version check needs the version record. The result is reported only through the
// view: EndDialog(1) when the session is ready, EndDialog(0) when the program must end, or a plain
// return with the dialog still open while an update downloads.
void LoginModel::ConfigureSession(const std::string& reply) {
    CRoomfinchDlg& dlg = *m_pMainDlg;

    // 1. Link texts (the main dialog takes them when the dialog ends).
    m_strAirfareURL = GetReplyValue("BookAirfareURL", reply);
    m_strRentalCarsURL = GetReplyValue("BookRentalCarsURL", reply);
    m_strVacationsURL = GetReplyValue("BookVacationsURL", reply);
    m_strGroupsURL = GetReplyValue("BookGroupsURL", reply);
    m_strCruisesURL = GetReplyValue("BookCruisesURL", reply);
    m_strPackagesURL = GetReplyValue("BookAirHotelURL", reply);
    m_strBooksURL = GetReplyValue("AmazonURL", reply);
    m_strSmartSearchHelpURL = GetReplyValue("SmartSearchHelpURL", reply);

    // 2. Global settings.
    using rf::ServicePage;
    // Every login writes these globals again, either from the reply or from the fallback, so no
    // text of an earlier login remains.
    SetText(g_strNoRoomsText, reply, "NoRoomsText", "n/r");
    SetText(g_strNoHotelsText, reply, "NoHotelsText", "n/h");
    SetText(g_strNoHotelsText2, reply, "NoHotelsText", "m/l");
    SetText(g_strNoMappingText, reply, "NoMappingText", "n/m");
    SetText(g_strNoLocationText, reply, "NoLocationText", "n/l");
    SetText(g_strMainURL, reply, "MainURL", ServicePage("/Roomfinch/RoomfinchConsumer.html"));
    SetText(g_strTutorialURL, reply, "TutorialURL", ServicePage("/Help_GettingStarted.asp"));
    SetText(g_strHelpURL, reply, "HelpURL", ServicePage("/Help_FAQ.asp"));
    SetText(g_strFeedbackURL, reply, "FeedbackURL", ServicePage("/Help_Support.asp"));
    SetText(g_strLicenseURL, reply, "LicenseURL", ServicePage("/net/Roomfinch%20Software%20License%20Agreement.html"));
    SetText(g_strCommercialLicenseURL, reply, "CommercialLicenseURL",
            ServicePage("/net/Roomfinch%20Commercial%20End%20User%20License%20Agreement.html"));
    SetText(g_strMapSource, reply, "MapSource", "Google");
    SetText(g_strBookButtonText, reply, "BookButtonText", "Book It!");
    SetText(g_strMapButtonText, reply, "MapButtonText", "Map");
    SetText(g_strReviewButtonText, reply, "ReviewButtonText", "Review");
    SetText(g_strOrbitzRateSearchText, reply, "OrbitzRateSearchText", "/App/PrepareDetailedRateInfo");
    SetText(g_strOrbitzNextHotel, reply, "OrbitzNextHotel", "<td bgcolor=\"#FFFF33\"><span class=\"t5\"><b>");
    SetText(g_strOrbitzStarRating, reply, "OrbitzStarRating", "/img/hotel/results/star");
    SetText(g_strOrbitzAddress, reply, "OrbitzAddress", "<p class=\"l15 colLast\"><!--Insert Promo Strip-->");
    SetText(g_strOrbitzHotelDetails, reply, "OrbitzHotelDetails", "/App/ViewHotelDetails");
    SetText(g_strOrbitzHotelRateSummaryPage, reply, "OrbitzHotelRateSummaryPage", "<nobr><b>");
    SetText(g_strOrbitzRoomDescriptionSummaryPage, reply, "OrbitzRoomDescriptionSummaryPage",
            "<!--INSERT PROMO Strip HERE-->");
    SetText(g_strOrbitzRoomDescriptionSummaryPageEnd, reply, "OrbitzRoomDescriptionSummaryPageEnd", "</div>");
    SetText(g_strOrbitzNightlyRate, reply, "OrbitzNightlyRate", "<br />");
    SetText(g_strOrbitzNightlyRateEnd, reply, "OrbitzNightlyRateEnd", "</div>");
    SetText(g_strOrbitzSaverImage, reply, "ObitzSaverImage", "/img/buttons/bookIt-OrbitzSaver.gif");
    SetText(g_strOrbitzSaverRate, reply, "OrbitzSaverRate", "<td valign=\"top\"><div class=\"col\"><b>");
    SetText(g_strOrbitzRegularRate, reply, "OrbitzRegularRate", "<td valign=\"top\"><div class=\"col\"><b>");
    SetText(g_strOrbitzRoomDescriptionDetailsPage, reply, "OrbitzRoomDescriptionDetailsPage",
            "<!--BEGIN PROMO tease-->");
    SetText(g_strOrbitzRoomDescriptionDetailsPageEnd, reply, "OrbitzRoomDescriptionDetailsPageEnd",
            "<!--BEGIN DAILY RATES-->");
    SetText(g_strOrbitzNextPage, reply, "OrbitzNextPage", "/App/PerformHotelSort");
    // The third argument names the key and the last is the value for an empty reply: property
    // searches are on unless the reply turns them off, while most flags below start off.
    SetFlag(g_bHotelierPropertySearches, reply, "HotelierPropertySearches", 1);
    SetFlag(g_bUseLodgingInch2, reply, "UseLodgingInch2", 0);
    SetFlag(g_bUseLodgingXmlForConsumers, reply, "UseLodgingXMLForConsumers", 0);
    SetFlag(g_bUseExpediaLink, reply, "UseExpediaLink", 0);
    SetFlag(g_bUseTravelocityLink, reply, "UseTravelocityLink", 0);
    // No fallback for these two: when the reply has no value, the address becomes empty.
    g_strExpediaURL = GetReplyValue("ExpediaURL", reply);
    g_strTravelocityURL = GetReplyValue("TravelocityURL", reply);
    SetFlag(g_bLodgingComDrillDown, reply, "LodgingComDrillDown", 0);
    SetFlag(g_bOrbitzDrillDown, reply, "OrbitzDrillDown", 0);
    SetFlag(g_bCancelFirstLodgingSearch, reply, "CancelFirstLodgingSearch", 1);
    SetFlag(g_bShowAmenitiesFilter, reply, "ShowAmenitiesFilter", 0);
    SetText(g_strFirstBrowserPage, reply, "FirstBrowserPage", ServicePage("/Help_Support.asp"));
    SetText(g_strMapFailureMessage, reply, "MapFailureMessage",
            "The map service could not be initialized.  You may continue using Roomfinch, however maps and distance "
            "calculations will not function.  For more informtion about this, please see the FAQ.");
    SetText(g_strMapFailureURL, reply, "MapFailureURL", ServicePage("/Help_FAQ.asp"));
    SetText(g_strMapFailureLabel, reply, "MapFailureLabel", "Roomfinch FAQ");
    SetText(g_strHotelReviewURL, reply, "HotelReviewURL", ServicePage("/MyAccount_ReviewHotel_Application.asp"));
    SetText(g_strHotelTravelBlogsURL, reply, "HotelTravelBlogsURL",
            ServicePage("/MyAccount_ReviewHotel_Application.asp"));
    SetText(g_strHotelUsersURL, reply, "HotelUsersURL", ServicePage("/MyAccount_ReviewHotel_Application.asp"));
    SetText(g_strShowMapURL, reply, "ShowMapURL", ServicePage("/ShowMap.asp"));
    // OnRegister opens this address, so a new value takes effect only after a login has succeeded.
    SetText(g_strRegisterURL, reply, "RegisterURL", ServicePage("/MyAccount_Register.asp"));
    SetText(g_strProgressURL, reply, "ProgressURL", ServicePage("/Roomfinch/ProgressWindow.html"));
    SetText(g_strHotelThumbnailsBaseURL, reply, "HotelThumbnailsBaseURL", ServicePage("/Images/Hotels/Thumbnails/"));

    // 3. The user record.
    dlg.UserInfo.ParseAssignments(GetReplyValue("User", reply), '|');
    const std::string guest = GuestCredential();
    // Decided by the server's record, not by what was typed: both the email and the password in it
    // must equal the guest credential. The result is stored as text, "TRUE" or "FALSE".
    dlg.UserInfo.Set("DemoUser",
                     dlg.UserInfo.Get("Email") == guest && dlg.UserInfo.Get("Password") == guest ? "TRUE" : "FALSE");

    // 4. Chain codes.
    dlg.UserInfo.Set("OrbitzTravelwebChainCodes",
                     WithoutLeadingComma(GetReplyValue("OrbitzTravelwebChainCodes", reply)));
    dlg.UserInfo.Set("OrbitzOMHChainCodes", WithoutLeadingComma(GetReplyValue("OrbitzOMHChainCodes", reply)));

    // 5. Results-page templates.
    g_strResultsFirstPageURL = FillTemplateURL(GetReplyValue("ResultsFirstPageURL", reply), dlg.UserInfo);
    g_strResultsHeaderURL = FillTemplateURL(GetReplyValue("ResultsHeaderURL", reply), dlg.UserInfo);
    g_strResultsBodyURL = FillTemplateURL(GetReplyValue("ResultsBodyURL", reply), dlg.UserInfo);
    g_strResultsFooterURL = FillTemplateURL(GetReplyValue("ResultsFooterURL", reply), dlg.UserInfo);
    // The three fetches run one after the other before the login goes on. A failed one leaves its
    // text empty and does not stop the login.
    g_strResultsHeaderHtml = FetchTemplate(g_strResultsHeaderURL);
    g_strResultsBodyHtml = FetchTemplate(g_strResultsBodyURL);
    g_strResultsFooterHtml = FetchTemplate(g_strResultsFooterURL);

    // 6. The version record.
    dlg.VersionInfo.ParseAssignments(GetReplyValue("VersionInfo", reply), '|');
    // StartUpdaterDownload reads both addresses from these members, so they must be set before the
    // version check.
    m_strUpdaterURL = dlg.VersionInfo.Get("UpdaterURL");
    m_strUpgradeURL = dlg.VersionInfo.Get("UpgradeURL");

    // 7, 8. CendantUser mapping and the extra-fee rate.
    if (dlg.UserInfo.GetInt("CendantUser") == 1) g_RMtoLC.ParseAssignments(GetReplyValue("RMtoLC", reply), '|');
    const std::string fees = GetReplyValue("PTCExtraFees", reply);
    if (!fees.empty()) {
        const double rate = rf::LeadingDouble(fees);
        // Both limits are excluded: 0.1 is taken, while 0, 0.15 and 10 are ignored and the current
        // rate stays. An empty value also leaves it alone.
        if (rate > 0 && rate < 0.15) g_dPTCExtraFees = rate;
    }

    // 9. The version check.
    const bool newer = dlg.VersionInfo.GetDouble("CurrentVersion") > kClientVersionNumber && !m_strUpdaterURL.empty() &&
                       !m_strUpgradeURL.empty();
    const bool supported = dlg.VersionInfo.GetInt("Supported") == 1;
    // The download is tried only when newer is true. If it starts, none of the session lists below
    // are filled, because the dialog will end with 0 after the update.
    if (newer && StartUpdaterDownload()) return;  // the dialog stays open while the update downloads
    // The text says that no new version is available, so it is shown only when that holds. If a
    // newer one exists but its download did not start, the login goes on.
    if (!supported && !newer) {
        m_pView->ShowMessage(kUnsupportedText, "Unsupported Version", rf::MessageIcon::Error);
        m_pView->EndDialog(0);
        return;
    }

    // 10. The session lists.
    m_pView->EnableExit(false);
    ParseReplyTableToList(&dlg.FavoriteList, reply, "WebsiteHeader", "Websites", "Website");
    ParseReplyTableToList(&dlg.SpecialEventList, reply, "SpecialEventHeader", "SpecialEvents", "SpecialEvent");
    ParseReplyTableToList(&dlg.AmenityList, reply, "AmenitiesHeader", "Amenities", "Amenity");
    ParseReplyTableToList(&dlg.CurrencyList, reply, "CurrencyRateHeader", "CurrencyRates", "CurrencyRate");
    ParseReplyTableToList(&dlg.TravelSites, reply, "TravelSiteHeader", "TravelSites", "TravelSite");
    ParseReplyTableToList(&dlg.PartnerKeyList, reply, "DistributionPartnerKeyHeader", "DistributionPartnerKeys",
                          "DistributionPartnerKey");
    // Every site starts out selected. The name to show is stored under its own key, so Name keeps
    // the value the server sent.
    for (CNameValue* site : dlg.TravelSites) {
        site->Set("UseWebsite", "TRUE");
        std::string name = site->Get("Name");
        // Skips leading spaces: "  Direct" has its first other character at 2, which leaves
        // "Direct". For an empty or all-blank name the search gives npos; the minimum turns that
        // into the size, so substr returns an empty string instead of throwing.
        std::string shown = name.substr(std::min(name.find_first_not_of(' '), name.size()));
        if (shown == "Direct")
            shown = "Hotel Website";
        else if (shown == "HotelDiscounts")
            shown = "HotelsCom";
        else if (shown == kSiteNamePlacesToStay)
            shown = "WorldRes";
        site->Set("DisplayName", shown);
    }
    // Parsed into a local list first, because the old entries of LocationList are still needed for
    // the user's choices.
    CNameValueList locations;
    ParseReplyTableToList(&locations, reply, "LocationHeader", "Locations", "Location");
    ParseReplyTableToList(&dlg.HotelierHotelList, reply, "HotelierHotelsHeader", "HotelierHotels", "HotelierHotel");
    CNameValueList messages;
    ParseReplyTableToList(&messages, reply, "MessageHeader", "Messages", "Message");

    m_pView->SetStatus("Updating location and hotel information...");
    // The range has one step more than there are locations: with 3 of them it runs from 0 to 4 and
    // starts at 1.
    m_pView->ShowProgress(0, static_cast<int>(locations.GetCount()) + 1, 1);

    // Holds copies of the two strings, not pointers to the entries, so it outlives the DeleteAll
    // below. If an ID occurs twice, the later entry wins.
    std::map<std::string, std::pair<std::string, std::string>> held;  // LocationID -> TActive, TSelected
    for (CNameValue* loc : dlg.LocationList)
        held[loc->Get("LocationID")] = {loc->Get("TActive"), loc->Get("TSelected")};
    // Must come after the loop above; otherwise the user's active and selected marks would be
    // lost.
    dlg.LocationList.DeleteAll();
    for (CNameValue* loc : locations) {
        // The local list keeps its own entries and destroys them on return, so the main list is
        // given a clone that it owns.
        std::unique_ptr<CNameValue> copy = loc->Clone();
        // Set for known locations as well as new ones.
        copy->Set("NeedsUpdating", "TRUE");
        // A location held before keeps its marks: one with TActive "TRUE" stays active. A new ID
        // starts with both "FALSE", and a held location that the reply no longer lists is gone.
        auto it = held.find(copy->Get("LocationID"));
        copy->Set("TActive", it != held.end() ? it->second.first : "FALSE");
        copy->Set("TSelected", it != held.end() ? it->second.second : "FALSE");
        dlg.LocationList.Add(std::move(copy));
    }

    // 11. Service messages, then the dialog ends.
    if (!dlg.ShowServiceMessages(&messages)) {
        m_pView->EndDialog(0);
        return;
    }
    m_pView->Pause(100);
    // With 1 the main dialog counts the login as done and takes over the link texts from step 1.
    m_pView->EndDialog(1);
}
