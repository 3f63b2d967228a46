// The document Karvelo was asked to open, taken from its command line.
#pragma once

#include <string>
#include <string_view>

namespace karvelo {

// commandLine is the whole line, program name first (GetCommandLineA).
// The document is the first argument with its quotes removed; an unquoted
// argument runs to the end of the line, so a path with spaces that was passed
// without quotes still arrives whole. No argument gives an empty path.
std::string documentPath(std::string_view commandLine);

}  // namespace karvelo
