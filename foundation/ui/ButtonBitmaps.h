// The four bitmaps of a bitmap button (up, down, focused, disabled), drawn
// from the button's caption: the button word followed by U, D, F and X names them.
#pragma once

#include <wx/bitmap.h>
#include <wx/button.h>

#include <string>

namespace rf {

struct ButtonBitmaps {
    wxBitmap up, down, focused, disabled;
};

// Draws the four states of a button of the given size and caption.
ButtonBitmaps MakeButtonBitmaps(const wxString& caption, wxSize size);

// Gives the button its four bitmaps (and no text of its own).
void ApplyButtonBitmaps(wxButton* button, const wxString& caption);

// A button whose face is its drawn bitmaps: exact fit and without a border, so the toolkit draws
// nothing of its own around the face. Its id must not be a stock id (wxID_OK and the like), whose
// button the toolkit captions itself.
wxButton* NewBitmapButton(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size);

// The program's icon (resource 128 of the main window), drawn at the given size.
wxBitmap ProgramIconBitmap(int size);

}  // namespace rf
