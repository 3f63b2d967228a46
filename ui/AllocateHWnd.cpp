/*
 * Creates a hidden zero-size popup tool window whose messages go first to the given handler;
 * messages it leaves unhandled get default processing.
 */
#include "ui/AllocateHWnd.h"

namespace ui {

UtilityWindow::UtilityWindow(Handler h) : handler_(h) {
    RegisterWindowClass("UiUtilityWindow", 0);
    CreateHandle({"UiUtilityWindow", "", WS_POPUP, WS_EX_TOOLWINDOW, {0, 0, 0, 0}, nullptr});
}

void UtilityWindow::WndProc(TMessage& m) {
    if (handler_ && handler_(m)) return;
    DefaultHandler(m);
}

std::unique_ptr<UtilityWindow> AllocateHWnd(UtilityWindow::Handler h) { return std::make_unique<UtilityWindow>(h); }

}  // namespace ui
