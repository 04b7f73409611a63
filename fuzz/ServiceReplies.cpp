// Fuzzes the main dialog's handling of the Roomfinch service's replies, headless: a recording
// view, no site thread started, every further request failing at once. The first byte chooses
// the reply:
//   0  the login reply, which configures the whole session (and shows its service messages)
//   1  a location reply applied to location 7, twice: the second gives the same hotels
//   2  a site-map reply for a search of location 7, then (after a 0x00 byte) the search log's
//      answer with its location body
//   3  a heartbeat reply with service messages and their escapes
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "foundation/SecretStore.h"
#include "foundation/ServiceReply.h"
#include "platform/Folders.h"
#include "platform/Threads.h"
#include "shell/LoginModel.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/Session.h"

namespace {

class QuietLoginView final : public LoginView {
public:
    rf::MessageTarget Target() const override { return target.Target(); }
    void UpdateControls() override {}
    void EnableInput(bool) override {}
    void EnableExit(bool) override {}
    void SetStatus(const std::string&) override {}
    void ShowProgress(int, int, int) override {}
    void HideProgress() override {}
    void FocusEmail(bool) override {}
    void FocusPassword() override {}
    void ShowCentred() override {}
    void ShowMessage(const std::string&, const std::string&, rf::MessageIcon) override {}
    void Navigate(const std::string&) override {}
    void OpenInBrowser(const std::string&) override {}
    void EndDialog(int) override {}
    void Pause(int) override {}
    rf::RecordingTarget target;
};

// The run's private folder, in memory where the machine has a memory file system: every save
// syncs its file, which on a disk costs more than the input it follows.
std::string RunFolder() {
    if (::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
    return rf::MakePrivateTempFolder();
}

const std::string& Folder() {
    static const struct Run {
        Run() : path(RunFolder()) {
            rf::SetSecrets(std::make_unique<rf::MemorySecretStore>());
            rf::SetHttpRetryPause([](std::chrono::milliseconds) {});
            // Every request of the dialog (templates, the search log) fails at once.
            rf::SetHttpTransport([](const rf::HttpTransportRequest&, rf::HttpTransportReply&) { return false; });
        }
        ~Run() { rf::RemoveTree(path); }
        std::string path;
    } run;
    if (run.path.empty()) std::abort();
    return run.path;
}

std::unique_ptr<CNameValue> Record(const char* assignments) {
    auto rec = std::make_unique<CNameValue>();
    rec->ParseAssignments(assignments, '|');
    return rec;
}

// A message carrying a service reply of this kind and body.
rf::Message ReplyMessage(int kind, std::string body, std::uint64_t generation, int searchId = -1) {
    auto reply = std::make_unique<ServiceReply>();
    reply->kind = kind;
    reply->SearchID = searchId;
    reply->success = 1;
    reply->hasBody = true;
    reply->bodyLength = static_cast<int>(body.size());
    reply->body = std::move(body);
    rf::Message msg(WM_SERVICE_REPLY, 0, 0);
    msg.generation = generation;
    msg.Attach(std::move(reply));
    return msg;
}

void LoginReplyInput(CRoomfinchDlg& dlg, std::string text) {
    QuietLoginView view;
    LoginModel model(&dlg, &view);
    model.m_strFolder = Folder();
    model.m_strEmail = "someone@roomfinch.test";
    model.m_strPassword = "fuzz-password";
    auto reply = std::make_unique<LoginReply>();
    reply->hasText = true;
    reply->success = 1;
    reply->length = static_cast<int>(text.size());
    reply->text = std::move(text);
    model.OnLoginReply(std::move(reply));
    for (const CNameValue* site : dlg.TravelSites)
        if (!site->Exists("DisplayName") || site->Get("UseWebsite") != "TRUE") std::abort();
    for (const CNameValue* loc : dlg.LocationList)
        if (loc->Get("NeedsUpdating") != "TRUE") std::abort();
}

void LocationInput(CRoomfinchDlg& dlg, std::string_view body) {
    dlg.LocationList.Add(Record("LocationID=7|Name=Springfield|State=IL|Country=USA|Version=1"));
    const bool applied = dlg.ApplyLocationBody(7, 2.5, body);
    const std::size_t hotels = dlg.HotelMap.GetCount();
    if (dlg.ApplyLocationBody(7, 2.5, body) != applied || dlg.HotelMap.GetCount() != hotels) std::abort();
    if (applied && dlg.LocationList.FindByInt("LocationID", 7)->GetBool("NeedsUpdating")) std::abort();
    dlg.TrimStoreToLocation(7);
    for (const CNameValue* hotel : dlg.HotelMap)
        if (hotel->GetInt("LocationID") != 7) std::abort();
}

void SiteMapInput(CRoomfinchDlg& dlg, rf::RecordingView& view, std::string_view input) {
    const std::size_t cut = input.find('\0');
    const std::string map(input.substr(0, cut));
    const std::string location(cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1));
    dlg.LocationList.Add(Record("LocationID=7|Name=Springfield|State=IL|Country=USA|Version=1|NeedsUpdating=TRUE"));
    for (const char* site : {"TravelSiteID=17|Name=HotelDiscounts|UseWebsite=1", "TravelSiteID=2|Name=Orbitz|UseWebsite=1",
                             "TravelSiteID=19|Name=Direct|UseWebsite=1", "TravelSiteID=3|Name=Expedia|UseWebsite=1"})
        dlg.TravelSites.Add(Record(site));
    dlg.UserInfo.ParseAssignments("UserID=55|SessionID=9001|CurrencyCode=USD|CurrencyRate=1", '|');
    dlg.m_nLocationID = 7;
    ++dlg.m_nSearchGeneration;
    dlg.OnLocationMap(true, map);
    if (dlg.SiteContextCount() != dlg.m_nOutstandingSites) std::abort();
    rf::WorkerThreads::Instance().JoinAll(std::chrono::seconds(10));  // the search log's request
    view.target.Drain();
    if (dlg.m_nOutstandingSites > 0) {
        rf::Message answer = ReplyMessage(kServiceSearchLog, location, dlg.m_nSearchLogGeneration, 77);
        dlg.OnServiceReply(answer);
        if (dlg.m_nSearchID != 77) std::abort();
    }
}

void HeartbeatInput(CRoomfinchDlg& dlg, rf::RecordingView& view, std::string body) {
    CNameValueList messages;
    ParseReplyTableToList(&messages, body, "MessageHeader", "Messages", "Message");
    rf::Message msg = ReplyMessage(kServiceHeartbeat, std::move(body), 0);
    dlg.OnServiceReply(msg);
    if (view.messageDialogs.size() > messages.GetCount() || dlg.ShownMessages.GetCount() > messages.GetCount())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string& folder = Folder();
    ResetGlobals();
    g_strProgramFolder = folder;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    {
        rf::RecordingView view;
        CRoomfinchDlg dlg(&view);
        dlg.m_strFolder = folder;
        dlg.m_fnStartSiteThread = [](std::shared_ptr<SiteSearchContext>, std::shared_ptr<SiteSlotTable>) {};
        switch (data[0] % 4) {
            case 0:
                LoginReplyInput(dlg, std::move(rest));
                break;
            case 1:
                LocationInput(dlg, rest);
                break;
            case 2:
                SiteMapInput(dlg, view, rest);
                break;
            default:
                HeartbeatInput(dlg, view, std::move(rest));
                break;
        }
        rf::WorkerThreads::Instance().JoinAll(std::chrono::seconds(10));
        view.target.Drain();
    }
    ResetGlobals();
    return 0;
}
