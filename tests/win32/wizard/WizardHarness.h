// The wizard on a thread of its own, driven from the test thread like a user would.
#pragma once

#include "setup/engine/forwarding_setup_platform.h"
#include "win32_test_support.h"
#include "setup/engine/win32/win32_setup_platform.h"
#include "setup/wizard/Unit1.h"
#include "tests/win32/support/GuiDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace wizardtest {

// The real platform with what Wine cannot give: a user who is not an
// administrator, a fixed Programs folder, a registry that refuses writes. The
// free-space figures it hands out are kept (DiskFreeRecorder).
class TestPlatform : public setup::testing::DiskFreeRecorder {
public:
    using DiskFreeRecorder::DiskFreeRecorder;
    std::atomic<bool> notAdmin{false};
    std::atomic<bool> failRegistry{false};
    std::atomic<bool> noProgramsFolder{false};  // the Programs folder can't be resolved
    std::atomic<bool> failDiskFree{false};      // the free-space query throws
    std::atomic<bool> failFolders{false};       // no folder can be created
    std::optional<std::vector<setup::ProgramsEntry>> programs;
    std::atomic<int> programsListed{0};
    std::vector<std::string> opened;  // shellOpen paths

    bool isUserAdmin() override { return !notAdmin && DiskFreeRecorder::isUserAdmin(); }
    std::vector<setup::ProgramsEntry> listProgramsEntries() override;
    std::string specialFolderPath(int csidl) override;
    std::int64_t diskFree(int drive) override;
    bool forceDirectories(const std::string& path) override;
    void registryWriteString(setup::RegistryRoot root, const std::string& key, const std::string& name,
                             const std::string& text) override;
    void registryWriteInteger(setup::RegistryRoot root, const std::string& key, const std::string& name,
                              std::uint32_t number) override;
    void shellOpen(const std::string& path) override;
    void pause(int) override {}  // the progress pauses only slow the tests
};

class Wizard {
public:
    explicit Wizard(TestPlatform& platform, setup::Win32SetupPlatform& real);
    // Ends a wizard that is still running and waits for its thread.
    ~Wizard();

    setup::TForm1& Form() { return *form_; }
    HWND Handle() const { return handle_; }
    // The page on screen, or -1.
    int Page();
    bool WaitPage(int page);
    // The window with the keyboard focus on the wizard's thread, or null.
    HWND Focused() const;
    bool WaitFocused(const ui::Window& control) const;
    bool Ended() const { return ui_->Done(); }
    bool WaitEnded() { return ui_->Join(guitest::kTimeout); }
    // Clicks a button of the wizard and waits until the click has been handled
    // (not for buttons that open a message box: use guitest::Click for those).
    void Press(ui::Window& button);
    // Clicks Next from where the wizard is to the page (up to 5), accepting the
    // licence and typing Destination on the way.
    void ToPage(int page);
    std::string Destination;  // an existing folder

private:
    std::atomic<setup::TForm1*> formReady_{nullptr};
    setup::TForm1* form_ = nullptr;
    HWND handle_ = nullptr;
    DWORD threadId_ = 0;
    std::unique_ptr<guitest::UiThread> ui_;
};

// The platforms a wizard test starts from: the real one and the test's stand-in over it.
class WizardTest : public ::testing::Test {
protected:
    setup::Win32SetupPlatform real{"Setup"};
    TestPlatform platform{real};
};

// Clicks the button and expects one message box with this caption and text, and answers
// it. Wrap it in ASSERT_NO_FATAL_FAILURE where the test cannot go on without the box.
void ExpectMessage(ui::Window& button, const std::string& caption, const std::string& text, int answer = IDOK);

// What a child window of the wizard shows.
std::string TextOf(const ui::Window& w);
bool EnabledOf(const ui::Window& w);
bool CheckedOf(const ui::Window& w);

}  // namespace wizardtest
