/*
 * Checks the ui layer's owning wrappers and helpers against live Win32 objects: kernel, file,
 * menu, GDI and device-context handles, STGMEDIUM ownership, scope guards, error text, code-page
 * conversion and the mapping of an in-flight exception to an HRESULT. Each test creates a real
 * object, hands it to a wrapper and lets the wrapper's scope end. It then asks the system whether
 * the object was closed, kept or restored. The last test calls the application's top-level handler
 * with an abort and with no exception, and passes only if neither call waits on a message box.
 */
#include "ui/Application.h"
#include "ui/Guards.h"
#include "ui/UniqueHandle.h"
#include "ui/Win32.h"

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <string>

using namespace ui;

TEST(UniqueHandle, ClosesKernelHandleAndKeepsSentinelsApart) {
    HANDLE raw = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(raw, nullptr);
    {
        // The move leaves h empty and moved holding the same raw value, so the close at the end of
        // this scope comes from moved; GetHandleInformation on the stale value then fails.
        UniqueKernelHandle h(raw);
        EXPECT_TRUE(h);
        UniqueKernelHandle moved(std::move(h));
        EXPECT_FALSE(h);
        EXPECT_EQ(moved.get(), raw);
    }
    DWORD flags = 0;
    EXPECT_FALSE(::GetHandleInformation(raw, &flags)) << "event should be closed";

    // A default UniqueFile holds INVALID_HANDLE_VALUE, the value CreateFile returns on failure,
    // rather than null, and still tests false.
    UniqueFile none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.get(), INVALID_HANDLE_VALUE);
}

TEST(UniqueHandle, FileHandleOpensAndClosesSoFileCanBeDeleted) {
    char tmp[MAX_PATH];
    ASSERT_TRUE(::GetTempPathA(MAX_PATH, tmp));
    std::string path = std::string(tmp) + "karvelo_handle_test.bin";
    {
        // Share mode 0 gives this handle exclusive access, which is what makes DeleteFileA fail
        // while it is open; once the wrapper closes it, the same call succeeds.
        UniqueFile f(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(f);
        EXPECT_FALSE(::DeleteFileA(path.c_str())) << "open without sharing must block deletion";
    }
    EXPECT_TRUE(::DeleteFileA(path.c_str()));
}

TEST(UniqueHandle, ReleasedMenuSurvivesItsOwner) {
    HMENU raw;
    {
        UniqueMenu m(::CreatePopupMenu());
        // release() hands the menu back and empties the wrapper, so its destructor destroys
        // nothing and the test destroys the menu itself.
        raw = m.release();
    }
    EXPECT_TRUE(::IsMenu(raw));
    ::DestroyMenu(raw);
}

// Counts the releases a medium hands to its owner (pUnkForRelease).
struct ReleaseCounter : IUnknown {
    int releases = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // AddRef returns a constant and counts nothing, so only Release calls change releases; the
    // counters live on the stack, so no count governs their lifetime.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(++releases); }
};

TEST(UniqueStgMedium, PutReleasesWhatIsHeldBeforeItIsFilledAgain) {
    ReleaseCounter first, second;
    auto fill = [](STGMEDIUM* m, ReleaseCounter& owner) {
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = ::GlobalAlloc(GMEM_MOVEABLE, 16);
        m->pUnkForRelease = &owner;
    };
    {
        ui::UniqueStgMedium medium;
        // put() exposes the held medium as an API-style out parameter; on the first call it holds
        // nothing, so nothing is released.
        fill(medium.put(), first);
        EXPECT_EQ(first.releases, 0);
        // The second put() releases what the first fill left, which shows up as one Release on its
        // owner, before the storage is filled again.
        fill(medium.put(), second);
        EXPECT_EQ(first.releases, 1) << "put() released what was held";
        EXPECT_EQ(second.releases, 0);
        EXPECT_EQ(medium.get().pUnkForRelease, &second);
    }
    EXPECT_EQ(first.releases, 1);
    EXPECT_EQ(second.releases, 1) << "the destructor released the second";
}

TEST(Guards, ScopeExitRunsOnEveryPath) {
    int runs = 0;
    {
        ui::ScopeExit e([&]() noexcept { ++runs; });
    }
    EXPECT_EQ(runs, 1);
    try {
        ui::ScopeExit e([&]() noexcept { ++runs; });
        // The guard runs during stack unwinding, before the catch clause is entered, so runs is
        // already 2 when checked.
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(runs, 2);
}

TEST(Guards, SelectObjectGuardPutsThePreviousObjectBack) {
    ui::UniqueDc dc(::CreateCompatibleDC(nullptr));
    ui::UniqueGdiObject pen(::CreatePen(PS_SOLID, 3, RGB(1, 2, 3)));
    // A fresh memory DC starts with a default pen selected; that is the object the guard must
    // select back.
    HGDIOBJ before = ::GetCurrentObject(dc.get(), OBJ_PEN);
    {
        ui::SelectObjectGuard select(dc.get(), pen.get());
        EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_PEN), pen.get());
    }
    EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_PEN), before);
    {
        ui::SelectObjectGuard none(dc.get(), nullptr);  // selects nothing, restores nothing
        EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_PEN), before);
    }
    // GetDeviceCaps on the screen DC shows that the wrapper holds a usable DC, not just a non-null
    // value.
    ui::WindowDC screen(nullptr);
    EXPECT_TRUE(screen);
    EXPECT_GT(::GetDeviceCaps(screen.get(), BITSPIXEL), 0);
}

TEST(Win32, SystemErrorTextWithAndWithoutItsFinalPeriod) {
    // The default form drops the trailing period and line break; kept may be at most one character
    // longer, and dropped must be its prefix.
    const std::string kept = ui::SysErrorMessage(ERROR_FILE_NOT_FOUND, ui::FinalPeriod::Keep);
    const std::string dropped = ui::SysErrorMessage(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(dropped.empty());
    EXPECT_NE(dropped.back(), '.');
    EXPECT_NE(dropped.back(), '\n');
    EXPECT_EQ(kept.substr(0, dropped.size()), dropped);
    EXPECT_LE(kept.size(), dropped.size() + 1);
    // By default the HRESULT is printed in lowercase hex after a fixed prefix; a printf-style
    // format passed as the second argument replaces that, here giving uppercase.
    EXPECT_EQ(ui::OleErrorText(static_cast<HRESULT>(0xA0001234)), "OLE error a0001234");
    EXPECT_EQ(ui::OleErrorText(static_cast<HRESULT>(0xA0001234), "OLE error %.8X"), "OLE error A0001234");
}

TEST(Win32, TextBetweenCodePageAndUtf16) {
    struct Case {
        std::string_view narrow;
        std::wstring_view wide;
        UINT cp;
    };
    // The empty case checks that zero-length input gives zero-length output; the UTF-8 case shows
    // that byte and character counts differ (5 bytes against 3 UTF-16 units).
    for (const Case& c : {Case{"", L"", CP_ACP}, Case{"Karvelo\\Setup", L"Karvelo\\Setup", CP_ACP},
                          Case{"\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9", CP_UTF8}}) {
        EXPECT_EQ(ui::Widen(c.narrow, c.cp), c.wide);
        EXPECT_EQ(ui::Narrow(c.wide, c.cp), c.narrow);
    }
}

TEST(Win32, ComResultOfTheExceptionBeingHandled) {
    // HResultOfCurrentException must be called inside the catch block, since it reads the
    // exception being handled.
    auto resultOf = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return ui::HResultOfCurrentException();
        }
        return S_OK;
    };
    // EOleSysError yields the code it carries, bad_alloc yields E_OUTOFMEMORY, and any other
    // exception, standard or not, yields E_UNEXPECTED.
    EXPECT_EQ(resultOf([] { throw ui::EOleSysError(E_ACCESSDENIED); }), E_ACCESSDENIED);
    EXPECT_EQ(resultOf([] { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    EXPECT_EQ(resultOf([] { throw std::runtime_error("x"); }), E_UNEXPECTED);
    EXPECT_EQ(resultOf([] { throw 7; }), E_UNEXPECTED);
}

TEST(ErrorPolicy, AbortIsAStandardExceptionThatTheTopLevelHandlerShowsNothingFor) {
    // EAbort derives from std::exception and has a non-empty what(), yet HandleException must not
    // display it.
    const std::exception_ptr abort = std::make_exception_ptr(ui::EAbort());
    try {
        std::rethrow_exception(abort);
    } catch (const std::exception& e) {
        EXPECT_STRNE(e.what(), "");
    }
    // A message box would wait for an answer that never comes: the test would time out.
    ui::Application().HandleException(abort);
    // A null exception_ptr must also return without showing anything.
    ui::Application().HandleException(nullptr);
}
