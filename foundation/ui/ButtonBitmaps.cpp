/*
 * Paints button faces and the program icon into 24-bit bitmaps in memory. One routine draws each
 * of the four button states, which differ in face colour, edge shading, caption position and focus
 * frame. NewBitmapButton creates the control first, because ApplyButtonBitmaps reads the size to
 * draw at from the button itself. A button resized later keeps its old pictures until
 * ApplyButtonBitmaps runs again.
 */
#include "foundation/ui/ButtonBitmaps.h"

#include <wx/dcmemory.h>

namespace rf {
namespace {

enum class State { Up, Down, Focused, Disabled };

wxBitmap Draw(const wxString& caption, wxSize size, State state) {
    wxBitmap bmp(size.GetWidth(), size.GetHeight(), 24);
    wxMemoryDC dc(bmp);
    const wxColour face = state == State::Disabled ? wxColour(160, 170, 180) : wxColour(109, 158, 207);
    const wxColour light(166, 202, 240), dark(0, 32, 64), middle(32, 96, 128);
    const int w = size.GetWidth(), h = size.GetHeight();
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(0, 0, w, h);
    const bool down = state == State::Down;
    // The light seems to come from the top left; swapping the light and dark pens makes the face
    // look pressed in.
    dc.SetPen(wxPen(down ? dark : light));
    dc.DrawLine(1, 1, w - 1, 1);
    dc.DrawLine(1, 1, 1, h - 1);
    dc.SetPen(wxPen(down ? light : dark));
    dc.DrawLine(1, h - 2, w - 1, h - 2);
    dc.DrawLine(w - 2, 1, w - 2, h - 1);
    dc.SetPen(wxPen(middle));
    if (down) {
        dc.DrawLine(2, 2, w - 2, 2);
        dc.DrawLine(2, 2, 2, h - 2);
    } else {
        dc.DrawLine(2, h - 3, w - 2, h - 3);
        dc.DrawLine(w - 3, 2, w - 3, h - 2);
    }
    wxFont font = wxFont(wxFontInfo(8).Bold());
    dc.SetFont(font);
    dc.SetTextForeground(state == State::Disabled ? wxColour(224, 224, 224) : *wxWHITE);
    const wxSize ext = dc.GetTextExtent(caption);
    const int off = down ? 1 : 0;
    // Centred, then moved one pixel right and down when pressed: a caption 40 wide on a button 100
    // wide starts at 30, or 31 when down.
    dc.DrawText(caption, (w - ext.GetWidth()) / 2 + off, (h - ext.GetHeight()) / 2 + off);
    if (state == State::Focused) {
        dc.SetPen(wxPen(*wxWHITE, 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(4, 4, w - 8, h - 8);
    }
    // The bitmap must leave the DC before it is used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

}  // namespace

ButtonBitmaps MakeButtonBitmaps(const wxString& caption, wxSize size) {
    return {Draw(caption, size, State::Up), Draw(caption, size, State::Down), Draw(caption, size, State::Focused),
            Draw(caption, size, State::Disabled)};
}

void ApplyButtonBitmaps(wxButton* button, const wxString& caption) {
    if (!button) return;
    ButtonBitmaps b = MakeButtonBitmaps(caption, button->GetSize());
    button->SetBitmap(b.up);
    button->SetLabel(wxString());
    button->SetBitmapPressed(b.down);
    button->SetBitmapFocus(b.focused);
    // Under the mouse the button keeps its resting face.
    button->SetBitmapCurrent(b.up);
    button->SetBitmapDisabled(b.disabled);
}

wxButton* NewBitmapButton(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size) {
    auto* button = new wxButton(parent, id, caption, pos, size, wxBU_EXACTFIT | wxBORDER_NONE);
    ApplyButtonBitmaps(button, caption);
    return button;
}

wxBitmap ProgramIconBitmap(int size) {
    wxBitmap bmp(size, size, 24);
    wxMemoryDC dc(bmp);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(29, 79, 145)));
    dc.DrawRectangle(0, 0, size, size);
    // The letter is about half the icon's size: 32 gives 21 points, scaled to 15.75.
    dc.SetFont(wxFont(wxFontInfo(size * 2 / 3).Bold()).Scaled(0.75f));
    dc.SetTextForeground(*wxWHITE);
    const wxSize ext = dc.GetTextExtent("R");
    dc.DrawText("R", (size - ext.GetWidth()) / 2, (size - ext.GetHeight()) / 2);
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

}  // namespace rf
