#include "ui/UniqueHandle.h"

#include <gtest/gtest.h>

#include <string>

using namespace ui;

TEST(UniqueHandle, ClosesKernelHandleAndKeepsSentinelsApart) {
    HANDLE raw = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(raw, nullptr);
    {
        UniqueKernelHandle h(raw);
        EXPECT_TRUE(h);
        UniqueKernelHandle moved(std::move(h));
        EXPECT_FALSE(h);
        EXPECT_EQ(moved.get(), raw);
    }
    DWORD flags = 0;
    EXPECT_FALSE(::GetHandleInformation(raw, &flags)) << "event should be closed";

    UniqueFile none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.get(), INVALID_HANDLE_VALUE);
}

TEST(UniqueHandle, FileHandleOpensAndClosesSoFileCanBeDeleted) {
    char tmp[MAX_PATH];
    ASSERT_TRUE(::GetTempPathA(MAX_PATH, tmp));
    std::string path = std::string(tmp) + "karvelo_handle_test.bin";
    {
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
        raw = m.release();
    }
    EXPECT_TRUE(::IsMenu(raw));
    ::DestroyMenu(raw);
}
