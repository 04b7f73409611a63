#include "shell/results/ui/ExportWindows.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "foundation/ui/UiText.h"
#include "results/ui/SavingResultsDlg.h"
#include "shell/DialogRunner.h"
#include "shell/results/ExportCommands.h"
#include "shell/ui/ModelDialog.h"

namespace {

// Destroys the window when the export ends.
struct SavingResultsWindow final : rf::ExportProgress {
    CSavingResultsDlg* dlg;
    explicit SavingResultsWindow(CSavingResultsDlg* d) : dlg(d) {}
    ~SavingResultsWindow() override { dlg->Destroy(); }
    void SetRange(int lower, int upper) override { dlg->SetRange(lower, upper); }
    void SetPos(int pos) override { dlg->SetPos(pos); }
};

}  // namespace

namespace rf {

void RegisterExportWindows() {
    SetDialogRunner<FileDialogModel>([](FileDialogModel& m) {
        const long style = m.save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        wxFileDialog dialog(CModelDialog::DefaultParent(), FromBytes(m.title), FromBytes(m.folder), FromBytes(m.fileName),
                            FromBytes(m.wildcard), style);
        if (dialog.ShowModal() != wxID_OK) return 2;
        std::string path;
        // A path the file system names with characters outside Windows-1252 is refused, as the
        // Select Output File dialog refuses it.
        if (!ToBytesExact(dialog.GetPath(), path)) {
            wxMessageBox("The file name holds a character that cannot be used here.", "Roomfinch", wxOK | wxICON_ERROR,
                         CModelDialog::DefaultParent());
            return 2;
        }
        // The default extension when the name was given without one.
        const std::size_t slash = path.rfind('/');
        if (!m.defaultExtension.empty() && path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
            path += m.defaultExtension;
        m.path = path;
        return 1;
    });
    SetSavingResultsFactory([]() -> std::unique_ptr<ExportProgress> {
        wxWindow* main = CModelDialog::DefaultParent();
        return std::make_unique<SavingResultsWindow>(new CSavingResultsDlg(main, main));
    });
}

}  // namespace rf
