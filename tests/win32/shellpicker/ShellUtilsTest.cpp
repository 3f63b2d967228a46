/*
 * Tests for the shell-picker helpers, run against the real shell and real folders made by
 * TempFolder. They cover process facts and resource strings, ID-list comparison and binding,
 * STRRET conversion, and the system image list and its icon indexes. They also cover string
 * formatting, OLE errors, the folder-sorted PIDL list, the change and streaming rules of
 * TPTShellLocator, and verb lookup on a context menu. One ShellControlsUnit is shared by every
 * test in the suite, and several tests check their results by drawing pixels.
 */
#include "common/error.h"
#include "ShellFixture.h"
#include "shellpicker/UPTShellStrings.h"

#include <gtest/gtest.h>

#include <vector>

#include <functional>

using namespace shellpicker;
using namespace shellpicker::test;

namespace {
// A zero cb is the ID-list terminator, so a pointer to this one USHORT is an ID list with no
// items, which the tests use for the desktop.
const USHORT kEmpty = 0;
LPCITEMIDLIST emptyList() { return reinterpret_cast<LPCITEMIDLIST>(&kEmpty); }

// The fixture creates the ShellControlsUnit before the first test of the suite and deletes it
// after the last, so every test runs with one shared instance.
class ShellUtils : public ::testing::Test {
protected:
    static void SetUpTestSuite() { unit_ = new ShellControlsUnit; }
    static void TearDownTestSuite() { delete unit_; }
    static ShellControlsUnit* unit_;
};
ShellControlsUnit* ShellUtils::unit_ = nullptr;
}  // namespace

TEST_F(ShellUtils, ProcessFactsAndStringTable) {
    EXPECT_EQ(OsVersion().dwOSVersionInfoSize, 148u);
    EXPECT_TRUE(IsWindowsNT());
    EXPECT_GE(ComctlVersion().ms >> 16, 4u) << "comctl32 version read from its resource";
    EXPECT_NE(ShellControlsUnit::ClipboardFormat(), 0u);
    EXPECT_EQ(LoadStr(IDS_PT_NEWFOLDER), "New Folder");
    EXPECT_EQ(LoadStr(IDS_PT_CANTCREATEFOLDER), "Unable to create the folder '%2'\n\n%1");
    EXPECT_EQ(LoadStr(IDS_PT_KEY_RENAME), "F2");
}

// Results of -1 here mean "different", not an order: a null or empty list compares as -1 against a
// non-empty one whichever side it is on.
TEST_F(ShellUtils, CompareIdListsEdgeCasesAndRealFolders) {
    TempFolder t("cmp");
    t.dir("a");
    t.dir("b");
    // a and a2 are parsed separately from the same path, so they are two allocations, and a 0
    // result must come from comparing their contents.
    auto a = parse(t.path("a")), a2 = parse(t.path("a")), b = parse(t.path("b"));
    EXPECT_EQ(CompareIdLists(nullptr, nullptr), 0);
    EXPECT_EQ(CompareIdLists(nullptr, a.get()), -1);
    EXPECT_EQ(CompareIdLists(a.get(), nullptr), -1);
    EXPECT_EQ(CompareIdLists(emptyList(), emptyList()), 0);
    EXPECT_EQ(CompareIdLists(emptyList(), a.get()), -1);
    EXPECT_EQ(CompareIdLists(a.get(), emptyList()), -1) << "empty vs non-empty is -1 in both orders";
    EXPECT_EQ(CompareIdLists(a.get(), a2.get()), 0);
    EXPECT_LT(CompareIdLists(a.get(), b.get()), 0);
    EXPECT_GT(CompareIdLists(b.get(), a.get()), 0);
}

TEST_F(ShellUtils, PathsBindingAndNames) {
    TempFolder t("paths");
    t.dir("Sub\\Deep");
    auto deep = parse(t.path("Sub\\Deep"));
    EXPECT_EQ(IdListToPath(deep.get()), t.path("Sub\\Deep"));
    EXPECT_EQ(IdListToPath(nullptr), SpecialFolderPath(nullptr, CSIDL_DESKTOP)) << "no list means the desktop";
    UniqueIdList none;
    // A path that does not exist fails to parse and must leave the output list empty, not half
    // filled.
    EXPECT_TRUE(FAILED(PathToIdList(t.path("missing"), none)));
    EXPECT_FALSE(none);

    ComPtr<IShellFolder> parent;
    UniqueIdList parentList, last;
    // BindToParent splits a full list into three parts: the parent folder object, the parent's own
    // full list, and the last item relative to that parent, which is why the count below is 1.
    ASSERT_EQ(BindToParent(deep.get(), parent, parentList, last), S_OK);
    EXPECT_EQ(IdListToPath(parentList.get()), t.path("Sub"));
    EXPECT_EQ(IdListCount(last.get()), 1u);
    // The same relative item gives just "Deep" in the folder, or the full path when asked for
    // parsing.
    EXPECT_EQ(DisplayNameOf(parent.Get(), last.get(), DisplayNameKind::InFolder), "Deep");
    EXPECT_EQ(DisplayNameOf(parent.Get(), last.get(), DisplayNameKind::ForParsing), t.path("Sub\\Deep"));
    EXPECT_EQ(RootDisplayName(deep.get()), "Deep");
    EXPECT_FALSE(RootDisplayName(nullptr).empty()) << "the desktop's own name";

    // The desktop (no items) stands in as its file-system folder.
    ASSERT_EQ(BindToParent(emptyList(), parent, parentList, last), S_OK);
    // Even with no items to split off, a relative last item comes back.
    EXPECT_GE(IdListCount(last.get()), 1u);

    ComPtr<IShellFolder> folder;
    // A null list binds to the desktop itself, and a real list binds to its folder.
    EXPECT_EQ(BindToFolder(nullptr, folder), S_OK);
    EXPECT_EQ(BindToFolder(deep.get(), folder), S_OK);
    EXPECT_TRUE(folder);

    UniqueIdList drives;
    // drives.put() hands the out-parameter of SHGetSpecialFolderLocation to the owning wrapper, so
    // the list is freed with it.
    ASSERT_EQ(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, drives.put()), S_OK);
    // SpecialFolderOf maps a list back to the CSIDL it came from.
    EXPECT_EQ(SpecialFolderOf(drives.get()), CSIDL_DRIVES);
    EXPECT_EQ(SpecialFolderOf(deep.get()), 50);
    EXPECT_FALSE(SpecialFolderPath(nullptr, CSIDL_PERSONAL | 0x8000).empty()) << "flags above 0x7F are masked";
}

TEST_F(ShellUtils, StrRetKindsAndIcons) {
    STRRET sr{};
    sr.uType = STRRET_CSTR;
    lstrcpyA(sr.cStr, "plain");
    EXPECT_EQ(StrRetToString(sr, nullptr), "plain");
    sr.uType = STRRET_WSTR;
    // STRRET_WSTR text must come from the COM task allocator.
    sr.pOleStr = static_cast<LPWSTR>(::CoTaskMemAlloc(8 * sizeof(wchar_t)));
    lstrcpyW(sr.pOleStr, L"wide");
    EXPECT_EQ(StrRetToString(sr, nullptr), "wide");
    // With STRRET_OFFSET the text lives inside the item itself, uOffset bytes from its start, and
    // here that is where the characters of "name" were placed.
    BYTE item[16] = {10, 0, 0, 0, 'n', 'a', 'm', 'e', 0, 0, 0, 0};
    sr.uType = STRRET_OFFSET;
    sr.uOffset = 4;
    EXPECT_EQ(StrRetToString(sr, reinterpret_cast<LPCITEMIDLIST>(item)), "name");

    TempFolder t("icons");
    auto d = parse(t.dir("d"));
    HIMAGELIST small = SysImageList(0);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(SysImageList(0), small) << "one shared system list";
    int cx = 0, cy = 0;
    ImageList_GetIconSize(small, &cx, &cy);
    // The small system list holds 16-pixel icons.
    EXPECT_EQ(cx, 16);
    // The folder's index has to be a valid slot in the shared small list: at least 0 and below its
    // image count.
    int icon = SysIconIndex(d.get(), SHGFI_SMALLICON);
    EXPECT_GE(icon, 0);
    EXPECT_LT(icon, ImageList_GetImageCount(small));
}

namespace {
// The 16 x 16 pixels an image list or an icon draws on white.
std::vector<COLORREF> Pixels(const std::function<void(HDC)>& draw) {
    // The screen DC is needed only as the model for the compatible DC and bitmap, so it is
    // released as soon as both exist.
    HDC screen = ::GetDC(nullptr);
    ui::UniqueDc dc(::CreateCompatibleDC(screen));
    ui::UniqueGdiObject bmp(::CreateCompatibleBitmap(screen, 16, 16));
    ::ReleaseDC(nullptr, screen);
    // The old bitmap is kept so it can be put back before bmp is deleted, because GDI cannot
    // delete a bitmap still selected into a DC.
    HGDIOBJ old = ::SelectObject(dc.get(), bmp.get());
    RECT r{0, 0, 16, 16};
    ::FillRect(dc.get(), &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    draw(dc.get());
    // Pixels are stored row by row, so pixel (x, y) sits at index y * 16 + x.
    std::vector<COLORREF> out;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) out.push_back(::GetPixel(dc.get(), x, y));
    ::SelectObject(dc.get(), old);
    return out;
}
// Pixels that differ by more than blending rounds off.
int Distinct(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    int n = 0;
    // Only the shorter length is compared. A pixel counts once if any channel differs by more than
    // 16: (255,255,255) against (240,255,255) differs by 15 and is not counted, while against
    // (230,255,255) it differs by 25 and is.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += std::abs(GetRValue(a[i]) - GetRValue(b[i])) > 16 || std::abs(GetGValue(a[i]) - GetGValue(b[i])) > 16 ||
             std::abs(GetBValue(a[i]) - GetBValue(b[i])) > 16;
    return n;
}
}  // namespace

TEST_F(ShellUtils, OverlayFixUpKeepsTheShellsIconIndexes) {
    HIMAGELIST small = SysImageList(0);  // runs the fix-up once
    ASSERT_NE(small, nullptr);
    // Every image list of the shell holds the same number of pictures.
    using GetImageList = HRESULT(WINAPI*)(int, REFIID, void**);
    // The interface identifier handed to the shell export, and the pointer returned for it is then
    // used as an HIMAGELIST.
    static constexpr GUID kIImageList = {0x46eb5926, 0x582e, 0x4017, {0x9f, 0xdf, 0xe8, 0x99, 0x8d, 0xaa, 0x09, 0x50}};
    // The export is looked up by ordinal in the already loaded shell32 and cast to the
    // GetImageList signature.
    auto get = reinterpret_cast<GetImageList>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("shell32.dll"), MAKEINTRESOURCEA(727))));
    ASSERT_TRUE(get);
    // A size the shell cannot supply is skipped, not failed, so only lists that exist are
    // compared.
    for (int which = 0; which <= 4; ++which) {
        IUnknown* list = nullptr;
        if (FAILED(get(which, kIImageList, reinterpret_cast<void**>(&list))) || !list) continue;
        EXPECT_EQ(ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(list)), ImageList_GetImageCount(small))
            << "image list " << which;
        list->Release();
    }
    // The index the tree uses draws the shell's own picture of the folder.
    for (int csidl : {CSIDL_DRIVES, CSIDL_PERSONAL, CSIDL_DESKTOP}) {
        // Labels any failure inside the loop with the CSIDL it happened for.
        SCOPED_TRACE(csidl);
        UniqueIdList item;
        ASSERT_EQ(::SHGetSpecialFolderLocation(nullptr, csidl, item.put()), S_OK);
        const int index = SysIconIndex(item.get(), SHGFI_SMALLICON);
        SHFILEINFOA sfi{};
        // SHGFI_PIDL makes SHGetFileInfoA read its first argument as an ID list, not as a path
        // string.
        ASSERT_TRUE(::SHGetFileInfoA(reinterpret_cast<LPCSTR>(item.get()), 0, &sfi, sizeof sfi,
                                     SHGFI_PIDL | SHGFI_ICON | SHGFI_SMALLICON));
        auto own = Pixels([&](HDC dc) { ::DrawIconEx(dc, 0, 0, sfi.hIcon, 16, 16, 0, nullptr, DI_NORMAL); });
        ::DestroyIcon(sfi.hIcon);
        auto listed = Pixels([&](HDC dc) { ImageList_Draw(small, index, dc, 0, 0, ILD_NORMAL); });
        // At most 4 of the 256 pixels may differ, so the tree's index must show the same picture
        // the shell gives for the item.
        EXPECT_LE(Distinct(listed, own), 4);
    }
}

TEST_F(ShellUtils, TrailingDelimiterAndFormatStrPos) {
    // An empty string gets no delimiter; a missing one is added and one already present is not
    // doubled.
    EXPECT_EQ(IncludeTrailingDelimiter("", '\\'), "");
    EXPECT_EQ(IncludeTrailingDelimiter("C:", '\\'), "C:\\");
    EXPECT_EQ(IncludeTrailingDelimiter("C:\\", '\\'), "C:\\");

    // %1 and %2 are positional, and the line breaks of the resource text come back as CRLF pairs.
    EXPECT_EQ(FormatStrPos(LoadStr(IDS_PT_CANTCREATEFOLDER), {"Access denied.", "New Folder"}),
              "Unable to create the folder 'New Folder'\r\n\r\nAccess denied.");
    // One argument may be used twice and out of order.
    EXPECT_EQ(FormatStrPos("%2-%1-%2", {"a", "b"}), "b-a-b");
    EXPECT_EQ(FormatStrPos("", {"a"}), "");
    // Fifty-one strings must throw, while fifty are accepted and %50 reaches the last of them.
    std::vector<std::string> many(51, "x");
    try {
        FormatStrPos("%1", many);
        // Reached only if the call above did not throw.
        ADD_FAILURE() << "51 strings accepted";
    } catch (const karvelo::Error& e) {
        EXPECT_STREQ(e.what(), "FormatStrPos: Too many substitution strings");
    }
    EXPECT_EQ(FormatStrPos("%50", std::vector<std::string>(50, "y")), "y");
}

TEST_F(ShellUtils, OleErrorsAndRevalidation) {
    // A code with no system message text falls back to "OLE error" followed by the code in
    // lowercase hex.
    EXPECT_STREQ(EOleSysError(static_cast<HRESULT>(0xA0001234)).what(), "OLE error a0001234");
    EXPECT_EQ(std::string(EOleSysError(E_OUTOFMEMORY).what()), SysErrorMessage(E_OUTOFMEMORY));
    // OleCheck throws only for failure codes; S_FALSE is a success code and passes.
    EXPECT_THROW(OleCheck(E_FAIL), EOleSysError);
    EXPECT_NO_THROW(OleCheck(S_FALSE));
    EXPECT_NO_THROW(RevalidateDrives());
    EXPECT_FALSE(DriveIsConnectedShare('C')) << "a local drive is no connected share";
}

TEST_F(ShellUtils, PidlListComparesThroughTheFolder) {
    TempFolder t("pidl");
    // The mixed case makes plain byte order (Bravo, Charlie, alpha) differ from the folder's own
    // order (alpha, Bravo, Charlie), so the check below shows the list sorts through the folder.
    for (const char* n : {"Charlie", "alpha", "Bravo"}) t.dir(n);
    ComPtr<IShellFolder> folder;
    auto root = parse(t.path());
    ASSERT_EQ(BindToFolder(root.get(), folder), S_OK);
    ComPtr<IEnumIDList> e;
    ASSERT_EQ(folder->EnumObjects(nullptr, SHCONTF_FOLDERS, &e), S_OK);
    TPTPidlList l;
    // The list is marked as owning the items before the enumerated items are handed to it.
    l.SetOwned(true);
    l.SetFolder(folder.Get());
    // Items are taken one at a time until Next stops returning S_OK.
    for (LPITEMIDLIST item; e->Next(1, &item, nullptr) == S_OK;) l.AddPidl(item, nullptr);
    // Sorting is switched on only after all three items are in.
    l.SetSorted(true);
    ASSERT_EQ(l.Count(), 3);
    std::vector<std::string> names;
    for (int i = 0; i < l.Count(); ++i)
        names.push_back(DisplayNameOf(folder.Get(), l.Pidl(i), DisplayNameKind::InFolder));
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Bravo", "Charlie"})) << "the folder's own name order";
    auto bravo = parse(t.path("Bravo"));
    // The item searched for is the last item of a freshly parsed list, a different allocation from
    // the stored one, so the lookup must compare through the folder and not by pointer.
    EXPECT_EQ(l.IndexOfPidl(reinterpret_cast<LPCITEMIDLIST>(core::idListLastItem(bytes(bravo.get())))), 1);
}

TEST_F(ShellUtils, LocatorChangeRules) {
    TempFolder t("loc");
    auto a = parse(t.dir("a")), b = parse(t.dir("b"));
    TPTShellLocator loc;
    int changes = 0;
    loc.OnChange = [&] { ++changes; };
    // The locator starts with no list, so setting the empty list changes nothing.
    loc.SetIdList(emptyList());
    EXPECT_EQ(changes, 0) << "empty over none with kind 0 is no change";
    EXPECT_EQ(loc.IdList(), nullptr) << "the empty list is stored as none";
    loc.SetIdList(a.get());
    EXPECT_EQ(changes, 1);
    loc.SetIdList(a.get());
    EXPECT_EQ(changes, 1) << "the same folder again";
    loc.SetIdList(b.get());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(loc.Path(), t.path("b"));
    // Clear counts as a change, as does a SetPath whose path does not parse, because the location
    // goes from a folder to none.
    loc.Clear();
    EXPECT_EQ(changes, 3);
    loc.SetPath(t.path("a"));
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(CompareIdLists(loc.IdList(), a.get()), 0);
    loc.SetPath(t.path("nowhere"));
    EXPECT_EQ(loc.IdList(), nullptr);
    EXPECT_EQ(changes, 5);

    TPTShellLocator other;
    other.SetIdList(a.get());
    // Assign copies another locator's location and follows the same change rule: a copy equal to
    // the current one fires nothing, and a null source clears.
    loc.Assign(&other);
    EXPECT_EQ(changes, 6);
    loc.Assign(&other);
    EXPECT_EQ(changes, 6) << "assigning the same location is no change";
    loc.Assign(nullptr);
    EXPECT_EQ(changes, 7);
    EXPECT_EQ(loc.IdList(), nullptr);
}

TEST_F(ShellUtils, LocatorStreamsPidl) {
    TempFolder t("stream");
    auto a = parse(t.dir("a"));
    TPTShellLocator loc;
    EXPECT_FALSE(loc.WriteData().has_value()) << "kind 0 with no list is not written";
    loc.SetIdList(a.get());
    auto data = loc.WriteData();
    ASSERT_TRUE(data.has_value());
    // The record is a kind byte (0 here) plus four more bytes ahead of the list bytes, so a
    // 20-byte list gives 25 bytes.
    EXPECT_EQ((*data)[0], 0);
    EXPECT_EQ(data->size(), 5 + IdListSize(a.get()));
    TPTShellLocator back;
    // Reading the record back gives the same folder and a locator that SameAs reports equal.
    back.ReadData(data->data(), data->size());
    EXPECT_EQ(back.Path(), t.path("a"));
    EXPECT_TRUE(back.SameAs(loc));

    const BYTE zero[] = {0, 0, 0, 0, 0};
    // A record of zeros reads as special folder 0 with the empty list, not as a kind-0 record with
    // no list.
    back.ReadData(zero, sizeof zero);
    EXPECT_EQ(back.GetKind(), TPTShellLocator::ptlkSpecialFolder);
    EXPECT_EQ(back.SpecialFolder(), 0);
    EXPECT_EQ(CompareIdLists(back.IdList(), emptyList()), 0) << "size 0 is the desktop";
    auto again = back.WriteData();
    // Written again, that location takes the two-byte special-folder form.
    EXPECT_EQ(*again, (std::vector<BYTE>{1, 0}));
}

TEST_F(ShellUtils, VerbLookupIgnoresCaseAndUnknownVerbsRunNothing) {
    TempFolder t("verb");
    auto v = parse(t.dir("victim"));
    ComPtr<IShellFolder> parent;
    UniqueIdList parentList, last;
    ASSERT_EQ(BindToParent(v.get(), parent, parentList, last), S_OK);
    ComPtr<IContextMenu> menu;
    LPCITEMIDLIST items[] = {last.get()};
    // The context menu is asked of the parent folder for the one relative item, as the shell
    // expects.
    ASSERT_EQ(parent->GetUIObjectOf(nullptr, 1, items, IID_IContextMenu, nullptr,
                                    reinterpret_cast<void**>(menu.GetAddressOf())),
              S_OK);
    auto lower = VerbToCommand(menu.Get(), "delete");
    auto upper = VerbToCommand(menu.Get(), "DELETE");
    ASSERT_TRUE(lower.has_value());
    // Verb lookup ignores case: "delete" and "DELETE" give the same command.
    EXPECT_EQ(lower, upper);
    EXPECT_FALSE(VerbToCommand(menu.Get(), "no-such-verb").has_value());
    // An unknown verb runs nothing and gives S_FALSE, and the folder still existing afterwards
    // shows that no deletion ran.
    EXPECT_EQ(InvokeMenuCommand(nullptr, menu.Get(), std::string("no-such-verb")), S_FALSE);
    EXPECT_NE(::GetFileAttributesA(t.path("victim").c_str()), INVALID_FILE_ATTRIBUTES);
}
