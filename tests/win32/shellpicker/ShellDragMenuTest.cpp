// Drag and drop and the shell context menu of the shell tree, on real windows
// over Wine's shell. Wine's shell lacks a few things Windows has (its menus
// have IContextMenu2 and offer no rename command, so the tree's own Send To
// submenu and the rename path never show with it): there a small double of
// the shell interface stands in, and each test says why.
#include "ShellEnvironment.h"
#include "ShellFixture.h"
#include "shellpicker/UPTShellControls.h"
#include "tests/win32/support/GuiDriver.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using namespace shellpicker;
using namespace shellpicker::test;

namespace {

// Tests of the shell tree's drag-and-drop and context menu, run on real windows, with the global
// shell environment registered during static initialisation before any test runs. The data-object
// and drop-source tests call the COM objects directly and compare bytes, result codes and
// reference counts. The drop-target tests call TestTree's IDropTarget methods, and TestTree's
// NodeDropTarget override hands out a recording or file-moving double instead of the item's own
// target. The menu tests call ShowShellContextMenu, which runs the menu loop on the test's thread,
// while a second thread finds the menu window and posts keys to it. MenuWatchdog, the fixture's
// first member, closes any menu left open for a minute so that a lost key cannot hang the run.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

// The tree unit's registered clipboard format for shell ID-list arrays; callers narrow it to
// CLIPFORMAT for FORMATETC.
UINT shellIdListFormat() { return ShellControlsUnit::ClipboardFormat(); }

// Copies as many bytes as IdListSize reports, starting at the list itself, so two lists can be
// compared byte for byte.
std::vector<BYTE> bytesOf(LPCITEMIDLIST list) {
    auto* p = reinterpret_cast<const BYTE*>(list);
    return std::vector<BYTE>(p, p + IdListSize(list));
}

// Copies the whole block, GlobalSize bytes, while the lock keeps it mapped; the lock is released
// when this returns.
std::vector<BYTE> blockOf(HGLOBAL h) {
    ui::GlobalLock<BYTE> lock(h);
    return std::vector<BYTE>(lock.get(), lock.get() + ::GlobalSize(h));
}

// A drop target that records what it is asked and answers `answer`.
struct RecordingTarget : TPTComObject<RecordingTarget, IDropTarget> {
    // Mask ANDed into every effect this target is asked about, so it reports only what the caller
    // offered and this allows: with the caller offering 7 (copy|move|link) and the default answer
    // of copy|move, it answers 3.
    DWORD answer = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // Names of the calls in the order they arrived, so a test can check the sequence of a whole
    // conversation.
    std::vector<std::string> calls;
    // Key state and offered effect as Drop received them, before the mask is applied.
    DWORD dropKeys = 0, dropEffect = 0;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* e) override {
        calls.push_back("enter");
        *e &= answer;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* e) override {
        calls.push_back("over");
        *e &= answer;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        calls.push_back("leave");
        return S_OK;
    }
    // Records the keys and the unmasked offer first, so a test sees what the tree passed on and
    // not what this target answered.
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD keys, POINTL, DWORD* e) override {
        calls.push_back("drop");
        dropKeys = keys;
        dropEffect = *e;
        *e &= answer;
        return S_OK;
    }
};

// Wine's menus always have IContextMenu2 and never a rename command. This
// double wraps the real menu object without IContextMenu2, adds the rename
// command at its offset and an unfilled Send To submenu (one grayed item), so
// the tree's own Send To path and its rename path can run.
struct MenuWithoutMenu2 : TPTComObject<MenuWithoutMenu2, IContextMenu> {
    // Holds a reference to the real menu object, and every call it does not handle itself is
    // passed on to that object.
    explicit MenuWithoutMenu2(ComPtr<IContextMenu> wrapped) : real(std::move(wrapped)) {}
    ComPtr<IContextMenu> real;
    // Flags and first command id from the most recent QueryContextMenu, so a test can check
    // whether the tree asked for CMF_CANRENAME.
    UINT flags = 0, first = 0;
    // Low word of each verb handed to InvokeCommand, which is the command offset when the verb was
    // passed as a number.
    std::vector<UINT> invoked;
    HRESULT STDMETHODCALLTYPE QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT last, UINT f) override {
        flags = f;
        first = firstId;
        // The real menu fills the popup first. Any item of its own at offset 18 is then deleted,
        // so that the appended rename item is the only one with that id. With a first id of 1000
        // that id is 1018, the id the rename test chooses.
        HRESULT hr = real->QueryContextMenu(menu, index, firstId, last, f);
        ::DeleteMenu(menu, firstId + 18, MF_BYCOMMAND);  // keep our offset free
        ::AppendMenuA(menu, MF_STRING, firstId + 18, "Rena&me");
        // The Send To popup holds a single grayed placeholder and is appended last. The Send To
        // test picks the last item and waits for more than one entry, which shows that the tree
        // filled the popup itself.
        HMENU sendTo = ::CreatePopupMenu();
        ::AppendMenuA(sendTo, MF_STRING | MF_GRAYED, 0, "(empty)");
        ::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sendTo), "Se&nd To");
        return hr;
    }
    HRESULT STDMETHODCALLTYPE InvokeCommand(CMINVOKECOMMANDINFO* ici) override {
        // Records the offset, then still lets the real menu run the command.
        invoked.push_back(LOWORD(reinterpret_cast<UINT_PTR>(ici->lpVerb)));
        return real->InvokeCommand(ici);
    }
    HRESULT STDMETHODCALLTYPE GetCommandString(UINT_PTR offset, UINT type, UINT* reserved, LPSTR buf,
                                               UINT size) override {
        // Help text is answered here only for the rename offset in ANSI. This is what the tree
        // shows as the popup hint when the rename item is highlighted.
        if (offset == 18 && type == GCS_HELPTEXTA) {
            lstrcpynA(buf, "Renames the selected item.", static_cast<int>(size));
            return S_OK;
        }
        return real->GetCommandString(offset, type, reserved, buf, size);
    }
};

// Wine's folder drop target takes the conversation but carries nothing out
// (its DragOver answers no effect and its Drop does nothing). This double does
// what the Windows shell's folder target does with a file list: it moves the
// dropped files into its folder, or copies them when moving is not allowed.
struct FolderTarget : TPTComObject<FolderTarget, IDropTarget> {
    explicit FolderTarget(std::string path) : folder(std::move(path)) {}
    // Destination folder path that Drop moves or copies into.
    std::string folder;
    // Number of Drop calls, so a test can check that exactly one drop happened.
    int drops = 0;
    // Prefers move, falls back to copy, and otherwise answers none: an offer of 7 gives move (2),
    // 5 (copy|link) gives copy (1), and 4 (link only) gives 0.
    static DWORD choose(DWORD allowed) {
        return allowed & DROPEFFECT_MOVE ? DROPEFFECT_MOVE : allowed & DROPEFFECT_COPY;
    }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* e) override {
        *e = choose(*e);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* e) override {
        *e = choose(*e);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* e) override {
        ++drops;
        *e = choose(*e);
        // Asks for the dropped file list as CF_HDROP in a global block.
        FORMATETC f{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        ui::UniqueStgMedium m;
        // With no chosen effect or no file list the drop is still answered S_OK, and nothing is
        // done.
        if (!*e || FAILED(data->GetData(&f, m.put()))) return S_OK;
        auto drop = static_cast<HDROP>(m.get().hGlobal);
        std::string from;
        // DragQueryFileA with index 0xFFFFFFFF returns the number of files. Each path is appended
        // with its own zero, because std::string keeps embedded zeros.
        for (UINT i = 0, n = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0); i < n; ++i) {
            char path[MAX_PATH] = "";
            ::DragQueryFileA(drop, i, path, MAX_PATH);
            from += path;
            from += '\0';
        }
        // The extra zero ends the list. SHFileOperation reads pFrom as zero-separated names closed
        // by an empty name, and c_str adds one more zero after it.
        from += '\0';
        // pTo is double-zero terminated in the same way: the explicit zero plus the one c_str
        // supplies.
        std::string to = folder + '\0';
        SHFILEOPSTRUCTA op{};
        // Moves only when choose picked move; any other non-zero effect at this point is copy.
        op.wFunc = *e == DROPEFFECT_MOVE ? FO_MOVE : FO_COPY;
        op.pFrom = from.c_str();
        op.pTo = to.c_str();
        // No confirmation, progress or error dialogs, because a dialog would block the test
        // thread.
        op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
        // SHFileOperationA returns 0 on success; anything else is reported to the tree as E_FAIL.
        return ::SHFileOperationA(&op) == 0 ? S_OK : E_FAIL;
    }
};

// A menu object with IContextMenu2, as Windows' and Wine's are, that records
// the menu messages the tree forwards to it. It adds an unfilled submenu so
// that opening it sends WM_INITMENUPOPUP.
struct MenuWithMenu2 : TPTComObject<MenuWithMenu2, IContextMenu2> {
    explicit MenuWithMenu2(ComPtr<IContextMenu> wrapped) : real(std::move(wrapped)) {}
    ComPtr<IContextMenu> real;
    // Message ids that the tree forwarded through HandleMenuMsg, in order of arrival.
    std::vector<UINT> forwarded;
    // Handle of the placeholder popup added in QueryContextMenu; its menu owns it once it is
    // appended.
    HMENU submenu = nullptr;
    // IContextMenu2 answers for the IContextMenu it extends, too.
    static std::span<const QITab<MenuWithMenu2>> Interfaces() noexcept {
        static constexpr QITab<MenuWithMenu2> table[] = {QIEntry<IContextMenu2, MenuWithMenu2>(),
                                                         QIEntry<IContextMenu, MenuWithMenu2>()};
        return table;
    }
    HRESULT STDMETHODCALLTYPE QueryContextMenu(HMENU menu, UINT index, UINT first, UINT last, UINT flags) override {
        // The real menu fills the popup first, then the unfilled Send To popup goes last, as in
        // MenuWithoutMenu2.
        HRESULT hr = real->QueryContextMenu(menu, index, first, last, flags);
        submenu = ::CreatePopupMenu();
        ::AppendMenuA(submenu, MF_STRING | MF_GRAYED, 0, "(empty)");
        ::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), "Se&nd To");
        return hr;
    }
    HRESULT STDMETHODCALLTYPE InvokeCommand(CMINVOKECOMMANDINFO* ici) override { return real->InvokeCommand(ici); }
    HRESULT STDMETHODCALLTYPE GetCommandString(UINT_PTR id, UINT type, UINT* r, LPSTR buf, UINT size) override {
        return real->GetCommandString(id, type, r, buf, size);
    }
    // Records the message and claims it without passing it to the real menu. The menu test then
    // checks that WM_INITMENUPOPUP arrived and WM_MENUSELECT did not.
    HRESULT STDMETHODCALLTYPE HandleMenuMsg(UINT msg, WPARAM, LPARAM) override {
        forwarded.push_back(msg);
        return S_OK;
    }
};

// Exposes three protected members of the tree and overrides its hooks so that each records what it
// was asked before doing the base work.
class TestTree : public TPTShellTree {
public:
    using TPTCustomShellTree::CreateDropSource;
    using TPTCustomShellTree::DropOnSendTo;
    using TPTCustomShellTree::ShowShellContextMenu;

    // Atomic because the user thread reads it for its failure message while the test thread runs
    // the drag or menu loop.
    std::atomic<int> dragsBegun{0};
    // Counted before the base drag, which returns only when the drag loop ends.
    void BeginOleDrag(TTreeNode* n, bool rightButton) override {
        ++dragsBegun;
        TPTShellTree::BeginOleDrag(n, rightButton);
    }

    // Drop targets: a double when set, else the shell's.
    ComPtr<IDropTarget> targetDouble;
    // Every node a target was requested for, in order; when a double is set, the base tree is
    // never asked.
    std::vector<TTreeNode*> targetRequests;
    HRESULT NodeDropTarget(TTreeNode* node, ComPtr<IDropTarget>& target) override {
        targetRequests.push_back(node);
        if (targetDouble) {
            target = targetDouble;
            return S_OK;
        }
        return TPTShellTree::NodeDropTarget(node, target);
    }

    // Context menus: the shell's, optionally wrapped; records the verbs.
    bool wrapMenu = false;
    ComPtr<MenuWithoutMenu2> wrapper;
    // wrapMenu2 is checked before wrapMenu, so when both flags are set the IContextMenu2 double
    // wins.
    bool wrapMenu2 = false;
    ComPtr<MenuWithMenu2> wrapper2;
    // Rebuilt on each build, so it always describes the most recent menu.
    std::vector<std::pair<UINT, std::string>> commands;  // id, verb
    std::atomic<int> menusBuilt{0};
    std::string wantedVerb;  // its id is published before the menu is tracked
    // Atomic because the user thread reads it to pick the item while the test thread tracks the
    // menu.
    std::atomic<UINT> wantedId{0};
    HRESULT BuildContextMenu(HWND owner, IShellFolder* folder, UINT count, LPCITEMIDLIST* items, UINT flags, UINT first,
                             ComPtr<IContextMenu>& menu, ui::UniqueMenu& popup) override {
        // The base builds the real menu and popup. When wrapping, the double replaces the menu
        // object and a fresh popup is filled through the double, so the popup that is tracked is
        // the double's.
        HRESULT hr = TPTShellTree::BuildContextMenu(owner, folder, count, items, flags, first, menu, popup);
        if (SUCCEEDED(hr) && wrapMenu2) {
            wrapper2 = new MenuWithMenu2(menu);
            // Hands the double to the ComPtr<IContextMenu> as its IContextMenu base.
            menu = static_cast<IContextMenu*>(wrapper2.Get());
            popup.reset(::CreatePopupMenu());
            // Passes 0x7FFF as the last id, matching the upper bound that the delete test checks
            // for every command.
            menu->QueryContextMenu(popup.get(), 0, first, 0x7FFF, flags);
        } else if (SUCCEEDED(hr) && wrapMenu) {
            wrapper = new MenuWithoutMenu2(menu);
            menu = wrapper;
            popup.reset(::CreatePopupMenu());
            menu->QueryContextMenu(popup.get(), 0, first, 0x7FFF, flags);
        }
        commands.clear();
        // Walks the popup by position; a null popup gives no commands.
        for (int pos = 0, n = popup ? ::GetMenuItemCount(popup.get()) : 0; pos < n; ++pos) {
            UINT id = ::GetMenuItemID(popup.get(), pos);
            // Skips submenus, whose id reads as -1, and any id below first, such as a separator's
            // 0, so only the menu object's own commands are listed.
            if (id == static_cast<UINT>(-1) || id < first) continue;
            char verb[MAX_PATH] = "";
            // The verb is looked up by offset (id minus first). Any answer other than S_OK,
            // S_FALSE included, leaves the verb empty.
            if (menu->GetCommandString(id - first, GCS_VERBA, nullptr, verb, MAX_PATH) != S_OK) verb[0] = 0;
            commands.emplace_back(id, verb);
        }
        // Published at the end of the build, before the menu is tracked, so the user thread sees
        // the id once the menu window appears.
        wantedId = idOf(wantedVerb);
        ++menusBuilt;
        return hr;
    }
    // The nodes whose menu was asked for (a right click's way in).
    std::vector<TTreeNode*> menuNodes;
    // Records the node, then lets the base tree show its menu; a right click reaches the menu
    // through here.
    void DoNodeContextMenu(TTreeNode* n, POINT& pt, ui::TPopupMenu*& menu) override {
        menuNodes.push_back(n);
        TPTShellTree::DoNodeContextMenu(n, pt, menu);
    }
    // Compares case-insensitively and returns 0 when no command has that verb.
    UINT idOf(const std::string& verb) const {
        for (auto& [id, v] : commands)
            if (::lstrcmpiA(v.c_str(), verb.c_str()) == 0) return id;
        return 0;
    }

    // Send To drops: recorded when set (Wine's shell has no drop target for a plain file).
    bool recordSendTo = false;
    // Send To entry names dropped on, in order.
    std::vector<std::string> sentTo;
    // First file path from each dropped list; only index 0 is read.
    std::vector<std::string> sentPaths;
    void DropOnSendTo(const std::string& name, IDataObject* data) override {
        // When not recording, the base tree performs the real drop onto the entry.
        if (!recordSendTo) return TPTShellTree::DropOnSendTo(name, data);
        sentTo.push_back(name);
        FORMATETC f{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        ui::UniqueStgMedium m;
        if (SUCCEEDED(data->GetData(&f, m.put()))) {
            char path[MAX_PATH] = "";
            ::DragQueryFileA(static_cast<HDROP>(m.get().hGlobal), 0, path, MAX_PATH);
            sentPaths.push_back(path);
        }
    }
};

// The menus on screen, the one opened last first (top of the z-order).
std::vector<HWND> visibleMenus() {
    // "#32768" is the system class of popup menu windows. FindWindowEx with a null parent walks
    // top-level windows from the top of the z-order down, and only visible ones are kept.
    std::vector<HWND> menus;
    for (HWND h = ::FindWindowExA(nullptr, nullptr, "#32768", nullptr); h;
         h = ::FindWindowExA(nullptr, h, "#32768", nullptr))
        if (::IsWindowVisible(h)) menus.push_back(h);
    return menus;
}
// A key struck in the window, through its queue (a menu's loop reads it there).
void press(HWND w, WORD vk) {
    ::PostMessageA(w, WM_KEYDOWN, vk, 1);
    ::PostMessageA(w, WM_KEYUP, vk, 0xC0000001);
}

// A menu that the test's own keys did not close (a key lost on its way) would hold
// the test in the menu's loop for good. One that stays on screen for a minute is
// closed through its window and its owner, and the run says so: closing it is the
// test's clean-up, not what it checks.
class MenuWatchdog {
public:
    MenuWatchdog() : thread_([this] { run(); }) {}
    // Stopping is seen within one 200 ms poll, and join waits for the loop to end so the thread
    // never outlives the object.
    ~MenuWatchdog() {
        stop_ = true;
        thread_.join();
    }
    MenuWatchdog(const MenuWatchdog&) = delete;
    MenuWatchdog& operator=(const MenuWatchdog&) = delete;
    // How many times the watchdog had to close menus during this fixture's life.
    int Closed() const { return closed_; }

private:
    // since marks when the current unbroken stretch of visible menus began and is reset whenever
    // none are on screen. A menu visible from t=0 is escaped at the first poll after 60 s, about
    // 60.2 s, each open menu is also told to cancel through its owner, the stretch counts once,
    // and the timer starts over.
    void run() {
        using namespace std::chrono_literals;
        auto since = std::chrono::steady_clock::now();
        while (!stop_) {
            const std::vector<HWND> menus = visibleMenus();
            const auto now = std::chrono::steady_clock::now();
            if (menus.empty()) {
                since = now;
            } else if (now - since > 60s) {
                for (HWND w : menus) {
                    press(w, VK_ESCAPE);
                    if (HWND owner = ::GetWindow(w, GW_OWNER)) ::PostMessageA(owner, WM_CANCELMODE, 0, 0);
                }
                ++closed_;
                since = now;
            }
            std::this_thread::sleep_for(200ms);
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<int> closed_{0};
    std::thread thread_;  // last: it starts once the flags exist
};

class DragMenuTest : public ::testing::Test {
protected:
    // The form is created, shown and brought to the foreground before the tree exists; each test
    // creates the tree's window later through makeTree.
    void SetUp() override {
        // The pointer rests clear of the form, so no window appears under it and
        // no move of the user's reaches a tree unasked.
        ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
        form.Create({.Caption = "Drag and menu test", .Left = 40, .Top = 40, .ClientWidth = 420, .ClientHeight = 400});
        form.Show();
        ::SetForegroundWindow(form.Handle());
        tree = std::make_unique<TestTree>();
        // Each fill start counts as one refresh; makeTree zeroes the count after the first fill,
        // so tests count only later refreshes.
        tree->OnFillStart = [this](TPTCustomShellTree*) { ++refreshes; };
    }
    // The tree goes before the form that parents its window. The watchdog is declared first, so it
    // is destroyed last and keeps watching through all this teardown.
    void TearDown() override {
        tree.reset();
        form.Destroy();
        if (watchdog.Closed())
            std::fprintf(stderr, "note: %d menu(s) left open by lost keys were closed by the watchdog\n",
                         watchdog.Closed());
    }
    // ASSERT_NE in a void helper returns only from the helper on failure; the test then carries on
    // with the failure already recorded.
    void makeTree(TPTShellTreeOptions options = kQuietTreeOptions) {
        tree->SetOptions(options);
        tree->Create(form.Handle(), {8, 8, 400, 380});
        tree->BaseFolder().SetPath(fx.path());
        ASSERT_NE(tree->RootNode(), nullptr);
        refreshes = 0;
    }
    // Looks only at the root's direct children, matching on the shown text; returns null when
    // there is no such child.
    TTreeNode* node(const std::string& name) {
        for (TTreeNode* c = tree->RootNode()->GetFirstChild(); c; c = c->GetNextSibling())
            if (c->Text() == name) return c;
        return nullptr;
    }
    // Centre of the item's display rectangle in screen coordinates, as a POINTL, because
    // IDropTarget takes screen points.
    POINTL screenPoint(TTreeNode* n) {
        RECT r = n->DisplayRect(true);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::ClientToScreen(tree->Handle(), &p);
        return {p.x, p.y};
    }
    // 40 px in and 30 px above the client bottom: empty space below the last item when the tree
    // holds only a few folders.
    POINTL belowLastNode() {
        POINT p{40, tree->ClientHeight() - 30};
        ::ClientToScreen(tree->Handle(), &p);
        return {p.x, p.y};
    }
    // What the control shows, not what the tree remembers.
    bool dropHilited(TTreeNode* n) { return TreeView_GetItemState(tree->Handle(), n->ItemId, TVIS_DROPHILITED) != 0; }

    // First member, so its thread is running before the form or tree exists.
    MenuWatchdog watchdog;
    TempFolder fx{"dnd"};
    ui::Form form;
    std::unique_ptr<TestTree> tree;
    // Count of fills since makeTree, as seen through OnFillStart.
    int refreshes = 0;
};

// ---- the data object -----------------------------------------------------------------

TEST_F(DragMenuTest, DataObjectBlocksByteForByte) {
    fx.dir("Src");
    makeTree();
    ComPtr<IDataObject> data(new TDataObject_shtv(tree.get(), node("Src")));
    FORMATETC ids{static_cast<CLIPFORMAT>(shellIdListFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC files{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};

    // CIDA: one item; the parent's absolute list, then the item's relative list.
    std::vector<BYTE> parentBytes = bytesOf(TPTCustomShellTree::DataOf(tree->RootNode())->AbsIdList());
    std::vector<BYTE> relBytes = bytesOf(TPTCustomShellTree::DataOf(node("Src"))->RelIdList());
    ASSERT_EQ(CompareIdLists(TPTCustomShellTree::DataOf(tree->RootNode())->AbsIdList(), parse(fx.path()).get()), 0);
    // CIDA header: a count of 1 and the first offset 12, which is the 4-byte count plus two 4-byte
    // offsets.
    std::vector<BYTE> expected = {1, 0, 0, 0, 12, 0, 0, 0};
    // The second offset follows the parent list: a 100-byte parent list puts the item list at 112.
    UINT second = 12 + static_cast<UINT>(parentBytes.size());
    // The offset is written little-endian, one byte at a time.
    for (int i = 0; i < 4; ++i) expected.push_back(static_cast<BYTE>(second >> (8 * i)));
    expected.insert(expected.end(), parentBytes.begin(), parentBytes.end());
    expected.insert(expected.end(), relBytes.begin(), relBytes.end());
    ui::UniqueStgMedium m1;
    ASSERT_EQ(data->GetData(&ids, m1.put()), S_OK);
    EXPECT_EQ(m1.get().tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    // No release object, so the caller frees the global itself.
    EXPECT_EQ(m1.get().pUnkForRelease, nullptr);
    EXPECT_EQ(blockOf(m1.get().hGlobal), expected);

    // DROPFILES: 20-byte header, one ANSI path, double zero, zero-filled to 260 + 21.
    ui::UniqueStgMedium m2;
    ASSERT_EQ(data->GetData(&files, m2.put()), S_OK);
    std::vector<BYTE> block = blockOf(m2.get().hGlobal);
    // 281 = 20-byte header + 260 + 1.
    ASSERT_EQ(block.size(), 281u);
    std::vector<BYTE> header(block.begin(), block.begin() + 20);
    // The first DWORD, 20, is the offset of the file list; the point, the non-client flag and the
    // wide flag are all zero, so the paths are ANSI.
    EXPECT_EQ(header, (std::vector<BYTE>{20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    std::string path = fx.path("Src");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data() + 20)), path);
    // Everything after the path is zero, including the list's two terminators and the padding.
    EXPECT_TRUE(
        std::all_of(block.begin() + 20 + static_cast<long>(path.size()), block.end(), [](BYTE b) { return b == 0; }));
    // Index 0xFFFFFFFF asks for the file count: exactly one.
    EXPECT_EQ(::DragQueryFileA(static_cast<HDROP>(m2.get().hGlobal), 0xFFFFFFFF, nullptr, 0), 1u);

    // Each GetData hands out a fresh copy the caller owns.
    ui::UniqueStgMedium m3;
    ASSERT_EQ(data->GetData(&files, m3.put()), S_OK);
    EXPECT_NE(m3.get().hGlobal, m2.get().hGlobal);
}

TEST_F(DragMenuTest, DataObjectAnswersAndRefCounts) {
    fx.dir("Src");
    makeTree();
    // Held raw because the test checks reference counts by hand; the single AddRef is the test's
    // own reference.
    auto* raw = new TDataObject_shtv(tree.get(), node("Src"));
    EXPECT_EQ(raw->AddRef(), 1u) << "the count starts at zero";
    IDataObject* data = raw;
    struct Case {
        CLIPFORMAT cf;
        DWORD aspect;
        DWORD tymed;
        HRESULT expected;
    };
    const CLIPFORMAT ids = static_cast<CLIPFORMAT>(shellIdListFormat());
    // The ID list is accepted in a global. CF_HDROP is accepted when the tymed mask includes
    // HGLOBAL along with other media. A stream-only request gets DV_E_TYMED, and another format or
    // the icon aspect gets DV_E_FORMATETC.
    for (Case c : {Case{ids, DVASPECT_CONTENT, TYMED_HGLOBAL, S_OK},
                   Case{CF_HDROP, DVASPECT_CONTENT, TYMED_HGLOBAL | TYMED_ISTREAM, S_OK},
                   Case{CF_HDROP, DVASPECT_CONTENT, TYMED_ISTREAM, DV_E_TYMED},
                   Case{CF_TEXT, DVASPECT_CONTENT, TYMED_HGLOBAL, DV_E_FORMATETC},
                   Case{CF_HDROP, DVASPECT_ICON, TYMED_HGLOBAL, DV_E_FORMATETC}}) {
        FORMATETC f{c.cf, nullptr, c.aspect, -1, c.tymed};
        EXPECT_EQ(data->QueryGetData(&f), c.expected) << c.cf << "/" << c.aspect << "/" << c.tymed;
        STGMEDIUM m{};
        HRESULT got = data->GetData(&f, &m);
        // A successful medium is released at once; a refused one must return the same code that
        // QueryGetData gave.
        if (c.expected == S_OK)
            ::ReleaseStgMedium(&m);
        else
            EXPECT_EQ(got, c.expected) << "GetData passes QueryGetData's answer on";
    }
    FORMATETC f{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, out{};
    STGMEDIUM m{};
    // A non-null marker, so the test can see that the call clears the output's target device.
    out.ptd = reinterpret_cast<DVTARGETDEVICE*>(1);
    EXPECT_EQ(data->GetCanonicalFormatEtc(&f, &out), E_NOTIMPL);
    EXPECT_EQ(out.ptd, nullptr);
    EXPECT_EQ(data->GetDataHere(&f, &m), E_NOTIMPL);
    EXPECT_EQ(data->SetData(&f, &m, FALSE), E_NOTIMPL);
    DWORD conn = 0;
    EXPECT_EQ(data->DAdvise(&f, 0, nullptr, &conn), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(0), OLE_E_ADVISENOTSUPPORTED);
    IEnumSTATDATA* stat = nullptr;
    EXPECT_EQ(data->EnumDAdvise(&stat), OLE_E_ADVISENOTSUPPORTED);

    // Same marker idea: a refused QueryInterface must null the out pointer.
    IDropTarget* wrong = reinterpret_cast<IDropTarget*>(1);
    EXPECT_EQ(data->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&wrong)), E_NOINTERFACE);
    EXPECT_EQ(wrong, nullptr);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(data->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    // QueryInterface added one reference on top of the test's, so this Release leaves 1.
    EXPECT_EQ(unknown->Release(), 1u);

    // The enumerator: Next, Skip, Reset, Clone; it keeps the data object alive.
    IEnumFORMATETC* none = reinterpret_cast<IEnumFORMATETC*>(1);
    // Only DATADIR_GET is enumerable; the refused request nulls the out pointer.
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &none), E_NOTIMPL);
    EXPECT_EQ(none, nullptr);
    IEnumFORMATETC* e = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &e), S_OK);
    // After this the test no longer uses data, which stays alive only through the enumerator's
    // reference.
    EXPECT_EQ(data->Release(), 1u) << "the enumerator holds the data object";
    FORMATETC recs[4]{};
    // Preset to 99, so the test sees that Next writes it.
    ULONG fetched = 99;
    EXPECT_EQ(e->Next(1, recs, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(recs[0].cfFormat, ids) << "the ID-list array first";
    EXPECT_EQ(recs[0].dwAspect, static_cast<DWORD>(DVASPECT_CONTENT));
    EXPECT_EQ(recs[0].lindex, -1);
    EXPECT_EQ(recs[0].tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    EXPECT_EQ(recs[0].ptd, nullptr);
    // Only CF_HDROP is left after the ID list, so asking for four gives S_FALSE with one fetched:
    // the enumeration has exactly these two formats.
    EXPECT_EQ(e->Next(4, recs, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(recs[0].cfFormat, CF_HDROP);
    // A null fetched count is accepted when asking for one element.
    EXPECT_EQ(e->Next(1, recs, nullptr), S_FALSE);
    // Reset and Skip(1) leave the position at the second format. The clone is taken there, so it
    // starts at CF_HDROP while e moves on.
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(1), S_OK);
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    EXPECT_EQ(e->Skip(2), S_FALSE) << "fewer left than asked";
    EXPECT_EQ(e->Next(1, recs, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(clone->Next(1, recs, &fetched), S_OK) << "the clone kept its own position";
    EXPECT_EQ(recs[0].cfFormat, CF_HDROP);
    EXPECT_EQ(clone->Release(), 0u) << "handed out with one reference";
    EXPECT_EQ(e->Release(), 0u);
}

// A drop source made for a given button. Escape cancels. While that button is held the drag goes
// on, whatever the modifiers. Once the button is released the drop happens, even with Ctrl held.
// Pressing any other mouse button cancels, even when the starting button was already released.
// Feedback is always the default cursors.
TEST(DropSource, AnswersForEscapeOtherButtonsAndRelease) {
    struct Case {
        DWORD button;
        BOOL escape;
        DWORD keys;
        HRESULT expected;
    };
    for (Case c : {Case{MK_LBUTTON, TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL}, Case{MK_LBUTTON, FALSE, MK_LBUTTON, S_OK},
                   Case{MK_LBUTTON, FALSE, MK_LBUTTON | MK_SHIFT | MK_CONTROL, S_OK},
                   Case{MK_LBUTTON, FALSE, 0, DRAGDROP_S_DROP}, Case{MK_LBUTTON, FALSE, MK_CONTROL, DRAGDROP_S_DROP},
                   Case{MK_LBUTTON, FALSE, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
                   Case{MK_LBUTTON, FALSE, MK_MBUTTON, DRAGDROP_S_CANCEL}, Case{MK_RBUTTON, FALSE, MK_RBUTTON, S_OK},
                   Case{MK_RBUTTON, FALSE, MK_RBUTTON | MK_LBUTTON, DRAGDROP_S_CANCEL},
                   Case{MK_RBUTTON, TRUE, 0, DRAGDROP_S_CANCEL}, Case{MK_RBUTTON, FALSE, 0, DRAGDROP_S_DROP}}) {
        // A fresh source per case, so no answer depends on an earlier one.
        ComPtr<IDropSource> s(new TDropSource_shlvtv(c.button));
        EXPECT_EQ(s->QueryContinueDrag(c.escape, c.keys), c.expected)
            << "button " << c.button << " escape " << c.escape << " keys " << c.keys;
        EXPECT_EQ(s->GiveFeedback(DROPEFFECT_MOVE), DRAGDROP_S_USEDEFAULTCURSORS);
    }
}

TEST_F(DragMenuTest, DropSourcesFollowTheButton) {
    makeTree();
    // Argument 0 gives a left-button source and 1 a right-button source, as the checks below show.
    ComPtr<IDropSource> left = tree->CreateDropSource(0), right = tree->CreateDropSource(1);
    EXPECT_EQ(left->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
    EXPECT_EQ(left->QueryContinueDrag(FALSE, MK_RBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(right->QueryContinueDrag(FALSE, MK_RBUTTON), S_OK);
    EXPECT_EQ(right->QueryContinueDrag(FALSE, MK_LBUTTON), DRAGDROP_S_CANCEL);
}

// ---- the tree as a drop target -------------------------------------------------------------

TEST_F(DragMenuTest, DraggingAFolderOntoAnotherMovesItAndRefreshesOnce) {
    fx.dir("Src\\Inner");
    fx.dir("Dst");
    makeTree();
    tree->SetFocus();
    // A real OLE drag: the pointer rests on "Dst" with no button down, so the
    // first turn of the drag loop enters the tree and drops there.
    POINTL at = screenPoint(node("Dst"));
    ::SetCursorPos(at.x, at.y);
    ASSERT_TRUE(pumpUntil([&] {
        POINT p;
        ::GetCursorPos(&p);
        return p.x == at.x && p.y == at.y;
    }));
    DWORD allowed = tree->GetAllowedEffects(node("Src"));
    // A plain folder allows all three effects, 7.
    EXPECT_EQ(allowed, static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK));
    ComPtr<FolderTarget> target(new FolderTarget(fx.path("Dst")));
    // Every node's target request now returns the folder double, whatever node lies under the
    // pointer.
    tree->targetDouble = target;
    // No button is down, so the drop source answers DRAGDROP_S_DROP on its first poll. The drag
    // loop drops on "Dst" and returns, and everything below sees the finished drop.
    tree->BeginOleDrag(node("Src"), false);
    EXPECT_EQ(target->drops, 1);
    EXPECT_TRUE(pathExists(fx.path("Dst\\Src\\Inner"))) << "the dropped file list was carried out";
    // FolderTarget picks move whenever it is offered, and the folder's allowed effects include it.
    EXPECT_FALSE(pathExists(fx.path("Src"))) << "moved: the folder allows it";
    EXPECT_FALSE(tree->MenuOrDragBusy());
    EXPECT_EQ(refreshes, 1) << "one Refresh, after the drag";
    EXPECT_EQ(tree->DropHighlight(), nullptr);
    EXPECT_EQ(node("Src"), nullptr) << "the refresh removed the moved node";
    ASSERT_NE(node("Dst"), nullptr);
}

TEST_F(DragMenuTest, DropTargetOperationsForwardToTheItemsTarget) {
    fx.dir("Src");
    fx.dir("Dst");
    makeTree();
    // A recording double shows what reaches the item's target (Wine's folder
    // targets may refuse the drop and would hide the key state).
    // Wine's tree-view does not drop-highlight the selected item: select another.
    tree->SetSelected(node("Src"));
    ComPtr<RecordingTarget> rec(new RecordingTarget);
    tree->targetDouble = rec;
    ComPtr<IDataObject> data(new TDataObject_shtv(tree.get(), node("Src")));

    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    // Entering asks no item's target: the answer is none and targetRequests stays empty.
    EXPECT_EQ(tree->DragEnter(data.Get(), MK_RBUTTON, screenPoint(tree->RootNode()), &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE)) << "entering over the root gives no effect";
    EXPECT_TRUE(tree->targetRequests.empty());

    // 7 offers copy, move and link.
    effect = 7;
    EXPECT_EQ(tree->DragOver(MK_RBUTTON, screenPoint(tree->RootNode()), &effect), S_OK);
    ASSERT_EQ(tree->targetRequests.size(), 1u);
    EXPECT_EQ(tree->targetRequests[0], tree->RootNode()) << "later the root asks its own target";
    // The recording target masks 7 to copy|move, and the tree adds DROPEFFECT_SCROLL to the
    // answer.
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_SCROLL));
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"enter", "over", "leave"})) << "a fresh conversation each time";
    EXPECT_EQ(tree->DropHighlight(), tree->RootNode());
    EXPECT_TRUE(dropHilited(tree->RootNode()));

    rec->calls.clear();
    effect = 7;
    // Over empty space no target is asked, the answer is scrolling alone, and the highlight is
    // cleared.
    EXPECT_EQ(tree->DragOver(MK_RBUTTON, belowLastNode(), &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_SCROLL)) << "empty area: no effect, only scrolling";
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_EQ(tree->DropHighlight(), nullptr) << "no drag source of our own to highlight";

    effect = 7;
    // Moving onto "Dst" moves the highlight there, in the tree and in the control alike.
    EXPECT_EQ(tree->DragOver(MK_RBUTTON, screenPoint(node("Dst")), &effect), S_OK);
    EXPECT_EQ(tree->DropHighlight(), node("Dst"));
    EXPECT_TRUE(dropHilited(node("Dst")));
    EXPECT_FALSE(dropHilited(tree->RootNode()));
    rec->calls.clear();
    effect = 7;
    // The right button is up by the time of the drop; the target still sees it.
    EXPECT_EQ(tree->Drop(data.Get(), 0, screenPoint(node("Dst")), &effect), S_OK);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"enter", "over", "drop"}));
    EXPECT_EQ(rec->dropKeys & MK_RBUTTON, static_cast<DWORD>(MK_RBUTTON));
    EXPECT_EQ(rec->dropEffect, 7u) << "a folder may be copied, moved and linked";
    // The data came from this tree but the drop was called directly, not from a drag the tree
    // began, and the refresh still runs once.
    EXPECT_EQ(refreshes, 1) << "a drop from outside refreshes at once";
    EXPECT_EQ(tree->DropHighlight(), nullptr);

    // A DragLeave after the drop still answers S_OK.
    EXPECT_EQ(tree->DragLeave(), S_OK);
}

TEST_F(DragMenuTest, MoveNeverReachesTheTargetForItemsThatCannotMove) {
    fx.dir("Dst");
    makeTree();
    // A drive of "My Computer" cannot be moved; drag it from a second tree.
    TestTree drives;
    drives.SetOptions(kQuietTreeOptions);
    drives.Create(form.Handle(), {8, 8, 10, 10});
    UniqueIdList computer;
    ASSERT_EQ(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, computer.put()), S_OK);
    drives.BaseFolder().SetIdList(computer.get());
    // The first child under the root is the drive that is dragged; the assert stops the test if
    // the root has no children.
    TTreeNode* driveNode = drives.RootNode() ? drives.RootNode()->GetFirstChild() : nullptr;
    ASSERT_NE(driveNode, nullptr);
    ComPtr<IDataObject> data(new TDataObject_shtv(&drives, driveNode));
    // Both ways of asking must agree: the effects read back from the data object equal the tree's
    // allowed effects for the node, and neither includes move.
    DWORD effects = TPTCustomShellTree::EffectsOfData(data.Get());
    EXPECT_EQ(effects & DROPEFFECT_MOVE, 0u);
    EXPECT_EQ(effects, drives.GetAllowedEffects(driveNode));
    ComPtr<IDataObject> folder(new TDataObject_shtv(tree.get(), node("Dst")));
    // For a plain folder the data object restricts nothing: all three effects, 7.
    EXPECT_EQ(TPTCustomShellTree::EffectsOfData(folder.Get()), 7u);

    ComPtr<RecordingTarget> rec(new RecordingTarget);
    // The target allows all three, so any missing move must come from the tree.
    rec->answer = 7;
    tree->targetDouble = rec;
    DWORD effect = 7;
    // The return is not checked; entering only sets up the conversation for the drop.
    tree->DragEnter(data.Get(), MK_LBUTTON, screenPoint(node("Dst")), &effect);
    effect = 7;
    ASSERT_EQ(tree->Drop(data.Get(), MK_LBUTTON, screenPoint(node("Dst")), &effect), S_OK);
    // The tree narrows the offer of 7 to what the data allows before the target sees it.
    EXPECT_EQ(rec->dropEffect & DROPEFFECT_MOVE, 0u) << "whatever the source allows";
    EXPECT_EQ(rec->dropEffect, effects);
}

// A data object of another program: offers one block under one format.
struct ForeignData : TPTComObject<ForeignData, IDataObject> {
    ForeignData(CLIPFORMAT format, std::vector<BYTE> bytes) : cf(format), block(std::move(bytes)) {}
    CLIPFORMAT cf;
    std::vector<BYTE> block;
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* m) override {
        // Any other format, or a tymed without HGLOBAL, is refused before anything is allocated.
        if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
        HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, block.size());
        std::memcpy(ui::GlobalLock<BYTE>(h).get(), block.data(), block.size());
        *m = STGMEDIUM{};
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = h;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override {
        // tymed is tested as a bit mask, so a request that includes HGLOBAL among other media is
        // accepted.
        return f->cfFormat == cf && (f->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

// For each case, named by its what text, EffectsOfData must answer 7, the full set, rather than
// reading effects from a block it cannot make sense of.
TEST(EffectsOfData, ForeignOrDamagedListsRestrictNothing) {
    const CLIPFORMAT ids = static_cast<CLIPFORMAT>(shellIdListFormat());
    struct Case {
        const char* what;
        CLIPFORMAT cf;
        std::vector<BYTE> block;
    };
    const std::vector<Case> cases = {
        {"no ID-list array at all", CF_HDROP, {20, 0, 0, 0}},
        {"too short for its header", ids, {1, 0}},
        {"no items", ids, {0, 0, 0, 0, 8, 0, 0, 0, 0, 0}},
        {"more items than offsets", ids, {9, 0, 0, 0, 12, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0}},
        {"offsets beyond the block", ids, {1, 0, 0, 0, 0xF0, 0xFF, 0, 0, 0x10, 0, 0, 0x7F, 0, 0}},
        {"an item running past the block", ids, {1, 0, 0, 0, 12, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0x00, 0x7F, 0, 0}},
        {"an item of length one", ids, {1, 0, 0, 0, 12, 0, 0, 0, 14, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ComPtr<IDataObject> data(new ForeignData(c.cf, c.block));
        EXPECT_EQ(TPTCustomShellTree::EffectsOfData(data.Get()), 7u) << c.what;
    }
}

TEST_F(DragMenuTest, HoverExpandsAndEdgesScrollAtMostEvery100ms) {
    fx.dir("Deep\\Child");
    // Forty extra folders make the list taller than the window, so the bottom edge has somewhere
    // to scroll to.
    for (int i = 0; i < 40; ++i) fx.dir("F" + std::to_string(100 + i));
    makeTree();
    ComPtr<RecordingTarget> rec(new RecordingTarget);
    tree->targetDouble = rec;
    ComPtr<IDataObject> data(new TDataObject_shtv(tree.get(), node("F100")));
    TTreeNode* deep = node("Deep");
    ASSERT_FALSE(deep->Expanded());
    DWORD effect = 7;
    tree->DragEnter(data.Get(), MK_LBUTTON, screenPoint(deep), &effect);
    // 400 ms stays in place if the system query does not fill it in.
    UINT hoverTime = 400;
    ::SystemParametersInfoA(SPI_GETMOUSEHOVERTIME, 0, &hoverTime, 0);
    auto start = std::chrono::steady_clock::now();
    // DragOver is repeated over "Deep" until it expands, and the time taken must be at least the
    // hover time.
    ASSERT_TRUE(pumpUntil([&] {
        effect = 7;
        tree->DragOver(MK_LBUTTON, screenPoint(deep), &effect);
        return deep->Expanded();
    }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(hoverTime));
    // Expanding filled the node's children, so it has a first child.
    EXPECT_NE(deep->GetFirstChild(), nullptr) << "expanded one level, filled on demand";
    EXPECT_EQ(tree->DragHoverCount, 0);

    // Near the bottom edge the tree scrolls one line per 100 ms at most.
    POINT bottom{60, tree->ClientHeight() - 5};
    ::ClientToScreen(tree->Handle(), &bottom);
    auto scrollPos = [&] { return ::GetScrollPos(tree->Handle(), SB_VERT); };
    int first = scrollPos();
    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil([&] {
        effect = 7;
        tree->DragOver(MK_LBUTTON, {bottom.x, bottom.y}, &effect);
        // Waits for three lines of scrolling, enough to measure the rate.
        return scrollPos() >= first + 3;
    }));
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // At most one line per full 100 ms, plus one: after 320 ms no more than 4 lines.
    EXPECT_LE(scrollPos() - first, static_cast<int>(elapsed.count() / 100) + 1);
    tree->DragLeave();
}

// ---- the context menu ---------------------------------------------------------------------------

// The open popup menu (the menu loop runs on the test's thread; this runs on another).
HWND waitForMenu(size_t level = 0) {
    HWND found = nullptr;
    guitest::WaitFor([&] {
        std::vector<HWND> menus = visibleMenus();
        if (menus.size() <= level) return false;
        found = menus[0];  // top of the z-order: the menu opened last
        return true;
    });
    return found;
}
// MN_GETHMENU asks a menu window for the menu it shows.
HMENU menuOf(HWND w) { return reinterpret_cast<HMENU>(::SendMessageA(w, MN_GETHMENU, 0, 0)); }
// Position of the item with this command id, or -1 when absent.
int positionOf(HMENU m, UINT id) {
    for (int i = 0, n = ::GetMenuItemCount(m); i < n; ++i)
        if (::GetMenuItemID(m, i) == id) return i;
    return -1;
}
// Walks down to the item at `pos` with the arrow key, as a user would. The
// menu is read once, before any key: Wine's menu calls from this thread can
// block while the menu loop works.
void selectPosition(HWND w, HMENU m, int pos) {
    for (int i = 0; i <= pos; ++i)
        if (!(::GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)) press(w, VK_DOWN);
}
// Runs the command with this id, or dismisses the menu when it is not there.
void choose(HWND w, UINT id) {
    HMENU m = menuOf(w);
    int pos = positionOf(m, id);
    if (pos >= 0) selectPosition(w, m, pos);
    // Enter runs the highlighted item; with no such item, Escape closes the menu instead.
    press(w, pos >= 0 ? VK_RETURN : VK_ESCAPE);
}

TEST_F(DragMenuTest, ShellMenuListsCommandsAndDeleteRefreshesOnce) {
    fx.dir("Victim\\Below");
    fx.dir("Keep");
    makeTree();
    // The selection sits inside "Victim", so deleting it makes the tree fall back to an ancestor.
    tree->SetSelectedPath(fx.path("Victim\\Below"));
    // Selecting may have filled nodes; only the command's refresh should be counted.
    refreshes = 0;
    std::vector<std::string> hints;
    tree->OnPopupHint = [&](TPTCustomShellTree*, const std::string& h) { hints.push_back(h); };
    // BuildContextMenu resolves this verb to wantedId before the menu is tracked, so the user
    // thread can choose it by id.
    tree->wantedVerb = "delete";
    std::thread user([&] {
        HWND w = waitForMenu();
        if (!w) return;
        choose(w, tree->wantedId);
        // The shell asks before deleting.
        auto box = guitest::WaitForMessageBox();
        if (box) guitest::AnswerMessageBox(box, IDYES);
    });
    // Blocks in the menu loop until the user thread's keys close it, so the join that follows
    // returns promptly.
    tree->ShowShellContextMenu(node("Victim"), POINT{30, 30});
    user.join();
    ASSERT_NE(tree->wantedId.load(), 0u) << "the shell offers delete";
    for (auto& [id, verb] : tree->commands) {
        // Every command id lies between the first id the tree passes and the 0x7FFF cap.
        EXPECT_GE(id, 1000u) << verb;
        EXPECT_LE(id, 0x7FFFu) << verb;
    }
    EXPECT_FALSE(pathExists(fx.path("Victim")));
    EXPECT_EQ(refreshes, 1) << "exactly one Refresh, after the command";
    EXPECT_EQ(node("Victim"), nullptr);
    EXPECT_EQ(tree->SelectedPath(), fx.path()) << "the nearest surviving ancestor";
    EXPECT_FALSE(tree->MenuOrDragBusy());
    EXPECT_EQ(tree->ActiveContextMenu(), nullptr);
    ASSERT_FALSE(hints.empty());
    EXPECT_EQ(hints.back(), "") << "closing the menu clears the hint";
}

TEST_F(DragMenuTest, RenameCommandStartsLabelEditingAndReadOnlyDropsIt) {
    fx.dir("Named");
    makeTree();
    tree->wrapMenu = true;  // Wine's menu has no rename command
    std::vector<std::string> hints;
    tree->OnPopupHint = [&](TPTCustomShellTree*, const std::string& h) { hints.push_back(h); };
    std::thread user([&] {
        HWND w = waitForMenu();
        if (!w) return;
        // 1018 is the double's rename item: first id 1000 plus offset 18.
        choose(w, 1018);
    });
    tree->ShowShellContextMenu(node("Named"), POINT{30, 30});
    user.join();
    // A tree that is not read-only asks the menu for CMF_EXPLORE and CMF_CANRENAME.
    EXPECT_EQ(tree->wrapper->flags, static_cast<UINT>(CMF_EXPLORE | CMF_CANRENAME));
    EXPECT_TRUE(tree->IsEditing()) << "the tree's own label editing";
    // The tree handles id 1018 itself, so the menu object's InvokeCommand never ran.
    EXPECT_TRUE(tree->wrapper->invoked.empty()) << "no shell rename ran";
    // The hint comes from the double's help text when the rename item is highlighted.
    EXPECT_NE(std::find(hints.begin(), hints.end(), "Renames the selected item."), hints.end());
    // TRUE cancels the edit, leaving the name unchanged.
    TreeView_EndEditLabelNow(tree->Handle(), TRUE);

    // Read-only: the next menu is built without CMF_CANRENAME.
    tree->SetReadOnly(true);
    std::thread dismiss([&] {
        if (HWND w = waitForMenu()) press(w, VK_ESCAPE);
    });
    tree->ShowShellContextMenu(node("Named"), POINT{30, 30});
    dismiss.join();
    EXPECT_EQ(tree->wrapper->flags, static_cast<UINT>(CMF_EXPLORE));
    EXPECT_EQ(refreshes, 0) << "a dismissed menu runs nothing";
}

TEST_F(DragMenuTest, MenuMessagesGoToTheMenuObjectsOwnHandler) {
    fx.dir("Item");
    makeTree();
    tree->wrapMenu2 = true;  // records what Wine's menu object would get
    int placeholderItems = 0;
    std::thread user([&] {
        HWND w = waitForMenu();
        if (!w) return;
        HMENU m = menuOf(w);
        // The last item is the Send To popup that the double appended.
        int pos = ::GetMenuItemCount(m) - 1;
        HMENU sub = ::GetSubMenu(m, pos);
        selectPosition(w, m, pos);
        // Right opens the highlighted submenu, which sends WM_INITMENUPOPUP through the tree.
        press(w, VK_RIGHT);
        HWND subWindow = waitForMenu(1);
        // Read while the submenu is open: 1 means the tree left the menu object's own submenu
        // untouched.
        placeholderItems = ::GetMenuItemCount(sub);
        press(subWindow ? subWindow : w, VK_ESCAPE);
        // Escape closes one menu level at a time, so the test waits for the submenu to go before
        // escaping the main menu.
        guitest::WaitFor([&] { return !subWindow || !::IsWindowVisible(subWindow); });
        press(w, VK_ESCAPE);
    });
    tree->ShowShellContextMenu(node("Item"), POINT{30, 30});
    user.join();
    ASSERT_NE(tree->wrapper2, nullptr);
    auto& got = tree->wrapper2->forwarded;
    EXPECT_NE(std::find(got.begin(), got.end(), static_cast<UINT>(WM_INITMENUPOPUP)), got.end());
    EXPECT_EQ(std::find(got.begin(), got.end(), static_cast<UINT>(WM_MENUSELECT)), got.end())
        << "menu selection is the tree's own (popup hints)";
    EXPECT_EQ(placeholderItems, 1) << "the menu object fills its own submenus";
    EXPECT_EQ(refreshes, 0);
}

// A right click with the mouse on a node that is not the selected one: the tree
// hears NM_RCLICK, asks for that node's menu and shows the shell's menu of its
// folder, which Esc closes again without running anything.
TEST_F(DragMenuTest, RightClickOnANodeOpensTheShellMenuOfThatFolder) {
    fx.dir("First");
    fx.dir("Clicked");
    makeTree();
    // Selecting "First" makes the right click land on a node that is not the selected one.
    tree->SetSelectedPath(fx.path("First"));
    TTreeNode* clicked = node("Clicked");
    ASSERT_NE(clicked, nullptr);
    const POINTL at = screenPoint(clicked);
    std::vector<UINT> shown;  // the command ids of the menu on screen (no separators)
    std::atomic<bool> closed{false};
    std::string stuck;  // where the user's part stopped
    std::thread user([&] {
        // Sends a right click at the node's screen centre through the input queue, as a user's
        // click would.
        if (!guitest::ClickAt(POINT{at.x, at.y}, true)) {
            stuck = "the click was not sent";
            return;
        }
        HWND w = waitForMenu();
        if (!w) {
            // Reports how far the tree got, so a failure can tell a missing menu from a click
            // taken as a drag.
            stuck = "no menu appeared; menus built " + std::to_string(tree->menusBuilt.load()) + ", drags begun " +
                    std::to_string(tree->dragsBegun.load());
            return;
        }
        HMENU m = menuOf(w);
        for (int i = 0, n = ::GetMenuItemCount(m); i < n; ++i)
            if (UINT id = ::GetMenuItemID(m, i); id != 0 && id != static_cast<UINT>(-1)) shown.push_back(id);
        // Esc straight to the menu: real keys go wherever the foreground is, and a
        // menu left open would hold the test in its loop for good.
        press(w, VK_ESCAPE);
        // The menu counts as closed once its window is destroyed or hidden.
        closed = guitest::WaitFor([&] { return !::IsWindow(w) || !::IsWindowVisible(w); });
        if (!closed) {  // the menu's owner ends its menu
            HWND owner = ::GetWindow(w, GW_OWNER);
            ::PostMessageA(owner ? owner : tree->Handle(), WM_CANCELMODE, 0, 0);
        }
    });
    // The test thread pumps messages meanwhile, so the click's notification reaches the tree and
    // the menu loop runs here, for at most 30000 ms.
    const bool done = pumpUntil([&] { return closed.load(); }, 30000);
    user.join();
    ASSERT_TRUE(done) << "a menu opened and Esc closed it: " << stuck;
    // Exactly one menu request, and it was for the clicked node, not the selected one.
    EXPECT_EQ(tree->menuNodes, std::vector<TTreeNode*>{clicked});
    EXPECT_EQ(tree->dragsBegun.load(), 0) << "a click, not a drag";
    EXPECT_EQ(tree->menusBuilt.load(), 1);
    std::vector<UINT> built;
    std::vector<std::string> verbs;
    for (auto& [id, verb] : tree->commands) {
        built.push_back(id);
        verbs.push_back(verb);
    }
    // The same ids in the same order show that the tracked popup is the one built for "Clicked".
    EXPECT_EQ(shown, built) << "the menu on screen is the one built for the clicked node";
    EXPECT_NE(std::find(verbs.begin(), verbs.end(), "delete"), verbs.end()) << "a folder's verbs";
    EXPECT_NE(std::find(verbs.begin(), verbs.end(), "copy"), verbs.end());
    EXPECT_TRUE(pathExists(fx.path("Clicked"))) << "nothing ran";
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(tree->MenuOrDragBusy());
}

// No base folder is set, so the tree's root is the desktop.
TEST_F(DragMenuTest, TheDesktopRootGetsNoMenu) {
    tree->SetOptions(kQuietTreeOptions);
    tree->Create(form.Handle(), {8, 8, 400, 380});
    // Pumps until the root node exists, because the tree fills as messages are handled.
    ASSERT_TRUE(pumpUntil([&] { return tree->RootNode() != nullptr; }));
    // Should a menu appear after all, take it away so the test ends.
    std::atomic<bool> done{false};
    std::thread guard([&] {
        HWND w = nullptr;
        // Ends either when the test is done or when a visible menu window appears, which it then
        // escapes.
        guitest::WaitFor([&] { return done || ((w = ::FindWindowA("#32768", nullptr)) && ::IsWindowVisible(w)); });
        if (!done && w) press(w, VK_ESCAPE);
    });
    tree->ShowShellContextMenu(tree->RootNode(), POINT{10, 10});
    done = true;
    guard.join();
    // The tree declined before building anything, and nothing is left marked busy.
    EXPECT_EQ(tree->menusBuilt, 0);
    EXPECT_FALSE(tree->MenuOrDragBusy());
}

class SendToTest : public DragMenuTest {
protected:
    // Writes into the real Send To folder, creating it if missing: four visible files, one hidden
    // file and a subfolder.
    void SetUp() override {
        DragMenuTest::SetUp();
        sendTo = SpecialFolderPath(nullptr, CSIDL_SENDTO);
        ASSERT_FALSE(sendTo.empty());
        ::SHCreateDirectoryExA(nullptr, sendTo.c_str(), nullptr);
        for (const char* name :
             {"Zulu Target.txt", "alpha.doc", "Mail Recipient.MAPIMail", "Archive.zip", "hidden.txt"}) {
            made.push_back(sendTo + "\\" + name);
            touch(made.back());
        }
        ::SetFileAttributesA((sendTo + "\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
        ::CreateDirectoryA((sendTo + "\\Sub").c_str(), nullptr);
    }
    // Attributes are reset before each file is deleted, then the subfolder is removed and the base
    // tears down the tree and form.
    void TearDown() override {
        for (auto& p : made) {
            ::SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileA(p.c_str());
        }
        removeTree(sendTo + "\\Sub");
        DragMenuTest::TearDown();
    }
    // CREATE_ALWAYS creates an empty file, or empties an existing one; the handle closes when f
    // goes out of scope.
    static void touch(const std::string& p) {
        ui::UniqueFile f(::CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    std::string sendTo;
    std::vector<std::string> made;
};

TEST_F(SendToTest, OwnSendToSubmenuWhereTheMenuHasNoMenu2) {
    fx.dir("Parcel");
    makeTree();
    tree->wrapMenu = true;      // Wine's menu answers IContextMenu2 and has no Send To submenu
    tree->recordSendTo = true;  // and its shell has no drop target for a plain file
    struct Seen {
        int count = 0;
        std::vector<UINT> ids;
        std::vector<ULONG_PTR> data;
        bool ownerDrawn = true;
        LRESULT charA = 0, charQ = 0, charZ = 0;
    } seen;
    std::thread user([&] {
        HWND w = waitForMenu();
        if (!w) return;
        HMENU m = menuOf(w);
        // The double appended the Send To popup last.
        int pos = ::GetMenuItemCount(m) - 1;  // the Send To submenu comes last
        HMENU sub = ::GetSubMenu(m, pos);
        selectPosition(w, m, pos);
        press(w, VK_RIGHT);
        HWND subWindow = waitForMenu(1);
        // Waits until the tree has replaced the placeholder with its entries.
        guitest::WaitFor([&] { return ::GetMenuItemCount(sub) > 1; });
        seen.count = ::GetMenuItemCount(sub);
        for (int i = 0; i < seen.count; ++i) {
            MENUITEMINFOA mii{};
            mii.cbSize = sizeof mii;
            mii.fMask = MIIM_ID | MIIM_DATA | MIIM_FTYPE;
            ::GetMenuItemInfoA(sub, static_cast<UINT>(i), TRUE, &mii);
            seen.ids.push_back(mii.wID);
            seen.data.push_back(mii.dwItemData);
            // True only if every entry is owner-drawn.
            seen.ownerDrawn = seen.ownerDrawn && (mii.fType & MFT_OWNERDRAW);
        }
        HWND owner = tree->Handle();
        auto menuChar = [&](char c) {
            // Asks the tree how it answers a typed character in the submenu. 'a' matches two
            // entries and selects position 1, the next after the highlight; 'q' matches none and
            // closes; 'z' matches one entry and runs position 3.
            return ::SendMessageA(owner, WM_MENUCHAR, MAKEWPARAM(c, MF_POPUP), reinterpret_cast<LPARAM>(sub));
        };
        seen.charA = menuChar('a');
        seen.charQ = menuChar('q');
        seen.charZ = menuChar('z');
        ::PostMessageA(subWindow ? subWindow : w, WM_CHAR, 'm', 1);  // "Mail Recipient": the only M
    });
    tree->ShowShellContextMenu(node("Parcel"), POINT{30, 30});
    user.join();

    ASSERT_NE(SendToEntries(), nullptr);
    std::vector<std::string> names;
    // The tree's entry list, filled when the submenu was opened.
    for (auto& e : *SendToEntries()) names.push_back(e.Name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"alpha.doc", "Archive.zip", "Mail Recipient.MAPIMail", "Zulu Target.txt"}))
        << "sorted, without hidden files and subfolders";
    EXPECT_EQ(seen.count, 4);
    // Ids count from 1 and item data counts from 0, in the sorted order of the entries.
    EXPECT_EQ(seen.ids, (std::vector<UINT>{1, 2, 3, 4}));
    EXPECT_EQ(seen.data, (std::vector<ULONG_PTR>{0, 1, 2, 3}));
    EXPECT_TRUE(seen.ownerDrawn);
    EXPECT_EQ(seen.charA, MAKELRESULT(1, MNC_SELECT)) << "two start with A: the next after the highlight";
    EXPECT_EQ(seen.charQ, MAKELRESULT(0, MNC_CLOSE));
    EXPECT_EQ(seen.charZ, MAKELRESULT(3, MNC_EXECUTE));
    EXPECT_EQ(tree->sentTo, (std::vector<std::string>{"Mail Recipient.MAPIMail"}));
    EXPECT_EQ(tree->sentPaths, (std::vector<std::string>{fx.path("Parcel")})) << "the node's item was dropped";
    // The caption drops the last extension only: "a.b.c" becomes "a.b", and a name without a dot
    // is unchanged.
    for (auto [name, caption] :
         {std::pair{"Zulu Target.txt", "Zulu Target"}, std::pair{"a.b.c", "a.b"}, std::pair{"plain", "plain"}})
        EXPECT_EQ(SendToCaption(name), caption);
}

// Forwards to the real data object and counts how often a target asked it.
struct CountingData : TPTComObject<CountingData, IDataObject> {
    explicit CountingData(ComPtr<IDataObject> wrapped) : real(std::move(wrapped)) {}
    ComPtr<IDataObject> real;
    int asked = 0;
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* m) override {
        ++asked;
        return real->GetData(f, m);
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* f, STGMEDIUM* m) override { return real->GetDataHere(f, m); }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override {
        ++asked;
        return real->QueryGetData(f);
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* i, FORMATETC* o) override {
        return real->GetCanonicalFormatEtc(i, o);
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* f, STGMEDIUM* m, BOOL r) override { return real->SetData(f, m, r); }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD d, IEnumFORMATETC** e) override {
        ++asked;
        return real->EnumFormatEtc(d, e);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* f, DWORD a, IAdviseSink* s, DWORD* c) override {
        return real->DAdvise(f, a, s, c);
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD c) override { return real->DUnadvise(c); }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** e) override { return real->EnumDAdvise(e); }
};

TEST_F(SendToTest, SimulatedDropReachesTheSendToItemsOwnTarget) {
    fx.dir("Parcel\\Content");
    makeTree();
    // Wine's folder target carries nothing out (see the drag test); what can
    // be seen is that the real Send To item's target was handed our data.
    ComPtr<CountingData> data(new CountingData(new TDataObject_shtv(tree.get(), node("Parcel"))));
    // "Sub" is the subfolder in the Send To folder. Its own drop target is asked, and reading the
    // data is what can be observed here.
    tree->DropOnSendTo("Sub", data.Get());
    EXPECT_GT(data->asked, 0) << "the Send To item's drop target read the dropped item";
    EXPECT_TRUE(pathExists(fx.path("Parcel\\Content"))) << "a copy leaves the source alone";
    // A name with no Send To entry throws EOleSysError.
    EXPECT_THROW(tree->DropOnSendTo("no such entry", data.Get()), EOleSysError);
}

}  // namespace
