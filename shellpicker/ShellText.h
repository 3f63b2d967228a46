// Texts of the library: its string table, message templates and path delimiters.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace shellpicker {

// A text of the library's string table.
std::string LoadStr(UINT id);
std::string FormatStrPos(const std::string& templ, const std::vector<std::string>& strings);
std::string IncludeTrailingDelimiter(const std::string& s, char delimiter);

}  // namespace shellpicker
