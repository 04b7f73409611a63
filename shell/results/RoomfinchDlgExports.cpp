// The main dialog's exports of the search results: the input every writer reads, the writers run
// on files under the Saving Results window, and the File menu's export, View/Print and viewer
// commands.
#include <cctype>
#include <cstring>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "results/ExportLayouts.h"
#include "results/SelectOutputFile.h"
#include "shell/CommandTable.h"
#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/ExportCommands.h"
#include "shell/results/HotelRatesModel.h"

namespace rf {

namespace {

SavingResultsFactory& TheSavingResultsFactory() {
    // A static inside the function is made at the first call, so a factory can be set even while
    // other static objects are still being initialised.
    static SavingResultsFactory factory;
    return factory;
}

}  // namespace

void SetSavingResultsFactory(SavingResultsFactory factory) { TheSavingResultsFactory() = std::move(factory); }

std::unique_ptr<ExportProgress> OpenSavingResults() {
    // Null is a valid result: with no factory set, the exports run without a window and pass the
    // null pointer on to the writers.
    return TheSavingResultsFactory() ? TheSavingResultsFactory()() : nullptr;
}

std::string SafeFileNamePart(std::string name) {
    for (char& ch : name)
        if (ch == '/' || ch == '\0') ch = '-';
    return name;
}

void ReportOutcome(const CRoomfinchDlg& d, const std::string& path, const ExportOutcome& r) {
    // Only these two outcomes bring up a message; every other kind passes silently, so callers may
    // report each result without testing it first.
    if (r.kind != ExportOutcome::CannotOpen && r.kind != ExportOutcome::WriteFailed) return;
    if (!d.View()) return;
    std::string text = "The search results could not be saved to " + path;
    // The error is a system error number, and 0 means that none is known, so the brackets are left
    // out.
    if (r.error) text += std::string(" (") + std::strerror(r.error) + ")";
    text += ".";
    d.View()->ShowMessage(text, "Error Saving File", MessageButtons::Ok, MessageIcon::Error);
}

std::string DefaultExportName(const CRoomfinchDlg& d, const char* stem, const char* ext) {
    const CNameValue* location = d.LocationList.FindByInt("LocationID", d.m_nLocationID);
    // Without a known location the name is the stem alone, with neither dates nor extension.
    if (!location) return stem;
    // The parts are joined as stem, location, check-in, "to" and check-out, so exports of
    // different places or stays get different default names.
    std::string name = std::string(stem) + " " + SafeFileNamePart(location->Get("Name")) + " ";
    exportname::AppendDashed(name, d.m_CheckIn);
    name += " to ";
    exportname::AppendDashed(name, d.m_CheckOut);
    return name + ext;
}

}  // namespace rf

namespace {

constexpr int kIdOk = 1;

bool HasRole(const CNameValue& user, const char* role) { return user.GetInt(role) == 1; }

// A local file as an address of the Surf the Web page.
std::string FileUrl(const std::string& path) {
    static const char* kHex = "0123456789ABCDEF";
    std::string url = "file://";
    // The unsigned type matters: a plain char may be negative for bytes above 127, which isalnum
    // does not accept and which would index kHex out of range.
    for (unsigned char ch : path) {
        if (std::isalnum(ch) || std::strchr("/-._~", ch)) {
            url += static_cast<char>(ch);
        } else {
            // Each other byte becomes two hex digits, high half first: a space, 0x20, is written
            // as "%20". The slash is kept above so that the path keeps its folders.
            url += '%';
            url += kHex[ch >> 4];
            url += kHex[ch & 15];
        }
    }
    return url;
}

bool Succeeded(const rf::ExportOutcome& r) { return r.kind == rf::ExportOutcome::Written; }

}  // namespace

// Gathers what the writers need in one place, so that they need not reach into the dialog. The
// grid is taken by address and not copied, so the input is meant for use at once, while the
// side-by-side page still exists. Without that page the rows and sites stay empty and the rest is
// still filled.
rf::ExportInput CRoomfinchDlg::MakeExportInput() const {
    rf::ExportInput in;
    if (const HotelRatesModel* page = m_pRatesTab) {
        in.grid = &page->m_List;
        in.pageNights = page->m_nNights;
        const int rows = page->m_List.RowCount();
        in.rows.reserve(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            const int id = static_cast<int>(page->m_List.ItemData(r));
            // A row without a hotel id, or with one that has no result, is still entered with null
            // pointers. The rows thus keep the grid's order and count, and a writer has to test
            // the pointers.
            const HotelResult* result = id ? ResultTable.Find(id) : nullptr;
            const CNameValue* hotel = result ? HotelMap.Lookup(rf::FormatInt(id)) : nullptr;
            in.rows.push_back({result, hotel, r});
        }
        for (int k = 0; k < page->m_nSiteColumns; ++k) {
            const std::string key = rf::FormatInt(k);
            // Stopping at the first missing slot keeps an entry's position equal to its slot
            // number. For the same reason a slot whose site is unknown is entered with an empty
            // name.
            if (!SlotSites.Exists(key)) break;
            const int id = SlotSites.GetInt(key);
            const CNameValue* site = TravelSites.FindByInt("TravelSiteID", id);
            in.sites.push_back({id, site ? site->Get("Name") : std::string()});
        }
    }
    if (const CNameValue* location = LocationList.FindByInt("LocationID", m_nLocationID))
        in.locationName = location->Get("Name");
    in.checkIn = m_CheckIn;
    in.checkOut = m_CheckOut;
    in.searchTime = m_SearchTime;
    // Before a search has set its own number of nights, the page's number stands in.
    in.searchNights = m_nSearchNights > 0 ? m_nSearchNights : in.pageNights;
    in.adults = m_nSearchAdults;
    in.aaa = m_bSearchAAA != 0;
    in.senior = m_bSearchSenior != 0;
    in.amex = m_bSearchAmex != 0;
    in.corporate = m_bSearchCorporate != 0;
    in.quickSearch = m_bSearchQuickSearch != 0;
    in.currency = CurrencySymbol();
    in.automationRun = m_bAutomationRun != 0;
    in.folder = m_strFolder;
    // With a view the time comes from its timers, in milliseconds and cut to whole seconds; only
    // without one is the system clock read.
    in.now = m_pView ? static_cast<std::time_t>(m_pView->Timers().NowMs() / 1000) : std::time(nullptr);
    return in;
}

rf::ExportOutcome CRoomfinchDlg::WriteResultsCsv(const std::string& path, int exportFormat) {
    const rf::ExportInput in = MakeExportInput();
    // Tested before the window opens, so an export with nothing in it shows no window and leaves
    // the file alone.
    if (!rf::HasExportContent(in)) return {};
    // The window belongs to this function and closes on return, after the whole file has been
    // written; the writer only borrows the pointer.
    const std::unique_ptr<rf::ExportProgress> progress = rf::OpenSavingResults();
    return rf::ExportToFile(in, path, [&](rf::ExportSink& sink) {
        return rf::WriteResultsCsv(in, exportFormat, sink, progress.get());
    });
}

rf::ExportOutcome CRoomfinchDlg::WriteResultsHtml(const std::string& path, int exportFormat) {
    const rf::ExportInput in = MakeExportInput();
    if (!rf::HasExportContent(in)) return {};
    const std::unique_ptr<rf::ExportProgress> progress = rf::OpenSavingResults();
    return rf::ExportToFile(in, path, [&](rf::ExportSink& sink) {
        return rf::WriteResultsHtml(in, exportFormat, sink, progress.get());
    });
}

rf::ExportOutcome CRoomfinchDlg::WriteResultsGridHtml(const std::string& path) {
    rf::ExportInput in = MakeExportInput();
    in.automationRun = false;  // the page is always written anew
    // Unlike the two writers above, this one makes no test for content and opens no window.
    return rf::ExportToFile(in, path, [&](rf::ExportSink& sink) { return rf::WriteResultsGridHtml(in, sink); }, false);
}

void CRoomfinchDlg::OnExportExcel() {
    // Either role is enough for the full CSV export with its choice of format.
    if (!HasRole(UserInfo, "Hotelier") && !HasRole(UserInfo, "AllowFullMarketSearches")) {
        OnExportOrbitzUser();  // the OrbitzUser's own export (shell/results/RoomfinchDlgRoleExports.cpp)
        return;
    }
    rf::SelectOutputFileModel model;
    model.m_strFolder = m_strFolder;
    model.m_bHtml = 0;
    if (rf::RunDialog(model) != kIdOk) return;
    const std::string path = model.m_strFileName;
    const rf::ExportOutcome r = WriteResultsCsv(path, model.m_nExportFormat);
    rf::ReportOutcome(*this, path, r);
    // A file that was not written is never opened, even if the user asked for it.
    if (!Succeeded(r) || !model.m_bOpenAfterSave) return;
    const std::string target = path.find(' ') != std::string::npos ? "\"" + path + "\"" : path;
    if (!rf::ViewExportedFile(target, ".csv") && m_pView) {
        m_pView->ShowMessage("There was a problem opening the file " + target + ".  Please verify the file name and try again.",
                             "Error Opening File", rf::MessageButtons::Ok, rf::MessageIcon::Error);
    }
}

void CRoomfinchDlg::OnExportWebPage() {
    if (HasRole(UserInfo, "Hotelier") || HasRole(UserInfo, "AllowFullMarketSearches")) {
        rf::SelectOutputFileModel model;
        model.m_strFolder = m_strFolder;
        model.m_bHtml = 1;
        if (rf::RunDialog(model) != kIdOk) return;
        const std::string path = model.m_strFileName;
        const rf::ExportOutcome r = WriteResultsHtml(path, model.m_nExportFormat);
        rf::ReportOutcome(*this, path, r);
        if (Succeeded(r) && model.m_bOpenAfterSave) ShowInSurfTab(FileUrl(path));
        return;
    }
    // Users with neither role get a plain save dialog and the page of the grid, without a choice
    // of format and without opening it afterwards.
    rf::FileDialogModel dialog;
    dialog.save = true;
    dialog.title = "Select file to export search results to...";
    dialog.wildcard = "HTML files (*.html)|*.html";
    dialog.defaultExtension = ".html";
    dialog.folder = m_strFolder;
    dialog.fileName = rf::DefaultExportName(*this, "Roomfinch Search Results", ".html");
    if (rf::RunDialog(dialog) != kIdOk) return;
    rf::ReportOutcome(*this, dialog.path, WriteResultsGridHtml(dialog.path));
}

void CRoomfinchDlg::OnViewPrintResults() {
    std::string path;
    rf::ExportOutcome r;
    // Here only the Hotelier role gets the dialog, whereas AllowFullMarketSearches also counts for
    // the Web page export. Everyone else gets the grid's page at once, under a file name that
    // NextViewPrintPage supplies.
    if (HasRole(UserInfo, "Hotelier")) {
        rf::SelectOutputFileModel model;
        model.m_strFolder = m_strFolder;
        model.m_bHtml = 1;
        // The page is shown after every successful write anyway, so the dialog's choice to open it
        // would have no effect.
        model.m_bHideOpenAfterSave = 1;
        if (rf::RunDialog(model) != kIdOk) return;
        path = model.m_strFileName;
        r = WriteResultsHtml(path, model.m_nExportFormat);
    } else {
        path = rf::NextViewPrintPage(m_strFolder);
        r = WriteResultsGridHtml(path);
    }
    rf::ReportOutcome(*this, path, r);
    // Only a page that was written is shown (never a missing file).
    if (Succeeded(r)) ShowInSurfTab(FileUrl(path));
}

void CRoomfinchDlg::OnViewExportedCsv() {
    rf::FileDialogModel dialog;
    dialog.title = "Select an Excel file to view...";
    dialog.wildcard = "Excel files (*.csv)|*.csv";
    dialog.defaultExtension = ".csv";
    dialog.folder = m_strFolder;
    if (rf::RunDialog(dialog) != kIdOk) return;
    const std::string target = dialog.path.find(' ') != std::string::npos ? "\"" + dialog.path + "\"" : dialog.path;
    // A CSV file goes to a viewer outside the tabs, so a failed start has to be reported here.
    if (!rf::ViewExportedFile(target, ".csv") && m_pView) {
        m_pView->ShowMessage("There was a problem opening the file " + target + ".  Please verify the file name and try again.",
                             "Error Opening File", rf::MessageButtons::Ok, rf::MessageIcon::Error);
    }
}

void CRoomfinchDlg::OnViewExportedHtml() {
    rf::FileDialogModel dialog;
    dialog.title = "Select a Web Page to view...";
    dialog.wildcard = "Web Pages (*.html)|*.html";
    dialog.defaultExtension = ".html";
    dialog.folder = m_strFolder;
    if (rf::RunDialog(dialog) != kIdOk) return;
    // Escaping the path matters here because the user may pick any file, including one with spaces
    // or a "#" in its name.
    ShowInSurfTab(FileUrl(dialog.path));
}

// The handlers capture nothing and receive the dialog as an argument, so the table's entries are
// not tied to the dialog that registered them.
void CRoomfinchDlg::RegisterExportHandlers(rf::CommandTable& table) {
    table.SetCommandHandler(rf::ID_EXPORT_EXCEL, [](CRoomfinchDlg& d) { d.OnExportExcel(); });
    table.SetCommandHandler(rf::ID_EXPORT_WEB_PAGE, [](CRoomfinchDlg& d) { d.OnExportWebPage(); });
    table.SetCommandHandler(rf::ID_VIEW_PRINT, [](CRoomfinchDlg& d) { d.OnViewPrintResults(); });
    table.SetCommandHandler(rf::ID_VIEW_EXPORTED_CSV, [](CRoomfinchDlg& d) { d.OnViewExportedCsv(); });
    table.SetCommandHandler(rf::ID_VIEW_EXPORTED_HTML, [](CRoomfinchDlg& d) { d.OnViewExportedHtml(); });
}
