// The main dialog's side of the session: the answers of the search log and the heartbeat, the
// window's timers, the result log, the log-off and the service messages.
#include <memory>

#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "shell/results/HotelRatesModel.h"
#include "foundation/Globals.h"
#include "shell/Login.h"
#include "shell/CommandTable.h"
#include "shell/RoomfinchDlg.h"
#include "shell/Session.h"

namespace {

// "\n" and "\t" written as two characters become CR LF and TAB.
std::string ExpandEscapes(std::string text) {
    // The search for the two-character sequences runs on the copy taken by value, so the caller's
    // text keeps its form.
    rf::ReplaceAll(text, "\\n", "\r\n");
    rf::ReplaceAll(text, "\\t", "\t");
    return text;
}

}  // namespace

// Hands the stored search-log request to a worker thread; its answer comes back to OnServiceReply.
// OnTimer calls this again on each tick of kSearchLogTimer until an accepted SearchID kills that
// timer. Without a view the target is null and no reply is made.
void CRoomfinchDlg::SendSearchLog() {
    auto request = std::make_unique<ServiceRequest>();
    request->path = m_strSearchLogPath;
    request->replyWindow = m_pView ? m_pView->Target() : rf::MessageTarget();
    request->kind = kServiceSearchLog;
    request->LocationID = m_nLocationID;
    request->heldVersion = m_dSearchLogVersion;
    request->updateForced = m_bSearchLogForce ? 1 : 0;
    // OnServiceReply compares this number with the one current when the answer arrives, so a slow
    // answer to the search before cannot start the sites of the new one.
    request->generation = m_nSearchLogGeneration;
    StartServiceRequest(std::move(request));
}

// Without a positive SessionID there is nothing to keep alive, so nothing is sent. The generation
// can stay 0 because OnServiceReply checks it for search logs only; a heartbeat matters there just
// for the messages in its body.
void CRoomfinchDlg::SendHeartbeat() {
    if (UserInfo.GetInt("SessionID") <= 0) return;
    auto request = std::make_unique<ServiceRequest>();
    request->path = ServiceScriptPath(FormatServiceText("RF_HeartbeatEx.asp?UserID=%d&SessionID=%d",
                                                        UserInfo.GetInt("UserID"), UserInfo.GetInt("SessionID")));
    request->replyWindow = m_pView ? m_pView->Target() : rf::MessageTarget();
    request->kind = kServiceHeartbeat;
    StartServiceRequest(std::move(request));
}

// The hotel count and the site statistics are read during the call, so the result table and the
// rates tab must still hold the search being reported.
void CRoomfinchDlg::SendSearchResultsLog(bool canceled) {
    if (UserInfo.GetInt("SessionID") <= 0) return;
    std::string path =
        FormatServiceText("RF_SearchResultsEx2.asp?UserID=%d&SessionID=%d&SearchID=%d&SearchCanceled=%d&HotelsFound=%d",
                          UserInfo.GetInt("UserID"), UserInfo.GetInt("SessionID"), m_nSearchID, canceled ? 1 : 0,
                          static_cast<int>(ResultTable.Count()));
    path += "&";
    path += m_pRatesTab ? m_pRatesTab->SiteStatistics() : std::string("Travelsites=0");
    auto request = std::make_unique<ServiceRequest>();
    // The blanks are replaced last, over the joined text, so those that come from the site
    // statistics become "%20" as well.
    request->path = ServiceScriptPath(path);
    request->kind = kServiceResultLog;  // no reply window: the reply is not read
    StartServiceRequest(std::move(request));
}

// Unlike the other senders this one calls ServiceCall on the calling thread and returns only when
// the request has ended. Neither the result nor the reply is examined.
void CRoomfinchDlg::SendLogoff() {
    if (UserInfo.GetInt("SessionID") <= 0) return;
    std::string path = ServiceScriptPath(FormatServiceText("RF_Logoff.asp?UserID=%d&SessionID=%d",
                                                           UserInfo.GetInt("UserID"), UserInfo.GetInt("SessionID")));
    std::string reply;
    ServiceCall(path, &reply, std::string(), nullptr, m_bUseProxy != 0, m_strProxyHost, m_nProxyPort);
}

// Shows the messages not yet handled and returns false when at least one of them has KeepRunning
// 0. The loop does not stop at such a message, so those after it are still shown. A null list
// returns true.
bool CRoomfinchDlg::ShowServiceMessages(CNameValueList* messages) {
    bool keepRunning = true;
    if (!messages) return keepRunning;
    const bool guest = UserInfo.GetBool("DemoUser");
    for (CNameValue* message : *messages) {
        const std::string key = rf::FormatInt(message->GetInt("MessageID"));
        // ShownMessages is kept in the settings file, so a message repeated by later heartbeats or
        // in a later run is passed over, and then has no say in keepRunning either.
        if (ShownMessages.Get(key) == "TRUE") continue;
        const std::string version = message->Get("Version");
        // A Version that does not read as a number above 0 addresses every client. Otherwise the
        // text itself must match, so "2.5" and "2.50" count as different.
        const bool otherVersion = rf::LeadingDouble(version) > 0 && !rf::EqualsNoCase(version, kClientVersion);
        if (!otherVersion) {
            const bool keep = message->GetInt("KeepRunning") != 0;
            if (!keep) keepRunning = false;
            std::string text = ExpandEscapes(message->Get("MessageText"));
            rf::ReplaceAll(text, "%FIRSTNAME%", guest ? std::string("guest user") : UserInfo.Get("FirstName"));
            rf::ReplaceAll(text, "%LASTNAME%", guest ? std::string() : UserInfo.Get("LastName"));
            if (m_pView)
                m_pView->ShowMessageDialog(text, message->Get("MessageURL"), message->Get("MessageURLLabel"), keep);
        }
        // A message for another version is marked too, though it was neither shown nor allowed to
        // end the session.
        ShownMessages.Set(key, "TRUE");
    }
    return keepRunning;
}

// Takes over the payload and uses it twice, independently: a SearchID may start the site searches,
// and a body may bring messages. The end of the session is only noted in endSession and carried
// out last.
int CRoomfinchDlg::OnServiceReply(rf::Message& msg) {
    std::unique_ptr<ServiceReply> reply = msg.Take<ServiceReply>();
    if (!reply) return 0;
    bool endSession = false;

    // Only a search log of the current search counts: a late answer of an earlier search, or a
    // SearchID in any other reply, starts nothing.
    if (reply->kind == kServiceSearchLog && reply->SearchID >= 1 && msg.generation == m_nSearchLogGeneration) {
        if (m_nSearchLogTimer != -1 && m_pView) m_pView->Timers().KillTimer(rf::kSearchLogTimer);
        m_nSearchLogTimer = -1;
        // Repeated sends of one search share a generation, so several valid answers can arrive;
        // this flag lets only the first one start the sites.
        if (!m_bSearchIdSeen) {
            m_bSearchIdSeen = 1;
            m_nSearchID = reply->SearchID;
            g_nSearchID = reply->SearchID;
            if (reply->hasBody) {
                if (m_pView) m_pView->BeginWaitCursor();
                // The fetched location is applied before BeginSiteSearches, so the sites start
                // with the new data in place.
                ApplyLocationBody(m_nLocationID, reply->locationVersion, reply->body);
                if (m_pView) m_pView->EndWaitCursor();
            }
            BeginSiteSearches();
        }
    }

    if (reply->hasBody) {
        // The body is searched for messages whatever the kind or generation of the reply, so even
        // a stale search-log answer can show one or end the session.
        CNameValueList messages;
        ParseReplyTableToList(&messages, reply->body, "MessageHeader", "Messages", "Message");
        if (!ShowServiceMessages(&messages)) endSession = true;
    }
    reply.reset();

    if (endSession) {
        // The close sequence is refused while sites search: the running search ends first.
        if (m_nOutstandingSites > 0) EndSearch();
        if (m_pView) m_pView->PostClose();
    }
    return 0;
}

// The timer is killed before the message opens, so it cannot fire again while the message is on
// show.
void CRoomfinchDlg::OnMapStartupTimeout() {
    if (m_pView) m_pView->Timers().KillTimer(rf::kMapStartupTimer);
    m_nMapStartupTimer = -1;
    if (!g_bMapInitializing) return;  // the map start-up has ended by itself
    if (g_bMapEnabled && m_pView)
        m_pView->ShowMessageDialog(ExpandEscapes(g_strMapFailureMessage), g_strMapFailureURL, g_strMapFailureLabel,
                                   true);
    // Both flags are cleared whether or not a message was shown; a further call then stops at the
    // g_bMapInitializing check.
    g_bMapEnabled = 0;
    g_bMapInitializing = 0;
    if (m_pView) m_pView->EndMapStartup(g_strFirstBrowserPage);
}

void CRoomfinchDlg::OnTimer(int nIDEvent) {
    switch (nIDEvent) {
        case rf::kHeartbeatTimer:
            SendHeartbeat();
            break;
        case rf::kSearchLogTimer:
            SendSearchLog();
            break;
        case rf::kAutomationTimer:
            EndSearch();  // the time limit of an automated search
            break;
        case rf::kCendantIdleTimer:
            // Every tick counts, whoever the user is, but only CendantUser 1 is held to the limit.
            // The comparison is strict: with a limit of 300, the search ends when the count
            // reaches 301.
            ++m_nIdleSeconds;
            if (UserInfo.GetInt("CendantUser") == 1 && m_nIdleSeconds > g_nCendantIdleSeconds) EndSearch();
            break;
        case rf::kMapStartupTimer:
            OnMapStartupTimeout();
            break;
        default:
            break;
    }
}

void CRoomfinchDlg::RegisterSessionHandlers(rf::CommandTable& table) {
    table.SetMessageHandler(WM_SERVICE_REPLY, [](CRoomfinchDlg& d, rf::Message& m) { d.OnServiceReply(m); });
}
