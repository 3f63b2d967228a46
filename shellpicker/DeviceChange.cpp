/*
 * Keeps one lazily made handler whose hidden utility window receives WM_DEVICECHANGE. Each such
 * message is re-posted to the same window as WM_PT_DEVICECHANGE, and on that second message every
 * registered listener is called from a copy of the list. The instance is handed to the shell
 * unit's shutdown when it is made.
 */
#include "shellpicker/DeviceChange.h"

#include "shellpicker/ShellUnit.h"
#include "ui/Application.h"

#include <algorithm>

namespace shellpicker {

// ---- TPTDeviceChangeHandler ------------------------------------------------------------

namespace {
std::unique_ptr<TPTDeviceChangeHandler>& notifier() {
    static std::unique_ptr<TPTDeviceChangeHandler> instance;
    return instance;
}
void freeNotifier() noexcept { notifier().reset(); }
}  // namespace

TPTDeviceChangeHandler& DeviceChangeNotifier() {
    auto& n = notifier();
    if (!n) {
        n = std::make_unique<TPTDeviceChangeHandler>();
        // Shutdown registration happens only when the instance is made, so a repeated call does
        // not register twice.
        AtShellUnitShutdown(freeNotifier);
    }
    return *n;
}

TPTDeviceChangeHandler* ExistingDeviceChangeNotifier() noexcept { return notifier().get(); }

TPTDeviceChangeHandler::TPTDeviceChangeHandler()
    : window_(ui::AllocateHWnd([this](ui::TMessage& m) { return windowProc(m); })) {}

TPTDeviceChangeHandler::~TPTDeviceChangeHandler() {
    // Listeners go before the window so none is called while the window is torn down.
    listeners_.clear();
    window_.reset();
}

void TPTDeviceChangeHandler::Register(TPTDeviceChangeEvent listener) {
    // Registering the same listener twice keeps both entries, and it is then called twice.
    listeners_.push_back(std::make_unique<TPTDeviceChangeEvent>(listener));
}

void TPTDeviceChangeHandler::Unregister(TPTDeviceChangeEvent listener) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return *l == listener; });
    if (it != listeners_.end()) listeners_.erase(it);
}

bool TPTDeviceChangeHandler::windowProc(ui::TMessage& m) {
    if (m.Msg == WM_DEVICECHANGE) {
        // Answer the system first; the listeners run one loop turn later, when
        // the structure behind lParam is gone (they get it as a number only).
        ::PostMessageA(Handle(), WM_PT_DEVICECHANGE, m.WParam, m.LParam);
        return false;
    }
    if (m.Msg != WM_PT_DEVICECHANGE) return false;
    // Listeners get a fresh message whose Result starts at 0.
    ui::TMessage message{WM_PT_DEVICECHANGE, m.WParam, m.LParam, 0};
    // A listener may unregister itself or others: walk a copy.
    std::vector<TPTDeviceChangeEvent> calls;
    for (const auto& l : listeners_) calls.push_back(*l);
    for (const TPTDeviceChangeEvent& l : calls) {
        // Each listener is guarded on its own, so one that throws does not stop the ones after it.
        try {
            l.Code(l.Object, this, message);
        } catch (...) {
            ui::Application().HandleException(std::current_exception());
        }
    }
    // Result 0 and true mark the message as handled here.
    m.Result = 0;
    return true;
}

}  // namespace shellpicker
