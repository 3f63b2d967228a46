// Reading icons back: their size and their colour pixels.
#pragma once

#include <windows.h>

#include <vector>

#include "ui/UniqueHandle.h"

namespace product_test {

struct IconPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // 32-bit top-down rows of the colour image
};

// The pixels of a bitmap, read as 32-bit top-down rows.
inline IconPicture bitmapPicture(HBITMAP bitmap) {
    IconPicture p;
    BITMAP bm{};
    if (!bitmap || !::GetObjectA(bitmap, sizeof bm, &bm)) return p;
    p.width = bm.bmWidth;
    p.height = bm.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    p.pixels.resize(static_cast<size_t>(bm.bmWidth) * bm.bmHeight * 4);
    HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, bitmap, 0, bm.bmHeight, p.pixels.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    return p;
}

inline IconPicture iconPicture(HICON icon) {
    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info)) return {};
    ui::UniqueGdiObject color(info.hbmColor), mask(info.hbmMask);
    return bitmapPicture(static_cast<HBITMAP>(color.get()));
}

// The widths listed in an icon group resource (0 in the directory means 256).
inline std::vector<int> groupIconSizes(HMODULE module, int id) {
    std::vector<int> sizes;
    HRSRC res = ::FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    if (!res) return sizes;
    const auto* dir = static_cast<const unsigned char*>(::LockResource(::LoadResource(module, res)));
    if (!dir) return sizes;
    const int count = dir[4] | (dir[5] << 8);
    for (int i = 0; i < count; ++i) {
        const int w = dir[6 + 14 * i];
        sizes.push_back(w == 0 ? 256 : w);
    }
    return sizes;
}

}  // namespace product_test
