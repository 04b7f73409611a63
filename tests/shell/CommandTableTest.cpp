#include "shell/CommandTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "search/SiteSearch.h"
#include "search/SiteSearchThread.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/Session.h"

using namespace rf;

namespace {

constexpr unsigned kWorkerMessage = WM_USER + 4711;

class CommandTableTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterMainDialogHandlers(); }
    // The table is the process's: leave no test's entries behind.
    void TearDown() override { MainCommands() = saved; }

    // The posted messages, handed to the dialog as the window does.
    void DeliverPosted() {
        for (Message& m : view.target.Drain()) dlg.DispatchMessage(m);
    }

    const CommandTable saved = MainCommands();
    RecordingView view;
    CRoomfinchDlg dlg{&view};
    std::vector<std::string> ran;
};

}  // namespace

TEST_F(CommandTableTest, ARegisteredCommandRunsOncePerPressAndAnUnregisteredOneIsDisabled) {
    CommandTable& t = MainCommands();
    const MenuState state;
    EXPECT_FALSE(t.IsEnabled(ID_EXPORT_WEB_PAGE, dlg, state));
    EXPECT_FALSE(t.Run(ID_EXPORT_WEB_PAGE, dlg, state));

    t.SetCommandHandler(ID_EXPORT_WEB_PAGE, [&](CRoomfinchDlg& d) {
        EXPECT_EQ(&d, &dlg);
        ran.push_back("export");
    });
    // With no rows in the side-by-side list the greying rule holds; with rows it is enabled.
    EXPECT_FALSE(t.Run(ID_EXPORT_WEB_PAGE, dlg, state));
    MenuState rows;
    rows.ratesListRows = 3;
    EXPECT_TRUE(t.Run(ID_EXPORT_WEB_PAGE, dlg, rows));
    EXPECT_EQ(ran, std::vector<std::string>{"export"});
    // A search running greys it again, whatever its own rule says.
    rows.outstandingSites = 1;
    EXPECT_FALSE(t.IsEnabled(ID_EXPORT_WEB_PAGE, dlg, rows));

    // An entry's own rule comes on top of the greying rules.
    bool allowed = false;
    t.SetCommandHandler(ID_CHANGE_PASSWORD, [&](CRoomfinchDlg&) { ran.push_back("password"); },
                        [&](const CRoomfinchDlg&) { return allowed; });
    EXPECT_FALSE(t.Run(ID_CHANGE_PASSWORD, dlg, state));
    allowed = true;
    MenuState guest;
    guest.demoUser = true;
    EXPECT_FALSE(t.Run(ID_CHANGE_PASSWORD, dlg, guest));
    EXPECT_TRUE(t.Run(ID_CHANGE_PASSWORD, dlg, state));
    EXPECT_EQ(ran.back(), "password");

    // A range hands its handler the id chosen; a null handler removes the entry.
    t.SetCommandRange(ID_FAVORITES_FIRST, ID_FAVORITES_FIRST + 99,
                      [&](CRoomfinchDlg&, int id) { ran.push_back(std::to_string(id)); });
    EXPECT_TRUE(t.Run(ID_FAVORITES_FIRST + 7, dlg, state));
    // The id after the range is not the range's (it is the first currency's).
    const std::size_t ranBefore = ran.size();
    t.Run(ID_FAVORITES_FIRST + 100, dlg, state);
    EXPECT_EQ(ran.size(), ranBefore);
    EXPECT_EQ(ran.back(), "1131");
    t.SetCommandHandler(ID_CHANGE_PASSWORD, nullptr);
    EXPECT_FALSE(t.IsEnabled(ID_CHANGE_PASSWORD, dlg, state));

    // The shell's own entries: Exit posts the close; Update All Locations is there and does nothing.
    EXPECT_TRUE(t.Run(ID_EXIT, dlg, state));
    EXPECT_EQ(view.calls.back(), "PostClose");
    EXPECT_TRUE(t.IsEnabled(ID_UPDATE_ALL_LOCATIONS, dlg, state));
}

TEST_F(CommandTableTest, APostedWorkerMessageReachesItsRegisteredHandler) {
    std::vector<std::string> payloads;
    MainCommands().SetMessageHandler(kWorkerMessage, [&](CRoomfinchDlg& d, Message& m) {
        EXPECT_EQ(&d, &dlg);
        auto text = m.Take<std::string>();
        payloads.push_back(std::to_string(m.wParam) + " " + (text ? *text : "-"));
    });
    // From another thread, as a worker posts; one message without a handler is dropped with its
    // payload.
    std::thread worker([target = view.Target()] {
        Message m(kWorkerMessage, 7, 0);
        m.Attach(std::make_unique<std::string>("reply"));
        target.Post(std::move(m));
        Message stray(kWorkerMessage + 1);
        stray.Attach(std::make_unique<std::string>("nobody"));
        target.Post(std::move(stray));
    });
    worker.join();
    DeliverPosted();
    EXPECT_EQ(payloads, std::vector<std::string>{"7 reply"});

    // A command posted to the window runs once, as its menu entry would; Enter in the address box
    // runs GO.
    MainCommands().SetCommandHandler(IDC_GO, [&](CRoomfinchDlg&) { ran.push_back("go"); });
    view.Target().Post(WM_COMMAND, static_cast<std::uintptr_t>(IDC_GO), 0);
    view.Target().Post(WM_EDIT_ENTER);
    view.Target().Post(WM_COMMAND, static_cast<std::uintptr_t>(ID_EXPORT_WEB_PAGE), 0);  // no handler
    DeliverPosted();
    EXPECT_EQ(ran, (std::vector<std::string>{"go", "go"}));
}

TEST_F(CommandTableTest, EveryMessageTheMainDialogsWorkersPostHasItsHandler) {
    for (unsigned id : {WM_HOTEL_RATE, WM_SITE_SEARCH_DONE, WM_SITE_FIRST_RATE, WM_SITE_PAGE_DONE, WM_SITE_MESSAGE_BOX,
                        WM_SERVICE_REPLY, WM_SERVICE_GET_REPLY, WM_COMMAND, WM_EDIT_ENTER})
        EXPECT_TRUE(MainCommands().HasMessageHandler(id)) << id;
}

TEST_F(CommandTableTest, PagesKeepTheirPlaceInTheSheetAndTheirPointersGoWithThem) {
    view.CreatePage(Page::Rates);
    view.CreatePage(Page::WWW);
    view.CreatePage(Page::Map);
    EXPECT_EQ(dlg.GetPageIndex(Page::WWW), 1);
    EXPECT_EQ(dlg.GetPageIndex(Page::Book), -1);
    view.RemovePage(Page::WWW);
    EXPECT_EQ(dlg.GetPageIndex(Page::Map), 1);

    dlg.OnPageActivated(Page::Results);
    EXPECT_EQ(dlg.m_bResultsView, 1);
    dlg.OnPageActivated(Page::Map);  // another page: the last result page shown stays
    EXPECT_EQ(dlg.m_bResultsView, 1);
    dlg.OnPageActivated(Page::Rates);
    EXPECT_EQ(dlg.m_bResultsView, 0);

    int model = 0;
    dlg.m_pMapTab = reinterpret_cast<MapModel*>(&model);
    dlg.ClearPagePointer(Page::Map);
    EXPECT_EQ(dlg.m_pMapTab, nullptr);
}
