// The rendered pictures load through Windows with the sizes and colour depths the
// wizard and the folder-browse dialog were laid out for.
#include <windows.h>

#include <gtest/gtest.h>

#include "IconBits.h"
#include "ProductFiles.h"
#include "common/png_image.h"
#include "common/scale_pixels.h"
#include "ui/UniqueHandle.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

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
    // The banners as drawn for 96 DPI, the measure of the pictures below.
    {"banner_welcome.bmp", 164, 312, 24, kNoCorner},
    {"banner_finish.bmp", 164, 312, 24, kNoCorner},
    {"fb_newfolder_4.bmp", 16, 16, 4, kButtonGrey},
    {"fb_newfolder_disabled_4.bmp", 16, 16, 4, kButtonGrey},
    {"fb_newfolder_8.bmp", 16, 16, 8, kButtonGrey},
    {"fb_newfolder_disabled_8.bmp", 16, 16, 8, kButtonGrey},
    {"fb_delete_4.bmp", 16, 16, 4, kButtonGrey},
    {"fb_delete_disabled_4.bmp", 16, 16, 4, kButtonGrey},
    {"fb_delete_8.bmp", 16, 16, 8, kButtonGrey},
    {"fb_delete_disabled_8.bmp", 16, 16, 8, kButtonGrey},
    // Drawn again for 150 % display scale (125 and 200 % are made the same way).
    {"fb_newfolder_4_150.bmp", 24, 24, 4, kButtonGrey},
    {"fb_newfolder_disabled_8_150.bmp", 24, 24, 8, kButtonGrey},
    {"fb_delete_8_125.bmp", 20, 20, 8, kButtonGrey},
    {"fb_delete_disabled_4_200.bmp", 32, 32, 4, kButtonGrey},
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

std::vector<char> fileBytes(const char* name) {
    std::ifstream in(artFile(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

karvelo::Pixels decodeArt(const char* name) {
    const std::vector<char> png = fileBytes(name);
    return karvelo::decodePng(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
}

// The same file decoded by the system's imaging component, to 32bppPBGRA.
karvelo::Pixels systemDecode(const char* name) {
    using Microsoft::WRL::ComPtr;
    std::vector<char> png = fileBytes(name);
    ComPtr<IWICImagingFactory> factory;
    EXPECT_HRESULT_SUCCEEDED(
        ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)));
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    if (!factory || FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(png.data()), static_cast<DWORD>(png.size()))) ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) || FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&width, &height))) {
        ADD_FAILURE() << "the imaging component cannot decode " << name;
        return {};
    }
    karvelo::Pixels pixels{static_cast<int>(width), static_cast<int>(height),
                           std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    EXPECT_HRESULT_SUCCEEDED(
        converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.bytes.size()), pixels.bytes.data()));
    return pixels;
}

// Blue, green, red and a fourth byte per pixel, top row first.
karvelo::Pixels bitmapPixels(const char* name) {
    ui::UniqueGdiObject bitmap(
        ::LoadImageA(nullptr, artFile(name).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    product_test::IconPicture p = product_test::bitmapPicture(static_cast<HBITMAP>(bitmap.get()));
    return {p.width, p.height, std::move(p.pixels)};
}

// How far two pictures of one size are apart: the mean difference of their colour
// channels, 0 to 255.
double meanDifference(const karvelo::Pixels& a, const karvelo::Pixels& b) {
    long long sum = 0, n = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i) {
        if (i % 4 == 3) continue;  // no alpha in a bitmap
        sum += std::abs(a.bytes[i] - b.bytes[i]);
        ++n;
    }
    return n ? static_cast<double>(sum) / static_cast<double>(n) : 255.0;
}

TEST(Art, PicturesAreDrawnForTwiceTheDesignSize) {
    struct Png {
        const char* file;
        int width, height;
        COLORREF corner;
    };
    const Png pictures[] = {
        {"banner_welcome.png", 328, 624, kNoCorner},
        {"banner_finish.png", 328, 624, kNoCorner},
        {"folder.png", 48, 48, kWhite},
    };
    for (const Png& p : pictures) {
        SCOPED_TRACE(p.file);
        const karvelo::Pixels pixels = decodeArt(p.file);
        EXPECT_EQ(pixels.width, p.width);
        EXPECT_EQ(pixels.height, p.height);
        ASSERT_EQ(pixels.bytes.size(), static_cast<size_t>(p.width * p.height * 4));
        for (size_t i = 3; i < pixels.bytes.size(); i += 4) ASSERT_EQ(pixels.bytes[i], 255) << "opaque";
        if (p.corner == kNoCorner) continue;
        for (size_t at : {size_t{0}, pixels.bytes.size() - 4})
            EXPECT_EQ(RGB(pixels.bytes[at + 2], pixels.bytes[at + 1], pixels.bytes[at]), p.corner);
    }
}

// The program decodes its pictures itself; pixel for pixel as the system would.
TEST(Art, OurPngDecoderGivesWhatTheSystemsImagingComponentGives) {
    ui::ComInit com;
    for (const char* file : {"banner_welcome.png", "banner_finish.png", "folder.png"}) {
        SCOPED_TRACE(file);
        const karvelo::Pixels ours = decodeArt(file), system = systemDecode(file);
        EXPECT_EQ(ours.width, system.width);
        EXPECT_EQ(ours.height, system.height);
        EXPECT_TRUE(ours.bytes == system.bytes);
    }
}

// A banner made smaller for 96 DPI at run time looks like its drawing for 96 DPI:
// 0.8 of 255 apart on average. Picking every second pixel instead is 2.6 apart, the
// welcome banner from the finish banner 4.8, the same banner one pixel to the side 5.5.
TEST(Art, BannersMadeSmallerLookLikeTheirDrawingFor96Dpi) {
    const karvelo::Pixels welcome = bitmapPixels("banner_welcome.bmp"), finish = bitmapPixels("banner_finish.bmp");
    ASSERT_EQ(welcome.bytes.size(), 164u * 312u * 4u);
    ASSERT_EQ(finish.bytes.size(), welcome.bytes.size());
    const karvelo::Pixels welcomeSmaller = karvelo::scalePixels(decodeArt("banner_welcome.png"), 164, 312);
    const karvelo::Pixels finishSmaller = karvelo::scalePixels(decodeArt("banner_finish.png"), 164, 312);
    EXPECT_LT(meanDifference(welcomeSmaller, welcome), 1.5);
    EXPECT_LT(meanDifference(finishSmaller, finish), 1.5);
    EXPECT_GT(meanDifference(welcomeSmaller, finish), 3.0) << "the measure tells the banners apart";
}

// Their images are PNG, which the system decodes.
TEST(Art, ProductAndSetupIconsLoadFromSmallToLarge) {
    struct Icon {
        const char* file;
        std::vector<int> sizes;
    };
    const Icon icons[] = {
        {"karvelo.ico", {16, 24, 32, 40, 48, 64, 256}},
        {"karvelo_setup.ico", {16, 24, 32, 40, 48, 64}},
    };
    for (const Icon& i : icons) {
        for (int size : i.sizes) {
            ui::UniqueIcon icon(static_cast<HICON>(
                ::LoadImageA(nullptr, artFile(i.file).c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE)));
            ASSERT_TRUE(icon) << i.file << " " << size;
            EXPECT_EQ(product_test::iconPicture(icon.get()).width, size) << i.file;
        }
    }
}

}  // namespace
