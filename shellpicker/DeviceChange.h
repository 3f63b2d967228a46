// The process-wide receiver of WM_DEVICECHANGE and its listeners.
#pragma once

#include "ui/AllocateHWnd.h"

#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace shellpicker {

class TPTDeviceChangeHandler;

// The device-change handler's message to itself.
constexpr UINT WM_PT_DEVICECHANGE = WM_USER + 100;

// A device-change listener: a method of an object. Two listeners are equal when
// both the procedure and the object are.
struct TPTDeviceChangeEvent {
    using Procedure = void (*)(void* object, TPTDeviceChangeHandler* sender, ui::TMessage& message);
    Procedure Code = nullptr;
    void* Object = nullptr;
    bool operator==(const TPTDeviceChangeEvent&) const = default;

    template <class T, void (T::*Method)(TPTDeviceChangeHandler*, ui::TMessage&)>
    static TPTDeviceChangeEvent Of(T* object) {
        return {[](void* o, TPTDeviceChangeHandler* s, ui::TMessage& m) { (static_cast<T*>(o)->*Method)(s, m); },
                object};
    }
};

// A hidden window that re-posts the broadcast to itself as WM_PT_DEVICECHANGE
// and then calls every listener, in registration order, on the user-interface
// thread.
class TPTDeviceChangeHandler {
public:
    TPTDeviceChangeHandler();
    virtual ~TPTDeviceChangeHandler();
    TPTDeviceChangeHandler(const TPTDeviceChangeHandler&) = delete;
    TPTDeviceChangeHandler& operator=(const TPTDeviceChangeHandler&) = delete;

    void Register(TPTDeviceChangeEvent listener);
    // Removes the first equal listener; nothing when none matches.
    void Unregister(TPTDeviceChangeEvent listener);
    HWND Handle() const noexcept { return window_ ? window_->Handle() : nullptr; }
    size_t ListenerCount() const noexcept { return listeners_.size(); }

private:
    bool windowProc(ui::TMessage& m);
    std::unique_ptr<ui::UtilityWindow> window_;
    std::vector<std::unique_ptr<TPTDeviceChangeEvent>> listeners_;
};

// The process-wide instance, created on first call; freed by the unit's shutdown.
TPTDeviceChangeHandler& DeviceChangeNotifier();
// The instance if one exists (for leaving it without making one).
TPTDeviceChangeHandler* ExistingDeviceChangeNotifier() noexcept;

}  // namespace shellpicker
