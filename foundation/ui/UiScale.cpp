#include "foundation/ui/UiScale.h"

#include <wx/dcscreen.h>
#include <wx/settings.h>

#include <cmath>

namespace rf {
namespace {

// The dialog base unit across of an 8-point Windows dialog font.
constexpr int kGivenBaseUnitX = 6;

double g_scale = 0;

// The dialog base unit across of a font: the average width of the 52 letters, rounded as dialog
// units round it.
int BaseUnitX(const wxFont& font) {
    wxScreenDC dc;
    dc.SetFont(font);
    const int w = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").GetWidth();
    return (w / 26 + 1) / 2;
}

}  // namespace

double UiWidthScale() {
    if (g_scale <= 0) {
        const int base = BaseUnitX(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        g_scale = base > 0 ? static_cast<double>(base) / kGivenBaseUnitX : 1.0;
    }
    return g_scale;
}

int ScaleWidth(int units) { return static_cast<int>(std::lround(units * UiWidthScale())); }

int UnscaleWidth(int pixels) { return static_cast<int>(std::lround(pixels / UiWidthScale())); }

void SetUiWidthScaleForTest(double scale) { g_scale = scale; }

}  // namespace rf
