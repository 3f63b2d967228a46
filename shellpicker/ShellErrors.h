// Failures of shell calls.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace shellpicker {

// A failure of a shell call: the system's text for the code, or "OLE error %.8x".
class EOleSysError : public std::runtime_error {
public:
    explicit EOleSysError(HRESULT hr);
    HRESULT ErrorCode;
};
// Ends an operation without a message (the framework's silent exception).
struct EAbort {};
void OleCheck(HRESULT hr);
std::string SysErrorMessage(DWORD code);

}  // namespace shellpicker
