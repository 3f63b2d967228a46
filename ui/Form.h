// Top-level windows: the main window of a program and modal dialogs.
//
// Making a form: derive from Form, hold the controls as members, create the
// window and then the controls in the constructor, wire the events to member
// handlers named after control and event:
//
//   class TForm2 : public ui::Form {
//   public:
//       TForm2() {
//           Create({.Caption = "Hello", .Left = 100, .Top = 100, .ClientWidth = 300, .ClientHeight = 120,
//                   .BorderStyle = ui::bsSingle, .Icons = {.Maximize = false}});
//           SetFont(font_);
//           Button1.Create(*this, {200, 80, 75, 23}, "OK");
//           Button1.ModalResult = ui::mrOk;      // ends ShowModal
//           Button2.Create(*this, {110, 80, 75, 23}, "Say");
//           Button2.OnClick = [this] { Button2Click(); };
//           OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
//       }
//   private:
//       void Button2Click();
//       void FormCloseQuery(bool& canClose);
//       ui::Font font_{"MS Sans Serif", 11};
//       ui::Button Button1, Button2;
//   };
//
// Show() it as the main form (ui::Application().SetMainForm(&f); Run()) or ShowModal() it.
#pragma once

#include "ui/Window.h"

#include <optional>

namespace ui {

class Button;

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TModalResult : int { mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrYes = IDYES, mrNo = IDNO };

struct TBorderIcons {
    bool SystemMenu = true;
    bool Minimize = true;
    bool Maximize = true;
};

// The program's icon resource `name` at the system's large or small icon size,
// shared (not to be destroyed).
HICON ProgramIcon(const char* name, bool small = false);

class Form : public Window {
public:
    struct Params {
        std::string_view Caption;
        int Left = CW_USEDEFAULT, Top = CW_USEDEFAULT;
        int ClientWidth = 0, ClientHeight = 0;
        TBorderStyle BorderStyle = bsSizeable;
        TBorderIcons Icons{};
        HWND Owner = nullptr;
        HICON Icon = nullptr;              // not owned
        HICON SmallIcon = nullptr;         // not owned; Icon made smaller when none
        const char* ClassName = "UiForm";  // others may look for the window by it
    };
    void Create(const Params& p);

    void SetClientSize(int width, int height);
    // On a hidden form the state is kept and applied when the form is shown.
    TWindowState WindowState() const;
    void SetWindowState(TWindowState s);
    // Shows the form in the state set meanwhile.
    void Show();
    // In 96-DPI figures, as the layout.
    void SetMinTrackSize(int width, int height) { minTrack_ = {width, height}; }

    // Runs the form modally on this thread until ModalResult is set (a button
    // with a ModalResult, Close, or SetModalResult); other windows of the thread
    // are disabled meanwhile. Returns the modal result and hides the form.
    int ShowModal();
    int ModalResult() const noexcept { return modalResult_; }
    void SetModalResult(int r) noexcept { modalResult_ = r; }
    bool Modal() const noexcept { return modal_; }

    // As the close box does: asks OnCloseQuery, then ends the modal run, or
    // the application for the main form, or hides the form.
    void Close();

    Event<void(bool& canClose)> OnCloseQuery;
    TNotifyEvent OnClose;
    TNotifyEvent OnShow;
    TNotifyEvent OnResize;

    // The whole form and every control on it move to another DPI.
    void ChangeDpi(int dpi) override;

    // Enter and Esc typed in a form, as in a dialog: Enter presses the focused push
    // button, or else the default button showing on the form; Esc the cancel button
    // (a disabled one swallows the key). The focused control keeps the keys it asks
    // for, such as a label being edited; a read-only memo asks in vain. False when
    // the key is not the form's to take.
    static bool DialogKey(const MSG& msg);
    // The default (or else the cancel) button that shows inside the window (a form,
    // a page) at any depth, or null.
    static Button* ShowingButton(HWND within, bool defaultButton);

    // The control with the keyboard focus, or while the form is not active the one
    // that gets it when the form is activated again; null when there is none.
    HWND ActiveControl() const noexcept;
    // Focuses the control now, or when the form is activated again.
    void SetActiveControl(HWND control);

    static constexpr char Kind = 0;

protected:
    bool IsKind(const void* kind) const noexcept override { return kind == &Kind || Window::IsKind(kind); }
    void WndProc(TMessage& m) override;

private:
    int modalResult_ = mrNone;
    bool modal_ = false;
    std::optional<TWindowState> pendingState_;
    bool showNotified_ = false;
    HWND focused_ = nullptr;  // the control that had the focus when the form was left
    POINT minTrack_{0, 0};
};

// The form a control sits on, or null.
Form* ParentForm(const Window& w) noexcept;

}  // namespace ui
