#include "setup/wizard/Unit1.h"

#include "karvelo_version.h"
#include "setup/payload/payload_manifest.h"
#include "setup/wizard/LicenseText.h"
#include "ui/Application.h"
#include "ui/Guards.h"

namespace setup {

namespace {

constexpr int kPageCount = 9;
constexpr int kBodyTop = 58;  // the button-face body of the framed pages starts here
constexpr int kButtonTop = 328;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 21;
constexpr int kListRowHeight = 13;
constexpr const char* kIndent = "      ";
constexpr UINT_PTR kCreatePagesTimer = 1;

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

bool Framed(int page) {
    return page != static_cast<int>(WizardPage::Welcome) && page != static_cast<int>(WizardPage::Finish);
}

// Pictures come with the program; a missing one leaves its place empty rather
// than stopping setup.
void LoadPicture(ui::Image& image, const char* name, bool icon = false) {
    try {
        icon ? image.LoadIconResource(name) : image.LoadPictureResource(name);
    } catch (const std::exception&) {}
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
            .Icon = ui::ProgramIcon("MAINICON"),
            .SmallIcon = ui::ProgramIcon("MAINICON", true)});
    SetColor(ui::clWhite);
    SetFont(DefaultFont);
    PageControl1.Create(*this, {-4, -6, 504, 399}, 1);  // the welcome page; the others after the first frame
    // No tab strip: the container gives up the height the tabs would take.
    ui::Bounds b = PageControl1.GetBounds();
    PageControl1.SetBounds({b.Left, b.Top, b.Width, b.Height - Scale(20)});
    CreateWelcomePage();
    WireEvents();
    showPage(WizardPage::Welcome);
    ::SetTimer(Handle(), kCreatePagesTimer, USER_TIMER_MINIMUM, nullptr);
}

// The other pages are made one at a time on a timer. A timer message comes only
// when nothing else waits, painting included: the first frame reaches the screen
// first, and clicks and keys are answered between pages. The timer is set again
// only after a page was made, so a failure stops the series.
void TForm1::WndProc(ui::TMessage& m) {
    if (m.Msg == WM_TIMER && m.WParam == kCreatePagesTimer) {
        ::KillTimer(Handle(), kCreatePagesTimer);
        CreateOtherPages(1);
        if (!pagesCreated_) ::SetTimer(Handle(), kCreatePagesTimer, USER_TIMER_MINIMUM, nullptr);
        return;
    }
    Form::WndProc(m);
}

ui::Label& TForm1::AddText(int page, int left, int top, const char* text, const ui::Font& font) {
    auto label = std::make_unique<ui::Label>();
    if (Framed(page) && top >= kBodyTop) label->SetColor(ui::clBtnFace);
    label->SetFont(font);
    label->Create(Page(page), left, top, text);
    texts_.push_back(std::move(label));
    return *texts_.back();
}

void TForm1::CreateFrame(int page, const char* title, const char* subtitle) {
    PageFrame& f = frames_[static_cast<size_t>(page)];
    f.Body.Create(Page(page), {-1, kBodyTop, 498, 306}, ui::clBtnFace, ui::clSilver);
    f.Rule.Create(Page(page), {-1, 312, 498, 2}, ui::bsTopLine, ui::bvLowered);
    f.Rule.SetColor(ui::clBtnFace);
    f.Title.SetFont(TitleFont);
    f.Title.Create(Page(page), 20, 9, title);
    f.Subtitle.SetFont(BodyFont);
    f.Subtitle.Create(Page(page), 36, 32, subtitle);
    f.Icon.Create(Page(page), {444, 12, 32, 32});
    LoadPicture(f.Icon, "MAINICON", true);
}

void TForm1::CreateBannerFrame(int page, ui::Image& banner, const char* picture) {
    banner.Create(Page(page), {0, 0, 164, 312});
    LoadPicture(banner, picture);
    frames_[static_cast<size_t>(page)].Body.Create(Page(page), {-1, 312, 498, 51}, ui::clBtnFace, ui::clSilver);
}

// The pages as a dialog template lists them: the frame, then each control back to
// front with its place, text and first state.
// clang-format off
std::array<TForm1::PageDef, 9> TForm1::PageTable() {
    constexpr ui::EditOptions memo{.MultiLine = true, .ReadOnly = true, .Border = true, .VerticalScroll = true};
    constexpr ui::EditOptions note{.MultiLine = true, .ReadOnly = true, .Border = false};
    auto text = [this](int left, int top, const char* t, const ui::Font* font = nullptr) {
        return ControlDef{.Rect = {left, top}, .Text = t, .Font = font ? font : &BodyFont};
    };
    auto button = [](ui::Button& b, int left, const char* caption, bool enabled = true) {
        return ControlDef{.Control = &b, .Rect = {left, kButtonTop, kButtonWidth, kButtonHeight}, .Text = caption,
                          .Enabled = enabled};
    };
    auto forward = [&](ui::Button& b, int left, const char* caption, bool enabled = true) {
        ControlDef c = button(b, left, caption, enabled);
        c.Forward = true;
        return c;
    };
    auto cancel = [&](ui::Button& b) {
        ControlDef c = button(b, 408, "Cancel");
        c.Cancel = true;
        return c;
    };
    return {{
        {.Banner = &Image1, .Picture = "BANNER_WELCOME",
         .Controls = {text(176, 16, "Welcome to the Karvelo", &HeadlineFont),
                      text(176, 40, "Setup Wizard", &HeadlineFont),
                      text(176, 88, "This will install Karvelo " KARVELO_VERSION " on your computer."),
                      text(176, 120, "Click Next to continue,or Cancel to exit Setup."),
                      forward(Button1, 320, "Next >"), cancel(Button2)}},
        {.Title = "License Agreement", .Subtitle = "Please read the following important information before continuing.",
         .Controls = {text(32, 68, "Please read the following License Agreement. You must accept the terms of this"),
                      text(32, 84, "agreement before continuing with the installation."),
                      {.Control = &Memo1, .Rect = {32, 104, 425, 153}, .Text = LicenseText, .Options = memo},
                      {.Control = &RadioButton1, .Rect = {32, 264}, .Text = "I accept the agreement", .Font = &BodyFont},
                      {.Control = &RadioButton2, .Rect = {32, 284}, .Text = "I do not accept the agreement",
                       .Font = &BodyFont, .Checked = true},
                      button(Button3, 240, "< Back"), forward(Button4, 320, "Next >", false),
                      cancel(Button5)}},
        {.Title = "Select Destination Location", .Subtitle = "Where should Karvelo be install?",
         .Controls = {{.Control = &Image3, .Rect = {40, 83, 24, 24}, .Text = "FOLDER24"},
                      text(72, 88, "Setup will install Karvelo into the following folder."),
                      text(32, 120, "To continue, click Next, If you would like to select a different folder, click Browse."),
                      {.Control = &Edit1, .Rect = {32, 144, 353, 21}, .Text = state_.destinationText.c_str()},
                      {.Control = &Button9, .Rect = {392, 144, kButtonWidth, kButtonHeight}, .Text = "Browse..."},
                      {.Control = &Label1, .Rect = {43, 272}, .Text = "Space available:", .Font = &BodyFont},
                      text(43, 290, "The program requires at least 15 MB of disk space."),
                      button(Button6, 240, "< Back"), forward(Button7, 320, "Next >"), cancel(Button8)}},
        {.Title = "Choose Start Menu Folder", .Subtitle = "Choose a Start Menu folder for the Karvelo shortcuts.",
         .Controls = {text(34, 68, "Select the Start Menu folder in which you would like to create the program's shortcuts. You"),
                      text(34, 84, "can also enter a name to create a new folder."),
                      {.Control = &Edit2, .Rect = {34, 108, 425, 21}, .Text = state_.startMenuGroup.c_str()},
                      {.Control = &ListBox3, .Rect = {34, 136, 425, 145}},
                      {.Control = &CheckBox1, .Rect = {34, 288}, .Text = "Do not create shortcuts", .Font = &BodyFont,
                       .Checked = state_.noShortcuts},
                      button(Button10, 240, "< Back"), forward(Button11, 320, "Next >"),
                      cancel(Button12)}},
        {.Title = "Select Additional Tasks", .Subtitle = "which additional tasks should be performed?",
         .Controls = {text(34, 68, "Select the additional tasks you would like setup to perform while installing Karvelo,"),
                      text(34, 84, "then click Next."), text(34, 136, "Additional icons:"),
                      {.Control = &CheckBox2, .Rect = {47, 158}, .Text = "Create a desktop icon", .Font = &BodyFont,
                       .Checked = state_.createDesktopIcon},
                      button(Button13, 240, "< Back"), forward(Button14, 320, "Next >"),
                      cancel(Button15)}},
        {.Title = "Ready to install", .Subtitle = "Setup now ready to begin installing Karvelo on your computer.",
         .Controls = {text(34, 68, "Click install to continue with the installation,or click Back if you want to review or"),
                      text(34, 84, "change any settings."),
                      {.Control = &Memo2, .Rect = {45, 120, 412, 177}, .Font = &BodyFont, .Options = memo},
                      button(Button16, 240, "< Back"), forward(Button17, 320, "Install"),
                      cancel(Button18)}},
        {.Title = "Installing", .Subtitle = "Please wait while Setup installs Karvelo on your Computer.",
         .Controls = {text(27, 80, "Extracting files..."),
                      {.Control = &Label2, .Rect = {27, 100, 440, 14}, .Font = &BodyFont},
                      {.Control = &ProgressBar1, .Rect = {28, 120, 437, 17}}, cancel(Button19)}},
        {.Banner = &Image2, .Picture = "BANNER_FINISH",
         .Controls = {text(176, 16, "Completing the Karvelo ", &HeadlineFont),
                      text(176, 40, "Setup Wizard.", &HeadlineFont),
                      text(176, 88, "Setup has finished installing Karvelo on your "),
                      text(176, 104, "computer.The application may be launched by selecting the"),
                      text(176, 120, "installed icon."), text(176, 160, "Click Finish to exit Setup"),
                      {.Control = &CheckBox3, .Rect = {179, 208}, .Text = "Launch Karvelo", .Font = &BodyFont,
                       .Checked = state_.launchOnFinish},
                      forward(Button20, 328, "Finish")}},
        {.Title = "Tips", .Subtitle = "Please read the following information carefully.",
         .Controls = {{.Control = &Memo3, .Rect = {32, 72, 441, 65},
                       .Text = "Several functions (lock, hide, and encrypt) of this program can only be available \r\n"
                               "for user with administrator privilege. Now we check that you are not logging on as \r\n"
                               "the administrator account. Please follow these steps to resolve this problem. ",
                       .Font = &BodyFont, .Options = note},
                      text(32, 150, "Right click the installer > Select the operation to 'Run as administrator'  > "),
                      text(32, 166, "Install the program."),
                      forward(Button21, 320, "Continue >"), cancel(Button22)}},
    }};
}
// clang-format on

void TForm1::CreatePage(int page, const PageDef& def) {
    if (def.Banner)
        CreateBannerFrame(page, *def.Banner, def.Picture);
    else
        CreateFrame(page, def.Title, def.Subtitle);
    for (const ControlDef& c : def.Controls) CreateControl(page, c);
    // The body panel goes behind everything else on its page.
    frames_[static_cast<size_t>(page)].Body.SendToBack();
}

// One control of a page. What has no colour of its own stands on the body colour
// below the header of a framed page, as the page's texts do.
void TForm1::CreateControl(int page, const ControlDef& c) {
    ui::TabSheet& sheet = Page(page);
    const bool onBody = Framed(page) && c.Rect.Top >= kBodyTop;
    // Colour and font before the window is made: it is made with them.
    auto prepare = [&](ui::Window& w, bool ownColour = false) {
        if (onBody && !ownColour) w.SetColor(ui::clBtnFace);
        if (c.Font) w.SetFont(*c.Font);
    };
    auto finish = [&](ui::Window& w) {
        if (!c.Enabled) w.SetEnabled(false);
    };
    std::visit(Overloaded{
                   [&](std::monostate) { AddText(page, c.Rect.Left, c.Rect.Top, c.Text, *c.Font); },
                   [&](ui::Button* b) {
                       prepare(*b, true);
                       b->Create(sheet, c.Rect, c.Text);
                       finish(*b);
                       if (c.Forward) b->SetDefault(true);
                       b->Cancel = c.Cancel;
                   },
                   [&](ui::Edit* e) {
                       prepare(*e, c.Options.Border);
                       e->Create(sheet, c.Rect, c.Text, c.Options);
                       finish(*e);
                   },
                   [&](ui::Label* l) {
                       prepare(*l);
                       c.Rect.Width ? l->Create(sheet, c.Rect, c.Text)
                                    : l->Create(sheet, c.Rect.Left, c.Rect.Top, c.Text);
                       finish(*l);
                   },
                   [&](ui::CheckBox* b) {
                       prepare(*b);
                       b->Create(sheet, c.Rect.Left, c.Rect.Top, c.Text);
                       finish(*b);
                       b->SetChecked(c.Checked);
                   },
                   [&](ui::RadioButton* b) {
                       prepare(*b);
                       b->Create(sheet, c.Rect.Left, c.Rect.Top, c.Text);
                       finish(*b);
                       if (c.Checked) b->SetChecked(true);
                   },
                   [&](ui::ListBox* l) {
                       prepare(*l, true);
                       l->Create(sheet, c.Rect);
                       l->SetItemHeight(Scale(kListRowHeight));
                       finish(*l);
                   },
                   [&](ui::Image* i) {
                       prepare(*i);
                       i->Create(sheet, c.Rect);
                       LoadPicture(*i, c.Text);
                   },
                   [&](ui::ProgressBar* p) { p->Create(sheet, c.Rect); },
               },
               c.Control);
}

void TForm1::CreateWelcomePage() { CreatePage(0, PageTable()[0]); }

// Up to `count` of the pages not made yet, in order. Nothing once all are made, as
// when a timer was still set when a page asked for them all.
void TForm1::CreateOtherPages(int count) {
    if (pagesCreated_) return;
    if (PageControl1.PageCount() < kPageCount) PageControl1.AddPages(kPageCount - PageControl1.PageCount());
    const auto pages = PageTable();
    for (; count > 0 && nextPage_ < kPageCount; --count, ++nextPage_)
        CreatePage(nextPage_, pages[static_cast<size_t>(nextPage_)]);
    pagesCreated_ = nextPage_ == kPageCount;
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
    if (platform_.confirm(ExitQuestion, caption) != Answer::Yes) return;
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
    } catch (const std::exception&) {}
}

// --- handlers --------------------------------------------------------------------------

// Cancel on every page but the installing one.
void TForm1::Button2Click() { ConfirmExit("Tip"); }

// Cancel while installing.
void TForm1::Button19Click() { ConfirmExit("Tips"); }

void TForm1::Button1Click() { showPage(platform_.isUserAdmin() ? WizardPage::License : WizardPage::Tips); }

void TForm1::Button21Click() { showPage(WizardPage::License); }

void TForm1::Button3Click() { showPage(WizardPage::Welcome); }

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
    showPage(WizardPage::Destination);
    RefreshFreeSpace();
}

// The user's edits go from the field into the state; the wizard's own choices go
// the other way (SetDestination), and the field does not hand them back.
void TForm1::Edit1Change() {
    state_.destinationText = Edit1.Text();
    RefreshFreeSpace();
}

void TForm1::SetDestination(const std::string& path) {
    state_.destinationText = path;
    Edit1.SetText(path);
    RefreshFreeSpace();
}

void TForm1::Button9Click() {
    FolderBrowseDlg1.SetSelectedPath(Edit1.Text());
    ui::Application().ProcessMessages();
    if (FolderBrowseDlg1.Execute()) SetDestination(FolderBrowseDlg1.SelectedPath());
}

void TForm1::Button6Click() { showPage(WizardPage::License); }

// The folder is taken in the spelling Windows uses, or refused with the reason while
// the field keeps what was typed.
void TForm1::Button7Click() {
    const karvelo::CleanPath destination = checkDestination(Edit1.Text(), platform_);
    if (!destination.usable()) {
        platform_.inform(destinationFaultText(destination));
        return;
    }
    if (!platform_.directoryExists(destination.path) && platform_.confirm(MissingFolderQuestion, "Tip") != Answer::Yes)
        return;
    if (Edit1.Text() != destination.path) SetDestination(destination.path);
    FillStartMenuList();
    showPage(WizardPage::StartMenu);
}

// As the destination: typing goes into the state, the wizard's choices come out of it.
void TForm1::Edit2Change() { state_.startMenuGroup = Edit2.Text(); }

void TForm1::SetStartMenuGroup(const std::string& group) {
    state_.startMenuGroup = group;
    Edit2.SetText(group);
}

void TForm1::ListBox3Click() {
    int i = ListBox3.ItemIndex();
    if (i < 0) return;
    std::string folder = ListBox3.Item(i);
    if (!folder.empty()) SetStartMenuGroup(folder + "\\" + ProductFolderName);
}

void TForm1::CheckBox1Click() {
    state_.noShortcuts = CheckBox1.Checked();
    ListBox3.SetEnabled(!state_.noShortcuts);
    Edit2.SetEnabled(!state_.noShortcuts);
}

void TForm1::Button10Click() { showPage(WizardPage::Destination); }

// The group is only used when shortcuts are made; then it must be a folder below
// the Programs folder, shown back in its clean form.
void TForm1::Button11Click() {
    if (!state_.noShortcuts) {
        const karvelo::CleanPath group = checkStartMenuGroup(Edit2.Text(), platform_);
        if (!group.usable()) {
            platform_.inform(startMenuGroupFaultText(group));
            return;
        }
        if (Edit2.Text() != group.path) SetStartMenuGroup(group.path);
    }
    showPage(WizardPage::Tasks);
}

void TForm1::CheckBox2Click() { state_.createDesktopIcon = CheckBox2.Checked(); }

void TForm1::Button13Click() { showPage(WizardPage::StartMenu); }

void TForm1::Button14Click() {
    showPage(WizardPage::Ready);
    state_.confirmedDestination = Edit1.Text();
    std::vector<std::string> lines = {"Destination location:",
                                      kIndent + state_.confirmedDestination,
                                      "",
                                      "Start Menu folder:",
                                      kIndent + Edit2.Text(),
                                      "",
                                      "Additional tasks:",
                                      std::string(kIndent) + "Additional icons:"};
    if (CheckBox2.Checked()) lines.push_back(std::string(kIndent) + kIndent + "Create a desktop icon");
    Memo2.SetLines(lines);
    setCurrentFileLine(state_.confirmedDestination);
}

void TForm1::Button16Click() { showPage(WizardPage::Tasks); }

void TForm1::Button17Click() {
    installing_ = true;
    ui::ScopeExit running([this]() noexcept { installing_ = false; });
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
    canClose = ActivePage() == WizardPage::Finish || platform_.confirm(ExitQuestion, "Tip") == Answer::Yes;
    if (canClose && installing_) {
        // The window stays until the run has taken back what it wrote.
        cancelRequested_ = true;
        canClose = false;
    }
}

// --- what the install run sees ---------------------------------------------------------

void TForm1::showPage(WizardPage page) {
    if (page != WizardPage::Welcome) CreateOtherPages();
    PageControl1.SetActivePageIndex(static_cast<int>(page));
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

// The run has set the state already.
void TForm1::setDestinationText(const std::string& text) {
    Edit1.SetText(text);
    RefreshFreeSpace();
}

}  // namespace setup
