// The Galileo Settings dialog (CGalileoSettingsDlg, template 215) without its window: the options
// it shows and the mapping between their values and the entries of its two lists. The main window
// sets the values, shows the dialog (shell/search/ui/GalileoSettingsDlg.h draws this model) and,
// when it ends with Ok, copies them back.
#pragma once

#include <string>
#include <vector>

namespace rf {

class GalileoSettingsModel {
public:
    enum : int {
        IDD = 215,
        IDC_ROOM_DESCRIPTIONS = 1230,
        IDC_AAA = 1124,
        IDC_CUX = 1125,
        IDC_THR = 1126,
        IDC_WEBHTL = 1127,
        IDC_SEARCH_RADIUS = 1246,
        IDC_CONCURRENCY = 1247,
    };
    static constexpr int IDOK = 1;

    // "1", "2", "3", "4", "5", "10" and "5", "10", "15", "20", "25", in the lists' order.
    static const std::vector<std::string>& ConcurrencyChoices();
    static const std::vector<std::string>& RadiusChoices();
    // A value's entry: 1, 2, 3, 4 and 10 their own, any other (5 included) the entry "5"; 5, 10, 15
    // and 20 their own, any other the entry "25".
    static int ConcurrencyIndexOf(int concurrency);
    static int RadiusIndexOf(int radius);
    // An entry's value, the other way round (an index outside the list gives 5 and 25).
    static int ConcurrencyOfIndex(int index);
    static int RadiusOfIndex(int index);

    // The dialog's start: the two indexes from the values.
    void OnInitDialog();
    // Ok: the values from the indexes (the check boxes' values are taken as they are).
    void OnOK();

    int m_bAAA = 0;
    int m_bCUX = 0;
    int m_bRoomDescriptions = 0;
    int m_bTHR = 0;
    int m_bWEBHTL = 0;
    int m_nConcurrencyIndex = -1;
    int m_nRadiusIndex = -1;
    int m_nConcurrency = 0;   // 1, 2, 3, 4, 5 or 10 once confirmed
    int m_nSearchRadius = 0;  // 5, 10, 15, 20 or 25 once confirmed
};

}  // namespace rf
