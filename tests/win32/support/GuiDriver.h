// Driving real windows from a test the way a user would: find a window, read
// it, click it, answer a message box, and wait for a condition with a time-out.
// Works on windows of another thread of the test process and on windows of
// other processes in the same Wine prefix and desktop.
#pragma once

#include "ui/UniqueHandle.h"

#include <commctrl.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace guitest {

using namespace std::chrono_literals;

// Generous: two cores are shared by several builds.
inline constexpr std::chrono::milliseconds kTimeout = 30s;

// Polls the condition until it holds or the time-out passes; returns its last value.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kTimeout);

std::string Text(HWND h);
std::string ClassName(HWND h);
// Position and size of a window in the client coordinates of another one.
RECT BoundsIn(HWND h, HWND reference);
bool IsChecked(HWND button);
// A tree-view's selected item (null when none) and the text of an item ("" for null).
HTREEITEM TreeCaret(HWND tree);
std::string TreeItemText(HWND tree, HTREEITEM item);

// Visible top-level window by class and/or title (null = any); first found.
HWND FindTopWindow(const char* className, const char* title);
HWND WaitForTopWindow(const char* className, const char* title, std::chrono::milliseconds timeout = kTimeout);
// Every descendant, in z-order depth first.
std::vector<HWND> Descendants(HWND parent);
// First descendant with this class and/or text (null = any); visibleOnly skips
// windows that are hidden themselves or through a parent.
HWND FindChild(HWND parent, const char* className, const char* text, bool visibleOnly = true);

// The taskbar and Alt+Tab entries of a process, as the shell chooses them: its
// visible top-level windows that no window owns (or that ask for an entry), no
// tool windows. Asks the window manager only, never the windows themselves.
std::vector<HWND> TaskbarEntries(DWORD processId);

// Walks the setup wizard's window from its welcome page to the destination page as a user
// would: Next, Continue on the tips page a user who is no administrator sees, accept the
// licence, Next. Returns the destination page's Browse button, or null when it never came.
HWND WalkWizardToDestination(HWND wizard);

// Posts BM_CLICK: does not wait, so it is safe when the click opens a modal box.
void Click(HWND button);
// Types into an edit control (replaces its text, as a user selecting all and typing).
void SetEditText(HWND edit, const std::string& text);
// Brings the control's window to the front and gives the control the keyboard
// focus; false when it did not get it. Windows of this test process only.
bool Focus(HWND control);
// Focus, then the key struck with real keyboard input (key down, key up).
bool TypeKey(HWND control, WORD virtualKey, WORD modifier = 0);
// The window with the keyboard focus on the thread that owns the window, or null.
HWND FocusOf(HWND window);
// Strikes the key with real keyboard input wherever the focus is, with the
// modifier (VK_SHIFT, VK_CONTROL...) held down around it when one is given.
bool StrikeKey(WORD virtualKey, WORD modifier = 0);
// Moves the pointer to the screen point, waits until it is there and clicks there
// with real mouse input (button down, button up).
bool ClickAt(POINT screen, bool rightButton = false);

// A visible message box (#32770) of this test's desktop.
struct MessageBoxSeen {
    HWND Handle = nullptr;
    std::string Caption;
    std::string Text;  // the message, lines as the box shows them
    explicit operator bool() const { return Handle != nullptr; }
};
MessageBoxSeen WaitForMessageBox(std::chrono::milliseconds timeout = kTimeout);
// Clicks the box's button with this id (IDYES, IDNO, IDOK...) and waits until it is gone.
bool AnswerMessageBox(const MessageBoxSeen& box, int buttonId);

// Runs the function on a thread of its own that then pumps messages until the
// function's windows are done (Application().Run() or any loop the function runs).
// Join() waits for the end; Done() tells whether it has ended. The destructor
// waits for the end without a time-out.
class UiThread {
public:
    explicit UiThread(std::function<void()> body);
    ~UiThread();
    bool Done() const;
    bool Join(std::chrono::milliseconds timeout = kTimeout);
    // The message of an exception that escaped the function, if any.
    const std::string& Failure() const { return failure_; }

private:
    static DWORD WINAPI Main(void* self) noexcept;
    std::function<void()> body_;
    std::string failure_;
    ui::UniqueKernelHandle thread_;
};

}  // namespace guitest
