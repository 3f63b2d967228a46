/*
 * Cleans folder paths in two steps shared by the path checks: split cuts the text into a root and
 * a list of names, resolving "." and "..", dropping empty names and trimming each name's trailing
 * blanks and dots, and join glues them back after the root with backslashes. normalizePath is just
 * that; the clean functions add absoluteness, character, device-name, length and root tests and
 * report the first fault; isCleanAbsolutePath accepts only text that rejoining leaves unchanged.
 * Example: "c:/a//b/../c. " becomes "c:\a\c".
 */
#include "common/path_rule.h"

#include <algorithm>
#include <vector>

namespace karvelo {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isSeparator(char c) { return c == '\\' || c == '/'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsUpper(std::string_view text, std::string_view upperCase) {
    return text.size() == upperCase.size() &&
           std::equal(text.begin(), text.end(), upperCase.begin(), [](char a, char b) { return upper(a) == b; });
}

// A path cut into its root and its resolved names.
struct Parts {
    std::string root;  // "C:\", "C:", "\", "\\" (network: server and share lead names) or ""
    bool network = false;
    std::vector<std::string> names;
    bool climbedOut = false;  // a ".." above the first name
};

// relativeOnly: no root is looked for, leading separators are dropped.
Parts split(std::string_view typed, bool relativeOnly) {
    Parts p;
    std::size_t i = 0;
    if (!relativeOnly) {
        if (typed.size() >= 2 && isLetter(typed[0]) && typed[1] == ':') {
            // Without a separator after the colon the root is "C:" alone, which isAbsolute
            // refuses; "C:x" still yields the name x.
            const bool rooted = typed.size() >= 3 && isSeparator(typed[2]);
            p.root = std::string(typed.substr(0, 2)) + (rooted ? "\\" : "");
            i = rooted ? 3 : 2;
        } else if (typed.size() >= 2 && isSeparator(typed[0]) && isSeparator(typed[1])) {
            p.root = "\\\\";
            p.network = true;
        } else if (!typed.empty() && isSeparator(typed[0])) {
            p.root = "\\";
        }
    }
    // Server and share of a network path are its first two names; ".." stops there.
    const std::size_t floor = p.network ? 2 : 0;
    while (i < typed.size()) {
        std::size_t end = i;
        while (end < typed.size() && !isSeparator(typed[end])) ++end;
        std::string_view name = typed.substr(i, end - i);
        i = end + 1;
        // Empty names come from leading, doubled or trailing separators, so "\a\\b\" yields just a
        // and b.
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // At the floor the ".." is dropped and only noted: "\\srv\share\.." keeps both names
            // and sets climbedOut.
            if (p.names.size() > floor)
                p.names.pop_back();
            else
                p.climbedOut = true;
            continue;
        }
        while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.remove_suffix(1);
        if (!name.empty()) p.names.emplace_back(name);
    }
    return p;
}

std::string join(const Parts& p) {
    std::string path = p.root;
    for (std::size_t i = 0; i < p.names.size(); ++i) {
        if (i > 0) path += '\\';
        path += p.names[i];
    }
    return path;
}

// Only "X:\" has length 3; "C:" and "\" depend on a current drive or folder, and a network path
// needs both server and share.
bool isAbsolute(const Parts& p) { return p.root.size() == 3 || (p.network && p.names.size() >= 2); }

// "\\.\" and "\\?\" reach devices and raw namespaces, not folders.
bool isDeviceNamespace(std::string_view typed) {
    return typed.size() >= 4 && isSeparator(typed[0]) && isSeparator(typed[1]) &&
           (typed[2] == '.' || typed[2] == '?') && isSeparator(typed[3]);
}

// The first character Windows refuses in a name, or '\0' when there is none.
char forbiddenCharacter(std::string_view name) {
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // The unsigned cast keeps UTF-8 bytes (0x80 and up) allowed; a drive's colon sits in the
        // root, never in a name.
        if (u < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos) return c;
    }
    return '\0';
}

std::string describeCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20) return std::string(1, c);
    static const char hex[] = "0123456789ABCDEF";
    return std::string("0x") + hex[u >> 4] + hex[u & 15];
}

// Characters and device names of every name; the fault is set on failure.
bool namesUsable(const Parts& p, CleanPath& result) {
    for (const std::string& name : p.names) {
        if (char c = forbiddenCharacter(name)) {
            result = {{}, PathFault::ForbiddenCharacter, describeCharacter(c)};
            return false;
        }
        if (isDeviceName(name)) {
            result = {{}, PathFault::DeviceName, name};
            return false;
        }
    }
    return true;
}

CleanPath fault(PathFault f, std::string culprit) { return {{}, f, std::move(culprit)}; }

}  // namespace

bool isDeviceName(std::string_view name) {
    // The extension doesn't matter ("NUL.txt" is NUL), nor blanks before it.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL"})
        if (equalsUpper(base, device)) return true;
    for (std::string_view port : {"COM", "LPT"}) {
        if (base.size() < 4 || !equalsUpper(base.substr(0, 3), port)) continue;
        std::string_view number = base.substr(3);
        // Only a single digit counts: "COM1" is a device, "COM10" is not.
        if (number.size() == 1 && number[0] >= '0' && number[0] <= '9') return true;
        // Superscript one, two and three count as digits here (UTF-8).
        if (number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3") return true;
    }
    return false;
}

std::string normalizePath(std::string_view typed) { return join(split(typed, false)); }

CleanPath cleanAbsoluteFolder(std::string_view typed, const RootExists& rootExists, std::size_t reserve) {
    if (isDeviceNamespace(typed)) return fault(PathFault::DeviceName, std::string(typed.substr(0, 4)));
    const Parts p = split(typed, false);
    if (p.root.empty() && p.names.empty()) return fault(PathFault::Empty, {});
    if (!isAbsolute(p)) return fault(PathFault::Relative, std::string(typed));
    CleanPath result;
    if (!namesUsable(p, result)) return result;
    result.path = join(p);
    // "C:\" already ends in its separator and counts 3; "C:\a" counts 5 with the one to come. With
    // reserve 20, a 240-byte folder gives 241 + 20 = 261, not under MaxPath, so TooLong.
    const std::size_t withSeparator = result.path.size() + (result.path.back() == '\\' ? 0 : 1);
    if (withSeparator + reserve >= MaxPath) return fault(PathFault::TooLong, result.path);

    // For a network path the share is the root asked about, so a missing share is reported like a
    // missing drive; the culprit loses its trailing backslash ("C:" or "\\srv\share").
    std::string root = p.network ? "\\\\" + p.names[0] + "\\" + p.names[1] + "\\" : p.root;
    if (!rootExists(root)) {
        root.pop_back();
        return fault(PathFault::MissingDrive, root);
    }
    return result;
}

CleanPath cleanRelativeFolder(std::string_view typed, std::size_t baseLength, std::size_t reserve) {
    // No root is looked for, so typed "C:\x" gives the names "C:" and x and fails on the ':' as a
    // forbidden character.
    const Parts p = split(typed, true);
    if (p.climbedOut) return fault(PathFault::OutsideBase, "..");
    if (p.names.empty()) return fault(PathFault::Empty, {});
    CleanPath result;
    if (!namesUsable(p, result)) return result;
    result.path = join(p);
    // Example: base 100, folder 50, reserve 30 gives 100 + 1 + 50 + 1 + 30 = 182, under MaxPath.
    if (baseLength + 1 + result.path.size() + 1 + reserve >= MaxPath) return fault(PathFault::TooLong, result.path);
    return result;
}

bool isCleanAbsolutePath(std::string_view path, bool folder) {
    if (path.size() >= MaxPath || isDeviceNamespace(path)) return false;
    std::string_view body = path;
    // Only one trailing backslash is removed; with two, join differs from body and the path fails.
    if (folder && !body.empty() && body.back() == '\\') body.remove_suffix(1);
    const Parts p = split(body, false);
    // The path must name something below its root: "C:\" and "\\srv\share" are refused.
    if (!isAbsolute(p) || p.names.size() <= (p.network ? 2u : 0u)) return false;
    CleanPath ignored;
    // Equality with the rejoined form rules out '/', doubled separators, "." or "..", and trailing
    // blanks or dots in names.
    return namesUsable(p, ignored) && join(p) == body;
}

}  // namespace karvelo
