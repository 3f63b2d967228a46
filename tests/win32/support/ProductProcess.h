// The product program Karvelo.exe seen from outside, the way setup and the uninstaller
// see it: by the mutex it holds while it runs, and by its windows.
#pragma once

#include "tests/win32/support/GuiDriver.h"

namespace guitest {

bool ProductRunning();
// Visible top-level windows of every Karvelo.exe that runs.
int ProductWindowCount();
// Closes the windows of every Karvelo.exe as a user would (a window may come a moment
// after the mutex) until none runs; false when one still runs after the time-out.
bool CloseProduct(std::chrono::milliseconds timeout = kTimeout);

}  // namespace guitest
