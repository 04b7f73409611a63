// The small dialogs of the main window without their widgets: Network Connections
// (CNetworkConnectionsDlg, dialog 151), the tips (CTipsDlg, 157), About (CAboutDlg, 100) and the
// "updating" window's texts (CUpdatingDlg, 188). The wx dialogs in shell/ui draw these models.
#pragma once

#include <string>
#include <vector>

class CNameValue;

namespace rf {

class NetworkConnectionsModel {
public:
    enum : int { IDC_CONNECTIONS = 1058 };
    static constexpr char kText[] =
        "Select the maximum number of connections to use while performing searches.  Modem users should select 2 "
        "or 4, while users with faster connections can use more.";
    // "2 - slow modems", "4 - fast modems", "6 - cable or DSL", "8 - T1 or faster".
    static const std::vector<std::string>& Choices();
    // 2, 4, 6, 8 -> 0..3; any other count -> 1.
    static int IndexOfCount(int maxSiteThreads);
    // 0..3 -> 2, 4, 6, 8; any other index -> 4.
    static int CountOfIndex(int index);

    int m_nIndex = -1;  // the combo's selection
};

class TipsModel {
public:
    enum : int { IDC_TIP = 1074, IDC_SHOW_TIPS = 1073, IDC_NEXT_TIP = 1027, IDC_PREVIOUS_TIP = 1028 };
    static constexpr int kTipCount = 29;
    static const std::vector<std::string>& Tips();

    int m_nTipIndex = 0;  // 0..28 once the dialog is open
    int m_bShowTips = 1;  // "Show tips each time Roomfinch starts"

    // An index outside 0..28 becomes 0.
    void OnInitDialog();
    void OnNextTip();      // after 28 back to 0
    void OnPreviousTip();  // below 0 to 28
    const std::string& CurrentTip() const { return Tips()[static_cast<std::size_t>(m_nTipIndex)]; }

    // The button row of the dialog in the layout's pixels: PreviousTip, NextTip and Close side by side
    // from x = (clientWidth - 267) / 2.
    struct ButtonRow {
        int previousX, nextX, closeX;
    };
    static ButtonRow LayoutButtons(int clientWidth);
    static constexpr int kTipButtonWidth = 92, kCloseButtonWidth = 75, kButtonHeight = 22;
};

class AboutModel {
public:
    enum : int { IDC_VERSION = 1033, IDC_GREETING = 1032 };
    explicit AboutModel(const CNameValue& userInfo);
    // "Roomfinch v2.75 (For Hoteliers)" for a hotelier, else "Roomfinch Pro v2.75".
    std::string m_strVersion;
    // By role: the hotelier's thanks, the guest's "You are logged in anonymously.", else the thanks.
    std::string m_strGreeting;
    static constexpr char kOkTip[] = "Thank you for using Roomfinch";
};

// The "updating" window shown while a restarted program logs in from its auto-login file.
inline constexpr char kUpdatingTitle[] = "Updating Roomfinch";
inline constexpr char kUpdatingText[] = "Please wait while Roomfinch restarts...";

}  // namespace rf
