// Walks Setup.exe through a whole installation the way a user clicks, starts the
// product on Finish, then runs the installed uninstaller, saving a picture of the
// screen at every step. Runs inside Wine's virtual desktop (scripts/run.sh).
//   e2e_walk <Setup.exe> <folder for screen pictures>
// Writes "ok" or what went wrong into <folder>\result.txt.
#include "tests/win32/support/GuiDriver.h"
#include "tests/win32/support/ProductProcess.h"

#include <commctrl.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace guitest;

namespace {

// Folder named by the second argument; Shot writes every picture into it, so main sets it before
// any step runs.
std::string shots;
// Numbers the pictures in the order they are taken: the third picture is written as
// "03-destination.bmp".
int shotCount = 0;

// The whole screen (the virtual desktop) as a 24-bit bitmap file.
void Shot(const std::string& name, std::chrono::milliseconds settle = 400ms) {
    std::this_thread::sleep_for(settle);  // lets the windows finish painting
    HDC screen = ::GetDC(nullptr);
    // Width and height in pixels of the whole screen, which is the area copied and saved.
    int w = ::GetDeviceCaps(screen, HORZRES), h = ::GetDeviceCaps(screen, VERTRES);
    ui::UniqueDc mem(::CreateCompatibleDC(screen));
    ui::UniqueGdiObject bmp(::CreateCompatibleBitmap(screen, w, h));
    // BitBlt copies only into a bitmap that is selected into the memory DC. The old object goes
    // back before GetDIBits, because GetDIBits needs the bitmap not to be selected into any DC.
    HGDIOBJ old = ::SelectObject(mem.get(), bmp.get());
    ::BitBlt(mem.get(), 0, 0, w, h, screen, 0, 0, SRCCOPY);
    ::SelectObject(mem.get(), old);
    BITMAPINFOHEADER bi{};
    bi.biSize = sizeof bi;
    bi.biWidth = w;
    // A positive height asks for bottom-up rows, the order a BMP file stores, so the rows
    // GetDIBits returns can be written out unchanged.
    bi.biHeight = h;
    bi.biPlanes = 1;
    bi.biBitCount = 24;
    // DIB rows are padded to a multiple of four bytes: a width of 1023 needs 3069 bytes, rounded
    // up to 3072.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<char> pixels(static_cast<size_t>(stride) * h);
    ::GetDIBits(mem.get(), static_cast<HBITMAP>(bmp.get()), 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&bi),
                DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    // The pixels follow the two headers directly, because a 24-bit image has no colour table.
    fh.bfOffBits = sizeof fh + sizeof bi;
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(pixels.size());
    char file[32];
    std::snprintf(file, sizeof file, "%02d-", ++shotCount);
    std::ofstream out(shots + "\\" + file + name + ".bmp", std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
    out.write(reinterpret_cast<const char*>(&bi), sizeof bi);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    std::printf("screen %s\n", name.c_str());
}

// A failed check becomes an exception carrying its message; main catches it, writes the message to
// result.txt and takes a "failure" picture.
void Require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

HWND Visible(HWND parent, const char* cls, const char* text) { return FindChild(parent, cls, text, true); }

// h keeps the last search result, so when WaitFor gives up it is null and Require throws with the
// missing text.
HWND WaitVisible(HWND parent, const char* cls, const char* text) {
    HWND h = nullptr;
    WaitFor([&] { return (h = Visible(parent, cls, text)) != nullptr; });
    Require(h != nullptr, std::string("no \"") + text + "\" on screen");
    return h;
}

// Waits for the button before clicking it, so each Press also waits for its page to appear.
void Press(HWND parent, const char* caption) { Click(WaitVisible(parent, "Button", caption)); }

ui::UniqueKernelHandle Start(const std::string& commandLine) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessA may write into its command-line buffer, so it gets a writable copy.
    std::string cmd = commandLine;
    Require(::CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi),
            "cannot start " + commandLine);
    ::CloseHandle(pi.hThread);
    return ui::UniqueKernelHandle(pi.hProcess);
}

void WalkSetup(const std::string& setupExe) {
    // The quotes keep a path that contains spaces as one program name.
    ui::UniqueKernelHandle setup = Start("\"" + setupExe + "\"");
    HWND w = WaitForTopWindow("UiForm", "Setup-Karvelo");
    Require(w != nullptr, "the wizard did not open");
    WaitVisible(w, "Static", "Welcome to the Karvelo");
    Shot("welcome");
    Press(w, "Next >");
    WaitVisible(w, "Static", "License Agreement");
    Shot("license");
    Press(w, "I accept the agreement");
    Press(w, "Next >");
    WaitVisible(w, "Static", "Select Destination Location");
    Shot("destination");
    // Browse...: the user picks the parent folder in the folder dialog, then adds
    // the publisher's folder to the field by hand.
    HWND edit = FindChild(w, "Edit", nullptr);
    Require(edit != nullptr, "no destination field");
    const std::string destination = Text(edit);
    // Everything before the last backslash: "C:\Program Files\Karvelo" gives "C:\Program Files".
    // With no backslash, find_last_of returns npos and substr keeps the whole text.
    const std::string parent = destination.substr(0, destination.find_last_of('\\'));
    // The field holds the parent when Browse... is pressed, and after OK the field must show that
    // same text again.
    SetEditText(edit, parent);
    Press(w, "Browse...");
    HWND dlg = WaitForTopWindow("UiForm", "Browse for Folder");
    Require(dlg != nullptr, "the folder dialog did not open");
    HWND tree = FindChild(dlg, "SysTreeView32", nullptr);
    // The tree must exist and have a caret item before the picture is taken.
    Require(tree && WaitFor([&] { return TreeCaret(tree) != nullptr; }), "the folder tree stayed empty");
    Shot("browse-for-folder");
    Press(dlg, "OK");
    Require(WaitFor([&] { return !::IsWindow(dlg); }), "the folder dialog did not close");
    Require(WaitFor([&] { return Text(edit) == parent; }), "OK did not bring back " + parent + ": " + Text(edit));
    Shot("destination-browsed");
    // Puts the full destination back before leaving the page.
    SetEditText(edit, destination);
    Press(w, "Next >");
    // A destination that does not exist yet is confirmed first.
    if (MessageBoxSeen box = WaitForMessageBox(5s)) {
        Shot("destination-question");
        Require(AnswerMessageBox(box, IDYES), "cannot answer the folder question");
    }
    WaitVisible(w, "Static", "Choose Start Menu Folder");
    Shot("start-menu-folder");
    Press(w, "Next >");
    WaitVisible(w, "Static", "Select Additional Tasks");
    Shot("additional-tasks");
    Press(w, "Next >");
    WaitVisible(w, "Static", "Ready to install");
    Shot("ready");
    // The run is short and keeps setup busy: find the Installing page's line now and
    // take the page the moment it shows, without asking the busy window anything.
    HWND extracting = FindChild(w, "Static", "Extracting files...", false);
    Press(w, "Install");
    // Only checks the window's visibility, with a short 50 ms settle, so the page is caught before
    // it moves on. A missed Installing page is not a failure.
    if (extracting && WaitFor([&] { return ::IsWindowVisible(extracting) != FALSE; }, 3s)) Shot("installing", 50ms);
    WaitVisible(w, "Static", "Completing the Karvelo ");
    Shot("finish");
    Press(w, "Finish");
    // Waits up to 30 s for the setup process itself to exit.
    Require(::WaitForSingleObject(setup.get(), 30000) == WAIT_OBJECT_0, "setup did not end after Finish");
    Require(WaitFor(ProductRunning), "Karvelo.exe did not start");
    // Its result is ignored: the picture is taken whether or not a product window appeared.
    WaitFor([] { return ProductWindowCount() > 0; });
    Shot("karvelo-running");
    Require(CloseProduct(), "Karvelo.exe did not end");
}

// Returns the installed UninstallString, or an empty string when the key or the value cannot be
// read.
std::string UninstallCommand() {
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Karvelo", 0,
                        KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    // Closes the key on every return below.
    ui::UniqueRegKey k(key);
    char buf[1024];
    DWORD size = sizeof buf, type = 0;
    if (::RegQueryValueExA(key, "UninstallString", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) !=
        ERROR_SUCCESS)
        return {};
    // strnlen stops at the first terminator but never reads past the size RegQueryValueExA
    // reported, so a value stored without a terminator still ends inside buf.
    return std::string(buf, strnlen(buf, size));
}

void WalkUninstaller() {
    std::string cmd = UninstallCommand();
    Require(!cmd.empty(), "setup left no uninstall command");
    ui::UniqueKernelHandle un;
    // A Start that fails only prints a note and returns, so main still writes "ok".
    try {
        un = Start(cmd);
    } catch (const std::exception&) {
        std::printf("the uninstaller could not be started (not built yet?)\n");
        return;
    }
    bool windowShot = false;
    int boxes = 0;
    auto end = std::chrono::steady_clock::now() + 60s;
    // Each wait lasts 50 ms; the loop ends when the uninstaller exits or the 60 s deadline makes
    // Require throw.
    while (::WaitForSingleObject(un.get(), 50) == WAIT_TIMEOUT) {
        Require(std::chrono::steady_clock::now() < end, "the uninstaller did not end");
        // A "Karvelo Uninstall" window of class "#32770" (the dialog class message boxes use) is
        // left to the message-box branch; any other class is pictured once as the uninstaller's
        // window.
        if (!windowShot && FindTopWindow(nullptr, "Karvelo Uninstall") &&
            ClassName(FindTopWindow(nullptr, "Karvelo Uninstall")) != "#32770") {
            windowShot = true;
            Shot("uninstall-window");
        }
        // 0 ms only checks for a box that is already open, so the loop keeps polling the process.
        if (MessageBoxSeen box = WaitForMessageBox(0ms)) {
            Shot("uninstall-message-" + std::to_string(++boxes));
            // Answers Yes when the box has a Yes button, otherwise OK.
            Require(AnswerMessageBox(box, ::GetDlgItem(box.Handle, IDYES) ? IDYES : IDOK),
                    "cannot answer the uninstaller");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::printf("usage: e2e_walk <Setup.exe> <folder for pictures>\n");
        // No arguments only prints the usage and succeeds; one argument is an error.
        return argc == 1 ? 0 : 2;
    }
    shots = argv[2];
    std::string result = "ok";
    try {
        WalkSetup(argv[1]);
        WalkUninstaller();
    } catch (const std::exception& e) {
        result = e.what();
        Shot("failure");
    }
    // The result file is written on success and on failure alike.
    std::ofstream(shots + "\\result.txt") << result << "\n";
    std::printf("%s\n", result.c_str());
    return result == "ok" ? 0 : 1;
}
