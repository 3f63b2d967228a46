// The version blocks of the shipped files, read back the way Explorer's Properties
// page reads them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "karvelo_version.h"
#include "ui/SystemLibrary.h"

namespace {

// version.dll, loaded from the system folder like the programs do.
class VersionLibrary {
public:
    // If version.dll cannot be loaded, the three pointers stay null and ready() reports false.
    // read, text and fixed call through the pointers without checking, so callers must test
    // ready() first.
    VersionLibrary() : dll_(ui::LoadSystemLibrary("version.dll")) {
        if (!dll_) return;
        // GetProcAddress returns a generic function pointer. It goes through void* before it is
        // cast to each exact signature.
        auto entry = [&](const char* name) { return reinterpret_cast<void*>(::GetProcAddress(dll_.get(), name)); };
        getSize_ = reinterpret_cast<SizeFn>(entry("GetFileVersionInfoSizeA"));
        getInfo_ = reinterpret_cast<InfoFn>(entry("GetFileVersionInfoA"));
        query_ = reinterpret_cast<QueryFn>(entry("VerQueryValueA"));
    }
    bool ready() const { return getSize_ && getInfo_ && query_; }

    // The whole version block of a file; empty when it has none.
    std::vector<char> read(const std::string& file) const {
        // GetFileVersionInfoSizeA requires this out-parameter, but its value is not needed here.
        DWORD unused = 0;
        const DWORD size = getSize_(file.c_str(), &unused);
        // A size of 0 means the file has no version block, or the call failed. In both cases an
        // empty vector is returned, and the same happens when reading the block fails.
        std::vector<char> block(size);
        if (!size || !getInfo_(file.c_str(), 0, size, block.data())) block.clear();
        return block;
    }
    // A string of the US English, Unicode block; "<missing>" when absent.
    std::string text(const std::vector<char>& block, const char* name) const {
        // The string's path inside the block is built from the language-and-codepage key and the
        // value name. For example, "ProductName" becomes \StringFileInfo\040904B0\ProductName.
        const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
        char* value = nullptr;
        UINT length = 0;
        if (!query_(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
            return "<missing>";
        // The returned length counts the terminating zero, so one character is dropped. A length
        // of 0 gives an empty string instead of underflowing.
        return std::string(value, length ? length - 1 : 0);
    }
    // Querying the root path "\\" gives the fixed-size part of the block. The pointer points into
    // `block`, so it is valid only while that vector lives and is unchanged. A result shorter than
    // the structure is treated as absent.
    const VS_FIXEDFILEINFO* fixed(const std::vector<char>& block) const {
        VS_FIXEDFILEINFO* info = nullptr;
        UINT length = 0;
        if (!query_(block.data(), "\\", reinterpret_cast<void**>(&info), &length) || length < sizeof *info)
            return nullptr;
        return info;
    }

private:
    using SizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
    using InfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
    using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);
    // The library is declared first, so it is loaded before the three pointers are filled in the
    // constructor body.
    ui::UniqueLibrary dll_;
    SizeFn getSize_ = nullptr;
    InfoFn getInfo_ = nullptr;
    QueryFn query_ = nullptr;
};

struct Shipped {
    // The build defines the path macros used below, and this table pairs each one with its
    // expected file name, description and file type.
    const char* path;
    const char* fileName;
    const char* description;
    DWORD fileType;
};

const Shipped kShipped[] = {
    {SETUP_EXE, "Setup.exe", "Karvelo Setup", VFT_APP},
    {UNINSTALLER_EXE, "unin00000.exe", "Karvelo Uninstall", VFT_APP},
    {PRODUCT_EXE, "Karvelo.exe", "Karvelo", VFT_APP},
    {FILEOP_DLL, "Fileoperation.DLL", "Karvelo document icons", VFT_DLL},
};

// Every shipped file must carry the same product strings. Only the description, the file names and
// the file type vary from row to row.
TEST(VersionInfo, EveryShippedFileNamesProductVersionAndMaker) {
    VersionLibrary version;
    ASSERT_TRUE(version.ready());
    for (const Shipped& s : kShipped) {
        SCOPED_TRACE(s.fileName);
        const std::vector<char> block = version.read(s.path);
        ASSERT_FALSE(block.empty()) << "no version block in " << s.path;
        EXPECT_EQ(version.text(block, "ProductName"), "Karvelo");
        EXPECT_EQ(version.text(block, "ProductVersion"), KARVELO_VERSION);
        // KARVELO_VERSION must be a string literal, because ".0.0" is joined to it at compile
        // time.
        EXPECT_EQ(version.text(block, "FileVersion"), KARVELO_VERSION ".0.0");
        EXPECT_EQ(version.text(block, "CompanyName"), "Halcyra Soft");
        EXPECT_EQ(version.text(block, "LegalCopyright"), "Copyright (C) 2026 Halcyra Soft");
        EXPECT_EQ(version.text(block, "FileDescription"), s.description);
        EXPECT_EQ(version.text(block, "OriginalFilename"), s.fileName);
        EXPECT_EQ(version.text(block, "InternalName"), s.fileName);

        const VS_FIXEDFILEINFO* info = version.fixed(block);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
        // MAKELONG puts its second argument in the high word. So the high word carries the major
        // part 1 and the low word the minor part 2, and the low DWORD of zero stands for the
        // trailing ".0.0".
        EXPECT_EQ(info->dwFileVersionMS, static_cast<DWORD>(MAKELONG(2, 1)));  // 1.2
        EXPECT_EQ(info->dwFileVersionLS, 0u);
        EXPECT_EQ(info->dwProductVersionMS, static_cast<DWORD>(MAKELONG(2, 1)));
        EXPECT_EQ(info->dwFileType, s.fileType);
        EXPECT_EQ(info->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    }
}

}  // namespace
