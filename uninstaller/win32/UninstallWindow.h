// The uninstaller's one window: a status form that runs the removal one second
// after it is shown.
#pragma once

#include "uninstaller/UninstallView.h"
#include "uninstaller/Uninstaller.h"
#include "uninstaller/win32/Win32UninstallPlatform.h"
#include "ui/UniqueHandle.h"

#include <string>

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

class UninstallWindow : public UninstallView {
public:
    UninstallWindow(HINSTANCE instance, Win32UninstallPlatform& platform, Mode mode = Mode::Normal);
    ~UninstallWindow() override;
    UninstallWindow(const UninstallWindow&) = delete;
    UninstallWindow& operator=(const UninstallWindow&) = delete;

    // Creates the hidden window and runs its creation handler; false when the
    // start-up checks refused and the program is to end.
    bool create();
    // Shows the window; its show handler starts the timer.
    void show();
    HWND handle() const { return hwnd_; }
    UninstallOutcome outcome() const { return uninstaller_.outcome(); }

    // UninstallView
    void showCurrentFile(const std::string& path) override;
    void setProgressRange(int min, int max) override;
    void setProgress(int position) override;
    void bringToFront() override;
    void closeWindow() override;

private:
    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK panelProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT handlePanelMessage(HWND panel, UINT msg, WPARAM wParam, LPARAM lParam);
    static void registerClasses(HINSTANCE instance);

    void createControls();
    HWND addControl(const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h,
                    HFONT font);
    HWND addLabel(const char* text, int id, int x, int y, HFONT font);
    void fitLabel(HWND label);
    void drawItem(const DRAWITEMSTRUCT& item);

    bool FormCreate();
    void FormShow();
    void Timer1Timer();
    void Button14Click();
    void FormClose();

    HINSTANCE instance_;
    Win32UninstallPlatform& platform_;
    Uninstaller uninstaller_;
    HWND hwnd_ = nullptr;
    HWND panel_ = nullptr;
    bool removing_ = false;
    ui::UniqueGdiObject defaultFont_, labelFont_, boldFont_;
    ui::UniqueGdiObject whiteBrush_, shapeBrush_;
    ui::UniqueIcon bigIcon_, smallIcon_;
};

}  // namespace uninstall
