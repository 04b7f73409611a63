// The Galileo Settings dialog without its window: the lists' entries of the values, and the main
// dialog's command, which copies its options in and, on Ok only, back.
#include <gtest/gtest.h>

#include "search/GalileoSettingsModel.h"
#include "shell/DialogRunner.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"

using namespace rf;

namespace {

// Installs a runner for this dialog type and, at the end of the scope, replaces it with an empty
// one. The earlier runner is not restored, so two of these must not be nested.
struct ScopedGalileoRunner {
    explicit ScopedGalileoRunner(DialogRunner<GalileoSettingsModel> runner) {
        SetDialogRunner<GalileoSettingsModel>(std::move(runner));
    }
    ~ScopedGalileoRunner() { SetDialogRunner<GalileoSettingsModel>({}); }
};

}  // namespace

// Each case goes from value to list index and back. For example, concurrency 7 and radius 12 are
// in neither list, so both show index 4, and Ok then stores 5 and 25.
TEST(GalileoSettings, ValuesOutsideTheListsShowAndStoreAsTheirDefaultEntries) {
    struct Case {
        int concurrency, radius;
        int concurrencyIndex, radiusIndex;
        int storedConcurrency, storedRadius;
    } cases[] = {
        {1, 5, 0, 0, 1, 5},       {2, 10, 1, 1, 2, 10},  {4, 20, 3, 3, 4, 20},
        {10, 25, 5, 4, 10, 25},   {5, 15, 4, 2, 5, 15},  {7, 12, 4, 4, 5, 25},  // from the command line
        {0, 0, 4, 4, 5, 25},      {-3, 100, 4, 4, 5, 25},
    };
    for (const Case& c : cases) {
        GalileoSettingsModel m;
        m.m_nConcurrency = c.concurrency;
        m.m_nSearchRadius = c.radius;
        m.OnInitDialog();
        EXPECT_EQ(m.m_nConcurrencyIndex, c.concurrencyIndex) << c.concurrency;
        EXPECT_EQ(m.m_nRadiusIndex, c.radiusIndex) << c.radius;
        EXPECT_EQ(GalileoSettingsModel::ConcurrencyChoices()[m.m_nConcurrencyIndex], std::to_string(c.storedConcurrency));
        EXPECT_EQ(GalileoSettingsModel::RadiusChoices()[m.m_nRadiusIndex], std::to_string(c.storedRadius));
        m.OnOK();
        EXPECT_EQ(m.m_nConcurrency, c.storedConcurrency) << c.concurrency;
        EXPECT_EQ(m.m_nSearchRadius, c.storedRadius) << c.radius;
    }
    // An index no list holds (nothing chosen) stores the default entries.
    GalileoSettingsModel none;
    // OnInitDialog is not called here, so the indices are still those of a new model.
    none.OnOK();
    EXPECT_EQ(none.m_nConcurrency, 5);
    EXPECT_EQ(none.m_nSearchRadius, 25);
}

TEST(GalileoSettings, OkCopiesTheOptionsBackAndCancelLeavesThemAsTheyWere) {
    RecordingView view;
    CRoomfinchDlg dlg(&view);
    dlg.m_bGalileoAAA = 1;
    dlg.m_bGalileoTHR = 0;
    dlg.m_bGalileoRD = 1;
    dlg.m_nGalileoConcurrent = 7;
    dlg.m_nGalileoRadius = 10;

    // The runner captures this by reference, so the same runner can play Cancel first and Ok
    // later. It is declared before the runner so that it outlives it.
    int result = GalileoSettingsModel::IDOK;
    GalileoSettingsModel seen;
    ScopedGalileoRunner runner([&](GalileoSettingsModel& m) {
        // The copy is taken before OnInitDialog and the edits, so it shows exactly what the
        // command passed in, such as the unlisted concurrency 7.
        seen = m;
        m.OnInitDialog();  // as the window does
        m.m_bAAA = 0;
        m.m_bTHR = 1;
        m.m_bWEBHTL = 1;
        m.m_bRoomDescriptions = 0;
        m.m_nRadiusIndex = 3;
        // This runs for Cancel too, so the model holds changed values both times and only the
        // returned code decides whether they reach the main dialog.
        m.OnOK();
        return result;
    });

    result = 2;  // Cancel
    dlg.OnGalileoSettings();
    EXPECT_EQ(seen.m_bAAA, 1);
    EXPECT_EQ(seen.m_bRoomDescriptions, 1);
    EXPECT_EQ(seen.m_nConcurrency, 7);
    EXPECT_EQ(seen.m_nSearchRadius, 10);
    EXPECT_EQ(dlg.m_bGalileoAAA, 1);
    EXPECT_EQ(dlg.m_bGalileoTHR, 0);
    EXPECT_EQ(dlg.m_bGalileoWEBHTL, 0);
    EXPECT_EQ(dlg.m_bGalileoRD, 1);
    EXPECT_EQ(dlg.m_nGalileoConcurrent, 7);
    EXPECT_EQ(dlg.m_nGalileoRadius, 10);

    result = GalileoSettingsModel::IDOK;
    dlg.OnGalileoSettings();
    EXPECT_EQ(dlg.m_bGalileoAAA, 0);
    EXPECT_EQ(dlg.m_bGalileoTHR, 1);
    EXPECT_EQ(dlg.m_bGalileoWEBHTL, 1);
    EXPECT_EQ(dlg.m_bGalileoRD, 0);
    EXPECT_EQ(dlg.m_nGalileoConcurrent, 5);  // 7 showed as "5"
    // Index 3 of the radius list is 20.
    EXPECT_EQ(dlg.m_nGalileoRadius, 20);
}
