#include "setup/wizard/Unit1.h"

#include "karvelo_version.h"
#include "setup/payload/payload_manifest.h"
#include "setup/wizard/LicenseText.h"
#include "ui/Application.h"

namespace setup {

namespace {

constexpr int kPageCount = 9;
constexpr int kBodyTop = 58;  // the button-face body of the framed pages starts here
constexpr int kButtonTop = 328;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 21;
constexpr const char* kIndent = "      ";
constexpr UINT kCreatePagesMessage = WM_APP + 1;

bool Framed(int page) { return page != 0 && page != PageFinish; }

// Pictures come with the program; a missing one leaves its place empty rather
// than stopping setup.
void LoadPicture(ui::Image& image, const char* name, bool icon = false) {
    try {
        icon ? image.LoadIconResource(name) : image.LoadBitmapResource(name);
    } catch (const std::exception&) {
    }
}

}  // namespace

TForm1::TForm1(SetupPlatform& platform) : platform_(platform) {
    Create({.Caption = "Setup-Karvelo",
            .Left = 420,
            .Top = 223,
            .ClientWidth = 496,
            .ClientHeight = 362,
            .BorderStyle = ui::bsSingle,
            .Icons = {.SystemMenu = true, .Minimize = true, .Maximize = false},
            .Icon = ::LoadIconA(::GetModuleHandleA(nullptr), "MAINICON")});
    SetColor(ui::clWhite);
    SetFont(DefaultFont);
    PageControl1.Create(*this, {-4, -6, 504, 399}, kPageCount);
    // No tab strip: the container gives up the height the tabs would take.
    ui::Bounds b = PageControl1.GetBounds();
    PageControl1.SetBounds({b.Left, b.Top, b.Width, b.Height - 20});
    CreateWelcomePage();
    WireEvents();
    showPage(0);
}

// The welcome page is all the first frame needs; the other pages follow as soon
// as it is on screen (or before, when a page is asked for earlier).
void TForm1::WndProc(ui::TMessage& m) {
    if (m.Msg == kCreatePagesMessage) {
        ::RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        CreateOtherPages();
        return;
    }
    Form::WndProc(m);
    if (m.Msg == WM_PAINT && !pagesCreated_) ::PostMessageA(Handle(), kCreatePagesMessage, 0, 0);
}

ui::Label& TForm1::AddText(int page, int left, int top, const char* text, const ui::Font& font) {
    auto label = std::make_unique<ui::Label>();
    if (Framed(page) && top >= kBodyTop) label->SetColor(ui::clBtnFace);
    label->Create(Page(page), left, top, text);
    label->SetFont(font);
    texts_.push_back(std::move(label));
    return *texts_.back();
}

void TForm1::CreateFrame(int page, const char* title, const char* subtitle) {
    PageFrame& f = frames_[static_cast<size_t>(page)];
    f.Body.Create(Page(page), {-1, kBodyTop, 498, 306}, ui::clBtnFace, ui::clSilver);
    f.Rule.Create(Page(page), {-1, 312, 498, 2}, ui::bsTopLine, ui::bvLowered);
    f.Rule.SetColor(ui::clBtnFace);
    f.Title.Create(Page(page), 20, 9, title);
    f.Title.SetFont(TitleFont);
    f.Subtitle.Create(Page(page), 36, 32, subtitle);
    f.Subtitle.SetFont(BodyFont);
    f.Icon.Create(Page(page), {444, 12, 32, 32});
    LoadPicture(f.Icon, "PRODUCT32");
}

void TForm1::CreateBannerFrame(int page, ui::Image& banner, const char* picture) {
    banner.Create(Page(page), {0, 0, 164, 312});
    LoadPicture(banner, picture);
    frames_[static_cast<size_t>(page)].Body.Create(Page(page), {-1, 312, 498, 51}, ui::clBtnFace, ui::clSilver);
}

void TForm1::CreateWelcomePage() {
    CreateBannerFrame(0, Image1, "BANNER_WELCOME");
    AddText(0, 176, 16, "Welcome to the Karvelo", HeadlineFont);
    AddText(0, 176, 40, "Setup Wizard", HeadlineFont);
    AddText(0, 176, 88, "This will install Karvelo " KARVELO_VERSION " on your computer.", BodyFont);
    AddText(0, 176, 120, "Click Next to continue,or Cancel to exit Setup.", BodyFont);
    Button1.Create(Page(0), {320, kButtonTop, kButtonWidth, kButtonHeight}, "Next >");
    Button2.Create(Page(0), {408, kButtonTop, kButtonWidth, kButtonHeight}, "Cancel");
    frames_[0].Body.SendToBack();
}

void TForm1::CreateOtherPages() {
    if (pagesCreated_) return;
    auto button = [&](ui::Button& b, int page, int left, const char* caption) {
        b.Create(Page(page), {left, kButtonTop, kButtonWidth, kButtonHeight}, caption);
    };
    auto onBody = [](ui::Window& w) { w.SetColor(ui::clBtnFace); };

    // 1: License Agreement
    CreateFrame(1, "License Agreement", "Please read the following important information before continuing.");
    AddText(1, 32, 68, "Please read the following License Agreement. You must accept the terms of this", BodyFont);
    AddText(1, 32, 84, "agreement before continuing with the installation.", BodyFont);
    Memo1.Create(Page(1), {32, 104, 425, 153}, LicenseText,
                 {.MultiLine = true, .ReadOnly = true, .Border = true, .VerticalScroll = true});
    onBody(RadioButton1);
    onBody(RadioButton2);
    RadioButton1.Create(Page(1), 32, 264, "I accept the agreement");
    RadioButton2.Create(Page(1), 32, 284, "I do not accept the agreement");
    RadioButton1.SetFont(BodyFont);
    RadioButton2.SetFont(BodyFont);
    RadioButton2.SetChecked(true);
    button(Button3, 1, 240, "< Back");
    button(Button4, 1, 320, "Next >");
    button(Button5, 1, 408, "Cancel");
    Button4.SetEnabled(false);

    // 2: Select Destination Location
    CreateFrame(2, "Select Destination Location", "Where should Karvelo be install?");
    onBody(Image3);
    Image3.Create(Page(2), {40, 83, 24, 24});
    LoadPicture(Image3, "FOLDER24");
    AddText(2, 72, 88, "Setup will install Karvelo into the following folder.", BodyFont);
    AddText(2, 32, 120, "To continue, click Next, If you would like to select a different folder, click Browse.",
            BodyFont);
    Edit1.Create(Page(2), {32, 144, 353, 21}, state_.destinationText);
    Button9.Create(Page(2), {392, 144, kButtonWidth, kButtonHeight}, "Browse...");
    onBody(Label1);
    Label1.Create(Page(2), 43, 272, "Space available:");
    Label1.SetFont(BodyFont);
    AddText(2, 43, 290, "The program requires at least 15 MB of disk space.", BodyFont);
    button(Button6, 2, 240, "< Back");
    button(Button7, 2, 320, "Next >");
    button(Button8, 2, 408, "Cancel");

    // 3: Choose Start Menu Folder
    CreateFrame(3, "Choose Start Menu Folder", "Choose a Start Menu folder for the Karvelo shortcuts.");
    AddText(3, 34, 68,
            "Select the Start Menu folder in which you would like to create the program's shortcuts. You", BodyFont);
    AddText(3, 34, 84, "can also enter a name to create a new folder.", BodyFont);
    Edit2.Create(Page(3), {34, 108, 425, 21}, state_.startMenuGroup);
    ListBox3.Create(Page(3), {34, 136, 425, 145});
    ListBox3.SetItemHeight(13);
    onBody(CheckBox1);
    CheckBox1.Create(Page(3), 34, 288, "Do not create shortcuts");
    CheckBox1.SetFont(BodyFont);
    CheckBox1.SetChecked(state_.noShortcuts);
    button(Button10, 3, 240, "< Back");
    button(Button11, 3, 320, "Next >");
    button(Button12, 3, 408, "Cancel");

    // 4: Select Additional Tasks
    CreateFrame(4, "Select Additional Tasks", "which additional tasks should be performed?");
    AddText(4, 34, 68, "Select the additional tasks you would like setup to perform while installing Karvelo,",
            BodyFont);
    AddText(4, 34, 84, "then click Next.", BodyFont);
    AddText(4, 34, 136, "Additional icons:", BodyFont);
    onBody(CheckBox2);
    CheckBox2.Create(Page(4), 47, 158, "Create a desktop icon");
    CheckBox2.SetFont(BodyFont);
    CheckBox2.SetChecked(state_.createDesktopIcon);
    button(Button13, 4, 240, "< Back");
    button(Button14, 4, 320, "Next >");
    button(Button15, 4, 408, "Cancel");

    // 5: Ready to install
    CreateFrame(5, "Ready to install", "Setup now ready to begin installing Karvelo on your computer.");
    AddText(5, 34, 68, "Click install to continue with the installation,or click Back if you want to review or",
            BodyFont);
    AddText(5, 34, 84, "change any settings.", BodyFont);
    Memo2.Create(Page(5), {45, 120, 412, 177}, "",
                 {.MultiLine = true, .ReadOnly = true, .Border = true, .VerticalScroll = true});
    Memo2.SetFont(BodyFont);
    button(Button16, 5, 240, "< Back");
    button(Button17, 5, 320, "Install");
    button(Button18, 5, 408, "Cancel");

    // 6: Installing
    CreateFrame(6, "Installing", "Please wait while Setup installs Karvelo on your Computer.");
    AddText(6, 27, 80, "Extracting files...", BodyFont);
    onBody(Label2);
    Label2.Create(Page(6), {27, 100, 440, 14}, "");
    Label2.SetFont(BodyFont);
    ProgressBar1.Create(Page(6), {28, 120, 437, 17});
    button(Button19, 6, 408, "Cancel");

    // 7: Completing
    CreateBannerFrame(7, Image2, "BANNER_FINISH");
    AddText(7, 176, 16, "Completing the Karvelo ", HeadlineFont);
    AddText(7, 176, 40, "Setup Wizard.", HeadlineFont);
    AddText(7, 176, 88, "Setup has finished installing Karvelo on your ", BodyFont);
    AddText(7, 176, 104, "computer.The application may be launched by selecting the", BodyFont);
    AddText(7, 176, 120, "installed icon.", BodyFont);
    AddText(7, 176, 160, "Click Finish to exit Setup", BodyFont);
    CheckBox3.Create(Page(7), 179, 208, "Launch Karvelo");
    CheckBox3.SetFont(BodyFont);
    CheckBox3.SetChecked(state_.launchOnFinish);
    Button20.Create(Page(7), {328, kButtonTop, kButtonWidth, kButtonHeight}, "Finish");

    // 8: Tips
    CreateFrame(8, "Tips", "Please read the following information carefully.");
    onBody(Memo3);
    Memo3.Create(Page(8), {32, 72, 441, 65}, "", {.MultiLine = true, .ReadOnly = true, .Border = false});
    Memo3.SetFont(BodyFont);
    Memo3.SetLines({"Several functions (lock, hide, and encrypt) of this program can only be available ",
                    "for user with administrator privilege. Now we check that you are not logging on as ",
                    "the administrator account. Please follow these steps to resolve this problem. "});
    AddText(8, 32, 150, "Right click the installer > Select the operation to 'Run as administrator'  > ", BodyFont);
    AddText(8, 32, 166, "Install the program.", BodyFont);
    button(Button21, 8, 320, "Continue >");
    button(Button22, 8, 408, "Cancel");

    // The body panels go behind everything else on their page.
    for (int page = 1; page < kPageCount; ++page) frames_[static_cast<size_t>(page)].Body.SendToBack();
    pagesCreated_ = true;
}

void TForm1::WireEvents() {
    for (ui::Button* b : {&Button2, &Button5, &Button8, &Button12, &Button15, &Button18, &Button22})
        b->OnClick = [this] { Button2Click(); };
    Button1.OnClick = [this] { Button1Click(); };
    Button3.OnClick = [this] { Button3Click(); };
    Button4.OnClick = [this] { Button4Click(); };
    Button6.OnClick = [this] { Button6Click(); };
    Button7.OnClick = [this] { Button7Click(); };
    Button9.OnClick = [this] { Button9Click(); };
    FolderBrowseDlg1.Options = shellpicker::OptionSet(
        {shellpicker::ptfbCreateDeleteButtons, shellpicker::ptfbContextMenus, shellpicker::ptfbShowHidden});
    Button10.OnClick = [this] { Button10Click(); };
    Button11.OnClick = [this] { Button11Click(); };
    Button13.OnClick = [this] { Button13Click(); };
    Button14.OnClick = [this] { Button14Click(); };
    Button16.OnClick = [this] { Button16Click(); };
    Button17.OnClick = [this] { Button17Click(); };
    Button19.OnClick = [this] { Button19Click(); };
    Button20.OnClick = [this] { Button20Click(); };
    Button21.OnClick = [this] { Button21Click(); };
    RadioButton1.OnClick = [this] { RadioButton1Click(); };
    RadioButton2.OnClick = [this] { RadioButton2Click(); };
    Edit1.OnChange = [this] { Edit1Change(); };
    Edit2.OnChange = [this] { Edit2Change(); };
    ListBox3.OnClick = [this] { ListBox3Click(); };
    CheckBox1.OnClick = [this] { CheckBox1Click(); };
    CheckBox2.OnClick = [this] { CheckBox2Click(); };
    CheckBox3.OnClick = [this] { CheckBox3Click(); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
}

// --- helpers ---------------------------------------------------------------------------

// During the install run a confirmed exit is only noted: the run sees it where it
// pumps messages, takes back what it wrote and then the program ends.
void TForm1::ConfirmExit(const char* caption) {
    if (platform_.confirm(ExitQuestion, caption) != AnswerYes) return;
    if (installing_)
        cancelRequested_ = true;
    else
        ui::Application().Terminate();
}

// The list only offers existing folders: when it can't be read the user is told and
// can still type a name, go back or cancel.
void TForm1::FillStartMenuList() {
    ListBox3.Clear();
    std::vector<ProgramsEntry> entries;
    try {
        entries = platform_.listProgramsEntries();
    } catch (const std::exception& e) {
        platform_.inform(std::string(StartMenuListFailedMessage) + e.what());
        return;
    }
    for (const ProgramsEntry& e : entries)
        if (e.isFolder) ListBox3.Add(e.displayName);
}

// The free-space line is a hint: when it can't be worked out it stays as it was.
void TForm1::RefreshFreeSpace() {
    try {
        Label1.SetText(freeSpaceText(state_.destinationText, platform_));
    } catch (const std::exception&) {
    }
}

// --- handlers --------------------------------------------------------------------------

// Cancel on every page but the installing one.
void TForm1::Button2Click() { ConfirmExit("Tip"); }

// Cancel while installing.
void TForm1::Button19Click() { ConfirmExit("Tips"); }

void TForm1::Button1Click() { showPage(platform_.isUserAdmin() ? 1 : 8); }

void TForm1::Button21Click() { showPage(1); }

void TForm1::Button3Click() { showPage(0); }

void TForm1::RadioButton1Click() {
    state_.agreementAccepted = true;
    Button4.SetEnabled(true);
}

void TForm1::RadioButton2Click() {
    state_.agreementAccepted = false;
    Button4.SetEnabled(false);
}

void TForm1::Button4Click() {
    proposeDestination(state_, platform_);
    Edit1.SetText(state_.destinationText);
    showPage(PageDestination);
    RefreshFreeSpace();
}

void TForm1::Edit1Change() {
    state_.destinationText = Edit1.Text();
    RefreshFreeSpace();
}

void TForm1::Button9Click() {
    FolderBrowseDlg1.SetSelectedPath(Edit1.Text());
    ui::Application().ProcessMessages();
    // Setting the field refreshes the free-space line.
    if (FolderBrowseDlg1.Execute()) Edit1.SetText(FolderBrowseDlg1.SelectedPath());
}

void TForm1::Button6Click() { showPage(1); }

// The folder is taken in the spelling Windows uses, or refused with the reason while
// the field keeps what was typed.
void TForm1::Button7Click() {
    const karvelo::CleanPath destination = checkDestination(Edit1.Text(), platform_);
    if (!destination.usable()) {
        platform_.inform(destinationFaultText(destination));
        return;
    }
    if (!platform_.directoryExists(destination.path) &&
        platform_.confirm(MissingFolderQuestion, "Tip") != AnswerYes)
        return;
    if (Edit1.Text() != destination.path) Edit1.SetText(destination.path);
    FillStartMenuList();
    showPage(3);
}

void TForm1::Edit2Change() { state_.startMenuGroup = Edit2.Text(); }

void TForm1::ListBox3Click() {
    int i = ListBox3.ItemIndex();
    if (i < 0) return;
    std::string folder = ListBox3.Item(i);
    if (!folder.empty()) Edit2.SetText(folder + "\\" + ProductFolderName);
}

void TForm1::CheckBox1Click() {
    state_.noShortcuts = CheckBox1.Checked();
    ListBox3.SetEnabled(!state_.noShortcuts);
    Edit2.SetEnabled(!state_.noShortcuts);
}

void TForm1::Button10Click() { showPage(2); }

// The group is only used when shortcuts are made; then it must be a folder below
// the Programs folder, shown back in its clean form.
void TForm1::Button11Click() {
    if (!state_.noShortcuts) {
        const karvelo::CleanPath group = checkStartMenuGroup(Edit2.Text(), platform_);
        if (!group.usable()) {
            platform_.inform(startMenuGroupFaultText(group));
            return;
        }
        if (Edit2.Text() != group.path) Edit2.SetText(group.path);
    }
    showPage(4);
}

void TForm1::CheckBox2Click() { state_.createDesktopIcon = CheckBox2.Checked(); }

void TForm1::Button13Click() { showPage(3); }

void TForm1::Button14Click() {
    showPage(PageReady);
    state_.confirmedDestination = Edit1.Text();
    std::vector<std::string> lines = {"Destination location:", kIndent + state_.confirmedDestination, "",
                                      "Start Menu folder:",    kIndent + Edit2.Text(),                "",
                                      "Additional tasks:",     std::string(kIndent) + "Additional icons:"};
    if (CheckBox2.Checked()) lines.push_back(std::string(kIndent) + kIndent + "Create a desktop icon");
    Memo2.SetLines(lines);
    setCurrentFileLine(state_.confirmedDestination);
}

void TForm1::Button16Click() { showPage(4); }

void TForm1::Button17Click() {
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(installing_);
    cancelRequested_ = false;
    if (runInstall(state_, platform_, *this) == InstallOutcome::Cancelled) ui::Application().Terminate();
}

void TForm1::CheckBox3Click() { state_.launchOnFinish = CheckBox3.Checked(); }

void TForm1::Button20Click() {
    Hide();
    if (CheckBox3.Checked()) platform_.shellOpen(state_.installFolder + ProgramFileName);
    ui::Application().Terminate();
}

void TForm1::FormCloseQuery(bool& canClose) {
    canClose = ActivePage() == PageFinish || platform_.confirm(ExitQuestion, "Tip") == AnswerYes;
    if (canClose && installing_) {
        // The window stays until the run has taken back what it wrote.
        cancelRequested_ = true;
        canClose = false;
    }
}

// --- what the install run sees ---------------------------------------------------------

void TForm1::showPage(int page) {
    if (page != 0) CreateOtherPages();
    PageControl1.SetActivePageIndex(page);
    PageControl1.Update();
}

void TForm1::setProgressRange(int minimum, int maximum) { ProgressBar1.SetRange(minimum, maximum); }

// Painted at once: the run does not pump while it takes its work back.
void TForm1::setProgressPosition(int position) {
    ProgressBar1.SetPosition(position);
    ProgressBar1.Update();
}

void TForm1::setCurrentFileLine(const std::string& text) {
    Label2.SetText(text);
    Label2.Update();
}

void TForm1::setDestinationText(const std::string& text) { Edit1.SetText(text); }

}  // namespace setup
