// Reading "Uninstall.txt": splitting it into lines, checking its title and telling
// what each entry asks to remove.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace uninstall {

inline constexpr std::string_view kLogTitle = "Karvelo Uninstall";
inline constexpr std::string_view kLogFileName = "Uninstall.txt";

// 8-bit text into lines: CR, LF and CR LF end a line, a last line without an ending
// still counts, the text ends at the first zero byte, nothing is trimmed.
std::vector<std::string> splitLines(std::string_view text);

// The log is accepted only when its first line is the title, exactly.
bool hasLogTitle(const std::vector<std::string>& lines);

enum class EntryKind {
    SetupFolder,  // "<SDIR>" + folder: removed with its empty parents
    WorkFolder,   // "<DIR>" + folder: removed if empty
    File,         // a full file path
    Invalid,      // anything we won't act on
};

struct LogEntry {
    EntryKind kind;
    std::string path;
};

// Markers count only at the start of a line. A line that holds a marker elsewhere, or
// whose path isn't a plain absolute path, is Invalid: a damaged or foreign log must not
// send us to relative, wildcard, device or ".." paths.
LogEntry classifyEntry(const std::string& line);

// A full path we are willing to act on: the path rule's strict form, so an absolute
// path already in the clean spelling setup logs ("X:\..." or "\\server\share\...", no
// empty, "." or ".." parts, no forbidden characters or device names, shorter than
// MAX_PATH). Folders may end in one backslash; the root itself never qualifies.
bool isPlainAbsolutePath(std::string_view path, bool folder);

// The folders a setup-folder entry tries, deepest first: the path as written, then
// every shorter path up to, but not including, its root ("C:" or "\\server\share").
std::vector<std::string> folderClimb(const std::string& path);

}  // namespace uninstall
