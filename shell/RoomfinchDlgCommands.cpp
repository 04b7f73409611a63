// The main window's own commands: the Currency and Favorites menus, the Help menu's pages, and
// the category buttons of the link bar. Every page they show goes to the Surf the Web page.
#include <string>

#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "foundation/NameValue.h"
#include "search/engines/EngineKit.h"
#include "shell/CommandTable.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/HotelRatesModel.h"

// Commands arrive here by id through the table that RegisterCommandHandlers fills, each handler
// being called on the dialog it is given. Most handlers only pick an address and hand it to
// ShowLinkInSurfTab, the one gate in front of the web page view. The two dynamic menus find their
// record by the MenuID that the menu builders stored in it, so the menus must be built before
// their commands can have an effect. Choosing a currency also changes UserInfo, which the pages
// then read.
void CRoomfinchDlg::OnCurrencyMenu(int id) {
    // Both old values must be read before UserInfo is overwritten below: the rate goes to
    // FillHotelList, the id unchecks the former entry.
    const double oldRate = UserInfo.GetDouble("CurrencyRate");
    const int oldId = UserInfo.GetInt("CurrencyMenuID");
    if (id == oldId) return;
    const CNameValue* currency = CurrencyList.FindByInt("MenuID", id);
    // An id without a record leaves the check marks and the chosen currency as they were.
    if (!currency) return;
    if (m_pShellWindow) {
        if (oldId > 0) m_pShellWindow->CheckCurrencyMenuEntry(oldId, false);
        m_pShellWindow->CheckCurrencyMenuEntry(id, true);
    }
    UserInfo.Set("CurrencyCode", currency->Get("CurrencyCode"));
    UserInfo.Set("CurrencyName", currency->Get("CurrencyName"));
    UserInfo.SetDouble("CurrencyRate", currency->GetDouble("ConversionRate"));
    UserInfo.SetInt("CurrencyMenuID", id);
    UpdateFilterButtonsOfPages();
    const double newRate = UserInfo.GetDouble("CurrencyRate");
    // A rate of zero or less on either side gives no usable ratio, so the list is then not
    // refilled.
    if (newRate > 0 && oldRate > 0 && m_pRatesTab)
        m_pRatesTab->FillHotelList(m_bWatchList != 0, &HotelierHotelList, newRate, oldRate);
}

void CRoomfinchDlg::OnFavoritesMenu(int id) {
    if (const CNameValue* favorite = FavoriteList.FindByInt("MenuID", id)) ShowLinkInSurfTab(favorite->Get("URL"));
}

void CRoomfinchDlg::ShowLinkInSurfTab(const std::string& url) {
    // An address without a web scheme, an empty one included, is dropped silently.
    if (rf::HasWebScheme(url)) ShowInSurfTab(url);
}

void CRoomfinchDlg::OnOnlineHelp() { ShowLinkInSurfTab(g_strHelpURL); }
void CRoomfinchDlg::OnSendFeedback() { ShowLinkInSurfTab(g_strFeedbackURL); }
void CRoomfinchDlg::OnServiceWebsite() { ShowLinkInSurfTab(rf::ServicePage("/")); }
void CRoomfinchDlg::OnTutorial() { ShowLinkInSurfTab(g_strTutorialURL); }
void CRoomfinchDlg::OnViewLicenseAgreement() {
    // Only the exact value 1 selects the commercial text; 0 or 2 gives the other one.
    ShowLinkInSurfTab(UserInfo.GetInt("Hotelier") == 1 ? g_strCommercialLicenseURL : g_strLicenseURL);
}
void CRoomfinchDlg::OnRegister() { ShowLinkInSurfTab(g_strRegisterURL); }

void CRoomfinchDlg::OnHotels() {
    // Hotels has no link of its own: it brings the rates page to the front.
    if (m_pView) m_pView->ActivatePage(rf::Page::Rates);
}
void CRoomfinchDlg::OnAirfare() { ShowLinkInSurfTab(m_strAirfareURL); }
void CRoomfinchDlg::OnRentalCars() { ShowLinkInSurfTab(m_strRentalCarsURL); }
void CRoomfinchDlg::OnCruises() { ShowLinkInSurfTab(m_strCruisesURL); }
void CRoomfinchDlg::OnVacations() { ShowLinkInSurfTab(m_strVacationsURL); }
void CRoomfinchDlg::OnPackages() { ShowLinkInSurfTab(m_strPackagesURL); }
void CRoomfinchDlg::OnGroups() { ShowLinkInSurfTab(m_strGroupsURL); }
void CRoomfinchDlg::OnAmazon() { ShowLinkInSurfTab(m_strBooksURL); }

void CRoomfinchDlg::RegisterCommandHandlers(rf::CommandTable& table) {
    // The last id, first + maximum - 1, is also the highest that BuildCurrencyMenu hands out.
    table.SetCommandRange(rf::ID_CURRENCY_FIRST, rf::ID_CURRENCY_FIRST + rf::MAX_DYNAMIC_MENU_ENTRIES - 1,
                          [](CRoomfinchDlg& d, int id) { d.OnCurrencyMenu(id); });
    table.SetCommandRange(rf::ID_FAVORITES_FIRST, rf::ID_FAVORITES_FIRST + rf::MAX_DYNAMIC_MENU_ENTRIES - 1,
                          [](CRoomfinchDlg& d, int id) { d.OnFavoritesMenu(id); });
    const struct {
        int id;
        void (CRoomfinchDlg::*handler)();
    } commands[] = {
        {rf::ID_ONLINE_HELP, &CRoomfinchDlg::OnOnlineHelp},
        {rf::ID_SEND_FEEDBACK, &CRoomfinchDlg::OnSendFeedback},
        {rf::ID_SERVICE_WEBSITE, &CRoomfinchDlg::OnServiceWebsite},
        {rf::ID_TUTORIAL, &CRoomfinchDlg::OnTutorial},
        {rf::ID_VIEW_LICENSE, &CRoomfinchDlg::OnViewLicenseAgreement},
        {rf::ID_REGISTER, &CRoomfinchDlg::OnRegister},
        {rf::IDC_HOTELS, &CRoomfinchDlg::OnHotels},
        {rf::IDC_AIRFARE, &CRoomfinchDlg::OnAirfare},
        {rf::IDC_RENTALCARS, &CRoomfinchDlg::OnRentalCars},
        {rf::IDC_CRUISES, &CRoomfinchDlg::OnCruises},
        {rf::IDC_VACATIONS, &CRoomfinchDlg::OnVacations},
        {rf::IDC_PACKAGES, &CRoomfinchDlg::OnPackages},
        {rf::IDC_GROUPS, &CRoomfinchDlg::OnGroups},
        {rf::IDC_AMAZON, &CRoomfinchDlg::OnAmazon},
    };
    // The lambda copies the member pointer, because the local array is gone once this method
    // returns.
    for (const auto& c : commands)
        table.SetCommandHandler(c.id, [handler = c.handler](CRoomfinchDlg& d) { (d.*handler)(); });
}
