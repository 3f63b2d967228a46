// The Win32 chores every part of the programs shares: the system's text for an
// error code, checks on OLE results, text between the process code page and
// UTF-16, and dispatching a message.
#pragma once

#include "common/error.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace ui {

// The system's text for `code` without trailing blanks; empty when it has none.
// The framework's habit drops the final period too, so the text fits into a
// sentence of our own.
enum class FinalPeriod { Drop, Keep };
std::string SysErrorMessage(DWORD code, FinalPeriod period = FinalPeriod::Drop);

// The system's text for an OLE result, or `fallbackFormat` (printf, one
// unsigned, as wsprintfA reads it) filled with the code when the system has none.
std::string OleErrorText(HRESULT hr, const char* fallbackFormat = "OLE error %.8x",
                         FinalPeriod period = FinalPeriod::Drop);

// A failed OLE call, with its result.
class EOleSysError : public karvelo::Error {
public:
    explicit EOleSysError(HRESULT hr, const char* fallbackFormat = "OLE error %.8x")
        : karvelo::Error(OleErrorText(hr, fallbackFormat)), ErrorCode(hr) {}
    HRESULT ErrorCode;
};
// Throws EOleSysError for a failed result.
inline void OleCheck(HRESULT hr) {
    if (FAILED(hr)) throw EOleSysError(hr);
}

// The result a COM method answers for the exception being handled (call it in
// a catch block): a failed OLE call's own code, E_OUTOFMEMORY when memory ran
// out, E_UNEXPECTED for anything else.
HRESULT HResultOfCurrentException() noexcept;

// Between UTF-16 and 8-bit text in `codePage` (the process code page unless said).
std::wstring Widen(std::string_view text, UINT codePage = CP_ACP);
std::string Narrow(std::wstring_view text, UINT codePage = CP_ACP);

// Translates and dispatches one message; Tab, Enter and Esc go to the dialog
// navigation of the top-level window when it asks for it (WS_EX_CONTROLPARENT).
// The loops themselves are the application's (ui/Application.h).
void DispatchToWindow(MSG& msg);

}  // namespace ui
