/*
 * Cuts the program name off a command line, then returns the first argument: the text up to the
 * next quote when it starts with a quote, or else the rest of the line without its trailing
 * blanks.
 */
#include "product/DocumentPath.h"

namespace karvelo {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view skipBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    return s;
}

// Drops the program name, which may be quoted and contain spaces.
std::string_view afterProgramName(std::string_view s) {
    s = skipBlanks(s);
    if (!s.empty() && s.front() == '"') {
        const auto close = s.find('"', 1);
        // An unclosed quote around the program name leaves no arguments, so the document path
        // comes out empty.
        return close == std::string_view::npos ? std::string_view{} : s.substr(close + 1);
    }
    std::size_t end = 0;
    while (end < s.size() && !isBlank(s[end])) ++end;
    return s.substr(end);
}

}  // namespace

std::string documentPath(std::string_view commandLine) {
    std::string_view rest = skipBlanks(afterProgramName(commandLine));
    if (!rest.empty() && rest.front() == '"') {
        rest.remove_prefix(1);
        return std::string(rest.substr(0, rest.find('"')));
    }
    while (!rest.empty() && isBlank(rest.back())) rest.remove_suffix(1);
    return std::string(rest);
}

}  // namespace karvelo
