// Texts of the library: its string table, message templates, ANSI/UTF-16 and
// path delimiters.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace shellpicker {

// A text of the library's string table.
std::string LoadStr(UINT id);
std::string FormatStrPos(const std::string& templ, const std::vector<std::string>& strings);
std::string IncludeTrailingDelimiter(const std::string& s, char delimiter);

// Between UTF-16 and the process code page.
std::string Narrow(const wchar_t* w);
// At most `maxChars` characters.
std::wstring Widen(const std::string& s, size_t maxChars);

}  // namespace shellpicker
