/*
 * Reads the uninstall log's text: it is cut into lines, the first line must be the title, and each
 * later line is classified by its leading marker and by whether its path passes the strict
 * absolute-path rule. folderClimb then lists the folders a setup-folder entry walks up through.
 */
#include "uninstaller/UninstallLog.h"

#include "common/path_rule.h"

namespace uninstall {

namespace {

constexpr std::string_view kSetupFolderMarker = "<SDIR>";
constexpr std::string_view kWorkFolderMarker = "<DIR>";

// Length of the root of a clean absolute path: "C:" or "\\server\share".
std::size_t rootLength(std::string_view path) {
    // A UNC root runs up to the backslash after the share name. For "\\srv\share\a", the first
    // find gives 5 and the second gives 11, so the root is "\\srv\share".
    if (!path.starts_with("\\\\")) return 2;
    return path.find('\\', path.find('\\', 2) + 1);
}

}  // namespace

std::vector<std::string> splitLines(std::string_view text) {
    // Without a zero byte, find gives npos and the whole text is kept.
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final line ending adds no empty line: "a\n" gives {"a"}.
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        // CR LF counts as one ending, but "a\r\rb" gives "a", "", "b".
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

bool hasLogTitle(const std::vector<std::string>& lines) { return !lines.empty() && lines.front() == kLogTitle; }

bool isPlainAbsolutePath(std::string_view path, bool folder) { return karvelo::isCleanAbsolutePath(path, folder); }

LogEntry classifyEntry(const std::string& line) {
    auto checked = [](EntryKind kind, std::string path) {
        // Both marker kinds are checked as folders, so they may end in a backslash.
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
    // An unusable path yields no folders, so nothing is removed.
    if (!isPlainAbsolutePath(path, true)) return folders;
    const std::size_t root = rootLength(path);
    std::string folder = path;
    // For "C:\A\B\" (root 2) the loop yields "C:\A\B\", then "C:\A\B", then "C:\A", and stops at
    // "C:".
    while (folder.size() > root) {
        folders.push_back(folder);
        folder.erase(folder.rfind('\\'));
    }
    return folders;
}

}  // namespace uninstall
