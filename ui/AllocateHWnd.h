// A hidden top-level window that only receives messages: for timers, messages
// posted from worker threads and broadcasts such as WM_DEVICECHANGE (which
// message-only windows never get).
#pragma once

#include "ui/Window.h"

#include <memory>

namespace ui {

class UtilityWindow : public Window {
public:
    // The handler returns true when it handled the message (and set m.Result).
    using Handler = Event<bool(TMessage&)>;
    explicit UtilityWindow(Handler h);

protected:
    void WndProc(TMessage& m) override;

private:
    Handler handler_;
};

std::unique_ptr<UtilityWindow> AllocateHWnd(UtilityWindow::Handler h);

}  // namespace ui
