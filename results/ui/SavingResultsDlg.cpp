/*
 * Shows a small progress window from its constructor while a caller does long work. The caller
 * sets the bounds with SetRange and then reports with SetPos, which counts from the lower bound.
 * Each step ends in Repaint, whose Update draws at once without waiting for the event loop.
 */
#include "results/ui/SavingResultsDlg.h"

#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "foundation/ui/UiScale.h"

CSavingResultsDlg::CSavingResultsDlg(wxWindow* parent, wxWindow* centreOn)
    : wxDialog(parent, wxID_ANY, "Saving Results...", wxDefaultPosition, wxDefaultSize, wxCAPTION) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(this, wxID_ANY, "Please wait while Roomfinch saves your results...", wxDefaultPosition,
                                  wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    sizer->Add(text, 0, wxALL | wxEXPAND, 10);
    m_pProgress = new wxGauge(this, 1053, 100, wxDefaultPosition, wxSize(rf::ScaleWidth(220), -1));
    sizer->Add(m_pProgress, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
    SetSizerAndFit(sizer);
    // Enter and Escape do nothing: only the writer ends this window.
    SetEscapeId(wxID_NONE);
    SetAffirmativeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& e) {
        const int key = e.GetKeyCode();
        if (key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER) return;
        e.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& e) {
        // Veto is allowed only when CanVeto is true.
        if (e.CanVeto()) e.Veto();
    });
    if (centreOn) {
        const wxRect main = centreOn->GetScreenRect();
        const wxSize size = GetSize();
        Move(main.x + (main.width - size.x) / 2, main.y + (main.height - size.y) / 2);
    }
    Show();
    Repaint();
}

void CSavingResultsDlg::SetRange(int lower, int upper) {
    // The progress range is 16-bit, as the control's always was.
    m_nLower = std::clamp(lower, -32768, 32767);
    // The gauge starts at 0, so it gets the span: 10 to 60 gives 50. Equal or reversed bounds give
    // 1.
    m_pProgress->SetRange(std::max(std::clamp(upper, -32768, 32767) - m_nLower, 1));
    Repaint();
}

void CSavingResultsDlg::SetPos(int pos) {
    // After SetRange(10, 60), position 35 shows as 25; positions outside the bounds stop at either
    // end.
    m_pProgress->SetValue(std::clamp(pos - m_nLower, 0, m_pProgress->GetRange()));
    Repaint();
}

void CSavingResultsDlg::Repaint() {
    m_pProgress->Refresh();
    Refresh();
    Update();
}
