// Fileoperation.DLL, Help.CHM and the product icon of Karvelo.exe, read back the way
// Windows and the setup use them.
#include <windows.h>
#include <shellapi.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "IconBits.h"
#include "ProductFiles.h"
#include "ui/UniqueHandle.h"

namespace {

using product_test::groupIconSizes;
using product_test::iconPicture;
using product_test::productFile;
using testing::ElementsAre;

// ExtractIconExA with index -1 returns how many icons the file holds, and it must be exactly this
// many.
constexpr int kFileTypeIcons = 9;
// Resource id of icon index 0; index i is expected to be resource kFirstIconId + i.
constexpr int kFirstIconId = 100;

// Each index must give both a large and a small icon at the system metric sizes. Each new large
// icon is compared with all earlier ones, so no two may share the same pixels.
TEST(Fileoperation, HasNineIconsForExplorer) {
    const std::string dll = productFile("Fileoperation.DLL");
    EXPECT_EQ(::ExtractIconExA(dll.c_str(), -1, nullptr, nullptr, 0), static_cast<UINT>(kFileTypeIcons));

    std::vector<std::vector<unsigned char>> seen;
    for (int i = 0; i < kFileTypeIcons; ++i) {
        HICON largeIcon = nullptr, smallIcon = nullptr;
        ::ExtractIconExA(dll.c_str(), i, &largeIcon, &smallIcon, 1);
        ui::UniqueIcon large(largeIcon), small(smallIcon);
        ASSERT_TRUE(large && small) << "icon index " << i;
        const auto big = iconPicture(large.get());
        const auto little = iconPicture(small.get());
        EXPECT_EQ(big.width, ::GetSystemMetrics(SM_CXICON)) << i;
        EXPECT_EQ(little.width, ::GetSystemMetrics(SM_CXSMICON)) << i;
        for (size_t k = 0; k < seen.size(); ++k) {
            EXPECT_NE(big.pixels, seen[k]) << "icons " << k << " and " << i << " look the same";
        }
        seen.push_back(big.pixels);
    }
}

// The DLL is mapped as a data file, so its code is not run. For each index, the group must list
// sizes 16, 32 and 48 in that order. The icon extracted by index must match the one loaded by id
// at the system icon size pixel for pixel, and a 48-pixel load must come back 48 wide.
TEST(Fileoperation, IndexIsTheIconResourceInIdOrderWithEverySize) {
    const std::string dll = productFile("Fileoperation.DLL");
    ui::UniqueLibrary module(::LoadLibraryExA(dll.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(module);
    const int size = ::GetSystemMetrics(SM_CXICON);
    for (int i = 0; i < kFileTypeIcons; ++i) {
        EXPECT_THAT(groupIconSizes(module.get(), kFirstIconId + i), ElementsAre(16, 32, 48)) << i;

        HICON extracted = nullptr;
        ::ExtractIconExA(dll.c_str(), i, &extracted, nullptr, 1);
        ui::UniqueIcon byIndex(extracted);
        ui::UniqueIcon byId(static_cast<HICON>(
            ::LoadImageA(module.get(), MAKEINTRESOURCEA(kFirstIconId + i), IMAGE_ICON, size, size, 0)));
        ASSERT_TRUE(byIndex && byId) << i;
        EXPECT_EQ(iconPicture(byIndex.get()).pixels, iconPicture(byId.get()).pixels)
            << "index " << i << " is not resource " << kFirstIconId + i;

        ui::UniqueIcon large(
            static_cast<HICON>(::LoadImageA(module.get(), MAKEINTRESOURCEA(kFirstIconId + i), IMAGE_ICON, 48, 48, 0)));
        EXPECT_EQ(iconPicture(large.get()).width, 48) << i;
    }
}

// The executable must hold exactly one icon, whose group resource 1 lists sizes from 16 up to 256.
TEST(Karvelo, CarriesTheProductIconInEverySize) {
    const std::string exe = productFile("Karvelo.exe");
    EXPECT_EQ(::ExtractIconExA(exe.c_str(), -1, nullptr, nullptr, 0), 1u);
    ui::UniqueLibrary module(::LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(module);
    EXPECT_THAT(groupIconSizes(module.get(), 1), ElementsAre(16, 24, 32, 40, 48, 64, 256));
}

// The file must be larger than 8192 bytes, begin with the ITSF signature and version byte 3, and
// contain each listed page name somewhere in its raw bytes.
TEST(HelpFile, IsACompiledHelpFileWithEveryPage) {
    std::ifstream in(productFile("Help.CHM"), std::ios::binary);
    ASSERT_TRUE(in) << "Help.CHM is missing";
    const std::string chm{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(chm.size(), 8192u);
    EXPECT_EQ(chm.substr(0, 4), "ITSF");
    EXPECT_EQ(chm[4], 3) << "version";
    for (const char* page : {"/overview.htm", "/locking.htm", "/hiding.htm", "/encrypting.htm", "/uninstalling.htm",
                             "/toc.hhc", "/index.hhk"}) {
        EXPECT_NE(chm.find(page), std::string::npos) << page << " is not in the help file";
    }
}

}  // namespace
