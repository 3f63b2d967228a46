// A fresh folder under the temporary folder, removed with everything in it.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace uninstall::testing {

class TempFolder {
public:
    // The name joins the tag, the process id and a per-process counter, so folders made in one run
    // or by two test processes at once don't collide; tag "kvunin" in process 4242 gives
    // ...\kvkvunin-4242-1\.
    explicit TempFolder(const std::string& tag) {
        char temp[MAX_PATH];
        ::GetTempPathA(MAX_PATH, temp);
        // Counts every TempFolder made in this process.
        static unsigned serial = 0;
        path_ = std::string(temp) + "kv" + tag + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
                std::to_string(++serial) + "\\";
        ::CreateDirectoryA(path_.c_str(), nullptr);
    }
    // The whole tree goes, whatever the test left in it.
    ~TempFolder() { removeTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }  // ends in a backslash

    // Deletes a folder tree, read-only and hidden files included.
    static void removeTree(const std::string& folder) {
        // Adds the trailing backslash when it is absent, so path() values and the bare names
        // passed by recursion are handled alike.
        std::string base = folder.back() == '\\' ? folder : folder + "\\";
        WIN32_FIND_DATAA data;
        HANDLE find = ::FindFirstFileA((base + "*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                std::string name = data.cFileName;
                if (name == "." || name == "..") continue;
                std::string path = base + name;
                // Subfolders are emptied by recursion first, because RemoveDirectoryA removes only
                // empty folders.
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    removeTree(path);
                } else {
                    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                    ::DeleteFileA(path.c_str());
                }
            } while (::FindNextFileA(find, &data));
            ::FindClose(find);
        }
        ::RemoveDirectoryA(base.c_str());
    }

private:
    std::string path_;
};

// Creates or truncates the file; a failed open or write is silent, so tests check the result with
// readFile or exists.
inline void writeFile(const std::string& path, const std::string& content) {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (h != INVALID_HANDLE_VALUE) {
        ::WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        ::CloseHandle(h);
    }
}

// The file's bytes, or "<missing>".
inline std::string readFile(const std::string& path) {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    // A failed open, whatever the cause, reads as the marker text, which tests compare like file
    // content.
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string content;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(h, buffer, sizeof buffer, &read, nullptr) && read > 0) content.append(buffer, read);
    ::CloseHandle(h);
    return content;
}

// True for files and folders alike, since any attributes count.
inline bool exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace uninstall::testing
