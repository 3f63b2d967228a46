#include "ui/Picture.h"

#include "common/error.h"
#include "ui/Win32.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <cstring>
#include <string>

namespace ui {

using Microsoft::WRL::ComPtr;

namespace {
constexpr unsigned long long kMaxPixels = 1 << 24;  // far above any picture of ours, far below the address space
}  // namespace

karvelo::Pixels DecodePng(const void* png, std::size_t size) {
    ComPtr<IWICImagingFactory> factory;
    OleCheck(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)));
    ComPtr<IWICStream> stream;
    OleCheck(factory->CreateStream(&stream));
    OleCheck(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(png)), static_cast<DWORD>(size)));
    // The PNG decoder itself: asking the factory to find one tries every decoder it knows.
    ComPtr<IWICBitmapDecoder> decoder;
    OleCheck(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, &decoder));
    OleCheck(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand));
    ComPtr<IWICBitmapFrameDecode> frame;
    OleCheck(decoder->GetFrame(0, &frame));
    ComPtr<IWICFormatConverter> converter;
    OleCheck(factory->CreateFormatConverter(&converter));
    OleCheck(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom));
    UINT width = 0, height = 0;
    OleCheck(converter->GetSize(&width, &height));
    if (!width || !height || static_cast<unsigned long long>(width) * height > kMaxPixels)
        throw karvelo::Error("Picture too large");
    karvelo::Pixels pixels{static_cast<int>(width), static_cast<int>(height), {}};
    pixels.bytes.resize(static_cast<size_t>(width) * height * 4);
    OleCheck(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.bytes.size()), pixels.bytes.data()));
    return pixels;
}

UniqueGdiObject LoadPngPicture(const char* name, int width, int height) {
    HMODULE module = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(module, name, "PNG");
    const void* png = found ? ::LockResource(::LoadResource(module, found)) : nullptr;
    if (!png) throw karvelo::Error(std::string("Picture ") + (IS_INTRESOURCE(name) ? "" : name) + " not found");
    const karvelo::Pixels pixels = karvelo::scalePixels(DecodePng(png, ::SizeofResource(module, found)), width, height);

    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top row first, as decoded
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueGdiObject bitmap(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) throw karvelo::Error("Not enough memory for a picture");
    std::memcpy(bits, pixels.bytes.data(), pixels.bytes.size());
    return bitmap;
}

}  // namespace ui
