// The application object: title, main form, message loop and the top-level
// exception handler that every window procedure, timer and callback reports to.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

namespace ui {

class Form;

// Ends an operation without a message: the top-level handler shows nothing for it.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

class TApplication {
public:
    TApplication();
    ~TApplication();

    // Common controls; call once before the first window.
    void Initialize();

    // Also the caption of the application window, and so of the taskbar entry.
    const std::string& Title() const noexcept { return title_; }
    void SetTitle(std::string_view t);

    // The application window: captioned with the title, it carries the program's
    // one taskbar and Alt+Tab entry, since the forms made while it exists are owned
    // by it (a form's own caption may differ). It shows while one of those forms
    // shows, without a size of its own. Null until CreateHandle.
    HWND Handle() const noexcept;
    // On the thread that runs the forms, before the first of them is made.
    void CreateHandle();
    void DestroyHandle() noexcept;
    // The taskbar entry is minimised and the forms go with it; restoring brings
    // them back and activates the main form (or the box it is waiting for).
    void Minimize();
    void Restore();
    // Called by a form owned by the application window as it is shown or hidden.
    void FormShowing(HWND form, bool showing);

    // Closing the main form ends the application.
    Form* MainForm() const noexcept { return mainForm_; }
    void SetMainForm(Form* f) noexcept { mainForm_ = f; }

    // Runs the message loop until Terminate.
    void Run();
    // Waits for one message and dispatches it.
    void HandleMessage();
    // Dispatches every pending message and returns.
    void ProcessMessages();
    // Asks the application to end: loops return once they see it.
    void Terminate();
    bool Terminated() const noexcept { return terminated_; }
    // Forgets an earlier Terminate (and its pending quit message), for tests
    // that run the application more than once in one process.
    void Reset() noexcept;

    // Shows the exception's message and returns; the windows stay as they were.
    // EAbort shows nothing; an exception of no known type shows "Unknown error".
    void HandleException(std::exception_ptr e) noexcept;
    // Modal message box owned by the active window; caption defaults to the title.
    int MessageBox(std::string_view text, std::string_view caption, UINT flags);

private:
    class HandleWindow;
    bool DispatchOne(MSG& msg);
    // Activates the main form, or the box or modal form it waits for.
    void ActivateForms();

    std::string title_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
    std::unique_ptr<HandleWindow> handle_;
    std::vector<HWND> minimizedForms_;  // hidden by Minimize, shown again by Restore
};

// The one application object of the program.
TApplication& Application();

// The application window for the lifetime of this object.
class ApplicationWindow {
public:
    ApplicationWindow() { Application().CreateHandle(); }
    ~ApplicationWindow() { Application().DestroyHandle(); }
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;
};

}  // namespace ui
