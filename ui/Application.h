// The application object: title, main form, message loop and the top-level
// exception handler that every window procedure, timer and callback reports to.
#pragma once

#include <exception>
#include <string>
#include <string_view>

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
    // Common controls; call once before the first window.
    void Initialize();

    const std::string& Title() const noexcept { return title_; }
    void SetTitle(std::string_view t) { title_ = t; }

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
    bool DispatchOne(MSG& msg);

    std::string title_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
};

// The one application object of the program.
TApplication& Application();

}  // namespace ui
