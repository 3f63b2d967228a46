// The uninstaller's one window: a status form that runs the removal one second
// after it is shown.
#pragma once

#include "uninstaller/UninstallView.h"
#include "uninstaller/Uninstaller.h"
#include "uninstaller/win32/Win32UninstallPlatform.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Form.h"
#include "ui/StdCtrls.h"
#include "ui/Timer.h"

namespace uninstall {

// Control identifiers, after the form's component names.
enum UninstallControlId : int {
    kPanel5 = 105,
    kShape3 = 103,
    kBevel10 = 110,
    kLabel29 = 129,
    kLabel28 = 128,
    kImage6 = 106,
    kLabel27 = 127,
    kLabel30 = 130,
    kProgressBar1 = 201,
    kButton14 = 114,
    kListBox1 = 301,
};

inline constexpr char kUninstallWindowClass[] = "KarveloUninstallWindow";
inline constexpr int kProductIconId = 1;

class UninstallWindow : public ui::Form, public UninstallView {
public:
    UninstallWindow(HINSTANCE instance, Win32UninstallPlatform& platform, Mode mode = Mode::Normal);
    ~UninstallWindow() override;

    // Creates the hidden window and runs its creation handler; false when the
    // start-up checks refused and the program is to end.
    bool create();
    // Shows the window; its show handler starts the timer.
    void show();
    HWND handle() const { return Handle(); }
    UninstallOutcome outcome() const { return uninstaller_.outcome(); }

    // UninstallView
    void showCurrentFile(const std::string& path) override { Label30.SetText(path); }
    void setProgressRange(int min, int max) override { ProgressBar1.SetRange(min, max); }
    void setProgress(int position) override { ProgressBar1.SetPosition(position); }
    void bringToFront() override;
    void closeWindow() override;

    // Fonts first: the controls below keep their handles.
    ui::Font DefaultFont{"MS Sans Serif", 11};
    ui::Font LabelFont{"MS Sans Serif", 12};
    ui::Font BoldFont{"MS Sans Serif", 12, true};

    ui::Panel Panel5;
    ui::Shape Shape3;
    ui::Bevel Bevel10;
    ui::Label Label29, Label28, Label27, Label30;  // title, subtitle, "Uninstall Karvelo...", current file
    ui::Image Image6;
    ui::ProgressBar ProgressBar1;
    ui::Button Button14;   // Cancel
    ui::ListBox ListBox1;  // the log's lines, never shown
    ui::TTimer Timer1;

private:
    void CreateControls();

    bool FormCreate();
    void FormShow() { Timer1.SetEnabled(true); }
    void Timer1Timer();
    // Before the run this closes the window like the close box; during it, nothing.
    void Button14Click() { Close(); }
    // The run, once started, goes on to its end.
    void FormCloseQuery(bool& canClose) { canClose = !removing_; }
    void FormClose();

    Win32UninstallPlatform& platform_;
    Uninstaller uninstaller_;
    bool removing_ = false;
    ui::UniqueIcon bigIcon_, smallIcon_;
};

}  // namespace uninstall
