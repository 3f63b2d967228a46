#include "uninstaller/UninstallLog.h"

namespace uninstall {

namespace {

constexpr std::string_view kSetupFolderMarker = "<SDIR>";
constexpr std::string_view kWorkFolderMarker = "<DIR>";
constexpr std::size_t kMaxPath = 260;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isNameChar(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && std::string_view("<>:\"/\\|?*").find(c) == std::string_view::npos;
}

bool isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Windows drops trailing dots and blanks, so "Desktop." would mean "Desktop".
    if (name.back() == '.' || name.back() == ' ') return false;
    for (char c : name)
        if (!isNameChar(c)) return false;
    return true;
}

// Length of the root ("C:" or "\\server\share"), 0 when the path has none we accept.
std::size_t rootLength(std::string_view path) {
    if (path.size() >= 3 && isLetter(path[0]) && path[1] == ':' && path[2] == '\\') return 2;
    if (path.size() < 2 || path[0] != '\\' || path[1] != '\\') return 0;
    std::size_t server = path.find('\\', 2);
    if (server == std::string_view::npos || !isPlainName(path.substr(2, server - 2))) return 0;
    std::size_t share = path.find('\\', server + 1);
    if (share == std::string_view::npos) share = path.size();
    if (!isPlainName(path.substr(server + 1, share - server - 1))) return 0;
    return share;
}

}  // namespace

std::vector<std::string> splitLines(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

bool hasLogTitle(const std::vector<std::string>& lines) {
    return !lines.empty() && lines.front() == kLogTitle;
}

bool isPlainAbsolutePath(std::string_view path, bool folder) {
    if (path.size() >= kMaxPath) return false;
    std::size_t root = rootLength(path);
    if (root == 0 || root >= path.size()) return false;
    std::string_view rest = path.substr(root + 1);  // after the root's backslash
    if (folder && !rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
    if (rest.empty()) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t end = rest.find('\\', start);
        if (!isPlainName(rest.substr(start, end == std::string_view::npos ? end : end - start)))
            return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

LogEntry classifyEntry(const std::string& line) {
    auto checked = [](EntryKind kind, std::string path) {
        bool folder = kind != EntryKind::File;
        return isPlainAbsolutePath(path, folder) ? LogEntry{kind, std::move(path)}
                                                 : LogEntry{EntryKind::Invalid, std::move(path)};
    };
    std::string_view text(line);
    if (text.starts_with(kSetupFolderMarker))
        return checked(EntryKind::SetupFolder, line.substr(kSetupFolderMarker.size()));
    if (text.starts_with(kWorkFolderMarker))
        return checked(EntryKind::WorkFolder, line.substr(kWorkFolderMarker.size()));
    // Markers elsewhere already make the path invalid ('<' and '>' can't be in names).
    return checked(EntryKind::File, line);
}

std::vector<std::string> folderClimb(const std::string& path) {
    std::vector<std::string> folders;
    if (!isPlainAbsolutePath(path, true)) return folders;
    const std::size_t root = rootLength(path);
    std::string folder = path;
    while (folder.size() > root) {
        folders.push_back(folder);
        folder.erase(folder.rfind('\\'));
    }
    return folders;
}

}  // namespace uninstall
