// The Select Output File dialog without its widgets (CSelectOutputFileDlg, template 189): the file
// and the layout of an export of the search results, and whether to open the file once written.
// The export commands set the caller's members, run the dialog and, on OK, write the file with the
// chosen ExportFormat themselves.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace rf {

// The export layouts, as the export writers number them.
enum ExportFormat : int {
    kGroupByHotel = 0,
    kGroupByWebsite = 1,
    kCondensedData = 2,
    kRawAverages = 3,
    kRawNightlyRates = 4,
    kByDateWebsitesAcross = 5,
    kByDateHotelsAcross = 6,
};

class SelectOutputFileModel {
public:
    enum : int { IDC_FILE_LABEL = 1179, IDC_FILE_NAME = 1162, IDC_BROWSE = 1163, IDC_FORMAT = 1188,
                 IDC_OPEN_AFTER_SAVE = 1205 };

    // The layouts in the order of the combo, each with its ExportFormat.
    struct Layout {
        const char* text;
        int format;
    };
    static const std::vector<Layout>& Layouts();

    std::string m_strFileName;
    std::string m_strFileLabel;
    int m_bOpenAfterSave = 1;
    int m_nExportFormat = kByDateHotelsAcross;
    int m_nSelectedLayout = -1;  // the combo's selection
    // Set by the caller.
    std::string m_strFolder;  // folder of the proposed name and first folder of the save dialog
    int m_bHtml = 1;
    int m_bHideOpenAfterSave = 0;

    // The label by the mode, and position 3 ("Group by Date: Hotels Across") selected.
    void OnInitDialog();

    // What Browse hands the save dialog.
    struct SaveRequest {
        std::string fileName;       // the proposed name, with the extension
        std::string defaultExtension;  // ".html" or ".csv"
        std::string wildcard;       // the file-type filter
        std::string title = "Select file to export search results to...";
        std::string folder;
    };
    // The proposal for the current name at `now`: the folder's "Roomfinch Pricing Data mm-dd-yyyy"
    // when the name is empty, else the name without any ".csv" or ".html"; then the mode's
    // extension.
    SaveRequest BrowseRequest(std::time_t now) const;
    // The user confirmed a path in the save dialog.
    void OnBrowseChosen(const std::string& path) { m_strFileName = path; }

    // Save: the layout's format taken; false (the dialog stays, the message shown and the focus on
    // the file name) when the name is empty.
    bool OnOK();
    static constexpr char kMissingCaption[] = "Missing file name";
    static constexpr char kMissingText[] = "You must supply an output file.";
};

}  // namespace rf
