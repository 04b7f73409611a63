// The main dialog's role outputs: the OrbitzUser, Travelweb, VegasCom, nightly-rate and Cendant
// writers run on files, the OrbitzUser step of Export to Excel and the delimited-text command.
#include "foundation/NameValue.h"
#include "results/RoleExports.h"
#include "shell/CommandTable.h"
#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/ExportCommands.h"
#include "shell/results/RoleExportCommands.h"

namespace rf {

// The roles are tested in a fixed order and the first one equal to 1 decides, so a user with both
// TravelwebAutomation and AllowTextOutput gets the Travelweb writer. A role holding another
// number, such as 2, does not count. Writer, wildcard and extension travel together, so the save
// dialog offers the type that the chosen writer goes with.
DelimitedTextExport DelimitedTextExportFor(const CNameValue& user) {
    auto is = [&](const char* role) { return user.GetInt(role) == 1; };
    if (is("TravelwebAutomation")) return {DelimitedTextExport::Travelweb, "Text files (*.txt)|*.txt", ".txt"};
    if (is("CendantUser")) return {DelimitedTextExport::Cendant, "Text files (*.csv)|*.csv", ".csv"};
    if (is("VegasComUser")) return {DelimitedTextExport::VegasCom, "Text files (*.txt)|*.txt", ".txt"};
    // Tested last, so it decides only for a user who has none of the three roles above.
    if (is("AllowTextOutput")) return {DelimitedTextExport::NightlyRate, "Excel files (*.csv)|*.csv", ".csv"};
    return {};
}

}  // namespace rf

namespace {

constexpr int kIdOk = 1;
constexpr char kPricingDataStem[] = "Roomfinch Pricing Data";

// Holds the address of the dialog's AliasMap, not a copy, so the result must not outlive the
// dialog.
rf::RoleExportInput RoleInput(const CRoomfinchDlg& d) {
    return {&d.AliasMap, d.m_nDaysToCheckIn, d.m_bGalileoRD != 0};
}

// A role output written to the path; an empty grid still gives the file (empty, or the header).
template <class Write>
rf::ExportOutcome WriteRoleFile(const CRoomfinchDlg& d, const std::string& path, Write write) {
    // Both inputs are locals that the callback below captures by reference, so it may run only
    // while this function is still active.
    const rf::ExportInput in = d.MakeExportInput();
    const rf::RoleExportInput role = RoleInput(d);
    return rf::ExportToFile(in, path, [&](rf::ExportSink& sink) { return write(in, role, sink); }, false);
}

// The save dialog of the role exports, in the program folder; empty when cancelled.
std::string ChooseExportFile(const CRoomfinchDlg& d, const char* wildcard, const char* extension) {
    rf::FileDialogModel dialog;
    dialog.save = true;
    dialog.title = "Select file to export search results to...";
    dialog.wildcard = wildcard;
    dialog.defaultExtension = extension;
    dialog.folder = d.m_strFolder;
    dialog.fileName = rf::DefaultExportName(d, kPricingDataStem, extension);
    // Any result other than OK becomes an empty path, which both callers take as the signal to
    // stop without writing or reporting.
    if (rf::RunDialog(dialog) != kIdOk) return {};
    return dialog.path;
}

}  // namespace

// The rf:: in the lambda is needed: inside a member function the bare name would find this method,
// which takes a path, instead of the free writer.
rf::ExportOutcome CRoomfinchDlg::WriteOrbitzUserExport(const std::string& path) {
    return WriteRoleFile(*this, path, [](const rf::ExportInput& in, const rf::RoleExportInput& role, rf::ExportSink& s) {
        return rf::WriteOrbitzUserExport(in, role, s);
    });
}

rf::ExportOutcome CRoomfinchDlg::WriteTravelwebExport(const std::string& path) {
    return WriteRoleFile(*this, path, [](const rf::ExportInput& in, const rf::RoleExportInput& role, rf::ExportSink& s) {
        return rf::WriteTravelwebExport(in, role, s);
    });
}

// This writer takes no role input; the unnamed parameter is there because WriteRoleFile passes one
// to every callback.
rf::ExportOutcome CRoomfinchDlg::WriteVegasComExport(const std::string& path) {
    return WriteRoleFile(*this, path, [](const rf::ExportInput& in, const rf::RoleExportInput&, rf::ExportSink& s) {
        return rf::WriteVegasComExport(in, s);
    });
}

rf::ExportOutcome CRoomfinchDlg::WriteNightlyRateCsv(const std::string& path) {
    return WriteRoleFile(*this, path, [](const rf::ExportInput& in, const rf::RoleExportInput&, rf::ExportSink& s) {
        return rf::WriteNightlyRateCsv(in, s);
    });
}

rf::ExportOutcome CRoomfinchDlg::WriteCendantExport(const std::string& path) {
    return WriteRoleFile(*this, path, [](const rf::ExportInput& in, const rf::RoleExportInput& role, rf::ExportSink& s) {
        return rf::WriteCendantExport(in, role, s);
    });
}

void CRoomfinchDlg::OnExportOrbitzUser() {
    // Without the role the command ends here, with no save dialog and no report.
    if (UserInfo.GetInt("OrbitzUser") != 1) return;
    const std::string path = ChooseExportFile(*this, "Excel files (*.txt)|*.txt", ".txt");
    if (path.empty()) return;
    rf::ReportOutcome(*this, path, WriteOrbitzUserExport(path));  // not opened afterwards
}

void CRoomfinchDlg::OnExportDelimitedText() {
    const rf::DelimitedTextExport choice = rf::DelimitedTextExportFor(UserInfo);
    // Must come before the dialog, since without a writer there is no file type to offer.
    if (choice.writer == rf::DelimitedTextExport::None) return;
    const std::string path = ChooseExportFile(*this, choice.wildcard, choice.extension);
    if (path.empty()) return;
    rf::ExportOutcome r;
    switch (choice.writer) {
        case rf::DelimitedTextExport::Travelweb: r = WriteTravelwebExport(path); break;
        case rf::DelimitedTextExport::Cendant: r = WriteCendantExport(path); break;
        case rf::DelimitedTextExport::VegasCom: r = WriteVegasComExport(path); break;
        case rf::DelimitedTextExport::NightlyRate: r = WriteNightlyRateCsv(path); break;
        // Already ruled out by the test above; listed so that the switch names this value too.
        case rf::DelimitedTextExport::None: return;
    }
    rf::ReportOutcome(*this, path, r);
}

// Binds the delimited-text command only; OnExportOrbitzUser gets no command here.
void CRoomfinchDlg::RegisterRoleExportHandlers(rf::CommandTable& table) {
    table.SetCommandHandler(rf::ID_EXPORT_DELIMITED, [](CRoomfinchDlg& d) { d.OnExportDelimitedText(); });
}
