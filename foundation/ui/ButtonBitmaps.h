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

// The program's icon (resource 128 of the main window), drawn at the given size.
wxBitmap ProgramIconBitmap(int size);

}  // namespace rf
