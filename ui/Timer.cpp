/*
 * Drives TTimer through a hidden window that answers only WM_TIMER; every setting change kills and
 * re-arms timer 1, and a zero interval or disabled timer stays stopped.
 */
#include "ui/Timer.h"

namespace ui {

TTimer::TTimer()
    : window_(AllocateHWnd([this](TMessage& m) {
          if (m.Msg != WM_TIMER) return false;
          if (OneShot) SetEnabled(false);
          if (OnTimer) OnTimer();
          return true;
      })) {}

TTimer::~TTimer() { ::KillTimer(window_->Handle(), 1); }

void TTimer::SetInterval(UINT ms) {
    interval_ = ms;
    Update();
}

void TTimer::SetEnabled(bool on) {
    enabled_ = on;
    Update();
}

void TTimer::Update() {
    ::KillTimer(window_->Handle(), 1);
    if (enabled_ && interval_ > 0) ::SetTimer(window_->Handle(), 1, interval_, nullptr);
}

}  // namespace ui
