// The rendered pictures load through Windows with the sizes and colour depths the
// wizard and the folder-browse dialog were laid out for.
#include <windows.h>

#include <gtest/gtest.h>

#include "ProductFiles.h"
#include "ui/UniqueHandle.h"

namespace {

using product_test::artFile;

constexpr COLORREF kNoCorner = 0xFFFFFFFF;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kButtonGrey = RGB(192, 192, 192);

struct Picture {
    const char* file;
    int width;
    int height;
    int bits;
    COLORREF corner;  // the background the picture sits on, or kNoCorner
};

const Picture kPictures[] = {
    {"banner_welcome.bmp", 164, 312, 24, kNoCorner},
    {"banner_finish.bmp", 164, 312, 24, kNoCorner},
    {"product32.bmp", 32, 32, 24, kWhite},
    {"folder24.bmp", 24, 24, 24, kWhite},
    {"fb_newfolder_4.bmp", 16, 16, 4, kButtonGrey},
    {"fb_newfolder_disabled_4.bmp", 16, 16, 4, kButtonGrey},
    {"fb_newfolder_8.bmp", 16, 16, 8, kButtonGrey},
    {"fb_newfolder_disabled_8.bmp", 16, 16, 8, kButtonGrey},
    {"fb_delete_4.bmp", 16, 16, 4, kButtonGrey},
    {"fb_delete_disabled_4.bmp", 16, 16, 4, kButtonGrey},
    {"fb_delete_8.bmp", 16, 16, 8, kButtonGrey},
    {"fb_delete_disabled_8.bmp", 16, 16, 8, kButtonGrey},
    // Drawn again for 150 % display scale (125 and 200 % are made the same way).
    {"banner_welcome_150.bmp", 246, 468, 24, kNoCorner},
    {"banner_finish_150.bmp", 246, 468, 24, kNoCorner},
    {"product32_150.bmp", 48, 48, 24, kWhite},
    {"folder24_150.bmp", 36, 36, 24, kWhite},
    {"fb_newfolder_4_150.bmp", 24, 24, 4, kButtonGrey},
    {"fb_newfolder_disabled_8_150.bmp", 24, 24, 8, kButtonGrey},
    {"fb_delete_8_125.bmp", 20, 20, 8, kButtonGrey},
    {"fb_delete_disabled_4_200.bmp", 32, 32, 4, kButtonGrey},
    {"banner_finish_200.bmp", 328, 624, 24, kNoCorner},
    {"product32_125.bmp", 40, 40, 24, kWhite},
};

TEST(Art, BitmapsLoadWithTheirSizeDepthAndBackground) {
    for (const auto& p : kPictures) {
        SCOPED_TRACE(p.file);
        ui::UniqueGdiObject bitmap(
            ::LoadImageA(nullptr, artFile(p.file).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        ASSERT_TRUE(bitmap);
        DIBSECTION dib{};
        ASSERT_EQ(::GetObjectA(bitmap.get(), sizeof dib, &dib), static_cast<int>(sizeof dib));
        EXPECT_EQ(dib.dsBm.bmWidth, p.width);
        EXPECT_EQ(dib.dsBm.bmHeight, p.height);
        EXPECT_EQ(dib.dsBmih.biBitCount, p.bits);
        if (p.corner == kNoCorner) continue;
        ui::UniqueDc dc(::CreateCompatibleDC(nullptr));
        HGDIOBJ old = ::SelectObject(dc.get(), bitmap.get());
        // The bottom-left pixel is the one a button takes as its mask colour.
        EXPECT_EQ(::GetPixel(dc.get(), 0, p.height - 1), p.corner);
        EXPECT_EQ(::GetPixel(dc.get(), p.width - 1, 0), p.corner);
        ::SelectObject(dc.get(), old);
    }
}

TEST(Art, ProductIconLoadsFromSmallToLarge) {
    for (int size : {16, 24, 32, 40, 48, 64, 256}) {
        ui::UniqueIcon icon(static_cast<HICON>(
            ::LoadImageA(nullptr, artFile("karvelo.ico").c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE)));
        EXPECT_TRUE(icon) << size;
    }
}

}  // namespace
