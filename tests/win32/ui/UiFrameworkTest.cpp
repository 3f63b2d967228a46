// The window framework on real windows: events reach their handlers, errors reach
// the top-level handler and leave the window as it was, modal runs, timers,
// threads, utility windows, page switching and menus.
#include "common/error.h"
#include "tests/win32/support/GuiDriver.h"
#include "ui/AllocateHWnd.h"
#include "ui/Application.h"
#include "ui/ComCtrls.h"
#include "ui/Form.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"
#include "ui/Thread.h"
#include "ui/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace guitest;

namespace {

// A form whose controls all sit on page 0 of a two-page container. Each handler only counts, in
// atomics, because handlers run on the thread with the message loop while driver threads poll the
// counts in WaitFor.
class TestForm : public ui::Form {
public:
    TestForm() {
        Create({.Caption = "Framework test",
                .Left = 50,
                .Top = 60,
                .ClientWidth = 300,
                .ClientHeight = 200,
                .BorderStyle = ui::bsSingle,
                .Icons = {.Maximize = false}});
        SetFont(font);
        SetColor(ui::clWhite);
        // The tests expect these bounds, offset by (-4, -6), to put page 0 at the form's origin
        // with the full client width of 300.
        Pages.Create(*this, {-4, -6, 308, 216}, 2);
        Pages.SetActivePageIndex(0);
        ui::Window& page = Pages.Page(0);
        Button1.Create(page, {10, 150, 75, 21}, "Go");
        Button1.OnClick = [this] { ++clicks; };
        Button2.Create(page, {100, 150, 75, 21}, "Fail");
        Button2.OnClick = [] { throw std::runtime_error("Something broke"); };
        Edit1.Create(page, {10, 10, 150, 21}, "start");
        Edit1.OnChange = [this] { ++changes; };
        Label1.Create(page, 10, 40, "A label");
        Radio1.Create(page, 10, 60, "One");
        Radio2.Create(page, 10, 80, "Two");
        Radio1.OnClick = [this] { ++radio1Clicks; };
        Check1.Create(page, 10, 100, "Tick");
        Check1.OnClick = [this] { ++checkClicks; };
        List1.Create(page, {180, 10, 100, 100});
        // Each close request is counted, and allowClose decides whether it is accepted, so a test
        // can refuse one close and then allow the next.
        OnCloseQuery = [this](bool& canClose) {
            ++closeQueries;
            canClose = allowClose;
        };
    }
    ui::Font font{"MS Sans Serif", 12};
    ui::PageControl Pages;
    ui::Button Button1, Button2;
    ui::Edit Edit1;
    ui::Label Label1;
    ui::RadioButton Radio1, Radio2;
    ui::CheckBox Check1;
    ui::ListBox List1;
    std::atomic<int> clicks{0}, changes{0}, radio1Clicks{0}, checkClicks{0}, closeQueries{0};
    std::atomic<bool> allowClose{true};
};

// Runs the application loop on this thread while the driver runs on another.
void RunWhileDriving(const std::function<void()>& driver) {
    // The thread captures these locals by reference. They outlive it because it is joined before
    // this function returns, and the join also makes failure safe to read afterwards.
    std::string failure;
    std::atomic<bool> done{false};
    DWORD self = ::GetCurrentThreadId();
    std::thread t([&] {
        // Only exceptions end up in failure. A gtest ASSERT inside the driver records its failure
        // and returns from the lambda, which still reaches done = true.
        try {
            driver();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        done = true;
        ::PostThreadMessageA(self, WM_NULL, 0, 0);  // wakes the loop below
    });
    while (!done) ui::Application().HandleMessage();
    t.join();
    // The application state is reset before the check below, so a failing driver leaves no state
    // behind for the next test.
    ui::Application().Reset();
    ASSERT_EQ(failure, "");
}

class UiFramework : public ::testing::Test {
protected:
    // The title set here is the caption the error box must show in the handler-error test.
    void SetUp() override {
        ui::Application().Initialize();
        ui::Application().SetTitle("Framework");
        ui::Application().Reset();
    }
};

TEST_F(UiFramework, ControlsAreOurWindowsWithTheirClassesAndGeometry) {
    TestForm f;
    f.Show();
    EXPECT_EQ(ui::Window::FromHandle(f.Button1.Handle()), &f.Button1);
    // A window the framework did not create maps to no object.
    EXPECT_EQ(ui::Window::FromHandle(::GetDesktopWindow()), nullptr);
    EXPECT_EQ(ClassName(f.Button1.Handle()), "Button");
    EXPECT_EQ(ClassName(f.Edit1.Handle()), "Edit");
    EXPECT_EQ(ClassName(f.Label1.Handle()), "Static");
    EXPECT_EQ(ClassName(f.List1.Handle()), "ListBox");
    RECT client;
    ::GetClientRect(f.Handle(), &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    RECT wr;
    ::GetWindowRect(f.Handle(), &wr);
    EXPECT_EQ(wr.left, 50);
    EXPECT_EQ(wr.top, 60);
    // Pages of a container at (-4, -6) start at the form's origin.
    RECT b = BoundsIn(f.Button1.Handle(), f.Handle());
    EXPECT_EQ(b.left, 10);
    EXPECT_EQ(b.top, 150);
    EXPECT_EQ(b.right - b.left, 75);
    RECT page = BoundsIn(f.Pages.Page(0).Handle(), f.Handle());
    EXPECT_EQ(page.left, 0);
    EXPECT_EQ(page.top, 0);
    EXPECT_EQ(page.right - page.left, 300);
    // A label takes the size of its text in its font; longer text, wider label.
    int before = f.Label1.GetBounds().Width;
    EXPECT_GT(before, 10);
    f.Label1.SetText("A much longer label text");
    EXPECT_GT(f.Label1.GetBounds().Width, before);
    // Controls take their parent's font.
    EXPECT_EQ(reinterpret_cast<HFONT>(f.Edit1.Perform(WM_GETFONT)), f.font.Handle(f.Dpi()));
}

TEST_F(UiFramework, ClicksAndChangesReachTheirHandlers) {
    TestForm f;
    f.Show();
    RunWhileDriving([&] {
        // Click only posts. Each effect is awaited, because the loop on the other thread handles
        // the click later.
        Click(f.Button1.Handle());
        ASSERT_TRUE(WaitFor([&] { return f.clicks == 1; }));
        SetEditText(f.Edit1.Handle(), "typed");
        ASSERT_TRUE(WaitFor([&] { return f.changes == 1; }));
        Click(f.Check1.Handle());
        ASSERT_TRUE(WaitFor([&] { return f.checkClicks == 1; }));
        EXPECT_TRUE(IsChecked(f.Check1.Handle()));
    });
}

TEST_F(UiFramework, RadioButtonsOfOneParentExcludeEachOther) {
    TestForm f;
    // Checking a radio button from code raises no click event, as the next line confirms.
    f.Radio2.SetChecked(true);
    EXPECT_EQ(f.radio1Clicks, 0);
    f.Show();
    RunWhileDriving([&] {
        Click(f.Radio1.Handle());
        ASSERT_TRUE(WaitFor([&] { return f.radio1Clicks == 1; }));
        EXPECT_TRUE(IsChecked(f.Radio1.Handle()));
        EXPECT_FALSE(IsChecked(f.Radio2.Handle()));
        // Clicking the checked one again is no change: no event.
        Click(f.Radio1.Handle());
        Click(f.Radio2.Handle());
        // The clicks are posted in order to windows of one thread. Once Radio2 shows as checked,
        // Radio1's second click has already been handled, so a count still at 1 proves that click
        // raised nothing.
        ASSERT_TRUE(WaitFor([&] { return IsChecked(f.Radio2.Handle()); }));
        EXPECT_FALSE(IsChecked(f.Radio1.Handle()));
        EXPECT_EQ(f.radio1Clicks, 1);
    });
}

TEST_F(UiFramework, AnErrorInAHandlerIsShownAndTheWindowStaysAsItWas) {
    TestForm f;
    f.Show();
    RunWhileDriving([&] {
        // The handler throws. The top-level handler shows the message in a modal box on the loop
        // thread, and the driver answers it from outside.
        Click(f.Button2.Handle());
        MessageBoxSeen box = WaitForMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box.Caption, "Framework");
        EXPECT_EQ(box.Text, "Something broke");
        ASSERT_TRUE(AnswerMessageBox(box, IDOK));
        // Still alive and working.
        EXPECT_TRUE(::IsWindowVisible(f.Handle()));
        Click(f.Button1.Handle());
        ASSERT_TRUE(WaitFor([&] { return f.clicks == 1; }));
    });
    // The error must not have ended the application.
    EXPECT_FALSE(ui::Application().Terminated());
}

TEST_F(UiFramework, ShowModalEndsWithTheButtonsResultOrCancelFromTheCloseBox) {
    TestForm f;
    f.Button1.ModalResult = ui::mrOk;
    // ShowModal runs its own loop on this thread, so the click must come from another thread once
    // the form is on screen. The button's ModalResult becomes ShowModal's return value and hides
    // the form.
    std::thread driver([&] {
        HWND h = WaitForTopWindow("UiForm", "Framework test");
        if (h) Click(f.Button1.Handle());
    });
    EXPECT_EQ(f.ShowModal(), ui::mrOk);
    driver.join();
    EXPECT_FALSE(::IsWindowVisible(f.Handle()));

    f.allowClose = false;
    // The first WM_CLOSE is refused by OnCloseQuery. The second comes only after that refusal has
    // been counted, so exactly two queries are expected. A close from the close box ends the modal
    // run with mrCancel.
    std::thread closer([&] {
        HWND h = WaitForTopWindow("UiForm", "Framework test");
        ::PostMessageA(h, WM_CLOSE, 0, 0);  // refused by OnCloseQuery
        if (!WaitFor([&] { return f.closeQueries == 1; })) return;
        f.allowClose = true;
        ::PostMessageA(h, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(f.ShowModal(), ui::mrCancel);
    closer.join();
    EXPECT_EQ(f.closeQueries, 2);
}

TEST_F(UiFramework, AWindowStateSetWhileHiddenWaitsForTheShow) {
    const struct {
        ui::TWindowState state;
        bool zoomed, iconic;
    } cases[] = {{ui::wsMaximized, true, false}, {ui::wsMinimized, false, true}, {ui::wsNormal, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ui::Form f;
        f.Create({.Caption = "State test", .ClientWidth = 200, .ClientHeight = 100});
        int shows = 0;
        f.OnShow = [&] { ++shows; };
        if (c.state == ui::wsNormal) f.SetWindowState(ui::wsMaximized);  // then back
        f.SetWindowState(c.state);
        // While the form is hidden, only the requested state is stored. It takes effect at Show,
        // which fires OnShow once.
        EXPECT_EQ(shows, 0) << "not flashed on the screen";
        EXPECT_FALSE(::IsWindowVisible(f.Handle()));
        EXPECT_EQ(f.WindowState(), c.state);
        f.Show();
        EXPECT_EQ(shows, 1);
        EXPECT_EQ(::IsZoomed(f.Handle()) != 0, c.zoomed);
        EXPECT_EQ(::IsIconic(f.Handle()) != 0, c.iconic);
        EXPECT_EQ(f.WindowState(), c.state);
        // On a visible window the state changes at once.
        f.SetWindowState(ui::wsNormal);
        EXPECT_FALSE(::IsZoomed(f.Handle()) || ::IsIconic(f.Handle()));
        EXPECT_EQ(f.WindowState(), ui::wsNormal);
    }
}

TEST_F(UiFramework, ClosingTheMainFormEndsTheApplication) {
    TestForm f;
    ui::Application().SetMainForm(&f);
    f.Show();
    std::thread closer([&] { ::PostMessageA(f.Handle(), WM_CLOSE, 0, 0); });
    // Run returns once the main form closes. The main form and the application state are cleared
    // afterwards so later tests start fresh.
    ui::Application().Run();
    closer.join();
    EXPECT_TRUE(ui::Application().Terminated());
    ui::Application().SetMainForm(nullptr);
    ui::Application().Reset();
}

TEST_F(UiFramework, DestroyedWindowsForgetTheirObjects) {
    auto label = std::make_unique<ui::Label>();
    TestForm f;
    label->Create(f, 1, 1, "x");
    HWND h = label->Handle();
    ASSERT_EQ(ui::Window::FromHandle(h), label.get());
    ::DestroyWindow(h);
    EXPECT_EQ(label->Handle(), nullptr);
    EXPECT_EQ(::GetWindowLongPtrA(h, GWLP_USERDATA), 0);
    label.reset();  // no second destroy of a dead handle
}

// A window is ours by its procedure, or by its mark where another procedure was
// put over ours; a window of someone else's is not ours, whatever its user data.
WNDPROC overOurs = nullptr;
// Forwards every message to the procedure it replaced, so the label keeps working while this one
// sits over it.
LRESULT CALLBACK PassOn(HWND h, UINT msg, WPARAM w, LPARAM l) { return ::CallWindowProcA(overOurs, h, msg, w, l); }

// There are three cases. A plain framework window is ours. A window whose procedure was replaced
// is still found through its mark. A foreign STATIC window carrying a framework object's pointer
// in its user data is rejected.
TEST_F(UiFramework, OurWindowsAreKnownAsOursAndNoOtherWindowIs) {
    TestForm f;
    ui::Label label;
    label.Create(f, 1, 1, "x");
    EXPECT_EQ(ui::Window::FromHandle(label.Handle()), &label);
    EXPECT_EQ(ui::Window::FromHandle(f.Handle()), &f);

    overOurs = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(label.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PassOn)));
    EXPECT_EQ(ui::Window::FromHandle(label.Handle()), &label) << "a procedure put over ours";
    ::SetWindowLongPtrA(label.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(overOurs));

    HWND foreign = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 1, 1, f.Handle(), nullptr, nullptr, nullptr);
    ASSERT_NE(foreign, nullptr);
    ::SetWindowLongPtrA(foreign, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&label));
    EXPECT_EQ(ui::Window::FromHandle(foreign), nullptr) << "user data of someone else's window";
    ::DestroyWindow(foreign);
    EXPECT_EQ(ui::Window::FromHandle(nullptr), nullptr);
}

TEST_F(UiFramework, OneShotTimerFiresOnceRepeatingTimerKeepsFiring) {
    ui::TTimer once, again;
    int onceCount = 0, againCount = 0;
    once.OneShot = true;
    once.SetInterval(30);
    once.OnTimer = [&] { ++onceCount; };
    again.SetInterval(30);
    again.OnTimer = [&] { ++againCount; };
    once.SetEnabled(true);
    again.SetEnabled(true);
    // Both timers use 30 ms. By the time the repeating one has fired four times, about 120 ms, a
    // one-shot timer that kept repeating would also show more than one firing.
    auto end = std::chrono::steady_clock::now() + kTimeout;
    while (againCount < 4 && std::chrono::steady_clock::now() < end) {
        ui::Application().HandleMessage();
    }
    EXPECT_GE(againCount, 4);
    EXPECT_EQ(onceCount, 1);
    // A one-shot timer disables itself after firing.
    EXPECT_FALSE(once.Enabled());
}

TEST_F(UiFramework, ThreadPostsToAUtilityWindowAndKeepsItsError) {
    int received = 0;
    auto sink = ui::AllocateHWnd([&](ui::TMessage& m) {
        // Returning false leaves other messages to the window's default handling. Only WM_USER + 7
        // is counted.
        if (m.Msg != WM_USER + 7) return false;
        received += static_cast<int>(m.WParam);
        return true;
    });
    EXPECT_FALSE(::IsWindowVisible(sink->Handle()));
    struct Worker : ui::TThread {
        HWND target = nullptr;
        void Execute() override {
            // Posts 1, 2 and 3, which is 6 in total, then fails. The exception is kept by the
            // thread object rather than ending the process.
            for (int i = 1; i <= 3; ++i) ::PostMessageA(target, WM_USER + 7, i, 0);
            throw std::runtime_error("worker failed");
        }
        ~Worker() override { WaitFor(); }
    } worker;
    worker.target = sink->Handle();
    worker.Start();
    worker.WaitFor();
    // The posts were queued before the worker ended, so one pass over the queue after WaitFor
    // delivers all three.
    ui::Application().ProcessMessages();
    EXPECT_EQ(received, 6);
    ASSERT_TRUE(worker.FatalException());
    EXPECT_THROW(std::rethrow_exception(worker.FatalException()), std::runtime_error);
}

TEST_F(UiFramework, PageControlShowsOnePageAtATime) {
    TestForm f;
    f.Show();
    EXPECT_TRUE(::IsWindowVisible(f.Pages.Page(0).Handle()));
    EXPECT_FALSE(::IsWindowVisible(f.Pages.Page(1).Handle()));
    f.Pages.SetActivePageIndex(1);
    EXPECT_FALSE(::IsWindowVisible(f.Pages.Page(0).Handle()));
    EXPECT_TRUE(::IsWindowVisible(f.Pages.Page(1).Handle()));
    // With two pages, index 2 is out of range.
    EXPECT_THROW(f.Pages.SetActivePageIndex(2), karvelo::Error);
}

// The focus on a page that is left goes on to the new page: to its default button,
// or while that is disabled to its first control in tab order, never to Cancel
// alone. An inactive form keeps that place for its next activation.
TEST_F(UiFramework, TheFocusFollowsThePageNowOrWhenTheFormIsActivatedAgain) {
    // Page 1 holds an edit, a disabled default button and a Cancel button. Page 2 is added with
    // only a Cancel button, so each focus rule has a page to land on.
    TestForm f;
    ui::Edit name;
    ui::Button next, cancel, cancelOnly;
    ui::Window& page1 = f.Pages.Page(1);
    name.Create(page1, {10, 10, 150, 21}, "");
    next.Create(page1, {100, 150, 75, 21}, "Next >");
    next.SetDefault(true);
    next.SetEnabled(false);
    cancel.Create(page1, {190, 150, 75, 21}, "Cancel");
    cancel.Cancel = true;
    f.Pages.AddPages(1);
    cancelOnly.Create(f.Pages.Page(2), {190, 150, 75, 21}, "Cancel");
    cancelOnly.Cancel = true;
    f.Show();
    // The focus only follows page changes on the active form, so the form is brought to the front
    // first.
    ASSERT_TRUE(::SetForegroundWindow(f.Handle()));
    f.Button2.SetFocus();
    ASSERT_EQ(::GetFocus(), f.Button2.Handle());

    struct Step {
        const char* what;
        int page;
        HWND focused;
    } steps[] = {
        {"default button disabled: the first in tab order", 1, name.Handle()},
        {"no default button: the first in tab order", 0, f.Button1.Handle()},
        {"only Cancel: the container", 2, f.Pages.Handle()},
        {"from the container", 1, name.Handle()},
    };
    // Each step starts from where the previous one left the focus. The third step puts the focus
    // on the container itself, and the fourth moves it on from there.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        f.Pages.SetActivePageIndex(s.page);
        EXPECT_EQ(::GetFocus(), s.focused);
    }
    next.SetEnabled(true);
    // The page switches away and back, so the change is a real page switch that now finds an
    // enabled default button.
    f.Pages.SetActivePageIndex(0);
    f.Pages.SetActivePageIndex(1);
    EXPECT_EQ(::GetFocus(), next.Handle()) << "the default button";

    // Changed while another window is active: the place waits for the form.
    f.Pages.SetActivePageIndex(0);
    f.Button2.SetFocus();
    TestForm other;
    other.Show();
    ::SetActiveWindow(other.Handle());
    ASSERT_EQ(::GetActiveWindow(), other.Handle());
    // The switch happens while the other form is active. The focus stays outside this form, and
    // the new place is kept as ActiveControl until the form is activated again.
    f.Pages.SetActivePageIndex(1);
    EXPECT_FALSE(::IsChild(f.Handle(), ::GetFocus()));
    EXPECT_EQ(f.ActiveControl(), next.Handle());
    ::SetActiveWindow(f.Handle());
    EXPECT_EQ(::GetFocus(), next.Handle());
}

// A multi-line edit leaves Tab to its parent (WM_NEXTDLGCTL): the form moves the
// focus on, so a memo is no trap for the keyboard.
TEST_F(UiFramework, TabLeavesAMemo) {
    TestForm f;
    ui::Edit memo;
    memo.Create(f.Pages.Page(0), {10, 120, 150, 25}, "line one\r\nline two", {.MultiLine = true, .ReadOnly = true});
    f.Show();
    ASSERT_TRUE(::SetForegroundWindow(f.Handle()));
    RunWhileDriving([&] {
        // TypeKey works only on windows of this test process, and the form was brought to the
        // front above.
        ASSERT_TRUE(TypeKey(memo.Handle(), VK_TAB));
        // The memo was made last: the tab order comes round to the first control.
        EXPECT_TRUE(WaitFor([&] { return FocusOf(f.Handle()) == f.Button1.Handle(); }));
        // List1 was created just before the memo, so Shift+Tab from the memo lands on it.
        ASSERT_TRUE(TypeKey(memo.Handle(), VK_TAB, VK_SHIFT));
        EXPECT_TRUE(WaitFor([&] { return FocusOf(f.Handle()) == f.List1.Handle(); }));
    });
}

TEST_F(UiFramework, PopupMenuItemsCarryTheirStates) {
    ui::TPopupMenu menu;
    // Item ids follow the order of adding from 1, with the separator counted. Open is 1, the
    // separator 2, Delete 3 and Hidden 4, which the lookups by command below rely on.
    menu.Add("Open").Default = true;
    menu.Add("-");
    menu.Add("Delete").Enabled = false;
    menu.Add("Hidden").Checked = true;
    ui::UniqueMenu m = menu.Build();
    ASSERT_EQ(::GetMenuItemCount(m.get()), 4);
    char text[32];
    ::GetMenuStringA(m.get(), 3, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Delete");
    EXPECT_TRUE(::GetMenuState(m.get(), 3, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(::GetMenuState(m.get(), 4, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(::GetMenuDefaultItem(m.get(), FALSE, 0), 1u);
}

TEST_F(UiFramework, PopupMenuRunsTheChosenItem) {
    TestForm f;
    f.Show();
    ui::TPopupMenu menu;
    int chosen = 0;
    menu.Add("First", [&] { chosen = 1; });
    menu.Add("Second", [&] { chosen = 2; });
    // Popup blocks in the menu's own tracking loop on this thread. The driver finds the menu
    // window by its class and posts the keys to it.
    std::thread driver([] {
        HWND m = WaitForTopWindow("#32768", nullptr);
        if (!m) return;
        // Down twice selects "Second", Enter chooses it.
        for (UINT key : {VK_DOWN, VK_DOWN, VK_RETURN}) ::PostMessageA(m, WM_KEYDOWN, key, 0);
    });
    int index = menu.Popup(f.Handle(), 100, 100);
    driver.join();
    // Popup returns the zero-based index of the chosen item, so "Second" gives 1, and it has run
    // that item's handler.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(chosen, 2);
}

}  // namespace

// Misuse the standard library reports (in its headers and in its compiled parts)
// arrives as our one error type, with the library's message filled in.
TEST(StandardLibraryErrors, ArriveAsOurErrorWithTheirMessage) {
    // at(7) on three elements and substr(5) on an empty string are both out of range. Each must be
    // caught as karvelo::Error carrying the library's own text.
    std::vector<int> three(3);
    try {
        (void)three.at(7);
        ADD_FAILURE() << "no error";
    } catch (const karvelo::Error& e) {
        EXPECT_NE(std::string(e.what()).find("(which is 7) >= this->size() (which is 3)"), std::string::npos)
            << e.what();
    }
    const std::string empty;
    try {
        (void)empty.substr(5);
        ADD_FAILURE() << "no error";
    } catch (const karvelo::Error& e) {
        EXPECT_STREQ(e.what(), "basic_string::substr: __pos (which is 5) > this->size() (which is 0)");
    }
}
