// Helpers for the UI tests that run under Xvfb: pumping the event loop until a condition holds,
// and screenshots of the screen or of one window.
#pragma once

#include <wx/window.h>

#include <chrono>
#include <functional>
#include <string>

namespace rf {

// Runs pending events and idle handlers until pred() is true or the timeout passes (within an
// event loop of its own when none is active).
bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout);
// Runs pending events for about the given time.
void PumpFor(std::chrono::milliseconds duration);

// Saves what the screen shows of the window (or the whole screen when null) as a PNG.
bool SaveScreenshot(const std::string& path, wxWindow* window = nullptr);

// Fraction of pixels of a PNG that differ from its most common colour (0 for a blank image);
// -1 when the file cannot be read. Also gives the image size.
double NonBlankFraction(const std::string& path, int* width = nullptr, int* height = nullptr);

}  // namespace rf
