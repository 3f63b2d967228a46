/*
 * Helpers for driving and reading windows from a GUI test. WaitFor is the polling loop that every
 * wait here relies on. On it rest window lookup (top-level searches through EnumWindows and a
 * depth-first search of child windows), text and class reading, and posted clicks. Real keyboard
 * and mouse input goes through SendInput, and message boxes are found and answered. Focus attaches
 * to the target thread's input state to move its focus. UiThread runs a body on a thread of its
 * own and keeps the text of any exception it throws for the test to read after joining.
 */
#include "tests/win32/support/GuiDriver.h"

#include <stdexcept>

namespace guitest {

// The condition is checked before the deadline, so it runs at least once even with a zero
// time-out. With 100 ms it is checked about every 20 ms, some five or six times in all.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(20ms);
    }
}

std::string Text(HWND h) {
    // WM_GETTEXT directly: GetWindowText does not read other processes' controls.
    LRESULT n = ::SendMessageA(h, WM_GETTEXTLENGTH, 0, 0);
    // One extra character for the terminator, which WM_GETTEXT counts in its buffer size. The
    // resize to the number of characters copied then drops it.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = ::SendMessageA(h, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

std::string ClassName(HWND h) {
    // Class names longer than 255 characters are cut off.
    char buf[256] = "";
    ::GetClassNameA(h, buf, sizeof buf);
    return buf;
}

RECT BoundsIn(HWND h, HWND reference) {
    RECT r;
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(HWND_DESKTOP, reference, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool IsChecked(HWND button) { return ::SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Steps the wizard from its first page to the page holding "Browse...". It returns nullptr if the
// agreement button never shows up or never becomes checked, and the Browse button itself may also
// come back null on a time-out.
HWND WalkWizardToDestination(HWND wizard) {
    Click(FindChild(wizard, "Button", "Next >"));
    HWND accept = nullptr;
    if (!WaitFor([&] {
            // A "Continue >" page may or may not appear; it is clicked whenever it is there while
            // waiting for the agreement page.
            if (HWND tips = FindChild(wizard, "Button", "Continue >")) Click(tips);
            return (accept = FindChild(wizard, "Button", "I accept the agreement")) != nullptr;
        }))
        return nullptr;
    Click(accept);
    // Click only posts the message, so the check state is polled before the next page is asked
    // for.
    if (!WaitFor([&] { return IsChecked(accept); })) return nullptr;
    Click(FindChild(wizard, "Button", "Next >"));
    HWND browse = nullptr;
    WaitFor([&] { return (browse = FindChild(wizard, "Button", "Browse...")) != nullptr; });
    return browse;
}

HTREEITEM TreeCaret(HWND tree) {
    // TVGN_CARET returns the selected item, or null when nothing is selected.
    return reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

std::string TreeItemText(HWND tree, HTREEITEM item) {
    char text[260] = "";
    TVITEMA it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = text;
    it.cchTextMax = sizeof text;
    // A null item is not queried, so it reads as an empty string.
    if (item) ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    return text;
}

namespace {

struct TopSearch {
    const char* cls;
    const char* title;
    HWND found;
};

BOOL CALLBACK MatchTop(HWND h, LPARAM l) {
    auto* s = reinterpret_cast<TopSearch*>(l);
    if (!::IsWindowVisible(h)) return TRUE;
    if (s->cls && ClassName(h) != s->cls) return TRUE;
    if (s->title && Text(h) != s->title) return TRUE;
    s->found = h;
    return FALSE;
}

void Collect(HWND parent, std::vector<HWND>& out) {
    // Depth-first and parent before children, with siblings in z-order, so FindChild returns the
    // first match in that order.
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        out.push_back(c);
        Collect(c, out);
    }
}

}  // namespace

HWND FindTopWindow(const char* className, const char* title) {
    TopSearch s{className, title, nullptr};
    ::EnumWindows(MatchTop, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND WaitForTopWindow(const char* className, const char* title, std::chrono::milliseconds timeout) {
    HWND h = nullptr;
    WaitFor([&] { return (h = FindTopWindow(className, title)) != nullptr; }, timeout);
    return h;
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> out;
    Collect(parent, out);
    return out;
}

HWND FindChild(HWND parent, const char* className, const char* text, bool visibleOnly) {
    for (HWND h : Descendants(parent)) {
        if (visibleOnly && !::IsWindowVisible(h)) continue;
        if (className && ClassName(h) != className) continue;
        if (text && Text(h) != text) continue;
        return h;
    }
    return nullptr;
}

namespace {
struct EntrySearch {
    DWORD process;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectEntry(HWND h, LPARAM l) {
    auto* s = reinterpret_cast<EntrySearch*>(l);
    DWORD process = 0;
    ::GetWindowThreadProcessId(h, &process);
    const LONG ex = ::GetWindowLongA(h, GWL_EXSTYLE);
    // The taskbar rule: a visible window that has no owner or has WS_EX_APPWINDOW, and is not a
    // tool window. Unlike the top-window search, every match is collected.
    if (process == s->process && ::IsWindowVisible(h) && (!::GetWindow(h, GW_OWNER) || (ex & WS_EX_APPWINDOW)) &&
        !(ex & WS_EX_TOOLWINDOW))
        s->found.push_back(h);
    return TRUE;
}
}  // namespace

std::vector<HWND> TaskbarEntries(DWORD processId) {
    EntrySearch s{processId, {}};
    ::EnumWindows(CollectEntry, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Posted rather than sent, so the call returns at once and a modal box opened by the click cannot
// block the test.
void Click(HWND button) { ::PostMessageA(button, BM_CLICK, 0, 0); }

void SetEditText(HWND edit, const std::string& text) {
    ::SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool Focus(HWND control) {
    const DWORD ui = ::GetWindowThreadProcessId(control, nullptr), self = ::GetCurrentThreadId();
    const HWND top = ::GetAncestor(control, GA_ROOT);
    // Asked again until it holds: a box that was just answered may still keep its
    // owner disabled for a moment, and a disabled window takes no focus.
    return WaitFor([&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        // Success needs both: the control holds focus in its thread and its top-level window is in
        // the foreground.
        if (::GetGUIThreadInfo(ui, &info) && info.hwndFocus == control && ::GetForegroundWindow() == top) return true;
        // Sharing the input state lets this thread move the other one's focus.
        ::AttachThreadInput(self, ui, TRUE);
        ::SetForegroundWindow(top);
        ::SetFocus(control);
        ::AttachThreadInput(self, ui, FALSE);
        return false;
    });
}

// No keys are sent unless focus was reached first.
bool TypeKey(HWND control, WORD virtualKey, WORD modifier) { return Focus(control) && StrikeKey(virtualKey, modifier); }

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// Sends one key stroke, pressing the modifier around it if one is given. Ctrl+A gives four events
// (Ctrl down, A down, A up, Ctrl up), and a key alone gives two. Success means SendInput inserted
// every event.
bool StrikeKey(WORD virtualKey, WORD modifier) {
    INPUT keys[4]{};
    UINT count = 0;
    auto add = [&](WORD key, DWORD flags) {
        INPUT& k = keys[count++];
        k.type = INPUT_KEYBOARD;
        k.ki.wVk = key;
        k.ki.wScan = static_cast<WORD>(::MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
        k.ki.dwFlags = flags;
    };
    if (modifier) add(modifier, 0);
    add(virtualKey, 0);
    add(virtualKey, KEYEVENTF_KEYUP);
    if (modifier) add(modifier, KEYEVENTF_KEYUP);
    return ::SendInput(count, keys, sizeof(INPUT)) == count;
}

bool ClickAt(POINT screen, bool rightButton) {
    // The pointer goes there first, and the press waits until it is there: a move
    // that reaches the window after the button went down reads as the start of a drag.
    if (!::SetCursorPos(screen.x, screen.y) || !WaitFor([&] {
            POINT p;
            return ::GetCursorPos(&p) && p.x == screen.x && p.y == screen.y;
        }))
        return false;
    // The mouse events carry no move flag, so the press and release act where the cursor was just
    // placed.
    INPUT steps[2]{};
    for (INPUT& i : steps) i.type = INPUT_MOUSE;
    steps[0].mi.dwFlags = rightButton ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    steps[1].mi.dwFlags = rightButton ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    return ::SendInput(2, steps, sizeof(INPUT)) == 2;
}

MessageBoxSeen WaitForMessageBox(std::chrono::milliseconds timeout) {
    MessageBoxSeen seen;
    // The first visible dialog of any process is taken as the box.
    WaitFor([&] { return (seen.Handle = FindTopWindow("#32770", nullptr)) != nullptr; }, timeout);
    if (!seen.Handle) return seen;
    seen.Caption = Text(seen.Handle);
    // The message is the static control with id 0xFFFF.
    if (HWND msg = ::GetDlgItem(seen.Handle, 0xFFFF)) seen.Text = Text(msg);
    return seen;
}

// Succeeds once the box is destroyed or hidden after the posted click. It fails at once if the box
// has no button with that id.
bool AnswerMessageBox(const MessageBoxSeen& box, int buttonId) {
    HWND button = ::GetDlgItem(box.Handle, buttonId);
    if (!button) return false;
    Click(button);
    return WaitFor([&] { return !::IsWindow(box.Handle) || !::IsWindowVisible(box.Handle); });
}

// Any exception is caught and stored as text, because an exception must not leave the thread
// function; the test reads failure_ after joining.
DWORD WINAPI UiThread::Main(void* p) noexcept {
    auto* self = static_cast<UiThread*>(p);
    try {
        self->body_();
    } catch (const std::exception& e) {
        self->failure_ = e.what();
    } catch (...) {
        self->failure_ = "unknown exception";
    }
    return 0;
}

UiThread::UiThread(std::function<void()> body) : body_(std::move(body)) {
    // The thread gets this object's address, which is why the destructor waits for the thread
    // before the object goes away.
    thread_.reset(::CreateThread(nullptr, 0, Main, this, 0, nullptr));
    if (!thread_) throw std::runtime_error("Cannot start the UI thread");
}

// Waits with no time limit, so a body that never returns blocks destruction.
UiThread::~UiThread() { ::WaitForSingleObject(thread_.get(), INFINITE); }

bool UiThread::Done() const { return ::WaitForSingleObject(thread_.get(), 0) == WAIT_OBJECT_0; }

bool UiThread::Join(std::chrono::milliseconds timeout) {
    return ::WaitForSingleObject(thread_.get(), static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

}  // namespace guitest
