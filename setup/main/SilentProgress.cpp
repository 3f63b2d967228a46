/*
 * Builds the fixed-size progress window of a silent run and passes the run's progress calls to its
 * bar and to its current-file label; the wizard-only calls do nothing. Both Cancel and the close
 * box only raise a flag, which the run reads through cancelRequested.
 */
#include "setup/main/SilentProgress.h"

namespace setup {

SilentProgress::SilentProgress() {
    Create({.Caption = "Setup-Karvelo",
            .ClientWidth = 360,
            .ClientHeight = 110,
            .BorderStyle = ui::bsSingle,
            .Icons = {.SystemMenu = true, .Minimize = true, .Maximize = false},
            .Icon = ui::ProgramIcon("MAINICON"),
            .SmallIcon = ui::ProgramIcon("MAINICON", true)});
    SetFont(TextFont);
    Label1.Create(*this, 12, 12, "Installing Karvelo...");
    Label1.SetFont(TextFont);
    Label2.Create(*this, {12, 32, 336, 14}, "");
    Label2.SetFont(TextFont);
    ProgressBar1.Create(*this, {12, 52, 336, 17});
    Button1.Create(*this, {273, 80, 75, 21}, "Cancel");
    Button1.OnClick = [this] { cancelRequested_ = true; };
    // The close box cancels as well; the window stays until the run has taken back what it wrote.
    OnCloseQuery = [this](bool& canClose) {
        cancelRequested_ = true;
        canClose = false;
    };
}

void SilentProgress::setProgressRange(int minimum, int maximum) { ProgressBar1.SetRange(minimum, maximum); }

void SilentProgress::setProgressPosition(int position) { ProgressBar1.SetPosition(position); }

void SilentProgress::setCurrentFileLine(const std::string& text) {
    Label2.SetText(text);
    Label2.Update();
}

}  // namespace setup
