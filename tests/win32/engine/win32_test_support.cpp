/*
 * Test helpers that read back what an install leaves in the Windows registry and in shell links,
 * remove those traces between tests, split CR LF text into checked lines, and record free-space
 * figures for a later check. DiskFreeRecorder keeps its figures in a mutex-guarded map. diskFree
 * fills the map, Forget empties it, and LineFrom copies it and replays it through a nested
 * platform into freeSpaceText. The registry helpers open keys for querying only, and they return
 * nothing when a key or value cannot be read.
 */
#include "win32_test_support.h"

#include "setup/engine/install_state.h"
#include "setup/engine/registry_entries.h"
#include "ui/UniqueHandle.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace setup::testing {

// Queries the value twice: first with a null buffer to learn its type and size, then into a string
// of that size. An empty name reads the key's default value. A REG_DWORD of exactly four bytes
// goes to number; any other type, including a DWORD of another size, goes to text.
std::optional<RegistryValue> readRegistryValue(HKEY root, const std::string& key, const std::string& name) {
    ui::UniqueRegKey k;
    if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, k.put()) != ERROR_SUCCESS) return std::nullopt;
    const char* valueName = name.empty() ? nullptr : name.c_str();
    RegistryValue v;
    DWORD size = 0;
    if (::RegQueryValueExA(k.get(), valueName, nullptr, &v.type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    std::string data(size, '\0');
    if (::RegQueryValueExA(k.get(), valueName, nullptr, &v.type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // The second query can report fewer bytes than the first sized for, so the string is cut to
    // what was actually written.
    data.resize(size);
    if (v.type == REG_DWORD && size == sizeof(DWORD)) {
        std::memcpy(&v.number, data.data(), sizeof(DWORD));
    } else {
        // Only one trailing zero is dropped, so a REG_SZ stored as "x" plus its terminator reads
        // back as "x".
        if (!data.empty() && data.back() == '\0') data.pop_back();
        v.text = data;
    }
    return v;
}

// False also for a key that exists but cannot be opened with KEY_QUERY_VALUE.
bool registryKeyExists(HKEY root, const std::string& key) {
    ui::UniqueRegKey k;
    return ::RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, k.put()) == ERROR_SUCCESS;
}

// The results of the delete calls are ignored, so this can run before a test as well as after one,
// when nothing is there to delete.
void removeInstallRegistry() {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, UninstallKeyPath);
    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, ExplorerPolicyKeyPath, "NoDrives");
    for (const RegistryWrite& w : administratorWrites("C:\\"))
        if (w.root == RegistryRoot::ClassesRoot && w.keyPath.find('\\') == std::string::npos)
            ::RegDeleteTreeA(HKEY_CLASSES_ROOT, w.keyPath.c_str());
}

void removeInstallTraces(const std::string& groupFolder, const std::string& desktopLink) {
    removeInstallRegistry();
    removeTree(groupFolder);
    ::DeleteFileA(desktopLink.c_str());
}

// Creates the shell's link object through COM, so the calling thread must have COM initialized;
// otherwise creation fails and this throws.
LinkInfo readShellLink(const std::string& linkPath) {
    using Microsoft::WRL::ComPtr;
    ComPtr<IShellLinkA> link;
    ComPtr<IPersistFile> file;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(link.GetAddressOf()))) ||
        FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.GetAddressOf()))))
        throw std::runtime_error("no Shell Link object");
    // IPersistFile::Load takes a wide path, so the path is converted from the ANSI code page. The
    // first call sizes the buffer including the terminating zero, and the second fills it.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide.data(), n);
    if (FAILED(file->Load(wide.c_str(), STGM_READ))) throw std::runtime_error("not a shell link: " + linkPath);
    LinkInfo info;
    // One 1024-byte buffer serves every getter. It is reset to empty before each call, so a getter
    // that fails or writes nothing gives an empty field rather than the previous field's text.
    // SLGP_RAWPATH leaves environment variables in the target unexpanded.
    char buffer[1024];
    buffer[0] = 0;
    link->GetPath(buffer, sizeof buffer, nullptr, SLGP_RAWPATH);
    info.target = buffer;
    buffer[0] = 0;
    link->GetArguments(buffer, sizeof buffer);
    info.arguments = buffer;
    buffer[0] = 0;
    link->GetWorkingDirectory(buffer, sizeof buffer);
    info.workingFolder = buffer;
    buffer[0] = 0;
    link->GetDescription(buffer, sizeof buffer);
    info.description = buffer;
    return info;
}

// Each CR LF ends a line, so "a\r\nb\r\n" gives {"a", "b"}. A lone CR or LF inside a line, or text
// after the last CR LF, adds a non-fatal failure. The lines found are still returned, and an
// unterminated tail is dropped.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
        EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << "stray line break in " << lines.back();
    }
    EXPECT_EQ(start, text.size()) << "the last line ends in CR LF";
    return lines;
}

// The figure is fetched from the wrapped platform outside the lock, then stored over any earlier
// figure for that drive. LineFrom therefore replays the latest figure each drive was asked for.
std::int64_t DiskFreeRecorder::diskFree(int drive) {
    const std::int64_t bytes = ForwardingSetupPlatform::diskFree(drive);
    std::lock_guard lock(mutex_);
    handedOut_[drive] = bytes;
    return bytes;
}

// After this, LineFrom fails the test for any drive that is not asked again.
void DiskFreeRecorder::Forget() {
    std::lock_guard lock(mutex_);
    handedOut_.clear();
}

// The map is copied under the lock and replayed without it, so a concurrent diskFree does not wait
// on freeSpaceText. Every other platform call that freeSpaceText makes goes through Replay to this
// recorder and on to the real platform.
std::string DiskFreeRecorder::LineFrom(const std::string& path) {
    // Answers with what was handed out; asks nothing else.
    class Replay : public ForwardingSetupPlatform {
    public:
        Replay(SetupPlatform& inner, std::map<int, std::int64_t> figures)
            : ForwardingSetupPlatform(inner), figures_(std::move(figures)) {}
        std::int64_t diskFree(int drive) override {
            const auto figure = figures_.find(drive);
            if (figure != figures_.end()) return figure->second;
            // An unknown drive adds a non-fatal failure and answers -1, so the line is still built
            // and the test goes on.
            ADD_FAILURE() << "no free-space figure was handed out for drive " << drive;
            return -1;
        }

    private:
        std::map<int, std::int64_t> figures_;
    };
    std::map<int, std::int64_t> figures;
    {
        std::lock_guard lock(mutex_);
        figures = handedOut_;
    }
    Replay replay(*this, std::move(figures));
    return freeSpaceText(path, replay);
}

}  // namespace setup::testing
