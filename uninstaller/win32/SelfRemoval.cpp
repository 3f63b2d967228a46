// A running program can't remove its own file. The uninstaller hands that over to a copy
// of itself in the user's temp folder: the copy waits for the uninstaller to end, removes
// its file and the emptied install folder, and goes itself when it ends, because it runs
// from a file opened for deletion on close whose last handle is its own.
#include "uninstaller/Uninstaller.h"
#include "uninstaller/win32/Win32UninstallPlatform.h"
#include "ui/RetryWhileInUse.h"

#include <string>

namespace uninstall {

namespace {

std::string tempCopyPath() {
    char folder[MAX_PATH];
    DWORD length = ::GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH) return {};
    char file[MAX_PATH];
    if (!::GetTempFileNameA(folder, "kvu", 0, file)) return {};  // a name of its own, made unique
    return file;
}

std::string parentFolder(const std::string& path) { return path.substr(0, path.rfind('\\') + 1); }

// Whether the handle is open on the file at path (same volume, same file index).
bool isFileAt(HANDLE file, const std::string& path) {
    ui::UniqueFile byPath(::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    return byPath && ::GetFileInformationByHandle(file, &a) && ::GetFileInformationByHandle(byPath.get(), &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

bool Win32UninstallPlatform::handOverOwnRemoval() {
    const std::string self = exePath();
    // Opening our file for deletion proves that it may go (not read-only, rights
    // enough); the handle goes to the helper.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const DWORD attributes = ::GetFileAttributesA(self.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return false;
    ui::UniqueFile ownFile(::CreateFileA(self.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         &inherit, OPEN_EXISTING, 0, nullptr));
    if (!ownFile) return false;

    const std::string copy = tempCopyPath();
    if (copy.empty()) return false;
    if (!::CopyFileA(self.c_str(), copy.c_str(), FALSE)) {
        ::DeleteFileA(copy.c_str());
        return false;
    }
    // Deleted when its last handle closes: the helper inherits this one and holds it
    // until it ends. Sharing reading lets the loader map it.
    ui::UniqueFile copyFile(::CreateFileA(copy.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                                          OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!copyFile) {
        ::DeleteFileA(copy.c_str());
        return false;
    }
    HANDLE process = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &process, SYNCHRONIZE,
                           TRUE, 0))
        return false;
    ui::UniqueKernelHandle ownProcess(process);

    std::string commandLine = "\"" + copy + "\" " + kCleanupSwitch +
                              std::to_string(reinterpret_cast<std::uintptr_t>(ownProcess.get())) + "," +
                              std::to_string(reinterpret_cast<std::uintptr_t>(ownFile.get())) + " \"" + self + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // Its working folder is the temp folder, so it doesn't hold the install folder.
    std::string workFolder = parentFolder(copy);
    if (!::CreateProcessA(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                          workFolder.c_str(), &si, &pi))
        return false;  // closing copyFile deletes the copy
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    // Where deleting on close doesn't take, the copy goes at the next start of Windows
    // (this needs rights the user may not have; failing it is not an error).
    ::MoveFileExA(copy.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return true;
}

int runCleanupHelper(HANDLE uninstallerProcess, HANDLE uninstallerFile, const std::string& uninstallerPath) {
    // Only what the uninstaller handed over: its own process, and a handle on the very
    // file the command line names. A command line made up by hand removes nothing.
    if (!isFileAt(uninstallerFile, uninstallerPath) ||
        ::WaitForSingleObject(uninstallerProcess, INFINITE) != WAIT_OBJECT_0)
        return 1;
    ::CloseHandle(uninstallerProcess);
    // The image may stay mapped for a moment after the process has ended.
    FILE_DISPOSITION_INFO disposition{TRUE};
    DWORD error = ui::RetryWhileInUse([&]() -> DWORD {
        if (::SetFileInformationByHandle(uninstallerFile, FileDispositionInfo, &disposition, sizeof disposition))
            return ERROR_SUCCESS;
        DWORD e = ::GetLastError();
        return e == ERROR_ACCESS_DENIED ? ERROR_SHARING_VIOLATION : e;  // a mapped image answers access denied
    });
    ::CloseHandle(uninstallerFile);
    if (error != ERROR_SUCCESS)
        ui::RetryWhileInUse(
            [&]() -> DWORD { return ::DeleteFileA(uninstallerPath.c_str()) ? ERROR_SUCCESS : ::GetLastError(); });
    Win32UninstallPlatform platform;
    const std::string folder = parentFolder(uninstallerPath);
    if (!platform.isProtectedFolder(folder)) platform.removeFolder(folder + std::string(kCacheFolderName));
    removeFolderClimb(platform, folder);
    return platform.fileExists(uninstallerPath) ? 1 : 0;
}

}  // namespace uninstall
