#include "ui/Application.h"
#include "common/error.h"

#include "ui/Form.h"
#include "ui/Win32.h"

#include <commctrl.h>

#include <exception>
#include <string>

namespace ui {

TApplication& Application() {
    static TApplication app;
    return app;
}

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&icc);
}

bool TApplication::DispatchOne(MSG& msg) {
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return false;
    }
    if (!Form::DialogKey(msg)) DispatchToWindow(msg);
    return true;
}

void TApplication::Run() {
    while (!terminated_) HandleMessage();
}

void TApplication::HandleMessage() {
    MSG msg;
    if (::GetMessageA(&msg, nullptr, 0, 0) <= 0) {
        terminated_ = true;
        return;
    }
    DispatchOne(msg);
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!DispatchOne(msg)) break;
    }
}

void TApplication::Terminate() {
    if (!terminated_) ::PostQuitMessage(0);
    terminated_ = true;
}

void TApplication::Reset() noexcept {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    terminated_ = false;
}

int TApplication::MessageBox(std::string_view text, std::string_view caption, UINT flags) {
    std::string t(text), c(caption);
    HWND owner = ::GetActiveWindow();
    return ::MessageBoxA(owner, t.c_str(), c.c_str(), flags);
}

void TApplication::HandleException(std::exception_ptr e) noexcept {
    if (!e) return;
    std::string text = "Unknown error";
    try {
        std::rethrow_exception(e);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& ex) {
        text = ex.what();
    } catch (...) {}
    try {
        MessageBox(text, title_, MB_OK | MB_ICONSTOP);
    } catch (...) {}
}

}  // namespace ui
