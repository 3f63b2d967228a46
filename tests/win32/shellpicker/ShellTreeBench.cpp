// Timing of the shell tree against the raw shell enumeration, measured in the
// same run: expanding a folder with many subfolders, refreshing it after one
// folder was added outside, and selecting a folder 30 levels deep.
//   shellpicker_tree_bench.exe [folders=10000] [rounds=5]
#include "ShellFixture.h"
#include "shellpicker/UPTShellControls.h"
#include "tests/win32/support/Bench.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/Guards.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace shellpicker;
using namespace shellpicker::test;
using Clock = std::chrono::steady_clock;
using bench::median;

namespace {

// Converts any clock duration to fractional milliseconds, so timings under one millisecond keep
// their fraction.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Times exactly one call of f on the steady clock; whatever f returns is dropped, so callers that
// need a result store it through a capture (see seen in main).
template <class F>
double timeIt(F&& f) {
    auto t0 = Clock::now();
    f();
    return ms(Clock::now() - t0);
}

// Enumerates the folder and asks each item's attributes: what the tree has to do
// at least; with `names`, also the name the tree shows.
size_t rawEnumeration(IShellFolder* folder, bool names = false) {
    ComPtr<IEnumIDList> e;
    OleCheck(folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, e.GetAddressOf()));
    size_t n = 0;
    // Next gives S_OK while items remain and S_FALSE at the end; the loop stops on the first other
    // result. raw is reset so each step hands Next an empty slot.
    for (LPITEMIDLIST raw = nullptr; e->Next(1, &raw, nullptr) == S_OK; raw = nullptr) {
        // Owning the item here releases its id list at the end of each iteration.
        UniqueIdList item(raw);
        // attrs is in/out: on entry it names the attributes asked for, on return it holds the
        // answer, so it is set again for every item.
        SFGAOF attrs = kItemAttributeMask;
        LPCITEMIDLIST items[] = {item.get()};
        OleCheck(folder->GetAttributesOf(1, items, &attrs));
        if (names) {
            STRRET name{};
            OleCheck(folder->GetDisplayNameOf(item.get(), SHGDN_INFOLDER, &name));
            // Only a STRRET_WSTR answer carries memory the caller must free; the other STRRET
            // kinds hold the name inside the struct.
            if (name.uType == STRRET_WSTR) ::CoTaskMemFree(name.pOleStr);
        }
        ++n;
    }
    return n;
}

// All the shell calls an expansion cannot do without: bind the folder from its parent,
// enumerate it, and ask each item's attributes and the name the tree shows.
size_t shellWork(IShellFolder* parent, LPCITEMIDLIST relative) {
    // Binding from the parent with the relative list counts the bind the tree pays on expansion;
    // the raw run in main binds Big once, outside the timing.
    ComPtr<IShellFolder> folder;
    OleCheck(
        parent->BindToObject(relative, nullptr, IID_IShellFolder, reinterpret_cast<void**>(folder.GetAddressOf())));
    return rawEnumeration(folder.Get(), true);
}

// What the control alone costs: the same names inserted under a collapsed item of a
// bare tree-view, and that item expanded (Wine lays out every child as it expands).
double bareControlExpand(HWND parent, int folders) {
    // Same 400 by 600 size and same parent form as the shell tree in main, so the two expansions
    // lay out comparable windows.
    HWND tree = ::CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
                                  WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0, 400,
                                  600, parent, nullptr, nullptr, nullptr);
    if (!tree) throw std::runtime_error("no tree-view");
    // Each round creates its own tree-view; this destroys it on every exit from the function, the
    // throwing one included.
    ui::ScopeExit destroy([tree]() noexcept { ::DestroyWindow(tree); });
    TVINSERTSTRUCTA ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_CHILDREN;
    ins.item.pszText = const_cast<char*>("Big");
    // cChildren 1 gives "Big" a button, so TVE_EXPAND below has an item it can expand.
    ins.item.cChildren = 1;
    auto big = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
    ins.hParent = big;
    ins.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // I_IMAGECALLBACK makes the control ask its parent for each icon only when the item is drawn,
    // so no image list work is done during insertion.
    ins.item.iImage = ins.item.iSelectedImage = I_IMAGECALLBACK;
    for (int i = 0; i < folders; ++i) {
        // Same names main creates on disk: 100000 + i keeps every name at six digits, e.g. i = 42
        // gives "f100042", so text order equals creation order.
        std::string name = "f" + std::to_string(100000 + i);
        // TVM_INSERTITEMA copies the text during the call, so pointing at the loop-local string is
        // enough.
        ins.item.pszText = name.data();
        ::SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins));
    }
    // Only the expansion is timed; inserting the children above is not.
    return timeIt([&] { TreeView_Expand(tree, big, TVE_EXPAND); });
}

// Linear scan of the direct children by shown text; gives the first match or null, and with 10000
// children each call costs a full pass in the worst case.
TTreeNode* childNamed(TTreeNode* n, const std::string& name) {
    for (TTreeNode* c = n->GetFirstChild(); c; c = c->GetNextSibling())
        if (c->Text() == name) return c;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // Positional arguments read with atoi: folder count first, then rounds; each defaults when
    // absent.
    int folders = argc > 1 ? std::atoi(argv[1]) : 10000;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    // Declared before the try block, so it is destroyed after everything created inside it.
    ShellControlsUnit unit;
    ui::Application().Initialize();
    try {
        TempFolder fx("bench");
        std::string big = fx.dir("Big");
        // Results of CreateDirectoryA are not checked here; a shortfall surfaces in the "expansion
        // lost folders" check in the loop.
        for (int i = 0; i < folders; ++i)
            ::CreateDirectoryA((big + "\\f" + std::to_string(100000 + i)).c_str(), nullptr);
        std::string deep = "Deep";
        // "Deep" plus d1 to d29 makes 30 levels below the base folder, the path selected at the
        // end of each round.
        for (int i = 1; i <= 29; ++i) deep += "\\d" + std::to_string(i);
        fx.dir(deep);

        ui::Form form;
        form.Create({.Caption = "bench", .Left = 0, .Top = 0, .ClientWidth = 400, .ClientHeight = 600});
        form.Show();
        TPTShellTree tree;
        tree.Create(form.Handle(), {0, 0, 400, 600});
        tree.BaseFolder().SetPath(fx.path());

        ComPtr<IShellFolder> bigFolder, baseFolder;
        auto bigList = parse(big);
        OleCheck(BindToFolder(bigList.get(), bigFolder));
        auto baseList = parse(fx.path());
        OleCheck(BindToFolder(baseList.get(), baseFolder));
        // ILFindLastID points into bigList, so the last id is cloned into a list the benchmark
        // owns independently.
        UniqueIdList bigRelative(ILClone(ILFindLastID(bigList.get())));

        // Each vector gets one sample per round; medians are taken after the loop.
        std::vector<double> raw, shell, expand, painted, refresh, rawAfter, select, fillPart, bare;
        Clock::time_point fillStart;
        double lastFill = 0;
        // The fill events bracket the tree's reading of a folder; lastFill keeps the length of the
        // most recent fill, which right after the expansion is Big's.
        tree.OnFillStart = [&](TPTCustomShellTree*) { fillStart = Clock::now(); };
        tree.OnFillComplete = [&](TPTCustomShellTree*) { lastFill = ms(Clock::now() - fillStart); };
        size_t seen = 0;
        for (int r = 0; r < rounds; ++r) {
            // seen is the folder count the shell reports; it is checked against the second path
            // and printed at the end.
            raw.push_back(timeIt([&] { seen = rawEnumeration(bigFolder.Get()); }));
            shell.push_back(timeIt([&] {
                // The two paths must see the same number of folders, otherwise the comparison is
                // meaningless and the run aborts.
                if (shellWork(baseFolder.Get(), bigRelative.get()) != seen)
                    throw std::runtime_error("shell work differs");
            }));
            // Fill before each round so the expansion timed below starts again from the tree's
            // fresh state.
            tree.Fill();
            TTreeNode* node = childNamed(tree.RootNode(), "Big");
            expand.push_back(timeIt([&] { node->Expand(false); }));
            // The first screen of children painted, icons and all.
            painted.push_back(expand.back() + timeIt([&] { ::UpdateWindow(tree.Handle()); }));
            fillPart.push_back(lastFill);
            // Big holds only the created folders, so the count must match exactly.
            if (node->Count() != folders) throw std::runtime_error("expansion lost folders");
            bare.push_back(bareControlExpand(form.Handle(), folders));

            // One folder is added after the expansion, giving the refresh exactly one outside
            // change to find; rawAfter times the enumeration with that extra entry for a fair
            // ratio.
            std::string added = big + "\\added";
            ::CreateDirectoryA(added.c_str(), nullptr);
            rawAfter.push_back(timeIt([&] { rawEnumeration(bigFolder.Get()); }));
            refresh.push_back(timeIt([&] { tree.Refresh(); }));
            if (childNamed(tree.RootNode(), "Big")->Count() != folders + 1)
                throw std::runtime_error("refresh missed the folder");
            ::RemoveDirectoryA(added.c_str());

            // Fill again so the 30-level walk starts from a freshly filled tree instead of the
            // expanded Big.
            tree.Fill();
            auto target = parse(fx.path(deep));
            select.push_back(timeIt([&] { tree.SelectIdList(target.get()); }));
            if (tree.SelectedPath() != fx.path(deep)) throw std::runtime_error("deep selection failed");
        }
        // Ratios printed below divide tree time by raw time, e.g. 120 ms against 40 ms prints
        // 3.00x.
        double rawMs = median(raw), expandMs = median(expand), rawAfterMs = median(rawAfter),
               refreshMs = median(refresh), selectMs = median(select);
        std::printf("folders %d (raw enumeration saw %zu), medians of %d rounds\n", folders, seen, rounds);
        std::printf("expand   %8.1f ms  raw IEnumIDList+GetAttributesOf %8.1f ms  ratio %.2fx\n", expandMs, rawMs,
                    expandMs / rawMs);
        std::printf("         all shell calls (bind, enumerate, attributes, names) %8.1f ms  ratio %.2fx\n",
                    median(shell), expandMs / median(shell));
        std::printf("  until painted %8.1f ms (icons of the children shown)\n", median(painted));
        std::printf("  of which reading the folder into nodes %8.1f ms\n", median(fillPart));
        std::printf("  a bare tree-view expanding as many children %8.1f ms (%.2fx raw)\n", median(bare),
                    median(bare) / rawMs);
        std::printf("refresh  %8.1f ms  raw IEnumIDList+GetAttributesOf %8.1f ms  ratio %.2fx\n", refreshMs, rawAfterMs,
                    refreshMs / rawAfterMs);
        std::printf("select 30 levels deep: %.1f ms\n", selectMs);
        // The tree is destroyed before the form that parents it.
        tree.Destroy();
        form.Destroy();
    } catch (const std::exception& e) {
        // Any check above that throws ends the run here with exit code 1.
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
