/*
 * Tests the main frame's layout and menu commands, then the notifying edit box and the resizing
 * property sheet, without a login or a service. The tests send sizes and events to real windows,
 * pump the event loop where the answer comes later, and compare positions, menu states and
 * recorded calls. Command handlers live in a table shared by the whole process, so a test that
 * changes it puts it back at its end. Windows are created with new and released with Destroy, and
 * a top-level window is deleted only during later event handling, which is why each test ends with
 * a short pump.
 */
#include "shell/ui/MainFrame.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/webview.h>

#include "foundation/ui/CustomEdit.h"
#include "foundation/ui/PropertySheetCustom.h"
#include "foundation/ui/WebBrowser2.h"
#include "platform/wx/UiTestSupport.h"
#include "shell/ui/Resources.h"

using namespace std::chrono_literals;

namespace {

// Loads the resources before the frame is built and gives it a start address, which the address
// box shows later. The caller owns the frame and has to end it with Destroy.
CMainFrame* MakeFrame() {
    rf::InitResourcesOnce();
    auto* f = new CMainFrame;
    f->PrepareControls("http://www.example.test/");
    return f;
}

}  // namespace

TEST(MainFrame, LayoutFollowsTheClientAreaAfterTheStartUp) {
    CMainFrame* f = MakeFrame();
    f->TabSheet()->AddPage(new wxPanel(f->TabSheet()), "Hotel Rates");
    f->Show();
    f->SetClientSize(1000, 700);
    rf::PumpFor(100ms);
    // While initialising only the banner and the sheet are placed.
    EXPECT_EQ(f->TabSheet()->GetPosition().y, 66);
    // From here on the full layout applies: the sheet's top moves from 66, right under the banner,
    // to 126, which makes room for the address box at 69.
    f->EndInitializing();
    f->SetClientSize(1000, 700);
    // Polled because the new size reaches the layout through events. Of the 700 height, 126 go
    // above the sheet and 25 below it: 700 - 126 - 25 = 549.
    ASSERT_TRUE(rf::PumpUntil([&] { return f->TabSheet()->GetRect() == wxRect(0, 126, 1000, 549); }, 3s))
        << f->TabSheet()->GetRect().x << "," << f->TabSheet()->GetRect().y << " "
        << f->TabSheet()->GetRect().width << "x" << f->TabSheet()->GetRect().height;
    EXPECT_EQ(f->Banner()->GetRect(), wxRect(0, 0, 1000, 66));
    EXPECT_EQ(f->AddressBox()->GetRect(), wxRect(53, 69, 177, 24));
    EXPECT_EQ(f->AddressBox()->GetValue(), "http://www.example.test/");
    // Smaller again: the sheet follows below the size it had when the start-up ended.
    f->SetClientSize(800, 560);
    // The same margins at the smaller size: 560 - 151 = 409.
    ASSERT_TRUE(rf::PumpUntil([&] { return f->TabSheet()->GetRect() == wxRect(0, 126, 800, 409); }, 3s))
        << f->TabSheet()->GetRect().width << "x" << f->TabSheet()->GetRect().height;
    // The minimum outer size.
    f->SetSize(300, 200);
    rf::PumpFor(50ms);
    // 300 x 200 was asked for, but the frame must not go below 760 x 530.
    EXPECT_GE(f->GetSize().GetWidth(), 760);
    EXPECT_GE(f->GetSize().GetHeight(), 530);
    f->Destroy();
    rf::PumpFor(20ms);
}

TEST(MainFrame, CommandsWithoutTheirHandlerStayDisabled) {
    CMainFrame* f = MakeFrame();
    EXPECT_FALSE(f->IsCommandEnabled(rf::ID_EXPORT_WEB_PAGE));
    EXPECT_TRUE(f->IsCommandEnabled(rf::ID_UPDATE_ALL_LOCATIONS));
    int runs = 0;
    // The handler refers to the local runs, so it has to be taken out of the shared table before
    // this test returns.
    CMainFrame::SetCommandHandler(rf::ID_CHANGE_PASSWORD, [&](CRoomfinchDlg&) { ++runs; });
    rf::MenuState guest;
    guest.demoUser = true;
    // Captures guest by reference, so changing demoUser below shows in the next query without
    // setting the source again.
    auto source = [&] { return guest; };
    f->SetMenuStateSource(source);
    EXPECT_FALSE(f->IsCommandEnabled(rf::ID_CHANGE_PASSWORD));  // greyed for the guest
    guest.demoUser = false;
    EXPECT_TRUE(f->IsCommandEnabled(rf::ID_CHANGE_PASSWORD));
    // The menu bar's own items are checked after this call, which brings them in line with the
    // current state.
    f->RefreshMenuState();
    EXPECT_TRUE(f->GetMenuBar()->IsEnabled(CMainFrame::ToWxId(rf::ID_CHANGE_PASSWORD)));
    EXPECT_FALSE(f->GetMenuBar()->IsEnabled(CMainFrame::ToWxId(rf::ID_EXPORT_WEB_PAGE)));
    wxCommandEvent cmd(wxEVT_MENU, CMainFrame::ToWxId(rf::ID_CHANGE_PASSWORD));
    f->ProcessWindowEvent(cmd);
    EXPECT_EQ(runs, 1);
    // Pruning by id, and the dynamic menus.
    f->DeleteMenuEntries({rf::ID_EDIT_HOTELS, rf::ID_GALILEO_SETTINGS});
    EXPECT_EQ(f->GetMenuBar()->FindItem(CMainFrame::ToWxId(rf::ID_EDIT_HOTELS)), nullptr);
    // Filling the menu replaces its placeholder and ticks the entry whose id is the second
    // argument. These entries are found by their plain ids, while the fixed commands go through
    // ToWxId.
    f->FillCurrencyMenu({{1224, "Euro (EUR)"}, {1225, "United States Dollars (USD)"}}, 1225);
    EXPECT_EQ(f->GetMenuBar()->FindItem(CMainFrame::ToWxId(rf::ID_CURRENCY_PLACEHOLDER)), nullptr);
    EXPECT_TRUE(f->GetMenuBar()->IsChecked(1225));
    EXPECT_FALSE(f->GetMenuBar()->IsChecked(1224));
    f->FillFavoritesMenu({{1124, "Local events"}});
    EXPECT_NE(f->GetMenuBar()->FindItem(1124), nullptr);
    // A null handler takes the command out again.
    CMainFrame::SetCommandHandler(rf::ID_CHANGE_PASSWORD, nullptr);
    f->Destroy();
    rf::PumpFor(20ms);
}

TEST(MainFrame, EveryMenuCommandReachesItsHandlerThroughTheWxIds) {
    const rf::CommandTable saved = rf::MainCommands();  // the process's table, as it was
    CMainFrame* f = MakeFrame();
    std::vector<int> ids, ran;
    for (const rf::MenuLine& l : rf::MainMenuLines())
        if (l.kind == rf::MenuLine::Item) ids.push_back(l.id);
    // Each handler keeps its own copy of id and adds it to ran, so ran shows which commands got
    // through and in what order.
    for (int id : ids) CMainFrame::SetCommandHandler(id, [&ran, id](CRoomfinchDlg&) { ran.push_back(id); });
    rf::MenuState state;
    state.ratesListRows = 1;
    f->SetMenuStateSource([&] { return state; });
    f->RefreshMenuState();
    // Sends the menu event even when the item is disabled, so it is the frame that has to hold
    // back a command that is off.
    auto press = [&](int id) {
        wxCommandEvent cmd(wxEVT_MENU, CMainFrame::ToWxId(id));
        f->ProcessWindowEvent(cmd);
    };
    std::vector<int> enabled;
    for (int id : ids) {
        ASSERT_NE(f->GetMenuBar()->FindItem(CMainFrame::ToWxId(id)), nullptr) << id;
        // The translation has to be reversible, and 32767 is the largest id that fits wx's signed
        // 16-bit range.
        EXPECT_EQ(CMainFrame::FromWxId(CMainFrame::ToWxId(id)), id);
        EXPECT_LT(CMainFrame::ToWxId(id), 32768) << id;
        if (f->GetMenuBar()->IsEnabled(CMainFrame::ToWxId(id))) enabled.push_back(id);
        press(id);
    }
    // The menus' own update keeps the Currency submenu on.
    for (size_t i = 0; i < f->GetMenuBar()->GetMenuCount(); ++i) f->GetMenuBar()->GetMenu(i)->UpdateUI(f);
    wxMenuItem* currency = nullptr;
    // Looks through the second menu; if it held several submenus, the last would be taken.
    for (wxMenuItem* item : f->GetMenuBar()->GetMenu(1)->GetMenuItems())
        if (item->IsSubMenu()) currency = item;
    ASSERT_NE(currency, nullptr);
    EXPECT_TRUE(currency->IsEnabled());
    // Only the guest may register; every other entry is on in this state and ran once.
    std::vector<int> expected = ids;
    std::erase(expected, int(rf::ID_REGISTER));
    // Vectors compare in order, so this also proves that each command ran once, in menu order, and
    // that the disabled one was not run.
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(enabled, expected);
    // The source reads state by reference, so the press below already sees a guest.
    state.demoUser = true;
    ran.clear();
    press(rf::ID_REGISTER);
    EXPECT_EQ(ran, std::vector<int>{rf::ID_REGISTER});

    // A page's button that happens to carry a command's id is not that command.
    CMainFrame::SetCommandHandler(rf::IDC_AMAZON, [&](CRoomfinchDlg&) { ran.push_back(rf::IDC_AMAZON); });
    auto* page = new wxPanel(f->TabSheet());
    f->TabSheet()->AddPage(page, "page");
    auto* button = new wxButton(page, rf::IDC_AMAZON, "b");
    // A button event climbs from the page to the frame. The handler is registered under the same
    // id, so ran would grow if the frame took the click for a menu command.
    wxCommandEvent click(wxEVT_BUTTON, rf::IDC_AMAZON);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    EXPECT_EQ(ran, std::vector<int>{rf::ID_REGISTER});

    // Puts back the whole table at once, dropping the handlers that refer to this test's locals.
    rf::MainCommands() = saved;
    f->Destroy();
    rf::PumpFor(20ms);
}

TEST(CustomEdit, EnterReleaseNotifiesTheParentOnce) {
    rf::InitResourcesOnce();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "edit");
    auto* edit = new CCustomEdit(frame, wxID_ANY);
    std::vector<unsigned> got;
    // Records what the edit box tells its parent, by message id.
    frame->Bind(RF_EVT_MESSAGE, [&](RfMessageEvent& e) { got.push_back(e.Msg().id); });
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = WXK_RETURN;
    edit->ProcessWindowEvent(up);
    EXPECT_TRUE(got.empty());  // m_nNotifyMessage 0: a plain edit box
    // With a message id set, releasing Enter notifies the parent; the release of 'A' that follows
    // must not, so one entry remains.
    edit->m_nNotifyMessage = static_cast<int>(rf::WM_EDIT_ENTER);
    edit->ProcessWindowEvent(up);
    wxKeyEvent other(wxEVT_KEY_UP);
    other.m_keyCode = 'A';
    edit->ProcessWindowEvent(other);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], rf::WM_EDIT_ENTER);
    frame->Destroy();
    rf::PumpFor(20ms);
}

TEST(PropertySheetCustom, PagesGrowAndButtonsMoveWithTheSheet) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "sheet", wxDefaultPosition, wxSize(800, 600));
    auto* panel = new wxPanel(frame);
    auto* sheet = new CPropertySheetCustom(panel, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
    auto* page = new wxPanel(sheet);
    sheet->AddPage(page, "one");
    auto* button = new wxButton(sheet, wxID_ANY, "b", wxPoint(300, 250), wxSize(60, 24));
    frame->Show();
    rf::PumpFor(100ms);
    // Takes the sheet's present 400 x 300 as its minimum and as the base for later changes, so it
    // is called after the window has been shown and settled.
    sheet->OnInitDialog();
    EXPECT_EQ(sheet->m_nMinWidth, 400);
    EXPECT_EQ(sheet->m_nMinHeight, 300);
    const wxSize page0 = page->GetSize();
    const wxPoint button0 = button->GetPosition();
    // The sheet grows by (100, 50): the page takes that as extra size, while the button keeps its
    // size and moves from (300, 250) to (400, 300).
    sheet->SetSize(500, 350);
    ASSERT_TRUE(rf::PumpUntil([&] { return page->GetSize() == page0 + wxSize(100, 50); }, 2s))
        << page->GetSize().x << "x" << page->GetSize().y;
    EXPECT_EQ(button->GetPosition(), button0 + wxPoint(100, 50));
    EXPECT_EQ(button->GetSize(), wxSize(60, 24));
    // A 0 x 0 size changes nothing; the next size applies the change from the last one.
    sheet->SetSize(0, 0);
    rf::PumpFor(30ms);
    EXPECT_EQ(button->GetPosition(), button0 + wxPoint(100, 50));
    // The last size that counted is still 500 x 350, so the change is zero. Measured from 0 x 0,
    // the button would be pushed on by (500, 350).
    sheet->SetSize(500, 350);
    rf::PumpFor(30ms);
    EXPECT_EQ(button->GetPosition(), button0 + wxPoint(100, 50));
    frame->Destroy();
    rf::PumpFor(20ms);
}
