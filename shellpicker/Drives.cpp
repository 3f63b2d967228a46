/*
 * Answers drive questions for the shell tree. It splits the drive or UNC share part off a path,
 * asks the shell to revalidate its cached drive list, and checks through netapi32 whether a drive
 * letter is a connected network share. netapi32 is loaded on first use into a function-local
 * static. A callback registered with the shell unit's shutdown list frees it and clears the tried
 * flag, so a call made after that loads it again.
 */
#include "shellpicker/Drives.h"

#include "shellpicker/IdLists.h"
#include "shellpicker/ShellErrors.h"
#include "shellpicker/ShellUnit.h"
#include "ui/SystemLibrary.h"
#include "common/error.h"

#include <lm.h>

namespace shellpicker {

namespace {

// netapi32 is loaded on first need and freed with the unit.
struct NetApi {
    ui::UniqueLibrary library;
    bool tried = false;
};
NetApi& netApi() {
    static NetApi api;
    return api;
}
void freeNetApi() noexcept {
    netApi().library.reset();
    netApi().tried = false;
}

}  // namespace

// "\\server" with no further backslash and "\\server\share" with nothing after it both come back
// whole; a path that has neither a colon at index 1 nor a leading double backslash gives an empty
// string.
std::string ExtractFileDrive(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        size_t server = path.find('\\', 2);
        if (server == std::string::npos) return path;
        size_t share = path.find('\\', server + 1);
        return share == std::string::npos ? path : path.substr(0, share);
    }
    return {};
}

int& RevalidateNesting() {
    static int nesting = 0;
    return nesting;
}

// While RevalidateNesting() is above zero this does nothing. Otherwise it throws if the drives
// folder cannot be located, and OleCheck handles a failed bind. GetAttributesOf is called with
// zero items and SFGAO_VALIDATE, and its result is ignored.
void RevalidateDrives() {
    if (RevalidateNesting() > 0) return;
    UniqueIdList drives = SpecialFolderLocation(nullptr, CSIDL_DRIVES);
    if (!drives) throw karvelo::Error(SysErrorMessage(ERROR_PATH_NOT_FOUND));
    ComPtr<IShellFolder> folder;
    OleCheck(BindToFolder(drives.get(), folder));
    SFGAOF mask = SFGAO_VALIDATE;
    folder->GetAttributesOf(0, nullptr, &mask);
}

bool DriveIsConnectedShare(char letter) {
    using GetInfoFn = NET_API_STATUS(WINAPI*)(LMSTR, LMSTR, DWORD, LPBYTE*);
    using FreeFn = NET_API_STATUS(WINAPI*)(LPVOID);
    NetApi& api = netApi();
    if (!api.tried) {
        api.tried = true;
        api.library = ui::LoadSystemLibrary("netapi32.dll");
        AtShellUnitShutdown(freeNetApi);
    }
    // If netapi32 or either export is missing, the drive is taken as connected rather than
    // dropped.
    if (!api.library) return true;
    auto getInfo =
        reinterpret_cast<GetInfoFn>(reinterpret_cast<void*>(::GetProcAddress(api.library.get(), "NetUseGetInfo")));
    auto freeBuf =
        reinterpret_cast<FreeFn>(reinterpret_cast<void*>(::GetProcAddress(api.library.get(), "NetApiBufferFree")));
    if (!getInfo || !freeBuf) return true;
    // The letter goes through unsigned char so that a char above 127 does not sign-extend, then
    // becomes the name L"X:" that NetUseGetInfo looks up.
    wchar_t name[3] = {static_cast<wchar_t>(static_cast<unsigned char>(letter)), L':', 0};
    LPBYTE buf = nullptr;
    // The drive is connected only when the level-1 query succeeds, returns a buffer and reports
    // status 0; a returned buffer is freed whatever the outcome.
    bool ok = getInfo(nullptr, name, 1, &buf) == 0 && buf && reinterpret_cast<USE_INFO_1*>(buf)->ui1_status == 0;
    if (buf) freeBuf(buf);
    return ok;
}

}  // namespace shellpicker
