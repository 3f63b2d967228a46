/*
 * Implements UninstallPlatform on Windows: paths come from the module name and the shell's special
 * folders, files and registry keys are removed through Win32 calls, and message boxes are owned by
 * the window given to setOwner. The constructor reads the user's "Shell Folders" desktop value
 * before anything asks the shell for a folder. isProtectedFolder checks paths against a list of
 * lower-cased system folders that knownFolders builds on first use and keeps. emptyFile and
 * deleteFile run their Win32 call inside RetryWhileInUse, each attempt yielding ERROR_SUCCESS or
 * the error code. pause keeps a steady pace by remembering, on the performance counter, when the
 * last pause ended.
 */
#include "uninstaller/win32/Win32UninstallPlatform.h"
#include "ui/RetryWhileInUse.h"

#include "uninstaller/UninstallLog.h"
#include "uninstaller/Uninstaller.h"
#include "ui/Application.h"
#include "common/error.h"

#include <shlobj.h>

namespace uninstall {

namespace {

// Any root other than ClassesRoot maps to HKEY_CURRENT_USER.
HKEY rootKey(RegistryRoot root) { return root == RegistryRoot::ClassesRoot ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER; }

// GetModuleFileNameA returns the full buffer size when it had to truncate, so the buffer doubles
// until the name fits: 260, then 520, and so on.
std::string modulePath() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) throw karvelo::Error("Cannot find the program's folder");
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // Started through a short (8.3) name, the program still compares its log's long paths.
    char buffer[MAX_PATH];
    // If GetLongPathNameA fails or needs more than MAX_PATH, the module name is kept as returned.
    DWORD length = ::GetLongPathNameA(path.c_str(), buffer, MAX_PATH);
    if (length > 0 && length < MAX_PATH) path.assign(buffer, length);
    return path;
}

std::string folderPath(int csidl) {
    char buffer[MAX_PATH];
    if (FAILED(::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) return {};
    std::string path = buffer;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

DWORD attributesOf(const std::string& path) { return ::GetFileAttributesA(path.c_str()); }

// Depth first: subkeys from the last index down, then the key itself.
void deleteKeyTree(HKEY root, const std::string& path) {
    {
        // The handle closes at the end of this block, before RegDeleteKeyA acts on the same path.
        ui::UniqueRegKey key;
        if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, key.put()) ==
            ERROR_SUCCESS) {
            DWORD count = 0;
            if (::RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
                // Counting down means deleting subkey i leaves the indices still to visit
                // unchanged; a count of 3 visits 2, 1, 0. The unsigned test i-- > 0 stops after 0
                // without wrapping.
                for (DWORD i = count; i-- > 0;) {
                    char name[256];
                    DWORD length = sizeof name;
                    // A subkey whose name cannot be enumerated into the 256-byte buffer is not
                    // descended into.
                    if (::RegEnumKeyExA(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) ==
                        ERROR_SUCCESS)
                        deleteKeyTree(root, path + "\\" + name);
                }
            }
        }
    }
    ::RegDeleteKeyA(root, path.c_str());
}

std::string lowerCase(std::string text) {
    // CharLowerBuffA lowers in place using the system's case rules, not only ASCII.
    if (!text.empty()) ::CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

bool isSameOrAbove(const std::string& folder, const std::string& known) {
    return known.size() >= folder.size() && known.compare(0, folder.size(), folder) == 0 &&
           (known.size() == folder.size() || known[folder.size()] == '\\');
}

}  // namespace

// The long-name lookup needs an existing path; otherwise the path keeps the form it was given in,
// lower-cased.
std::string comparableFolder(const std::string& path) {
    std::string folder = path;
    char buffer[MAX_PATH];
    DWORD length = ::GetLongPathNameA(path.c_str(), buffer, MAX_PATH);
    if (length > 0 && length < MAX_PATH) folder.assign(buffer, length);
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return lowerCase(folder);
}

std::string Win32UninstallPlatform::exePath() { return modulePath(); }

std::string Win32UninstallPlatform::programsFolder() { return folderPath(CSIDL_PROGRAMS); }

// Setup puts its link where the user's "Shell Folders" value says. The shell rewrites
// that value whenever this process asks it for a special folder, so it is read once,
// before any such question; the shell's own answer is accepted as well.
Win32UninstallPlatform::Win32UninstallPlatform() {
    // A missing value, or one that is not text, leaves shellFoldersDesktop_ empty.
    if (auto value =
            registry_.readValue(RegistryRoot::CurrentUser,
                                "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop")) {
        if (auto text = value->asText()) {
            while (!text->empty() && text->back() == '\\') text->pop_back();
            shellFoldersDesktop_ = *text;
        }
    }
}

// The "Shell Folders" value comes first when present, then the shell's answer. The two may be
// equal, and the second is empty if the shell query fails.
std::vector<std::string> Win32UninstallPlatform::desktopFolders() {
    std::vector<std::string> folders;
    if (!shellFoldersDesktop_.empty()) folders.push_back(shellFoldersDesktop_);
    folders.push_back(folderPath(CSIDL_DESKTOPDIRECTORY));
    return folders;
}

bool Win32UninstallPlatform::fileExists(const std::string& path) {
    DWORD attributes = attributesOf(path);
    // INVALID_FILE_ATTRIBUTES covers missing paths as well as paths whose attributes cannot be
    // read.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32UninstallPlatform::folderExists(const std::string& path) {
    DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Win32UninstallPlatform::exeFolder() {
    std::string path = modulePath();
    path.erase(path.find_last_of("\\:") + 1);
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

// Reads in 64 KiB chunks until end of file or until a chunk holds a NUL byte. splitLines then gets
// everything read so far. The file is opened with read and write sharing, so another process
// holding the log open does not block the read.
std::vector<std::string> Win32UninstallPlatform::loadLines(const std::string& path) {
    ui::UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw karvelo::Error("Cannot open file \"" + path + "\"");
    std::string text;
    char chunk[64 * 1024];
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), chunk, sizeof chunk, &read, nullptr))
            throw karvelo::Error("Read error on \"" + path + "\"");
        if (read == 0) break;
        text.append(chunk, read);
        // Only the newly appended chunk is searched.
        if (text.find('\0', text.size() - read) != std::string::npos) break;  // the text ends there
    }
    return splitLines(text);
}

Answer Win32UninstallPlatform::confirm(const std::string& text, const std::string& caption) {
    // Any result other than IDYES, including a failed box, counts as No.
    return ::MessageBoxA(owner_, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES ? Answer::Yes
                                                                                                     : Answer::No;
}

void Win32UninstallPlatform::inform(const std::string& text) {
    ::MessageBoxA(owner_, text.c_str(), std::string(kAppTitle).c_str(), MB_OK);
}

void Win32UninstallPlatform::alert(const std::string& text, const std::string& caption) {
    ::MessageBoxA(owner_, text.c_str(), caption.c_str(), MB_OK | MB_ICONQUESTION);
}

// Returns true when a mutex with that name already existed. GetLastError is read straight after
// CreateMutexA, before any other call can change it. The handle is kept either way, so the name
// stays held until the process ends.
bool Win32UninstallPlatform::claimMutex(const std::string& name) {
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name.c_str());
    bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    mutexes_.emplace_back(mutex);
    return existed;
}

// CREATE_ALWAYS truncates an existing file to zero bytes, or creates the file if it is missing.
void Win32UninstallPlatform::emptyFile(const std::string& path) {
    // Windows refuses to recreate a read-only, hidden or system file; some file systems
    // (and administrators on them) would let it through, so refuse it here as Windows does.
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
        throw karvelo::Error("I/O error " + std::to_string(ERROR_ACCESS_DENIED));
    // Each attempt closes its handle before returning, so only the error code leaves the lambda.
    DWORD error = ui::RetryWhileInUse([&]() -> DWORD {
        ui::UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        return file ? ERROR_SUCCESS : ::GetLastError();
    });
    if (error != ERROR_SUCCESS) throw karvelo::Error("I/O error " + std::to_string(error));
}

void Win32UninstallPlatform::deleteFile(const std::string& path) {
    // The result is ignored, so a file that is already gone or still in use raises no error.
    ui::RetryWhileInUse([&]() -> DWORD { return ::DeleteFileA(path.c_str()) ? ERROR_SUCCESS : ::GetLastError(); });
}

// RemoveDirectoryA removes only empty folders, and its failure is ignored.
void Win32UninstallPlatform::removeFolder(const std::string& path) { ::RemoveDirectoryA(path.c_str()); }

void Win32UninstallPlatform::deleteRegistryTree(RegistryRoot root, const std::string& keyPath) {
    // An empty path would name the root key itself.
    if (!keyPath.empty()) deleteKeyTree(rootKey(root), keyPath);  // never the root itself
}

// Computed on the first call and kept in knownFolders_; later calls return the same vector.
const std::vector<std::string>& Win32UninstallPlatform::knownFolders() {
    if (knownFolders_) return *knownFolders_;
    static const int kFolders[] = {
        CSIDL_DESKTOPDIRECTORY,
        CSIDL_COMMON_DESKTOPDIRECTORY,
        CSIDL_PERSONAL,
        CSIDL_COMMON_DOCUMENTS,
        CSIDL_PROGRAMS,
        CSIDL_COMMON_PROGRAMS,
        CSIDL_STARTMENU,
        CSIDL_COMMON_STARTMENU,
        CSIDL_STARTUP,
        CSIDL_COMMON_STARTUP,
        CSIDL_PROGRAM_FILES,
        CSIDL_PROGRAM_FILESX86,
        CSIDL_PROGRAM_FILES_COMMON,
        CSIDL_PROGRAM_FILES_COMMONX86,
        CSIDL_APPDATA,
        CSIDL_LOCAL_APPDATA,
        CSIDL_COMMON_APPDATA,
        CSIDL_PROFILE,
        CSIDL_WINDOWS,
        CSIDL_SYSTEM,
        CSIDL_MYMUSIC,
        CSIDL_MYPICTURES,
        CSIDL_MYVIDEO,
        CSIDL_FAVORITES,
        CSIDL_TEMPLATES,
        CSIDL_SENDTO,
        CSIDL_RECENT,
        CSIDL_FONTS,
        CSIDL_ADMINTOOLS,
        CSIDL_COMMON_ADMINTOOLS,
    };
    std::vector<std::string> folders;
    char buffer[MAX_PATH];
    for (int csidl : kFolders)
        if (SUCCEEDED(::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer)))
            folders.push_back(comparableFolder(buffer));
    DWORD length = ::GetTempPathA(MAX_PATH, buffer);
    // The temporary folder is protected as well.
    if (length > 0 && length < MAX_PATH) folders.push_back(comparableFolder(buffer));
    std::erase_if(folders, [](const std::string& f) { return f.empty(); });
    knownFolders_ = std::move(folders);
    return *knownFolders_;
}

// Refuses empty forms, roots and any folder that equals or contains a known folder. "C:\Program
// Files" is refused because it equals one; "C:\Program Files\Karvelo" is not, unless a known
// folder lies within it.
bool Win32UninstallPlatform::isProtectedFolder(const std::string& path) {
    std::string folder = comparableFolder(path);
    if (folder.empty()) return true;
    // "X:" and "\\server\share" are roots, and so is anything without a folder name.
    if (!isPlainAbsolutePath(path, true)) return true;
    for (const auto& known : knownFolders())
        if (isSameOrAbove(folder, known)) return true;
    return false;
}

namespace {
// Converts the current counter value to seconds.
double secondsNow() {
    LARGE_INTEGER t, f;
    ::QueryPerformanceCounter(&t);
    ::QueryPerformanceFrequency(&f);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}
}  // namespace

// The pauses set the run's pace, not the work between them: time spent since the last
// pause ended counts towards this one, so slow file systems don't stretch the run.
void Win32UninstallPlatform::pause(unsigned milliseconds) {
    // The first pause has no earlier end, so it sleeps the full time. pause(100) after 30 ms of
    // work sleeps about 70 ms; after 150 ms of work it does not sleep. The +0.5 rounds to the
    // nearest millisecond.
    double worked = lastPauseEnd_ > 0 ? (secondsNow() - lastPauseEnd_) * 1000.0 : 0.0;
    if (worked < milliseconds) ::Sleep(static_cast<DWORD>(milliseconds - worked + 0.5));
    // Measured after the sleep, so the next pause counts work from this point.
    lastPauseEnd_ = secondsNow();
}

// A quit request ends the application's main loop once the run returns.
void Win32UninstallPlatform::pumpEvents() { ui::Application().ProcessMessages(); }

}  // namespace uninstall
