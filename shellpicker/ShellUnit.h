// The library's process-wide facts and its life: OLE for the process, the
// "Shell IDList Array" clipboard format, the version record, the shell
// allocator and the common-controls version.
#pragma once

#include "shellpicker/core/IdListBytes.h"
#include "ui/UniqueHandle.h"

#include <windows.h>
#include <objidl.h>

namespace shellpicker {

// One instance lives for the life of the program (or of a test). Parts of the
// library that keep process-wide state hand their cleanup to it with
// AtShellUnitShutdown, so the unit never needs to know them.
class ShellControlsUnit {
public:
    ShellControlsUnit();
    ~ShellControlsUnit();
    ShellControlsUnit(const ShellControlsUnit&) = delete;
    ShellControlsUnit& operator=(const ShellControlsUnit&) = delete;
    static UINT ClipboardFormat() noexcept;

private:
    ui::ComInit ole_{true};  // for the process, until the unit ends
};

// Runs `cleanup` when the unit ends, latest registered first; registering the
// same function twice runs it once.
void AtShellUnitShutdown(void (*cleanup)() noexcept);

const OSVERSIONINFOA& OsVersion();
bool IsWindowsNT();
struct ComctlVersionInfo {
    DWORD ms = 0, ls = 0;
};
// 4.70 is 0x40046 in `ms`; both halves 0 when the version cannot be read.
ComctlVersionInfo ComctlVersion();

IMalloc* ShellAllocator();
core::IdListAllocator& ShellIdListAllocator();

}  // namespace shellpicker
