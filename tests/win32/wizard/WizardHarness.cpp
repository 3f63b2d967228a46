/*
 * Runs the setup wizard on a separate UI thread and lets the test thread drive it through window
 * handles and messages. TestPlatform wraps DiskFreeRecorder and forwards each override to it
 * unless one of its atomic flags asks it to fail or to return something else. Wizard builds the
 * form inside the UiThread lambda and hands the pointer back through the atomic formReady_. The
 * constructor blocks until that pointer appears and the pages exist, so Form(), Page() and
 * ToPage() can be used only after construction and before the thread ends.
 */
#include "WizardHarness.h"

#include "ui/Application.h"

#include <stdexcept>

namespace wizardtest {

using namespace guitest;

// Uses Click instead of Wizard::Press because a message box would block the sent click until the
// box is answered. The box is then read and answered from this thread.
void ExpectMessage(ui::Window& button, const std::string& caption, const std::string& text, int answer) {
    Click(button.Handle());
    MessageBoxSeen box = WaitForMessageBox();
    ASSERT_TRUE(box) << "no message";
    EXPECT_EQ(box.Caption, caption);
    EXPECT_EQ(box.Text, text);
    ASSERT_TRUE(AnswerMessageBox(box, answer));
}

std::vector<setup::ProgramsEntry> TestPlatform::listProgramsEntries() {
    ++programsListed;
    // The counter goes up before the throw, so failed calls are counted too.
    if (noProgramsFolder) throw setup::SetupError("OLE error 80004005");
    // When the test has set a list, that list replaces the real Programs listing.
    return programs ? *programs : DiskFreeRecorder::listProgramsEntries();
}

std::string TestPlatform::specialFolderPath(int csidl) {
    // Only the Programs folder comes back empty. Every other CSIDL still resolves through the base
    // class.
    if (noProgramsFolder && csidl == setup::CsidlPrograms) return {};
    return DiskFreeRecorder::specialFolderPath(csidl);
}

std::int64_t TestPlatform::diskFree(int drive) {
    if (failDiskFree) throw setup::SetupError("I/O error 21");
    return DiskFreeRecorder::diskFree(drive);
}

bool TestPlatform::forceDirectories(const std::string& path) {
    // The check short-circuits, so with failFolders set the base is never called and no directory
    // is created.
    return !failFolders && DiskFreeRecorder::forceDirectories(path);
}

void TestPlatform::registryWriteString(setup::RegistryRoot root, const std::string& key, const std::string& name,
                                       const std::string& text) {
    // The throw comes before the forward, so a refused write leaves the real registry untouched.
    // The integer overload does the same.
    if (failRegistry) throw setup::SetupError("Failed to set data for '" + name + "'");
    DiskFreeRecorder::registryWriteString(root, key, name, text);
}

void TestPlatform::registryWriteInteger(setup::RegistryRoot root, const std::string& key, const std::string& name,
                                        std::uint32_t number) {
    if (failRegistry) throw setup::SetupError("Failed to set data for '" + name + "'");
    DiskFreeRecorder::registryWriteInteger(root, key, name, number);
}

void TestPlatform::shellOpen(const std::string& path) {
    opened.push_back(path);
    DiskFreeRecorder::shellOpen(path);
}

Wizard::Wizard(TestPlatform& platform, setup::Win32SetupPlatform& real) {
    // The form lives on this lambda's stack, so form_ points to a live object only while app.Run()
    // is running.
    ui_ = std::make_unique<UiThread>([this, &platform, &real] {
        ui::ComInit com;
        ui::TApplication& app = ui::Application();
        app.Initialize();
        app.SetTitle("Setup");
        app.Reset();
        ui::ApplicationWindow taskbarEntry;  // as Setup.exe has it
        setup::TForm1 form(platform);
        real.setOwnerWindow(form.Handle());
        app.SetMainForm(&form);
        form.Show();
        // threadId_ is stored before formReady_ is published. Once the constructor sees the form,
        // the destructor therefore has the thread id to post WM_QUIT to.
        threadId_ = ::GetCurrentThreadId();
        formReady_ = &form;
        app.Run();
        // Both are cleared after Run returns, so neither the application nor the real platform
        // keeps pointing at the form that is about to be destroyed.
        app.SetMainForm(nullptr);
        real.setOwnerWindow(nullptr);
    });
    // The wait also ends if the thread finishes first, for example when the form throws. In that
    // case formReady_ is still null and the thread's failure text is reported.
    if (!WaitFor([&] { return formReady_ != nullptr || ui_->Done(); }) || !formReady_)
        throw std::runtime_error("the wizard did not start: " + ui_->Failure());
    form_ = formReady_;
    handle_ = form_->Handle();
    if (!WaitFor([&] { return form_->PagesCreated(); })) throw std::runtime_error("the wizard made no pages");
}

Wizard::~Wizard() {
    // WM_QUIT is posted only while the thread is still running, because a finished thread has no
    // message loop to receive it.
    if (!ui_->Done()) ::PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    ui_->Join();
}

// Returns the index of the first visible sheet. It checks Ended() first because form_ is gone once
// the UI thread has returned.
int Wizard::Page() {
    if (Ended()) return -1;
    for (int i = 0; i < form_->PageControl1.PageCount(); ++i)
        if (::IsWindowVisible(form_->PageControl1.Page(i).Handle())) return i;
    return -1;
}

bool Wizard::WaitPage(int page) {
    return WaitFor([&] { return Page() == page; });
}

HWND Wizard::Focused() const { return FocusOf(handle_); }

bool Wizard::WaitFocused(const ui::Window& control) const {
    return WaitFor([&] { return Focused() == control.Handle(); });
}

void Wizard::Press(ui::Window& button) {
    // Sent, not posted: returns once the handler has run.
    ::SendMessageA(button.Handle(), BM_CLICK, 0, 0);
}

// Each step is the Next button of the page before `reaches`. The loop returns as soon as the
// wizard is at or past the target. From page 0 with target 3 it presses Button1, then RadioButton1
// and Button4, then types Destination and presses Button7. The licence radio button is needed
// because Next on page 1 stays disabled until the licence is accepted.
void Wizard::ToPage(int page) {
    setup::TForm1& f = Form();
    struct Step {
        ui::Window* next;
        int reaches;
    };
    const Step steps[] = {{&f.Button1, 1}, {&f.Button4, 2}, {&f.Button7, 3}, {&f.Button11, 4}, {&f.Button14, 5}};
    for (const Step& s : steps) {
        if (Page() >= page) return;
        if (s.next == &f.Button4) Press(f.RadioButton1);
        if (s.next == &f.Button7 && !Destination.empty()) SetEditText(f.Edit1.Handle(), Destination);
        Press(*s.next);
        if (!WaitPage(s.reaches)) throw std::runtime_error("wizard did not reach page " + std::to_string(s.reaches));
    }
}

// Thin wrappers so tests can query a control from the test thread through its handle alone.
std::string TextOf(const ui::Window& w) { return guitest::Text(w.Handle()); }
bool EnabledOf(const ui::Window& w) { return ::IsWindowEnabled(w.Handle()); }
bool CheckedOf(const ui::Window& w) { return guitest::IsChecked(w.Handle()); }

}  // namespace wizardtest
