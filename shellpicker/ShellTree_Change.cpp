// Live refresh, the shell tree's side: watching the fixed and connected drives
// through the change thread, and refreshing after changes and device changes.
#include "shellpicker/ShellTree.h"

#include "shellpicker/Drives.h"
#include "shellpicker/ShellText.h"

#include "ui/Application.h"
#include "ui/Guards.h"

#include <dbt.h>

#include <algorithm>

namespace shellpicker {

// ---- the tree's side ---------------------------------------------------------------------

void TPTCustomShellTree::ensureChangeThread() {
    if (!changeThread_) changeThread_ = std::make_unique<TChangeHandlerThread>(Handle(), WM_PT_CHANGENOTIFY);
}

void TPTCustomShellTree::StartWatching() {
    ensureChangeThread();
    changeThread_->RemoveAllWatches();
    DWORD drives = ::GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(drives & (1u << i))) continue;
        const char root[] = {static_cast<char>('A' + i), ':', '\\', 0};
        switch (::GetDriveTypeA(root)) {
        case DRIVE_FIXED:
        case DRIVE_RAMDISK: WatchDrive(root); break;
        case DRIVE_REMOTE:
            if (DriveIsConnectedShare(root[0])) WatchDrive(root);
            break;
        default: break;  // removable media and CDs are never watched
        }
    }
}

void TPTCustomShellTree::WatchDrive(const std::string& path) {
    ensureChangeThread();
    if (path.empty()) {
        changeThread_->RemoveAllWatches();
        return;
    }
    DWORD filter = HasOption(ptstoIncludeNonFolders) ? FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME
                                                     : FILE_NOTIFY_CHANGE_DIR_NAME;
    int slot = -1;
    changeThread_->AddWatch(IncludeTrailingDelimiter(ExtractFileDrive(path), '\\'), filter, true, slot);
}

void TPTCustomShellTree::StopWatching() {
    if (changeThread_) changeThread_->RemoveAllWatches();
}

void TPTCustomShellTree::FreeChangeThread() noexcept { changeThread_.reset(); }

void TPTCustomShellTree::ChangeNotified() {
    if (skipNextNotification_ || busy_) {
        skipNextNotification_ = false;
        return;
    }
    RestartDelayTimer(kDelayRefresh, ::GetFocus() == Handle() ? kRefreshDelayFocusedMs : kRefreshDelayUnfocusedMs);
}

void TPTCustomShellTree::DeviceChanged(TPTDeviceChangeHandler*, ui::TMessage& message) {
    if (message.WParam != DBT_DEVICEARRIVAL && message.WParam != DBT_DEVICEREMOVECOMPLETE) return;
    if (!Handle()) return;  // nothing shown, nothing to refresh (the next Fill reads the drives anew)
    RevalidateDrives();
    ++RevalidateNesting();
    ui::ScopeExit nesting([]() noexcept { --RevalidateNesting(); });
    Refresh();
}

}  // namespace shellpicker
