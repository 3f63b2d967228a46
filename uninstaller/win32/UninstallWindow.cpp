#include "uninstaller/win32/UninstallWindow.h"

#include "ui/Application.h"

#include <exception>

namespace uninstall {

namespace {

constexpr UINT kTimer1Interval = 1000;
constexpr ui::TColor kShapeColour = RGB(235, 235, 235);  // 15461355
constexpr char kInitialPath[] = "C:\\Program Files\\Karvelo";
// Others find the window and its painted controls by these classes.
constexpr char kStaticClass[] = "Static";

HICON loadProductIcon(HINSTANCE instance, int size) {
    auto icon = static_cast<HICON>(::LoadImageA(instance, MAKEINTRESOURCEA(kProductIconId), IMAGE_ICON, size, size, 0));
    return icon ? icon : ::CopyIcon(::LoadIconA(nullptr, IDI_APPLICATION));
}

}  // namespace

UninstallWindow::UninstallWindow(HINSTANCE instance, Win32UninstallPlatform& platform, Mode mode)
    : platform_(platform), uninstaller_(platform, mode) {
    bigIcon_.reset(loadProductIcon(instance, 32));
    smallIcon_.reset(loadProductIcon(instance, 16));
    Timer1.SetInterval(kTimer1Interval);
    Timer1.OnTimer = [this] { Timer1Timer(); };
}

UninstallWindow::~UninstallWindow() {
    if (ui::Application().MainForm() == this) ui::Application().SetMainForm(nullptr);
}

bool UninstallWindow::create() {
    Create({.Caption = kAppTitle,
            .Left = 383,
            .Top = 296,
            .ClientWidth = 496,
            .ClientHeight = 360,
            .BorderStyle = ui::bsSingle,
            .Icons = {.Maximize = false},
            .Icon = bigIcon_.get(),
            .SmallIcon = smallIcon_.get(),
            .ClassName = kUninstallWindowClass});
    SetFont(DefaultFont);
    ui::Application().SetMainForm(this);
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    OnClose = [this] { FormClose(); };
    CreateControls();
    platform_.setOwner(Handle());
    return FormCreate();
}

void UninstallWindow::CreateControls() {
    Panel5.SetColor(ui::clWhite);
    Panel5.Create(*this, {-3, 0, 496, 360}, ui::bvLowered);
    Panel5.SetId(kPanel5);
    // Back to front: each control goes on top of those before it.
    auto add = [this]<class Control, class... Args>(Control& control, int id, Args... args) -> Control& {
        control.Create(Panel5, args...);
        control.SetId(id);
        control.BringToFront();
        return control;
    };
    Shape3.WindowClass = Bevel10.WindowClass = Image6.WindowClass = kStaticClass;
    Label27.SetColor(kShapeColour);  // these two sit on the grey body
    Label30.SetColor(kShapeColour);
    add(Shape3, kShape3, ui::Bounds{-3, 61, 502, 302}, kShapeColour, ui::clSilver);
    add(Bevel10, kBevel10, ui::Bounds{-1, 312, 497, 2}, ui::bsTopLine, ui::bvRaised);
    add(Label29, kLabel29, 27, 10, "Uninstall Status").SetFont(BoldFont);
    add(Label28, kLabel28, 43, 32, "Please wait while Karvelo is removed from your computer.").SetFont(LabelFont);
    add(Image6, kImage6, ui::Bounds{438, 13, 32, 32});
    try {  // a missing picture leaves its place empty
        Image6.LoadIconResource(MAKEINTRESOURCEA(kProductIconId));
    } catch (const std::exception&) {}
    add(Label27, kLabel27, 43, 80, "Uninstall Karvelo...").SetFont(LabelFont);
    add(Label30, kLabel30, 43, 100, kInitialPath).SetFont(LabelFont);
    add(ProgressBar1, kProgressBar1, ui::Bounds{44, 120, 410, 17});
    add(Button14, kButton14, ui::Bounds{408, 328, 75, 21}, "Cancel").SetFont(LabelFont);
    add(ListBox1, kListBox1, ui::Bounds{}).Hide();
    Button14.OnClick = [this] { Button14Click(); };
}

bool UninstallWindow::FormCreate() {
    if (!uninstaller_.startUp()) return false;
    // The lines stay with the form for as long as it lives.
    for (const auto& line : uninstaller_.lines()) ListBox1.Add(line);
    return true;
}

void UninstallWindow::show() {
    if (uninstaller_.mode() != Mode::VerySilent) {  // very silent: the window is never seen
        Show();
        Update();
    }
    FormShow();
}

void UninstallWindow::Timer1Timer() {
    Timer1.SetEnabled(false);  // once only
    removing_ = true;
    uninstaller_.runRemoval(uninstaller_.lines(), *this);
}

void UninstallWindow::FormClose() {
    Timer1.SetEnabled(false);
    uninstaller_.requestAbort();
}

void UninstallWindow::bringToFront() {
    if (uninstaller_.mode() == Mode::VerySilent) return;
    Show();
    ::SetForegroundWindow(Handle());
    BringToFront();
}

// The end of the program's main window ends its message loop. Not through
// Application().Terminate(): a process may run more than one removal.
void UninstallWindow::closeWindow() {
    Destroy();
    ::PostQuitMessage(0);
}

}  // namespace uninstall
