// The program's one taskbar entry: the application window captioned "Setup",
// which owns the wizard (captioned "Setup-Karvelo") and its questions; the
// wizard minimises and comes back with it.
#include "WizardHarness.h"
#include "tests/win32/support/ChildProcess.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

namespace wizardtest {
namespace {

using namespace guitest;

TEST(WizardTaskbar, OneEntryCaptionedSetupThatTheWizardMinimisesAndRestores) {
    setup::Win32SetupPlatform real{"Setup"};
    TestPlatform platform{real};
    Wizard w(platform, real);
    const DWORD self = ::GetCurrentProcessId();
    const HWND app = ::GetWindow(w.Handle(), GW_OWNER);
    ASSERT_NE(app, nullptr) << "the wizard is owned";
    EXPECT_EQ(Text(w.Handle()), "Setup-Karvelo");
    EXPECT_EQ(TaskbarEntries(self), std::vector<HWND>{app});
    EXPECT_EQ(Text(app), "Setup");
    const auto icon = reinterpret_cast<HICON>(::GetClassLongPtrA(app, GCLP_HICON));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon, ::LoadIconA(::GetModuleHandleA(nullptr), "MAINICON")) << "the program's icon";

    // A question is owned by the wizard: no entry of its own.
    Click(w.Form().Button2.Handle());
    MessageBoxSeen box = WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(::GetWindow(box.Handle, GW_OWNER), w.Handle());
    EXPECT_EQ(TaskbarEntries(self), std::vector<HWND>{app});
    ASSERT_TRUE(AnswerMessageBox(box, IDNO));

    // The wizard's minimise box minimises the entry and hides the wizard with it.
    ::PostMessageA(w.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitFor([&] { return ::IsIconic(app) && !::IsWindowVisible(w.Handle()); }));
    EXPECT_EQ(TaskbarEntries(self), std::vector<HWND>{app}) << "the entry stays, minimised";
    // A click on the entry brings the wizard back, active, where it was.
    ::PostMessageA(app, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(WaitFor(
        [&] { return !::IsIconic(app) && ::IsWindowVisible(w.Handle()) && ::GetForegroundWindow() == w.Handle(); }));
    EXPECT_EQ(w.Page(), 0);
    EXPECT_FALSE(::IsIconic(w.Handle()));

    // Closing from the entry asks as the close box does.
    ::PostMessageA(app, WM_SYSCOMMAND, SC_CLOSE, 0);
    box = WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.Text, setup::ExitQuestion);
    ASSERT_TRUE(AnswerMessageBox(box, IDYES));
    EXPECT_TRUE(w.WaitEnded());
}

TEST(WizardTaskbar, SetupShowsOneEntryCaptionedSetup) {
    ChildProcess setup(SETUP_EXE);
    const HWND form = WaitForTopWindowOf(setup.Id(), "UiForm", "Setup-Karvelo");
    ASSERT_TRUE(form);
    std::vector<HWND> entries;
    EXPECT_TRUE(WaitFor([&] { return (entries = TaskbarEntries(setup.Id())).size() == 1; }));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Text(entries[0]), "Setup");
    EXPECT_EQ(::GetWindow(form, GW_OWNER), entries[0]);
    ::PostMessageA(form, WM_SYSCOMMAND, SC_CLOSE, 0);
    MessageBoxSeen box = WaitForMessageBoxOf(setup.Id());
    ASSERT_TRUE(box);
    EXPECT_EQ(box.Caption, "Tip");
    ASSERT_TRUE(AnswerMessageBox(box, IDYES));
    EXPECT_EQ(setup.WaitForExit(), 0);
}

}  // namespace
}  // namespace wizardtest
