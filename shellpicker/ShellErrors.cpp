/*
 * Turns system and OLE error codes into exception text. The system message table is tried first,
 * with trailing line breaks, blanks and dots stripped. When the system has no text, the library's
 * own template is used with the code formatted into it.
 */
#include "shellpicker/ShellErrors.h"

#include "shellpicker/ShellText.h"
#include "shellpicker/UPTShellStrings.h"

#include <cstdio>

namespace shellpicker {

std::string SysErrorMessage(DWORD code) {
    char* buf = nullptr;
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                               nullptr, code, 0, reinterpret_cast<char*>(&buf), 0, nullptr);
    std::string s = n && buf ? std::string(buf, n) : std::string();
    if (buf) ::LocalFree(buf);
    // Example: "Access is denied.\r\n" becomes "Access is denied".
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    return s;
}

namespace {
std::string oleErrorText(HRESULT hr) {
    std::string s = SysErrorMessage(static_cast<DWORD>(hr));
    if (!s.empty()) return s;
    char buf[64];
    std::snprintf(buf, sizeof buf, LoadStr(IDS_PT_OLEERROR).c_str(), static_cast<unsigned>(hr));
    return buf;
}
}  // namespace

EOleSysError::EOleSysError(HRESULT hr) : std::runtime_error(oleErrorText(hr)), ErrorCode(hr) {}

void OleCheck(HRESULT hr) {
    // Only failure codes throw; success codes such as S_FALSE pass.
    if (FAILED(hr)) throw EOleSysError(hr);
}

}  // namespace shellpicker
