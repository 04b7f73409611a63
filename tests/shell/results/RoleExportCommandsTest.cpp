// The role outputs' commands headless: the delimited-text command's role choice, its dialog and
// file; the OrbitzUser step of Export to Excel; a missing location and an unwritable path.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "foundation/NameValue.h"
#include "platform/Folders.h"
#include "shell/CommandTable.h"
#include "shell/DialogRunner.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/ExportCommands.h"
#include "shell/results/HotelRatesModel.h"
#include "shell/results/RoleExportCommands.h"
#include "tests/results/ExportFixture.h"

namespace {

// Runs the role-based exports on a dialog without a real window, and reads the written files back
// in binary so that line ends count. The fixture seeds one location, one site, one hotel and one
// two-night result, and swaps the save dialog for a runner that stores the request and answers
// with `chosen`. A test sets roles, calls a command or a writer, then checks the stored request,
// the file and the view's messages. Expected names, dates and prices derive from the seeds, so the
// two must change together.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A freshly opened stream is good even when the file is empty, so this tells a missing file from
// one without content.
bool Exists(const std::string& path) { return std::ifstream(path).good(); }

TEST(DelimitedTextExport, TheFirstRoleDecides) {
    // The first four rows give the precedence: Travelweb, Cendant, VegasCom, then AllowTextOutput.
    // The fifth shows that a role counts only with the value 1, since 2 selects nothing, and that
    // Hotelier and OrbitzUser have no writer here.
    struct Case {
        const char* roles;
        rf::DelimitedTextExport::Writer writer;
        const char* extension;
    } cases[] = {
        {"TravelwebAutomation=1|CendantUser=1|VegasComUser=1|AllowTextOutput=1", rf::DelimitedTextExport::Travelweb, ".txt"},
        {"CendantUser=1|VegasComUser=1", rf::DelimitedTextExport::Cendant, ".csv"},
        {"VegasComUser=1|AllowTextOutput=1", rf::DelimitedTextExport::VegasCom, ".txt"},
        {"AllowTextOutput=1", rf::DelimitedTextExport::NightlyRate, ".csv"},
        {"VegasComUser=2|Hotelier=1|OrbitzUser=1", rf::DelimitedTextExport::None, ""},
        {"", rf::DelimitedTextExport::None, ""},
    };
    for (const Case& c : cases) {
        CNameValue user;
        user.ParseAssignments(c.roles, '|');
        const rf::DelimitedTextExport e = rf::DelimitedTextExportFor(user);
        EXPECT_EQ(c.writer, e.writer) << c.roles;
        // Compares the characters, not the pointers; a null extension would fail against the empty
        // string expected for None.
        EXPECT_STREQ(c.extension, e.extension) << c.roles;
    }
}

class RoleExportCommands : public ::testing::Test {
protected:
    rf::RecordingView view;
    // Takes the view's address, and `rates` below takes this dialog's, so the declaration order
    // has to stay.
    CRoomfinchDlg dlg{&view};
    HotelRatesModel rates{&dlg};
    std::string folder;
    std::vector<rf::FileDialogModel> dialogs;
    std::string chosen;  // the path the save dialog gives; empty: cancelled

    void SetUp() override {
        ExportFixture::FixZone();
        folder = rf::MakePrivateTempFolder();
        dlg.m_strFolder = folder;
        auto location = std::make_unique<CNameValue>();
        location->SetInt("LocationID", 7);
        location->Set("Name", "Las Vegas, NV");
        dlg.LocationList.Add(std::move(location));
        // Must equal the LocationID of the record just listed; the export looks its name up by
        // this number.
        dlg.m_nLocationID = 7;
        dlg.m_CheckIn = ExportFixture::Date(2026, 3, 7);
        dlg.m_CheckOut = ExportFixture::Date(2026, 3, 9);
        dlg.m_SearchTime = ExportFixture::Date(2026, 3, 5);
        dlg.m_nSearchNights = 2;
        dlg.m_nDaysToCheckIn = 2;
        dlg.m_pRatesTab = &rates;
        rates.m_nNights = 2;
        rates.m_nSiteColumns = 1;
        auto site = std::make_unique<CNameValue>();
        site->SetInt("TravelSiteID", 17);
        site->Set("Name", "Expedia");
        dlg.TravelSites.Add(std::move(site));
        // Ties slot 0 to site 17, so the rates put in the result's slot 0 come out under
        // "Expedia".
        dlg.SlotSites.Set("0", "17");
        auto hotel = std::make_unique<CNameValue>();
        hotel->SetInt("HotelID", 101);
        hotel->Set("Name", "Desert Inn");
        dlg.HotelMap.Add(std::move(hotel));
        auto result = HotelResult::Make(101, 1, 2);
        result->nNights = 2;
        SiteRate& s = *result->Slot(0);
        s.pNightlyRates[0] = 80;
        // The second night, March 8: the text export is expected to print it as 03-08-2026,90.00.
        // The subtotal below is 80 + 90 = 170.
        s.pNightlyRates[1] = 90;
        s.dSubtotal = 170;
        s.dTotal = 187;
        dlg.ResultTable.Add(std::move(result));
        rates.m_List.AppendRow("Desert Inn", 101);
        // The key is the site's ID, a dash and the hotel's ID.
        dlg.AliasMap.Set("17-101", "Desert Inn");
        rf::SetDialogRunner<rf::FileDialogModel>([this](rf::FileDialogModel& m) {
            // Copied before the path is filled in, so the tests see the request just as the
            // command made it.
            dialogs.push_back(m);
            m.path = chosen;
            // The runner answers like a Windows dialog: 1 is OK, 2 is Cancel.
            return chosen.empty() ? 2 : 1;
        });
    }
    void TearDown() override {
        // `rates` is declared after `dlg` and so destroyed before it; the dialog must not keep its
        // address.
        dlg.m_pRatesTab = nullptr;
        // The runner captured this fixture and would outlive it otherwise.
        rf::SetDialogRunner<rf::FileDialogModel>({});
        rf::RemoveTree(folder);
    }
    void Roles(const char* roles) { dlg.UserInfo.ParseAssignments(roles, '|'); }
};

TEST_F(RoleExportCommands, DelimitedTextWritesTheRolesFile) {
    Roles("VegasComUser=1");
    chosen = folder + "vegas.txt";
    // The command table needs its handlers before Run can reach the export; the later calls go to
    // the dialog's method directly.
    rf::RegisterMainDialogHandlers();
    EXPECT_TRUE(rf::MainCommands().Run(rf::ID_EXPORT_DELIMITED, dlg, dlg.MenuStateNow()));
    ASSERT_EQ(1u, dialogs.size());
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ("Select file to export search results to...", dialogs[0].title);
    EXPECT_EQ("Text files (*.txt)|*.txt", dialogs[0].wildcard);
    EXPECT_EQ(folder, dialogs[0].folder);
    // The dates are written with dashes, since a slash cannot stand in a file name.
    EXPECT_EQ("Roomfinch Pricing Data Las Vegas, NV 3-7-2026 to 3-9-2026.txt", dialogs[0].fileName);
    const std::string text = Read(chosen);
    EXPECT_TRUE(text.starts_with("Expedia,")) << text;
    EXPECT_NE(std::string::npos, text.find(",Desert Inn,03-08-2026,90.00\r\n")) << text;

    // Cendant: the comma-separated name; a location that is not listed gives the bare name.
    Roles("VegasComUser=0|CendantUser=1");
    dlg.m_nLocationID = 8;
    // Cancels the dialog, so only the request is checked and no second file is expected.
    chosen.clear();
    dlg.OnExportDelimitedText();
    ASSERT_EQ(2u, dialogs.size());
    EXPECT_EQ("Text files (*.csv)|*.csv", dialogs[1].wildcard);
    EXPECT_EQ("Roomfinch Pricing Data", dialogs[1].fileName);

    // No role of the four: no dialog.
    Roles("CendantUser=0");
    dlg.OnExportDelimitedText();
    EXPECT_EQ(2u, dialogs.size());
}

// The OrbitzUser's Export to Excel: its own dialog and file, never opened afterwards.
TEST_F(RoleExportCommands, ExportToExcelOfTheOrbitzUser) {
    Roles("OrbitzUser=1");
    chosen = folder + "orbitz.txt";
    dlg.OnExportExcel();
    ASSERT_EQ(1u, dialogs.size());
    EXPECT_EQ("Excel files (*.txt)|*.txt", dialogs[0].wildcard);
    EXPECT_EQ(".txt", dialogs[0].defaultExtension);
    EXPECT_EQ("Roomfinch Pricing Data Las Vegas, NV 3-7-2026 to 3-9-2026.txt", dialogs[0].fileName);
    const std::string text = Read(chosen);
    EXPECT_TRUE(text.starts_with("03/05/2026,")) << text;
    // The last row ends in empty fields but still has its full line end.
    EXPECT_TRUE(text.ends_with(",,,,,\r\n")) << text;
    EXPECT_TRUE(view.messages.empty());
    // Without the role the text dialog no longer appears, so the count stays at one.
    Roles("OrbitzUser=0");
    dlg.OnExportExcel();
    EXPECT_EQ(1u, dialogs.size());
}

// A nameless location touches no file; an unwritable path is told, and the lock is free again
// for the next export.
TEST_F(RoleExportCommands, NamelessLocationAndUnwritablePath) {
    const std::string path = folder + "kept.csv";
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the writers run. A writer that opened the file too early would truncate it.
    std::ofstream(path, std::ios::binary) << "kept";
    dlg.LocationList.FindByInt("LocationID", 7)->Set("Name", "");
    for (auto write : {&CRoomfinchDlg::WriteOrbitzUserExport, &CRoomfinchDlg::WriteTravelwebExport,
                       &CRoomfinchDlg::WriteVegasComExport, &CRoomfinchDlg::WriteNightlyRateCsv,
                       &CRoomfinchDlg::WriteCendantExport})
        EXPECT_EQ(rf::ExportOutcome::Nothing, (dlg.*write)(path).kind);
    EXPECT_EQ("kept", Read(path));
    dlg.WriteCendantExport(folder + "absent.csv");
    EXPECT_FALSE(Exists(folder + "absent.csv"));

    dlg.LocationList.FindByInt("LocationID", 7)->Set("Name", "Las Vegas, NV");
    Roles("AllowTextOutput=1");
    // The folder "missing" is never made, so opening the file fails although role and location are
    // valid.
    chosen = folder + "missing/rates.csv";
    dlg.OnExportDelimitedText();
    ASSERT_EQ(1u, view.messages.size());
    EXPECT_EQ("Error Saving File", view.messages[0].caption);
    EXPECT_FALSE(Exists(folder + "Roomfinch.Semaphore"));
    // The same file that had to stay untouched is now overwritten, which proves that the failed
    // attempt left nothing blocking.
    EXPECT_EQ(rf::ExportOutcome::Written, dlg.WriteNightlyRateCsv(path).kind);
    EXPECT_TRUE(Read(path).starts_with("Expedia,")) << Read(path);
}

}  // namespace
