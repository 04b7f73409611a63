// The export commands headless: View/Print's page numbering and its two ways, the web-page
// export's default name, a file that cannot be written, the viewers; and the export file's
// tail-replacing append on disk.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include "foundation/NameValue.h"
#include "platform/Folders.h"
#include "results/ExportLayouts.h"
#include "results/SelectOutputFile.h"
#include "shell/DialogRunner.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/ExportCommands.h"
#include "shell/results/HotelRatesModel.h"
#include "shell/results/WWWModel.h"
#include "tests/results/ExportFixture.h"
#include "tests/shell/results/RecordingPageView.h"

namespace {

// Binary mode keeps "\r\n" as it is on disk, so results can be compared with literals that spell
// it out. A file that cannot be opened reads as an empty string and then shows up as a failed
// comparison.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ExportCommands : public ::testing::Test {
protected:
    // The order of declaration matters: dlg is built on view and www on dlg, so view must come
    // first and is destroyed last.
    rf::RecordingView view;
    CRoomfinchDlg dlg{&view};
    WWWModel www{&dlg};
    rf::test::RecordingPageView page;
    std::vector<std::string> reported;
    std::string folder;

    void SetUp() override {
        ExportFixture::FixZone();
        // The tests append file names to this string without adding a separator.
        folder = rf::MakePrivateTempFolder();
        dlg.m_strFolder = folder;
        www.SetView(&page);
        www.m_fnReport = [this](const std::string& a) { reported.push_back(a); };
        dlg.m_pWWWTab = &www;
        AddLocation(7, "Las Vegas, NV");
        dlg.m_nLocationID = 7;
        dlg.m_CheckIn = ExportFixture::Date(2026, 3, 7);
        dlg.m_CheckOut = ExportFixture::Date(2026, 3, 9);
    }
    void TearDown() override {
        // The runners stay installed beyond a test body and several capture its locals by
        // reference. Clearing them here keeps a later test from calling into a frame that is gone.
        rf::SetDialogRunner<rf::FileDialogModel>({});
        rf::SetDialogRunner<rf::SelectOutputFileModel>({});
        rf::RemoveTree(folder);
    }
    void AddLocation(int id, const char* name) {
        auto location = std::make_unique<CNameValue>();
        location->SetInt("LocationID", id);
        location->Set("Name", name);
        dlg.LocationList.Add(std::move(location));
    }
};

TEST_F(ExportCommands, ViewPrintTakesTheFirstFreePageNumber) {
    // The unnamed stream is destroyed at the end of the statement, which closes the file, so "x"
    // is on disk before the command looks for a free number. With 1 and 2 taken, the page must
    // become number 3.
    std::ofstream(folder + "RoomfinchResults1.html") << "x";
    std::ofstream(folder + "RoomfinchResults2.html") << "y";
    dlg.OnViewPrintResults();
    const std::string page3 = folder + "RoomfinchResults3.html";
    EXPECT_TRUE(Read(page3).starts_with("<html>\r\n<head>\r\n<title> Roomfinch Search Results: Las Vegas, NV 3/7/2026"));
    // The taken pages must keep their content; the command may not overwrite them.
    EXPECT_EQ("x", Read(folder + "RoomfinchResults1.html"));
    ASSERT_FALSE(page.calls.empty());
    EXPECT_EQ("NavigateTwoStep file://" + page3, page.calls.front());
    // Loading the page is not enough: the command also has to bring the WWW tab to the front.
    EXPECT_NE(std::find(view.calls.begin(), view.calls.end(), "ActivatePage WWW"), view.calls.end());
}

// The hotelier chooses the layout; the dialog hides its "Open after file is saved" box.
TEST_F(ExportCommands, ViewPrintOfTheHotelierWritesTheChosenLayout) {
    // This flag alone sends the same command through the layout dialog; the test above leaves it
    // unset and needs no runner.
    dlg.UserInfo.SetInt("Hotelier", 1);
    // Neither 0 nor 1, so the check below also fails if the dialog was not shown at all.
    int hidden = -1;
    const std::string path = folder + "chosen page.html";
    rf::SetDialogRunner<rf::SelectOutputFileModel>([&](rf::SelectOutputFileModel& m) {
        hidden = m.m_bHideOpenAfterSave;
        EXPECT_EQ(1, m.m_bHtml);
        m.m_strFileName = path;
        m.m_nExportFormat = rf::kGroupByHotel;
        return 1;
    });
    dlg.OnViewPrintResults();
    EXPECT_EQ(1, hidden);
    // No grid: nothing written, nothing shown.
    EXPECT_TRUE(page.calls.empty());
    // 2 is Cancel, 1 in the runner above is OK.
    rf::SetDialogRunner<rf::SelectOutputFileModel>([](rf::SelectOutputFileModel&) { return 2; });
    dlg.OnViewPrintResults();
    EXPECT_TRUE(page.calls.empty());
}

TEST_F(ExportCommands, WebPageDefaultNames) {
    std::vector<std::string> proposed;
    rf::SetDialogRunner<rf::FileDialogModel>([&](rf::FileDialogModel& m) {
        EXPECT_TRUE(m.save);
        EXPECT_EQ(".html", m.defaultExtension);
        proposed.push_back(m.fileName);
        // Cancelling after noting the name lets the three exports run without writing a file.
        return 2;
    });
    dlg.OnExportWebPage();
    // The list is emptied first because the new entry reuses ID 7, and two entries with one ID
    // would leave it open which name is found. The slash in "Fort Worth/Dallas" would split the
    // file name into a folder and a file, so it is expected as a dash, just as 3/7/2026 becomes
    // 3-7-2026.
    dlg.LocationList.DeleteAll();
    AddLocation(7, "Fort Worth/Dallas");
    dlg.OnExportWebPage();
    // No location has ID 8, so there is no name to build on: the proposal falls back to the bare
    // title, without dates or extension.
    dlg.m_nLocationID = 8;
    dlg.OnExportWebPage();
    EXPECT_EQ((std::vector<std::string>{"Roomfinch Search Results Las Vegas, NV 3-7-2026 to 3-9-2026.html",
                                        "Roomfinch Search Results Fort Worth-Dallas 3-7-2026 to 3-9-2026.html",
                                        "Roomfinch Search Results"}),
              proposed);
}

TEST_F(ExportCommands, AFileThatCannotBeWrittenIsReported) {
    rf::SetDialogRunner<rf::FileDialogModel>([&](rf::FileDialogModel& m) {
        // The folder "missing" is not created by anyone, so opening the file for writing fails
        // even though the dialog ended with OK.
        m.path = folder + "missing/page.html";
        return 1;
    });
    dlg.OnExportWebPage();
    ASSERT_EQ(1u, view.messages.size());
    EXPECT_EQ("Error Saving File", view.messages[0].caption);
    EXPECT_NE(std::string::npos, view.messages[0].text.find(folder + "missing/page.html"));
}

TEST_F(ExportCommands, ViewersOpenTheChosenFile) {
    rf::SetDialogRunner<rf::FileDialogModel>([&](rf::FileDialogModel& m) {
        EXPECT_FALSE(m.save);
        m.path = folder + "a page#1.html";
        return 1;
    });
    dlg.OnViewExportedHtml();
    ASSERT_FALSE(page.calls.empty());
    // The blank becomes %20 and the # becomes %23; left as it is, # would start the fragment and
    // cut the path short. The slashes of the folder stay unescaped.
    EXPECT_EQ("NavigateTwoStep file://" + folder + "a%20page%231.html", page.calls.front());
}

// The sites come from the search's slots: a Website Filter change after the search moves no name.
TEST_F(ExportCommands, TheInputTakesTheSearchsSlots) {
    HotelRatesModel rates{&dlg};
    dlg.m_pRatesTab = &rates;
    rates.m_nSiteColumns = 2;
    // The list order is the reverse of the slot order, and Expedia is switched off. If the names
    // came from the list or from UseWebsite, the result would differ from the one expected below.
    for (auto [id, name, use] : {std::tuple{2, "Expedia", 0}, std::tuple{17, " Direct", 1}}) {
        auto site = std::make_unique<CNameValue>();
        site->SetInt("TravelSiteID", id);
        site->Set("Name", name);
        site->SetBool("UseWebsite", use);
        dlg.TravelSites.Add(std::move(site));
    }
    // Column 0 belongs to site 17 and column 1 to site 2.
    dlg.SlotSites.Set("0", "17");
    dlg.SlotSites.Set("1", "2");
    const rf::ExportInput in = dlg.MakeExportInput();
    // rates is a local while dlg belongs to the fixture and lives longer, so the pointer is taken
    // back before rates goes away.
    dlg.m_pRatesTab = nullptr;
    // Site 17 is stored as " Direct" but its heading reads "Hotel Website"; Expedia keeps its
    // column although its UseWebsite is 0.
    EXPECT_EQ((std::vector<std::string>{"Hotel Website", "Expedia"}), rf::SiteHeaderNames(in));
    EXPECT_EQ("Las Vegas, NV", in.locationName);
}

// On disk: the closing text is replaced only where the file ends with it, and an abandoned append
// gives it back.
TEST(ExportFileTail, ReplacedOnlyWhereItMatchesAndRestoredOnAbandon) {
    const std::string folder = rf::MakePrivateTempFolder();
    const std::string path = folder + "page.html";
    std::ofstream(path, std::ios::binary) << "<html>A</body>\r\n</html>";
    {
        rf::ExportFile f(path, rf::ExportFile::Mode::Append, folder);
        ASSERT_TRUE(f.Existed());
        // A tail that does not match must leave the file alone, so that the second, matching try
        // still finds its text at the end.
        EXPECT_FALSE(f.ReplaceTail("</table>\r\n</center>\r\n</body>\r\n</html>"));
        EXPECT_TRUE(f.ReplaceTail("</body>\r\n</html>"));
        f.Write("<br>B");
    }  // abandoned
    // The file can be compared only after the block: leaving it without Commit() is what drops
    // "<br>B" and puts the closing text back.
    EXPECT_EQ("<html>A</body>\r\n</html>", Read(path));
    {
        rf::ExportFile f(path, rf::ExportFile::Mode::Append, folder);
        EXPECT_TRUE(f.ReplaceTail("</body>\r\n</html>"));
        // ReplaceTail() has cut the file to "<html>A", so the new text must bring its own closing
        // tags; after Commit() they appear once.
        f.Write("<br>B</body>\r\n</html>");
        EXPECT_TRUE(f.Commit());
    }
    EXPECT_EQ("<html>A<br>B</body>\r\n</html>", Read(path));
    rf::RemoveTree(folder);
}

}  // namespace
