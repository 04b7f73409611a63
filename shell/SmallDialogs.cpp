/*
 * Supplies the texts and the arithmetic behind three small dialogs. The network choice is held as
 * a combo index and converted to and from a connection count, with four connections as the
 * fallback in both directions. The tips form a ring: the opening handler brings the index into
 * range, the next and previous handlers wrap it, and the current tip is read by that index without
 * a further check. The About texts are worked out once, in the constructor, from the user record.
 */
#include "shell/SmallDialogs.h"

#include "foundation/NameValue.h"
#include "shell/Login.h"

namespace rf {

// The position in this list is the combo index, so its order must agree with IndexOfCount and
// CountOfIndex; a new choice means changing all three.
const std::vector<std::string>& NetworkConnectionsModel::Choices() {
    static const std::vector<std::string> choices = {"2 - slow modems", "4 - fast modems", "6 - cable or DSL",
                                                     "8 - T1 or faster"};
    return choices;
}

// Undoes CountOfIndex for the four offered counts. A count of 3 or 10 selects index 1, and
// converting that back gives 4, so the odd value does not survive a round trip.
int NetworkConnectionsModel::IndexOfCount(int maxSiteThreads) {
    switch (maxSiteThreads) {
        case 2:
            return 0;
        case 4:
            return 1;
        case 6:
            return 2;
        case 8:
            return 3;
        default:
            return 1;
    }
}

// Each step of the index adds two connections: index 3 gives 2 + 2 * 3 = 8. The range check also
// catches the initial m_nIndex of -1, which gives 4.
int NetworkConnectionsModel::CountOfIndex(int index) { return index >= 0 && index <= 3 ? 2 + 2 * index : 4; }

const std::vector<std::string>& TipsModel::Tips() {
    // kTipCount is a separate constant and must change together with this list, because CurrentTip
    // indexes it unchecked. Neighbouring literals with no comma between them join into one tip, so
    // a lost comma would shorten the list.
    static const std::vector<std::string> tips = {
        "See a step-by-step tutorial on how to use Roomfinch by choosing Tutorial from the Help menu.",
        "Check the \"Save login information\" checkbox on the login screen to avoid having to type your email and "
        "password each time you log in.",
        "Send comments, suggestions, bug reports or questions to the Roomfinch support team from the Help->Send "
        "Feedback menu option.",
        "Access the Roomfinch website, online help and tutorial from the Help menu.",
        "Hold your mouse over any button, control or column heading to see a tooltip describing its function.",
        "Look at the special events list in the Calendars dialog to see what's going on in the city you're planning a "
        "trip to.",
        "If a website is not responding, click its \"Refresh\" button on the progress window to try again.",
        "Click the \"Hide\" button on the progress window to hide the travel website details and see more of your "
        "screen.",
        "Press the Stop Searching button on the progress window to stop a search.",
        "The cheapest total price found for each hotel will be highlighted in yellow.",
        "Quickly see the cheapest price found for each hotel by looking at the Best Price column (highlighted in "
        "green).",
        "Quickly see the savings potential for each hotel by looking at the Savings Potential column (highlighted in "
        "blue).",
        "You can sort the results list in the Hotel Rates tab by clicking on the column you wish to sort by.  Click "
        "the column again to reverse sort the list.",
        "Click on a hotel in the summary list to see its details, including nightly charges, subtotal, taxes & fees, "
        "total and address.",
        "Click the Map button to see the location of the selected hotel on a website.",
        "Use the tabs to switch back and forth between open websites and the current hotel results.",
        "Click the Book It! button to visit the booking page of the selected hotel at the selected travel website.",
        "Double click a travel website in the details list to go directly to the booking page for the selected hotel "
        "through that travel website.",
        "Use the Hotel Filter to select exactly which hotels you want to see in your results.",
        "Use the Price Filter to select a price limit for your results.  Prices that are above the limit will appear "
        "in grey.",
        "Click the \"Hide hotels that exceed this limit\" button in the Price Filter dialog to hide hotels that "
        "completely exceed the price limit you set.",
        "Your current hotel and price filter settings are displayed above the results grid.",
        "You can change your password from the Options->Change Password menu option.",
        "You can change your personal information (name, email, address, etc.) from the Options->Change User "
        "Information menu option.",
        "Your current settings (window size and position, travel dates, current location, etc.) are saved each time "
        "you exit Roomfinch and restored the next time you start it.",
        "Use the Options->Network Connections menu option to set how many websites Roomfinch can access at the same "
        "time.  Increase the number if you have a fast network connection.",
        "You can run multiple copies of Roomfinch to compare different trips at the same time.  Use the File->Start "
        "Another Roomfinch Session menu option.",
        "Use the \"Web Browser\" tab to visit any website within Roomfinch.",
        "Click the Favorites button on the \"Web Browser\" tab or the Favorites menu to access a list of useful "
        "website links.",
    };
    return tips;
}

void TipsModel::OnInitDialog() {
    // Has to run before CurrentTip uses an index set from outside: a negative one would turn into
    // a huge offset when cast to size_t.
    if (m_nTipIndex < 0 || m_nTipIndex >= kTipCount) m_nTipIndex = 0;
}

// Tests only the upper end, so it relies on OnInitDialog: from -5 it would merely step to -4.
void TipsModel::OnNextTip() { m_nTipIndex = m_nTipIndex + 1 >= kTipCount ? 0 : m_nTipIndex + 1; }

void TipsModel::OnPreviousTip() { m_nTipIndex = m_nTipIndex - 1 < 0 ? kTipCount - 1 : m_nTipIndex - 1; }

TipsModel::ButtonRow TipsModel::LayoutButtons(int clientWidth) {
    // 267 is the width of the row: two 92-pixel buttons, the 75-pixel Close button and two gaps of
    // 4. A width of 400 gives x = 66 and buttons at 66, 162 and 258. Below 267 the row starts at a
    // negative x.
    const int x = (clientWidth - 267) / 2;
    return {x, x + 96, x + 192};
}

AboutModel::AboutModel(const CNameValue& user) {
    const bool hotelier = user.GetInt("Hotelier") == 1;
    m_strVersion = hotelier ? std::string("Roomfinch v") + kClientVersion + " (For Hoteliers)"
                            : std::string("Roomfinch Pro v") + kClientVersion;
    // The hotelier test comes first, so a record that also has DemoUser set still gets the
    // hotelier's thanks.
    if (hotelier)
        m_strGreeting = "Thank you for registering as an hotelier, " + user.Get("FirstName") + "!";
    else if (user.GetBool("DemoUser"))
        m_strGreeting = "You are logged in anonymously.";
    else
        m_strGreeting = "Thank you for registering, " + user.Get("FirstName") + "!";
}

}  // namespace rf
