/*
 * Disk helpers for tests built directly on the Win32 file calls. removeTree empties a folder depth
 * first and then removes it. readFile and writeFile throw std::runtime_error when a handle or
 * transfer fails. StubbornFiles creates its files, then sets attributes, then opens the held
 * handles, so every later open of those files meets the handles. TempFolder makes a uniquely named
 * folder in its constructor, creates paths below it on request, and removes the whole tree in its
 * destructor.
 */
#include "tests/win32/support/TestFiles.h"

#include "ui/UniqueHandle.h"

#include <stdexcept>

namespace karvelo::testing {

bool removeTree(const std::string& path) {
    WIN32_FIND_DATAA data;
    ui::UniqueFind find(::FindFirstFileA((path + "\\*").c_str(), &data));
    if (find) {
        do {
            const std::string name = data.cFileName;
            if (name == "." || name == "..") continue;
            const std::string child = path + "\\" + name;
            ::SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            // Failures inside the tree are not reported. Only the removal of this folder decides
            // the result, and that removal fails while any child remains.
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(child);
            else
                ::DeleteFileA(child.c_str());
        } while (::FindNextFileA(find.get(), &data));
    }
    // The search handle is closed first, so the folder is no longer open by this process when it
    // is removed.
    find.reset();
    return ::RemoveDirectoryA(path.c_str()) != 0;
}

bool pathExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool fileExists(const std::string& path) {
    const DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(const std::string& path) {
    const DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string readFile(const std::string& path) {
    ui::UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) throw std::runtime_error("cannot open " + path);
    // The buffer is sized from the low 32 bits of the file size. resize(read) below trims it if
    // fewer bytes arrive, and an empty file skips ReadFile entirely.
    std::string bytes(::GetFileSize(file.get(), nullptr), '\0');
    DWORD read = 0;
    if (!bytes.empty() && !::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        throw std::runtime_error("cannot read " + path);
    bytes.resize(read);
    return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
    ui::UniqueFile f(
        ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // A short write is treated like a failed one, so a partly written file always throws.
    if (!f || !::WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        throw std::runtime_error("cannot write " + path);
}

StubbornFiles::StubbornFiles(const std::string& folder, const std::string& bytes)
    : readOnly(folder + "ro.dat"),
      hidden(folder + "hidden.dat"),
      held(folder + "held.dat"),
      noDelete(folder + "nodelete.dat") {
    // The files are written before the attributes are set. CREATE_ALWAYS would fail on a file that
    // is already read-only.
    for (const std::string& f : {readOnly, hidden, held, noDelete}) writeFile(f, bytes);
    ::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    ::SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
    // Sharing only reads keeps others from writing or deleting. The next handle shares reads and
    // writes but not deletion, so only removal of that file is blocked.
    heldHandle.reset(::CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    noDeleteHandle.reset(::CreateFileA(noDelete.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
    if (!heldHandle || !noDeleteHandle) throw std::runtime_error("cannot hold the files in " + folder);
}

TempFolder::TempFolder(const std::string& stem) {
    char temp[MAX_PATH];
    if (!::GetTempPathA(MAX_PATH, temp)) throw std::runtime_error("no temporary folder");
    std::string base = temp;
    if (!base.empty() && base.back() == '\\') base.pop_back();
    // The suffix starts at the tick count mod 100000 and counts up while the name is taken, after
    // the process id. For example, 1234567 ms gives n 34567 and a folder named
    // "<stem>-<pid>-34567". Any error other than ERROR_ALREADY_EXISTS throws.
    for (unsigned n = ::GetTickCount() % 100000;; ++n) {
        path_ = base + "\\" + stem + "-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(n);
        if (::CreateDirectoryA(path_.c_str(), nullptr)) return;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create " + path_);
    }
}

TempFolder::~TempFolder() { removeTree(path_); }

std::string TempFolder::path(const std::string& relative) const {
    return relative.empty() ? path_ : path_ + "\\" + relative;
}

std::string TempFolder::dir(const std::string& relative, DWORD attributes) const {
    std::string p = path_;
    // Walks the backslash-separated parts and creates each level in turn, ignoring failures such
    // as levels that already exist. "a\b" creates path_\a at end 1, then path_\a\b at end 3; start
    // becomes 4, past the size 3, and the loop stops.
    for (size_t start = 0; start <= relative.size();) {
        size_t end = relative.find('\\', start);
        if (end == std::string::npos) end = relative.size();
        p += "\\" + relative.substr(start, end - start);
        ::CreateDirectoryA(p.c_str(), nullptr);
        start = end + 1;
    }
    // Attributes go only on the last level. Zero leaves the folder as CreateDirectory made it.
    if (attributes) ::SetFileAttributesA(p.c_str(), attributes);
    return p;
}

std::string TempFolder::file(const std::string& relative) const {
    const std::string p = path(relative);
    // CREATE_ALWAYS empties an existing file. The handle is closed on return, so the file is left
    // empty and unlocked.
    ui::UniqueFile f(::CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!f) throw std::runtime_error("cannot create " + p);
    return p;
}

}  // namespace karvelo::testing
