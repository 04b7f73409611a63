// UI tests of the main window against the in-process stand-in of the service and of the travel
// sites, with an event loop of their own: the guest's main window, and the demo city picked on the
// side-by-side page as a user picks it.
#pragma once

#include <wx/choice.h>
#include <wx/evtloop.h>

#include "foundation/HttpClient.h"
#include "foundation/ui/WebBrowser2.h"
#include "platform/wx/UiTestSupport.h"
#include "shell/results/ui/HotelRatesTab.h"
#include "shell/ui/MainFrame.h"
#include "tests/ui/LoginPresser.h"
#include "tests/ui/StandInUiTest.h"

class FrameUiTest : public StandInUiTest {
protected:
    void SetUp() override {
        rf::HttpClearCookies();
        CHotelRatesTab::Register();
        // The service over plain HTTP on the loopback port, the travel sites behind Routes.
        StartStandIn({.sites = true});
    }
    void TearDown() override {
        CMainFrame::SetLoginRunner({});
        StopStandIn();
    }

    // Logs in as a guest (LogIn with empty fields) and shows the main window at 1240 x 900 with
    // the side-by-side page; null when it does not come.
    CMainFrame* OpenAsGuest() {
        LoginPresser presser;
        presser.Start();
        auto* frame = new CMainFrame;
        const bool started = frame->Dlg().OnInitDialog(*frame);
        presser.Stop();
        if (!started || !rf::PumpUntil([&] { return frame->IsShown(); }, std::chrono::seconds(3))) return nullptr;
        frame->SetSize(0, 0, 1240, 900);
        frame->ActivatePage(rf::Page::Rates);
        return frame;
    }

    // Picks a city in the page's city choice as the user does; false when it is not listed.
    static bool PickCity(CHotelRatesTab* page, const wxString& name) {
        wxChoice* city = page->CityChoice();
        const int index = city->FindString(name);
        if (index == wxNOT_FOUND) return false;
        city->SetSelection(index);
        wxCommandEvent pick(wxEVT_CHOICE, city->GetId());
        pick.SetEventObject(city);
        pick.SetInt(index);
        city->GetEventHandler()->ProcessEvent(pick);
        return true;
    }

    // Runs the script on the browser's page and gives its result ("(failed)" when it did not run).
    static std::string Script(CWebBrowser2* browser, const std::string& js) {
        bool done = false;
        std::string out;
        browser->RunScript(js, [&](bool ok, const std::string& r) {
            done = true;
            out = ok ? r : std::string("(failed)");
        });
        rf::PumpUntil([&] { return done; }, std::chrono::seconds(10));
        return out;
    }

    wxGUIEventLoop loop;
    wxEventLoopActivator activeLoop{&loop};
};
