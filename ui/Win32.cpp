/*
 * Thin wrappers over Win32 calls: system error text with its trailing blanks trimmed, a printf
 * fallback for OLE results, an HRESULT for the exception in flight, code page conversion in two
 * passes, and message dispatch with dialog navigation.
 */
#include "ui/Win32.h"

#include "ui/UniqueHandle.h"

#include <exception>
#include <new>

namespace ui {

// FormatMessage allocates the text itself, and buffer owns it at once, so LocalFree runs even if
// building the string throws. With Drop, a text such as "Access is denied.\r\n" ends as "Access is
// denied"; with Keep, the period stays.
std::string SysErrorMessage(DWORD code, FinalPeriod period) {
    UniqueLocalMemory buffer;
    char* text = nullptr;
    const DWORD n =
        ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    buffer.reset(text);
    std::string s = n && text ? std::string(text, n) : std::string();
    auto trailing = [period](char c) {
        return c == '\r' || c == '\n' || c == ' ' || (period == FinalPeriod::Drop && c == '.');
    };
    while (!s.empty() && trailing(s.back())) s.pop_back();
    return s;
}

std::string OleErrorText(HRESULT hr, const char* fallbackFormat, FinalPeriod period) {
    std::string s = SysErrorMessage(static_cast<DWORD>(hr), period);
    if (!s.empty()) return s;
    // When the system has no text for 0x8004ABCD, the default format gives "OLE error 8004abcd".
    char buf[1025];  // wsprintfA writes at most 1,024 characters
    ::wsprintfA(buf, fallbackFormat, static_cast<unsigned>(hr));
    return buf;
}

// Rethrows the exception being handled, so it must run inside a catch block. An EOleSysError that
// holds a success code still answers E_FAIL.
HRESULT HResultOfCurrentException() noexcept {
    try {
        throw;
    } catch (const EOleSysError& e) {
        return FAILED(e.ErrorCode) ? e.ErrorCode : E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

std::wstring Widen(std::string_view text, UINT codePage) {
    if (text.empty()) return {};
    // Both conversions measure first, then fill; a failed measurement yields an empty string.
    const int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), w.data(), n);
    return w;
}

std::string Narrow(std::wstring_view text, UINT codePage) {
    if (text.empty()) return {};
    const int n =
        ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// When IsDialogMessage returns true it has handled the message, so the message is then neither
// translated nor dispatched.
void DispatchToWindow(MSG& msg) {
    HWND top = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (top && (::GetWindowLongA(top, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && ::IsDialogMessageA(top, &msg)) return;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
}

}  // namespace ui
