// The login dialog's program update: when the login reply announces a newer version, the updater
// and the update are downloaded into the program folder, each with its detached signature (the
// file's address + ".sig"); both must verify against the UpdaterPublisherKey setting before the
// updater is made executable and started. The program then ends, and the updater restarts it.
//
// The files keep fixed names ("RFUpdater.exe", which the start-up deletes, and
// "RoomfinchUpdate.exe"), whatever the server's URLs end with, so an address cannot name (and so
// delete or replace) another file of the folder.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "foundation/DetachedSignature.h"
#include "foundation/Downloader.h"
#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "foundation/TextUtil.h"
#include "platform/Process.h"
#include "shell/Login.h"
#include "shell/LoginModel.h"

namespace {

// The downloads in their order; the Part's two tags for the files, two more for their signatures.
enum UpdateTag : int { kTagUpdater = 1, kTagUpdate = 2, kTagUpdaterSignature = 3, kTagUpdateSignature = 4 };

constexpr char kFailureText[] =
    "There was a problem starting the updater. Please try again or download the update from\n";

std::string SignatureOf(const std::string& path) { return path + ".sig"; }

void Remove(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace

std::string LoginModel::UpdateDownloadURL(const std::string& url) {
    std::string out = url + ".html";
    if (g_bServiceSsl) {
        const std::string site = rf::ShellSetting(rf::setting::kServiceWebSite);
        if (rf::StartsWithNoCase(site, "http://")) rf::ReplaceAll(out, site, "https://" + site.substr(7));
    }
    return out;
}

bool LoginModel::StartUpdaterDownload() {
    if (m_strUpdaterURL.empty() || m_strUpgradeURL.empty() || m_strUpdaterURL.find('/') == std::string::npos)
        return false;
    // Without the publisher's key nothing downloaded could be checked, so no update is started.
    if (rf::ShellSetting(rf::setting::kUpdaterPublisherKey).empty()) return false;
    const std::string path = m_strFolder + kUpdaterFileName;
    Remove(path);
    Remove(SignatureOf(path));
    m_pView->SetStatus("Downloading Updater...");
    m_pView->ShowProgress(0, 100, 0);
    const std::string url = UpdateDownloadURL(m_strUpdaterURL);
    m_pDownloadJob = StartDownload(m_pView->Target(), url.c_str(), path.c_str(), "", "", kTagUpdater);
    return m_pDownloadJob != nullptr;
}

void LoginModel::OnDownloadProgress(std::uintptr_t received, std::intptr_t length) {
    if (length <= 0) return;
    const auto position = static_cast<long long>(received) * 100 / length;
    m_pView->ShowProgress(0, 100, static_cast<int>(std::min<long long>(position, 100)));
}

void LoginModel::StartUpdateStep(const std::string& url, const std::string& path, int tag) {
    m_pDownloadJob = StartDownload(m_pView->Target(), url.c_str(), path.c_str(), "", "", tag);
    if (!m_pDownloadJob) FailUpdate();
}

void LoginModel::OnDownloadDone(std::unique_ptr<DownloadJob> job) {
    // Only the download this dialog waits for counts (none after Exit).
    if (!job || job.get() != m_pDownloadJob) return;
    m_pDownloadJob = nullptr;
    if (!job->succeeded) {
        FailUpdate();
        return;
    }
    const std::string updater = m_strFolder + kUpdaterFileName;
    const std::string update = m_strFolder + kUpdateFileName;
    switch (job->tag) {
        case kTagUpdater:
            StartUpdateStep(job->url + ".sig", SignatureOf(updater), kTagUpdaterSignature);
            break;
        case kTagUpdaterSignature:
            m_pView->SetStatus("Downloading Roomfinch update...");
            m_pView->ShowProgress(0, 100, 0);
            Remove(update);
            Remove(SignatureOf(update));
            StartUpdateStep(UpdateDownloadURL(m_strUpgradeURL), update, kTagUpdate);
            break;
        case kTagUpdate:
            StartUpdateStep(job->url + ".sig", SignatureOf(update), kTagUpdateSignature);
            break;
        case kTagUpdateSignature:
            FinishUpdate();
            break;
        default:
            break;
    }
}

void LoginModel::FinishUpdate() {
    const std::string updater = m_strFolder + kUpdaterFileName;
    const std::string update = m_strFolder + kUpdateFileName;
    const std::string key = rf::ShellSetting(rf::setting::kUpdaterPublisherKey);
    // Both files must carry the publisher's signature before anything runs.
    if (!rf::VerifyFileSignature(updater, SignatureOf(updater), key) ||
        !rf::VerifyFileSignature(update, SignatureOf(update), key) || ::chmod(updater.c_str(), 0700) != 0) {
        FailUpdate();
        return;
    }
    Remove(SignatureOf(updater));
    Remove(SignatureOf(update));
    const std::vector<std::string> argv = {updater};
    const bool started = m_fnStartProcess ? m_fnStartProcess(argv) : rf::StartDetachedProcess(argv);
    if (!started) {
        FailUpdate();
        return;
    }
    m_bUpdaterStarted = 1;
    // A guest is restarted as a guest: the auto-login file then holds no credentials.
    if (IsGuest()) {
        m_strEmail.clear();
        m_strPassword.clear();
        m_bRemember = 0;
    }
    m_pView->EndDialog(0);
}

void LoginModel::FailUpdate() {
    // Nothing downloaded stays behind unchecked.
    for (const char* name : {kUpdaterFileName, kUpdateFileName}) {
        const std::string path = m_strFolder + name;
        Remove(path);
        Remove(SignatureOf(path));
    }
    m_pView->ShowMessage(kFailureText + rf::ShellSetting(rf::setting::kServiceWebSite), "Error Starting Updater",
                         rf::MessageIcon::Error);
    m_pView->EndDialog(0);
}
