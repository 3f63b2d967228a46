// The setup wizard: one window, nine pages in PageControl1, moved only by its
// buttons. Page numbers are those the install run uses (2 destination,
// 6 installing, 7 finish; 8 is the tips page for users who are not administrators).
#pragma once

#include "setup/engine/install_run.h"
#include "setup/engine/install_state.h"
#include "setup/engine/setup_platform.h"
#include "shellpicker/FPTFolderBrowseDlg.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Form.h"
#include "ui/StdCtrls.h"

#include <array>
#include <atomic>
#include <memory>
#include <variant>
#include <vector>

namespace setup {

class TForm1 : public ui::Form, private InstallWizard {
public:
    // The platform must outlive the window.
    explicit TForm1(SetupPlatform& platform);

    InstallState& State() noexcept { return state_; }
    // Pages 1 to 8 are made one by one once the first frame is on screen.
    bool PagesCreated() const noexcept { return pagesCreated_; }
    WizardPage ActivePage() const noexcept { return static_cast<WizardPage>(PageControl1.ActivePageIndex()); }

    // Fonts first: the controls below keep their handles.
    ui::Font DefaultFont{"Microsoft Sans Serif", 11};
    ui::Font BodyFont{"MS Sans Serif", 12};
    ui::Font TitleFont{"MS Sans Serif", 12, true};
    ui::Font HeadlineFont{"Microsoft Sans Serif", 17};

    ui::PageControl PageControl1;
    // Page 0, welcome
    ui::Image Image1;
    ui::Button Button1, Button2;  // Next >, Cancel
    // Page 1, licence
    ui::Edit Memo1;
    ui::RadioButton RadioButton1, RadioButton2;  // accept, do not accept
    ui::Button Button3, Button4, Button5;        // < Back, Next >, Cancel
    // Page 2, destination
    ui::Image Image3;
    ui::Edit Edit1;
    ui::Label Label1;                               // free space
    ui::Button Button6, Button7, Button8, Button9;  // < Back, Next >, Cancel, Browse...
    // Page 3, Start-menu folder
    ui::Edit Edit2;
    ui::ListBox ListBox3;
    ui::CheckBox CheckBox1;  // Do not create shortcuts
    ui::Button Button10, Button11, Button12;
    // Page 4, tasks
    ui::CheckBox CheckBox2;  // Create a desktop icon
    ui::Button Button13, Button14, Button15;
    // Page 5, ready
    ui::Edit Memo2;
    ui::Button Button16, Button17, Button18;  // < Back, Install, Cancel
    // Page 6, installing
    ui::Label Label2;  // current file
    ui::ProgressBar ProgressBar1;
    ui::Button Button19;  // Cancel
    // Page 7, completing
    ui::Image Image2;
    ui::CheckBox CheckBox3;  // Launch Karvelo
    ui::Button Button20;     // Finish
    // Page 8, tips
    ui::Edit Memo3;
    ui::Button Button21, Button22;  // Continue >, Cancel

    // The folder-browse dialog behind "Browse...".
    shellpicker::TPTFolderBrowseDlg FolderBrowseDlg1;

protected:
    void WndProc(ui::TMessage& m) override;
    // "Browse..." on page 2: the folder-browse dialog reads and writes Edit1.
    void Button9Click();

private:
    // The frame shared by pages 1-6 and 8: header, button-face body, rule.
    struct PageFrame {
        ui::Shape Body;
        ui::Bevel Rule;
        ui::Label Title, Subtitle;
        ui::Image Icon;
    };

    // One control of a page: which one, where, its text (a picture's resource name)
    // and its first state. A control of none is a plain text of the page.
    struct ControlDef {
        std::variant<std::monostate, ui::Button*, ui::Edit*, ui::Label*, ui::CheckBox*, ui::RadioButton*, ui::ListBox*,
                     ui::Image*, ui::ProgressBar*>
            Control{};
        ui::Bounds Rect;  // Width 0: sized by its text
        const char* Text = "";
        const ui::Font* Font = nullptr;  // null: the form's
        bool Checked = false;
        bool Enabled = true;
        bool Forward = false;  // the page's default button (Enter)
        bool Cancel = false;   // pressed by Esc
        ui::EditOptions Options{};
    };
    // A framed page has a title and subtitle; pages 0 and 7 a banner picture instead.
    struct PageDef {
        const char* Title = nullptr;
        const char* Subtitle = nullptr;
        ui::Image* Banner = nullptr;
        const char* Picture = nullptr;
        std::vector<ControlDef> Controls;
    };

    std::array<PageDef, 9> PageTable();
    void CreatePage(int page, const PageDef& def);
    void CreateControl(int page, const ControlDef& c);
    void CreateWelcomePage();
    void CreateOtherPages(int count = 8);  // all of them by default
    void CreateFrame(int page, const char* title, const char* subtitle);
    void CreateBannerFrame(int page, ui::Image& banner, const char* picture);
    ui::Label& AddText(int page, int left, int top, const char* text, const ui::Font& font);
    ui::TabSheet& Page(int index) { return PageControl1.Page(index); }
    void WireEvents();

    void ConfirmExit(const char* caption);
    void FillStartMenuList();
    void SetDestination(const std::string& path);
    void SetStartMenuGroup(const std::string& group);
    void RefreshFreeSpace();

    void Button1Click();
    void Button3Click();
    void Button4Click();
    void Button6Click();
    void Button7Click();
    void Button10Click();
    void Button11Click();
    void Button13Click();
    void Button14Click();
    void Button16Click();
    void Button17Click();
    void Button20Click();
    void Button21Click();
    void Button2Click();
    void Button19Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void Edit1Change();
    void Edit2Change();
    void ListBox3Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void FormCloseQuery(bool& canClose);

    // InstallWizard
    void showPage(WizardPage page) override;
    void setProgressRange(int minimum, int maximum) override;
    void setDestinationText(const std::string& text) override;
    void setProgressPosition(int position) override;
    void setCurrentFileLine(const std::string& text) override;
    bool cancelRequested() const override { return cancelRequested_; }

    SetupPlatform& platform_;
    InstallState state_;
    std::array<PageFrame, 9> frames_;
    std::vector<std::unique_ptr<ui::Label>> texts_;
    int nextPage_ = 1;  // made in order, after the welcome page
    std::atomic<bool> pagesCreated_{false};
    bool installing_ = false;       // the install run is on the stack
    bool cancelRequested_ = false;  // exit confirmed during the run: it stops and takes back its work
};

// Texts shown by the wizard that tests check too.
inline constexpr const char* ExitQuestion =
    "Exit Setup is not complete,If you exit now, the program will not be installed.\r"
    "You may run setup again another time to complete the installation.\r"
    "Exit Setup?";
inline constexpr const char* StartMenuListFailedMessage =
    "Can not read the folders of your Start Menu. You can still type the name of a Start Menu folder.\r";
inline constexpr const char* MissingFolderQuestion =
    "Can not find this folder, do you want to create this folder\rand install it to this folder?";

}  // namespace setup
