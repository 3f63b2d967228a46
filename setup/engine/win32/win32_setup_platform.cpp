/*
 * Carries out each SetupPlatform operation with the Windows API: files, folders, payload
 * resources, shell links, registry values and message boxes. Failures that callers must handle
 * become SetupError, whose cause causeOf sorts from the system error code, while lookups that may
 * fail return an empty string, -1 or false instead. Writes, deletes, renames and link saves go
 * through RetryWhileInUse, so a file that another process holds briefly is waited out. readPayload
 * may start a helper thread that touches the pages of a large resource; the next readPayload, any
 * writeFile and the destructor first join it through stopWalking. OLE scopes nest as a stack:
 * oleInitialize pushes one and oleUninitialize pops the latest.
 */
#include "setup/engine/win32/win32_setup_platform.h"

#include "common/stable_order.h"
#include "ui/Application.h"
#include "ui/RetryWhileInUse.h"
#include "ui/SystemLibrary.h"
#include "ui/UniqueHandle.h"
#include "ui/Win32.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>

using Microsoft::WRL::ComPtr;

namespace setup {

namespace {

// Strips every trailing backslash, so "C:\Tools\\" becomes "C:\Tools"; a path made only of
// backslashes becomes empty.
std::string withoutTrailingBackslashes(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// Sorts a Win32 error code into the four causes the engine tells apart; any code not listed, such
// as ERROR_ALREADY_EXISTS, is Other.
FailureCause causeOf(DWORD code) {
    switch (code) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return FailureCause::InUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FailureCause::DiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return FailureCause::NoRights;
    default: return FailureCause::Other;
    }
}

// The message carries only the numeric code; the path and the sorted cause travel in the error for
// the caller to use.
[[noreturn]] void throwIoError(DWORD code, const std::string& path) {
    throw SetupError("I/O error " + std::to_string(code), causeOf(code), path);
}

// COM failures: the system's text for the code, or "OLE error XXXXXXXX".
void checkOle(HRESULT hr) {
    if (FAILED(hr)) throw SetupError(ui::OleErrorText(hr, "OLE error %.8X", ui::FinalPeriod::Keep));
}

// Only CurrentUser maps to HKEY_CURRENT_USER; every other root value selects HKEY_CLASSES_ROOT.
HKEY rootKey(RegistryRoot root) { return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT; }

// Creates or truncates path and writes all bytes. A file held by another program
// is waited for a moment; a write that fails or comes up short deletes what it
// left, so no partial file stays behind.
void writeWhole(const std::string& path, const void* data, size_t size) {
    ui::UniqueFile file;
    // Share mode 0 keeps other processes out while the file is written, and CREATE_ALWAYS
    // truncates an existing file. The lambda hands RetryWhileInUse the error code of each attempt,
    // and the code it returns is used in the message.
    const DWORD opened = ui::RetryWhileInUse([&] {
        file.reset(
            ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        return file ? DWORD(ERROR_SUCCESS) : ::GetLastError();
    });
    if (!file)
        throw SetupError("Cannot create file \"" + path + "\". " + systemErrorMessage(opened), causeOf(opened), path);
    auto p = static_cast<const char*>(data);
    // Pieces the size of a copy's buffer: under Wine, writing a gigabyte in pieces of 1 MB or more
    // took 2-5x as long as in 64-256 KB pieces.
    constexpr size_t chunk = 256u << 10;
    while (size > 0) {
        // Example: 600 KB are written as 256 KB, 256 KB and 88 KB; taking the minimum also keeps
        // each count within a DWORD.
        const DWORD n = static_cast<DWORD>(std::min(size, chunk));
        DWORD written = 0;
        // A call that fails and a call that writes fewer bytes than asked are handled alike.
        if (!::WriteFile(file.get(), p, n, &written, nullptr) || written != n) {
            DWORD code = ::GetLastError();
            if (code == ERROR_SUCCESS) code = ERROR_DISK_FULL;  // a short write without a reason
            // The handle is closed before the delete because the file was opened without sharing,
            // and DeleteFileA would fail while it is still open.
            file.reset();
            ::DeleteFileA(path.c_str());
            throw SetupError("Cannot write file \"" + path + "\". " + systemErrorMessage(code), causeOf(code), path);
        }
        p += n;
        size -= n;
    }
}

}  // namespace

std::string systemErrorMessage(DWORD code) { return ui::SysErrorMessage(code, ui::FinalPeriod::Keep); }

// A null payloadModule falls back to the running executable's own module, so readPayload always
// has a module to search.
Win32SetupPlatform::Win32SetupPlatform(std::string applicationTitle, HMODULE payloadModule)
    : title_(std::move(applicationTitle)), module_(payloadModule ? payloadModule : ::GetModuleHandleA(nullptr)) {}

// Joins any page walker before the span and flag it reads are destroyed.
Win32SetupPlatform::~Win32SetupPlatform() { stopWalking(); }

DWORD WINAPI Win32SetupPlatform::walkPages(void* platform) noexcept {
    auto self = static_cast<Win32SetupPlatform*>(platform);
    // The volatile byte pointer keeps each read from being dropped by the optimiser, even though
    // the value is never used.
    auto page = reinterpret_cast<const volatile unsigned char*>(self->walked_.data());
    // One byte per 4096-byte page is enough to fault the whole page in; stopWalk_ is checked again
    // before each page, so stopWalking ends the loop within one page.
    for (auto end = page + self->walked_.size(); page < end && !self->stopWalk_; page += 4096) *page;
    return 0;
}

void Win32SetupPlatform::stopWalking() noexcept {
    // The flag is set before the wait so that a running walker leaves its loop; the reset then
    // closes the thread handle.
    stopWalk_ = true;
    ::WaitForSingleObject(walker_.get(), INFINITE);  // at once when there is none
    walker_.reset();
}

bool Win32SetupPlatform::isUserAdmin() {
    // Looked up by name: the entry is missing from some shell32 versions.
    ui::UniqueLibrary shell32 = ui::LoadSystemLibrary("shell32.dll");
    if (!shell32) return false;
    using IsUserAnAdminFn = BOOL(WINAPI*)();
    auto isUserAnAdmin =
        reinterpret_cast<IsUserAnAdminFn>(reinterpret_cast<void*>(::GetProcAddress(shell32.get(), "IsUserAnAdmin")));
    // Returns false when shell32 cannot be loaded or lacks the export; the library is released
    // when shell32 leaves scope, after the call.
    return isUserAnAdmin && isUserAnAdmin();
}

std::string Win32SetupPlatform::windowsFolder() {
    char buffer[260] = {};
    // GetWindowsDirectoryA returns the length without the terminator on success, 0 on failure, or
    // a larger required size when 260 bytes are too few; only the first case yields text.
    const UINT n = ::GetWindowsDirectoryA(buffer, sizeof buffer);
    return n < sizeof buffer ? std::string(buffer, n) : std::string();
}

int Win32SetupPlatform::driveType(const std::string& root) { return static_cast<int>(::GetDriveTypeA(root.c_str())); }

std::int64_t Win32SetupPlatform::diskFree(int drive) {
    // Drive numbers run from 1 for A to 26 for Z; for example, 3 builds the root "C:\". Any other
    // number gives -1, and so does a failed query.
    if (drive < 1 || drive > 26) return -1;
    const std::string root{static_cast<char>('A' + drive - 1), ':', '\\'};
    // No "insert a disk" box for empty removable drives.
    DWORD oldMode = 0;
    ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &oldMode);
    ULARGE_INTEGER available{}, total{}, free{};
    const BOOL ok = ::GetDiskFreeSpaceExA(root.c_str(), &available, &total, &free);
    ::SetThreadErrorMode(oldMode, nullptr);
    // The result is the space available to the calling user, which can be less than the free space
    // on the volume.
    return ok ? static_cast<std::int64_t>(available.QuadPart) : -1;
}

std::string Win32SetupPlatform::specialFolderPath(int csidl) {
    ui::UniqueIdList pidl;
    // An empty string means the folder is unknown on this system or has no file-system path.
    if (FAILED(::SHGetSpecialFolderLocation(owner_, csidl, pidl.put()))) return {};
    char path[MAX_PATH] = {};
    if (!::SHGetPathFromIDListA(pidl.get(), path)) return {};
    // Some systems (Wine's Documents) answer with a trailing backslash.
    return withoutTrailingBackslashes(path);
}

std::string Win32SetupPlatform::desktopFolder() {
    ui::UniqueRegKey key;
    // Reads the current user's Desktop path as it is stored under Explorer's Shell Folders key,
    // without asking the shell; any failure gives an empty string.
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                        KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return {};
    // The first query passes no buffer, only to learn the size in bytes, which includes the
    // terminator; only string types are accepted.
    DWORD type = 0, size = 0;
    if (::RegQueryValueExA(key.get(), "Desktop", nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    std::string value(size, '\0');
    if (::RegQueryValueExA(key.get(), "Desktop", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
        ERROR_SUCCESS)
        return {};
    // The second query can report fewer bytes than the first, so the string is cut to that size
    // and its terminating NULs are dropped: a size of 11 for "C:\Desktop" plus one NUL leaves the
    // 10 characters.
    value.resize(std::min<size_t>(size, value.size()));
    while (!value.empty() && value.back() == '\0') value.pop_back();
    return value;
}

bool Win32SetupPlatform::directoryExists(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    // A missing path and a path of the other kind both give false, here and in fileExists.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32SetupPlatform::fileExists(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32SetupPlatform::productRunning() {
    // Only SYNCHRONIZE is requested, because the handle serves only to test whether the mutex
    // exists; it is closed again when mutex leaves scope.
    ui::UniqueKernelHandle mutex(::OpenMutexA(SYNCHRONIZE, FALSE, ProductMutexName));
    // A mutex we may not open is still someone's running product.
    return mutex || ::GetLastError() == ERROR_ACCESS_DENIED;
}

// Lists the top level of the Start menu's Programs folder through the shell namespace, folders
// before files; failing to reach or enumerate the folder throws through checkOle.
std::vector<ProgramsEntry> Win32SetupPlatform::listProgramsEntries() {
    ui::UniqueIdList programs;
    checkOle(::SHGetSpecialFolderLocation(owner_, CSIDL_PROGRAMS, programs.put()));
    ComPtr<IShellFolder> desktop, folder;
    checkOle(::SHGetDesktopFolder(&desktop));
    checkOle(desktop->BindToObject(programs.get(), nullptr, IID_IShellFolder,
                                   reinterpret_cast<void**>(folder.GetAddressOf())));
    ComPtr<IEnumIDList> items;
    const HRESULT hr = folder->EnumObjects(owner_, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items);
    checkOle(hr);
    // EnumObjects can succeed with S_FALSE and no enumerator when there is nothing to list; both
    // cases give an empty list.
    if (hr == S_FALSE || !items) return {};

    // Each entry keeps its item ID until the sort, because CompareIDs compares those IDs and not
    // the display names.
    struct Item {
        ui::UniqueIdList pidl;
        ProgramsEntry entry;
    };
    std::vector<Item> found;
    for (;;) {
        ui::UniqueIdList pidl;
        ULONG fetched = 0;
        // Stops at the end of the list or at any error from Next.
        if (items->Next(1, pidl.put(), &fetched) != S_OK || fetched != 1) break;
        LPCITEMIDLIST child = pidl.get();
        SFGAOF attributes = SFGAO_FOLDER;
        // SFGAO_FOLDER is set beforehand because the call reports only the attributes asked for;
        // if they cannot be read, the item counts as a file.
        if (FAILED(folder->GetAttributesOf(1, &child, &attributes))) attributes = 0;
        STRRET name{};
        char text[MAX_PATH] = {};
        // Items whose display name cannot be read are skipped rather than listed with an empty
        // name.
        if (FAILED(folder->GetDisplayNameOf(child, SHGDN_INFOLDER, &name)) ||
            FAILED(::StrRetToBufA(&name, child, text, sizeof text)))
            continue;
        found.push_back({std::move(pidl), {text, (attributes & SFGAO_FOLDER) != 0}});
    }
    const std::vector<std::size_t> order = karvelo::stableOrder(found.size(), [&](std::size_t i, std::size_t j) {
        const Item &a = found[i], &b = found[j];
        // Folders sort before files; within each kind, the shell's own order by column 0 decides.
        if (a.entry.isFolder != b.entry.isFolder) return a.entry.isFolder;
        const HRESULT compared = folder->CompareIDs(0, a.pidl.get(), b.pidl.get());
        // CompareIDs returns its result in the low 16 bits of the HRESULT; read as a signed short,
        // a negative value means a comes first. A failed comparison counts as not less.
        return SUCCEEDED(compared) && static_cast<short>(HRESULT_CODE(compared)) < 0;
    });
    std::vector<ProgramsEntry> entries;
    // order holds indices into found, so the entries are moved out in sorted order without copying
    // the item IDs.
    for (std::size_t i : order) entries.push_back(std::move(found[i].entry));
    return entries;
}

// Creates path and any missing parents, parents first by recursion: for "C:\A\B" it makes sure
// "C:\A" exists and then creates "C:\A\B". Returns true when the folder exists at the end.
bool Win32SetupPlatform::forceDirectories(const std::string& path) {
    const std::string dir = withoutTrailingBackslashes(path);
    if (dir.empty()) return false;
    if (directoryExists(dir)) return true;
    const auto cut = dir.find_last_of('\\');
    // cut > 0 stops the recursion before an empty parent for a path such as "\A"; a root like "C:"
    // has no backslash and is only checked, never created.
    if (cut != std::string::npos && cut > 0 && !forceDirectories(dir.substr(0, cut))) return false;
    // A create that fails because another process made the folder first still counts as success.
    return ::CreateDirectoryA(dir.c_str(), nullptr) || directoryExists(dir);
}

void Win32SetupPlatform::makeDirectory(const std::string& path) {
    // Unlike forceDirectories, this creates one level only and throws, with the cause sorted from
    // the error code, when the folder already exists or its parent is missing.
    if (!::CreateDirectoryA(path.c_str(), nullptr)) throwIoError(::GetLastError(), path);
}

std::span<const std::byte> Win32SetupPlatform::readPayload(const std::string& name, const std::string& type) {
    HRSRC info = ::FindResourceA(module_, name.c_str(), type.c_str());
    if (!info) throw SetupError("Resource " + name + " not found", FailureCause::DamagedSetup);
    HGLOBAL loaded = ::LoadResource(module_, info);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    const DWORD size = ::SizeofResource(module_, info);
    // A missing resource, or one that cannot be locked, counts as a damaged setup; an empty
    // resource gives an empty span even without data.
    if (!data && size != 0) throw SetupError("Resource " + name + " not found", FailureCause::DamagedSetup);
    // Resources of a loaded module stay mapped as long as the module: nothing to free.
    const std::span<const std::byte> bytes{static_cast<const std::byte*>(data), size};
    // The pages of a large payload are walked on another core while the caller hashes them:
    // the page faults and page-table walks of the mapped program come off the hashing thread.
    // Under Wine the check of a gigabyte took a quarter less time. Not below 64 MB: with
    // 25 MB payloads starting and stopping the thread cost more than it saved. Should the
    // thread not start, the caller reads the pages itself.
    stopWalking();
    // The stopWalking call above ends any walk of an earlier payload, so only one walker runs and
    // walked_ is never replaced while it is read. 64u << 20 is 67,108,864 bytes.
    if (bytes.size() >= (64u << 20)) {
        walked_ = bytes;
        // The flag is cleared before the thread starts; otherwise the new walker would stop at
        // once.
        stopWalk_ = false;
        // A failed CreateThread leaves walker_ empty, which stopWalking tolerates.
        walker_.reset(::CreateThread(nullptr, 0, walkPages, this, 0, nullptr));
    }
    return bytes;
}

void Win32SetupPlatform::writeFile(const std::string& path, std::span<const std::byte> bytes) {
    stopWalking();  // beside the kernel's own copy of the bytes a walk made the write slower
    writeWhole(path, bytes.data(), bytes.size());
}

// A fresh file is often held for a moment (the shell reading a new link, a virus
// scanner): taking it back waits that out like a write does. Failure is still not an error.
void Win32SetupPlatform::deleteFile(const std::string& path) {
    // The code that RetryWhileInUse ends with is dropped, so a missing or locked file is left as
    // it is without notice.
    ui::RetryWhileInUse([&] { return ::DeleteFileA(path.c_str()) ? DWORD(ERROR_SUCCESS) : ::GetLastError(); });
}

// Any failure, such as a folder that is not empty, is ignored; trailing backslashes are removed
// first.
void Win32SetupPlatform::removeDirectory(const std::string& path) {
    ::RemoveDirectoryA(withoutTrailingBackslashes(path).c_str());
}

void Win32SetupPlatform::renameFile(const std::string& from, const std::string& to) {
    // MoveFileA does not replace an existing destination, so a name already in use fails like any
    // other error; the thrown error names the destination.
    const DWORD code = ui::RetryWhileInUse(
        [&] { return ::MoveFileA(from.c_str(), to.c_str()) ? DWORD(ERROR_SUCCESS) : ::GetLastError(); });
    if (code != ERROR_SUCCESS) throwIoError(code, to);
}

void Win32SetupPlatform::saveLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    // Every line, the last one included, ends in CR LF; an empty list writes an empty file.
    for (const std::string& line : lines) text.append(line).append("\r\n");
    writeWhole(path, text.data(), text.size());
}

void Win32SetupPlatform::saveShellLink(const ShellLinkRequest& request) {
    // Builds the link in memory (target, optional arguments, working folder, optional description)
    // and then saves it through its IPersistFile interface.
    ComPtr<IShellLinkA> link;
    checkOle(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(link.GetAddressOf())));
    checkOle(link->SetPath(request.target.c_str()));
    if (request.setArgumentsAndDescription) checkOle(link->SetArguments(request.arguments.c_str()));
    checkOle(link->SetWorkingDirectory(request.workingFolder.c_str()));
    if (request.setArgumentsAndDescription) checkOle(link->SetDescription(request.description.c_str()));
    ComPtr<IPersistFile> file;
    checkOle(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.GetAddressOf())));
    const std::wstring path = ui::Widen(request.linkPath);
    HRESULT saved = S_OK;
    // Save reports Win32 errors wrapped in an HRESULT; their code is unwrapped so that
    // RetryWhileInUse can wait out a file in use, while any other result, including failures of
    // other facilities, ends the retries.
    ui::RetryWhileInUse([&] {
        saved = file->Save(path.c_str(), request.remember ? TRUE : FALSE);
        return HRESULT_FACILITY(saved) == FACILITY_WIN32 ? DWORD(HRESULT_CODE(saved)) : DWORD(ERROR_SUCCESS);
    });
    // Win32 failures name the link file and carry a sorted cause, as file writes do; every other
    // failure falls through to the OLE message from checkOle.
    if (FAILED(saved) && HRESULT_FACILITY(saved) == FACILITY_WIN32) {
        const DWORD code = HRESULT_CODE(saved);
        throw SetupError("Cannot create file \"" + request.linkPath + "\". " + systemErrorMessage(code), causeOf(code),
                         request.linkPath);
    }
    checkOle(saved);
}

// Each call pushes its own ComInit, so calls nest and each scope lasts until the matching
// oleUninitialize.
void Win32SetupPlatform::oleInitialize() { oleScopes_.push_back(std::make_unique<ui::ComInit>(true)); }

void Win32SetupPlatform::oleUninitialize() {
    // An unmatched oleUninitialize does nothing.
    if (!oleScopes_.empty()) oleScopes_.pop_back();
}

void Win32SetupPlatform::writeValue(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                                    DWORD type, const void* data, DWORD size) {
    ui::UniqueRegKey key;
    // The key is created when it is missing, and an empty valueName writes the key's default
    // value; either failure throws one message that names the value.
    if (::RegCreateKeyExA(rootKey(root), keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                          key.put(), nullptr) != ERROR_SUCCESS ||
        ::RegSetValueExA(key.get(), valueName.empty() ? nullptr : valueName.c_str(), 0, type,
                         static_cast<const BYTE*>(data), size) != ERROR_SUCCESS)
        throw SetupError("Failed to set data for '" + valueName + "'");
}

void Win32SetupPlatform::registryWriteString(RegistryRoot root, const std::string& keyPath,
                                             const std::string& valueName, const std::string& text) {
    // REG_SZ data includes the terminating NUL, so "abc" is stored as 4 bytes.
    writeValue(root, keyPath, valueName, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

void Win32SetupPlatform::registryWriteInteger(RegistryRoot root, const std::string& keyPath,
                                              const std::string& valueName, std::uint32_t number) {
    // Copied into a DWORD so that exactly 4 bytes are stored as REG_DWORD.
    const DWORD value = number;
    writeValue(root, keyPath, valueName, REG_DWORD, &value, sizeof value);
}

std::optional<RegistryValue> Win32SetupPlatform::readValue(RegistryRoot root, const std::string& keyPath,
                                                           const std::string& name) {
    // This and the RegistryValue operations below are all forwarded to registry_.
    return registry_.readValue(root, keyPath, name);
}

void Win32SetupPlatform::writeValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                                    const RegistryValue& value) {
    registry_.writeValue(root, keyPath, name, value);
}

void Win32SetupPlatform::deleteValue(RegistryRoot root, const std::string& keyPath, const std::string& name) {
    registry_.deleteValue(root, keyPath, name);
}

std::vector<std::string> Win32SetupPlatform::subkeys(RegistryRoot root, const std::string& keyPath) {
    return registry_.subkeys(root, keyPath);
}

bool Win32SetupPlatform::keyExists(RegistryRoot root, const std::string& keyPath) {
    return registry_.keyExists(root, keyPath);
}

bool Win32SetupPlatform::deleteTreeWithoutValues(RegistryRoot root, const std::string& keyPath) {
    return registry_.deleteTreeWithoutValues(root, keyPath);
}

void Win32SetupPlatform::shellOpen(const std::string& path) {
    ::ShellExecuteA(owner_, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// A negative delay is clamped to 0 instead of being converted to a very large DWORD.
void Win32SetupPlatform::pause(int milliseconds) { ::Sleep(static_cast<DWORD>(std::max(0, milliseconds))); }

void Win32SetupPlatform::pumpEvents() { ui::Application().ProcessMessages(); }

Answer Win32SetupPlatform::confirm(const std::string& text, const std::string& caption) {
    // Anything other than Yes, including a box that could not be shown, counts as No.
    return ::MessageBoxA(owner_, text.c_str(), caption.c_str(), MB_YESNO) == IDYES ? Answer::Yes : Answer::No;
}

void Win32SetupPlatform::inform(const std::string& text) { ::MessageBoxA(owner_, text.c_str(), title_.c_str(), MB_OK); }

Answer Win32SetupPlatform::retryOrCancel(const std::string& text) {
    // In the same way, any answer but Retry counts as Cancel; the application title is the
    // caption.
    return ::MessageBoxA(owner_, text.c_str(), title_.c_str(), MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY
               ? Answer::Retry
               : Answer::Cancel;
}

}  // namespace setup
