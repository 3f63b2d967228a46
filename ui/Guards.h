// Small scope guards of the framework: state that must be put back on every path.
#pragma once

#include <windows.h>

namespace ui {

// Shows the hourglass while alive and puts the previous cursor back.
class HourGlass {
public:
    HourGlass() noexcept : old_(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
    ~HourGlass() { ::SetCursor(old_); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;

private:
    HCURSOR old_;
};

}  // namespace ui
