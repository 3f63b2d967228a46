/*
 * Finds a PNG resource, decodes and scales it to the requested size, and copies the pixels into a
 * new 32-bit top-down DIB section.
 */
#include "ui/Picture.h"

#include "common/error.h"
#include "common/png_image.h"
#include "ui/Win32.h"

#include <cstring>
#include <string>

namespace ui {

UniqueGdiObject LoadPngPicture(const char* name, int width, int height) {
    HMODULE module = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(module, name, "PNG");
    const void* png = found ? ::LockResource(::LoadResource(module, found)) : nullptr;
    // A resource named by an integer id is left out of the message.
    if (!png) throw karvelo::Error(std::string("Picture ") + (IS_INTRESOURCE(name) ? "" : name) + " not found");
    const karvelo::Pixels pixels = karvelo::scalePixels(
        karvelo::decodePng(static_cast<const std::uint8_t*>(png), ::SizeofResource(module, found)), width, height);

    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top row first, as decoded
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The decoded rows are copied byte for byte into the section's bits; failing to get either the
    // bitmap or its bits throws.
    UniqueGdiObject bitmap(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) throw karvelo::Error("Not enough memory for a picture");
    std::memcpy(bits, pixels.bytes.data(), pixels.bytes.size());
    return bitmap;
}

}  // namespace ui
