// CRoomfinchDlg: the Galileo options' dialog.
#include "search/GalileoSettingsModel.h"
#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlg.h"

// Works on a copy: the members go into the model, the dialog edits that, and only IDOK copies them
// back. Any other result returns first and leaves every member as it was. The five flags are
// reduced to 0 or 1 in both directions.
void CRoomfinchDlg::OnGalileoSettings() {
    rf::GalileoSettingsModel model;
    model.m_bAAA = m_bGalileoAAA ? 1 : 0;
    model.m_bCUX = m_bGalileoCUX ? 1 : 0;
    model.m_bTHR = m_bGalileoTHR ? 1 : 0;
    model.m_bWEBHTL = m_bGalileoWEBHTL ? 1 : 0;
    model.m_bRoomDescriptions = m_bGalileoRD ? 1 : 0;
    model.m_nSearchRadius = m_nGalileoRadius;
    model.m_nConcurrency = m_nGalileoConcurrent;
    if (rf::RunDialog(model) != rf::GalileoSettingsModel::IDOK) return;
    m_bGalileoAAA = model.m_bAAA ? 1 : 0;
    m_bGalileoCUX = model.m_bCUX ? 1 : 0;
    m_bGalileoTHR = model.m_bTHR ? 1 : 0;
    m_bGalileoWEBHTL = model.m_bWEBHTL ? 1 : 0;
    m_bGalileoRD = model.m_bRoomDescriptions ? 1 : 0;
    m_nGalileoRadius = model.m_nSearchRadius;
    m_nGalileoConcurrent = model.m_nConcurrency;
}
