// The pixel sizes of the windows (column widths, control rectangles, layout offsets) are given for
// an 8-point Windows dialog font, whose dialog base units are 6 x 13 pixels. This is the one place
// that turns them into pixels of the running font: a width is multiplied by that font's average
// character width (taken as dialog units take it) over 6. Widths that are stored (the settings
// file's column widths) stay in the given units; the windows convert at their edge.
#pragma once

namespace rf {

// The running font's average character width over the given font's (1 when they are alike).
double UiWidthScale();
// A width in the given units, in pixels of the running font (rounded; 0 stays 0).
int ScaleWidth(int units);
// A width in pixels of the running font, back in the given units (rounded).
int UnscaleWidth(int pixels);

// Tests pin the scale (0 measures the font again).
void SetUiWidthScaleForTest(double scale);

}  // namespace rf
