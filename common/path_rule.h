// The one rule for folder paths a person types (or a log names): the spelling
// Windows itself would use, and why a path can't be used.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace karvelo {

// Longest path the 8-bit file functions take, terminating zero included; counted in
// bytes of the active code page (UTF-8 for our programs).
inline constexpr std::size_t MaxPath = 260;
// CreateDirectoryA keeps room for an 8.3 name below the folder it makes: a folder it
// creates must stay under MaxPath - FolderRoom.
inline constexpr std::size_t FolderRoom = 12;

enum class PathFault {
    None,
    Empty,               // nothing but separators, blanks and dots
    Relative,            // no drive letter with its backslash, no \\server\share
    MissingDrive,        // the drive or share isn't there
    ForbiddenCharacter,  // < > : " | ? * or a control character in a name
    DeviceName,          // CON, NUL, COM1... (also "NUL.txt") or a \\.\ or \\?\ path
    TooLong,             // no room below it for what will be written there
    OutsideBase,         // ".." climbs out of the folder the path is relative to
};

struct CleanPath {
    std::string path;  // the clean spelling; empty unless fault is None
    PathFault fault = PathFault::None;
    std::string culprit;  // the name, character or root the fault is about
    bool usable() const { return fault == PathFault::None; }
};

// The spelling Windows would use for the text: '/' becomes '\', runs of separators
// collapse (a leading "\\" of a network path stays), trailing blanks and dots of each
// name go, "." and ".." are resolved (never above the root). A drive root keeps its
// backslash ("C:\"); other paths have none at the end. Nothing else is checked.
std::string normalizePath(std::string_view typed);

// Asked with the root of an absolute path ("C:\" or "\\server\share\").
using RootExists = std::function<bool(const std::string& root)>;

// An absolute folder as typed: its clean form, or the first fault found. reserve is
// the longest text that will be appended to the folder after a backslash (a file
// name, or a folder name plus FolderRoom): the folder fails as TooLong unless
// folder + "\" + reserve fits under MaxPath.
CleanPath cleanAbsoluteFolder(std::string_view typed, const RootExists& rootExists, std::size_t reserve);

// A folder relative to a base folder of baseLength bytes (the Start-menu group below
// Programs): leading separators are dropped, ".." may not leave the base, and
// base + "\" + folder + "\" + reserve must fit under MaxPath.
CleanPath cleanRelativeFolder(std::string_view typed, std::size_t baseLength, std::size_t reserve);

// The strict form, for paths read from places that can be tampered with: an absolute
// path already in its clean form, with a name below its root, usable, under MaxPath.
// A folder may end in one backslash.
bool isCleanAbsolutePath(std::string_view path, bool folder);

// Whether name, as one element of a path, is a device name Windows keeps for itself.
bool isDeviceName(std::string_view name);

}  // namespace karvelo
