/*
 * Runs the program's message loop and keeps HandleWindow, a zero-size popup that is the program's
 * taskbar entry and the owner of its forms. The entry's minimise, restore and close commands
 * become Minimize, Restore and closing the main form. Minimize hides the visible forms the entry
 * owns and remembers them; Restore shows them again and activates the main form or its last active
 * popup. FormShowing shows the entry when an owned form appears and hides it when the last one
 * goes. HandleMessage, ProcessMessages and Run share terminated_, which WM_QUIT or Terminate sets
 * and Reset clears.
 */
#include "ui/Application.h"
#include "common/error.h"

#include "ui/Form.h"
#include "ui/Win32.h"
#include "ui/Window.h"

#include <commctrl.h>

#include <exception>
#include <string>

namespace ui {

namespace {

constexpr const char* kApplicationClass = "TApplication";
// Posted on activation and handled later, when the window is checked again.
constexpr UINT kActivateForms = WM_APP + 0x100;

struct OwnedSearch {
    HWND owner;
    HWND except;
    // With found null the search only sets any and stops at the first match.
    std::vector<HWND>* found;  // null: stop at the first one
    bool any;
    // An exception from push_back is stored here and rethrown by Minimize after EnumThreadWindows
    // returns, instead of unwinding through the callback.
    std::exception_ptr failure;  // carried past the system's frames
};

// Walks the whole owner chain, so a box owned by a form that the entry owns also counts.
bool OwnedBy(HWND h, HWND owner) {
    for (HWND o = ::GetWindow(h, GW_OWNER); o; o = ::GetWindow(o, GW_OWNER))
        if (o == owner) return true;
    return false;
}

// Visible top-level windows of this thread owned by the window, at any depth.
BOOL CALLBACK FindOwnedShowing(HWND h, LPARAM l) {
    auto* s = reinterpret_cast<OwnedSearch*>(l);
    if (h == s->except || !::IsWindowVisible(h) || !OwnedBy(h, s->owner)) return TRUE;
    s->any = true;
    // Returning FALSE ends the enumeration.
    if (!s->found) return FALSE;
    try {
        s->found->push_back(h);
    } catch (...) {
        s->failure = std::current_exception();
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// A window without a size that stands for the whole program on the taskbar.
class TApplication::HandleWindow : public Window {
public:
    explicit HandleWindow(const std::string& title) {
        // The program's icon, as the taskbar shows it; the class keeps it.
        RegisterWindowClass(kApplicationClass, 0, ::LoadIconA(::GetModuleHandleA(nullptr), "MAINICON"));
        CreateHandle({kApplicationClass,
                      title,
                      WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                      0,
                      {::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0},
                      nullptr});
    }

protected:
    void WndProc(TMessage& m) override {
        TApplication& app = Application();
        switch (m.Msg) {
        case WM_SYSCOMMAND:
            // The taskbar entry's own menu and clicks.
            switch (m.WParam & 0xFFF0) {
            case SC_MINIMIZE:
                app.Minimize();
                m.Result = 0;
                return;
            case SC_RESTORE:
                // A restore while not iconic gets default processing.
                if (!::IsIconic(Handle())) break;
                app.Restore();
                m.Result = 0;
                return;
            case SC_CLOSE:
                // Closing goes through the main form, so its exit question is asked as from its
                // own close box.
                if (app.MainForm()) app.MainForm()->Close();
                m.Result = 0;
                return;
            }
            break;
        case WM_CLOSE:
            if (app.MainForm()) app.MainForm()->Close();
            m.Result = 0;
            return;
        case WM_ACTIVATE:
            // Chosen from the taskbar or with Alt+Tab: the forms take over.
            if (LOWORD(m.WParam) != WA_INACTIVE) ::PostMessageA(Handle(), kActivateForms, 0, 0);
            break;
        case kActivateForms:
            // By the time the posted message arrives, the entry may have lost activation or been
            // minimised.
            if (::GetActiveWindow() == Handle() && !::IsIconic(Handle())) app.ActivateForms();
            m.Result = 0;
            return;
        }
        Window::WndProc(m);
    }
};

// Function-local static: built on the first call, one instance for the program.
TApplication& Application() {
    static TApplication app;
    return app;
}

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::SetTitle(std::string_view t) {
    title_ = t;
    if (handle_) handle_->SetText(title_);
}

HWND TApplication::Handle() const noexcept { return handle_ ? handle_->Handle() : nullptr; }

void TApplication::CreateHandle() {
    // Only the first call creates the window; later calls keep it and its title.
    if (!handle_) handle_ = std::make_unique<HandleWindow>(title_);
}

void TApplication::DestroyHandle() noexcept {
    // The hidden forms are forgotten with the window, so a later Restore shows none of them.
    handle_.reset();
    minimizedForms_.clear();
}

void TApplication::Minimize() {
    HWND app = Handle();
    // When already iconic nothing is hidden again, and minimizedForms_ keeps the list from the
    // first minimise.
    if (!app || ::IsIconic(app)) return;
    std::vector<HWND> forms;
    OwnedSearch search{app, nullptr, &forms, false, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindOwnedShowing, reinterpret_cast<LPARAM>(&search));
    if (search.failure) std::rethrow_exception(search.failure);
    // Iconic first: hiding the forms then leaves the entry on the taskbar.
    ::ShowWindow(app, SW_MINIMIZE);
    for (HWND h : forms) ::ShowWindow(h, SW_HIDE);
    minimizedForms_ = std::move(forms);
}

void TApplication::Restore() {
    HWND app = Handle();
    if (!app) return;
    ::ShowWindow(app, SW_RESTORE);
    // Shows only forms that still exist and are hidden, with SW_SHOWNA so none takes activation
    // before ActivateForms chooses one.
    for (HWND h : minimizedForms_)
        if (::IsWindow(h) && !::IsWindowVisible(h)) ::ShowWindow(h, SW_SHOWNA);
    minimizedForms_.clear();
    ActivateForms();
}

void TApplication::ActivateForms() {
    HWND main = mainForm_ ? mainForm_->Handle() : nullptr;
    if (!main || !::IsWindowVisible(main)) return;
    // A message box or modal form the main form waits for comes first.
    HWND popup = ::GetLastActivePopup(main);
    ::SetForegroundWindow(popup && ::IsWindowVisible(popup) && ::IsWindowEnabled(popup) ? popup : main);
}

void TApplication::FormShowing(HWND form, bool showing) {
    HWND app = Handle();
    // Only forms owned by the entry count, and nothing happens while it is minimised, because
    // Minimize and Restore handle the forms then.
    if (!app || ::GetWindow(form, GW_OWNER) != app || ::IsIconic(app)) return;
    if (showing) {
        if (!::IsWindowVisible(app)) ::ShowWindow(app, SW_SHOWNA);
        return;
    }
    // The entry goes with the last form that shows.
    OwnedSearch search{app, form, nullptr, false, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindOwnedShowing, reinterpret_cast<LPARAM>(&search));
    if (!search.any) ::ShowWindow(app, SW_HIDE);
}

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&icc);
}

bool TApplication::DispatchOne(MSG& msg) {
    // Returning false also stops ProcessMessages from draining further.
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
    // 0 means WM_QUIT and -1 an error; both end the loop.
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
    // Posts WM_QUIT only once, however often it is called.
    if (!terminated_) ::PostQuitMessage(0);
    terminated_ = true;
}

void TApplication::Reset() noexcept {
    MSG msg;
    // Drains a pending WM_QUIT so that the next loop does not end at once.
    while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    terminated_ = false;
}

int TApplication::MessageBox(std::string_view text, std::string_view caption, UINT flags) {
    std::string t(text), c(caption);
    // The box is owned by the active window, which it disables while it is open.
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
    // Failures while showing the box are swallowed so that the function keeps its noexcept.
    try {
        MessageBox(text, title_, MB_OK | MB_ICONSTOP);
    } catch (...) {}
}

}  // namespace ui
