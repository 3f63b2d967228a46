// A timer that calls OnTimer on the thread that made it, every Interval
// milliseconds while enabled; a one-shot timer disables itself before the call.
#pragma once

#include "ui/AllocateHWnd.h"

namespace ui {

class TTimer {
public:
    TTimer();
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    UINT Interval() const noexcept { return interval_; }
    void SetInterval(UINT ms);
    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool on);
    bool OneShot = false;
    TNotifyEvent OnTimer;

private:
    void Update();
    std::unique_ptr<UtilityWindow> window_;
    UINT interval_ = 1000;
    bool enabled_ = false;
};

}  // namespace ui
