#include "shellpicker/ShellText.h"

#include "shellpicker/UPTShellStrings.h"

#include "ui/UniqueHandle.h"
#include "ui/Win32.h"
#include "common/error.h"

#include <string_view>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace shellpicker {

std::string LoadStr(UINT id) {
    // With a zero buffer size LoadString hands out the resource text itself (UTF-16),
    // so go through the W form and convert.
    const wchar_t* w = nullptr;
    int n = ::LoadStringW(reinterpret_cast<HINSTANCE>(&__ImageBase), id, reinterpret_cast<LPWSTR>(&w), 0);
    if (n <= 0 || !w) return {};
    return ui::Narrow(std::wstring_view(w, static_cast<size_t>(n)));
}

std::string IncludeTrailingDelimiter(const std::string& s, char delimiter) {
    if (s.empty()) return s;
    // Find where the last character starts: a trailing byte of a double-byte
    // character is never a delimiter.
    size_t lastStart = 0;
    for (size_t i = 0; i < s.size();) {
        lastStart = i;
        i += (::IsDBCSLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    }
    if (lastStart == s.size() - 1 && s.back() == delimiter) return s;
    return s + delimiter;
}

std::string FormatStrPos(const std::string& templ, const std::vector<std::string>& strings) {
    if (strings.size() > 50) throw karvelo::Error(LoadStr(IDS_PT_TOOMANYSTRINGS));
    if (templ.empty()) return {};
    std::vector<DWORD_PTR> args;
    for (const auto& s : strings) args.push_back(reinterpret_cast<DWORD_PTR>(s.c_str()));
    char* buf = nullptr;
    DWORD n = ::FormatMessageA(
        FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER, templ.c_str(), 0,
        0, reinterpret_cast<char*>(&buf), 0, reinterpret_cast<va_list*>(args.empty() ? nullptr : args.data()));
    ui::UniqueLocalMemory owned(buf);
    return n && buf ? std::string(buf, n) : std::string();
}

}  // namespace shellpicker
