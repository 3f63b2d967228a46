#include "shellpicker/FPTOpenDlg.h"

#include "shellpicker/PTDialogs.rh"
#include "shellpicker/UPTShellUtils.h"

#include <cctype>
#include <stdexcept>
#include <typeinfo>

namespace shellpicker {

TPTDialog::TPTDialog() = default;
TPTDialog::~TPTDialog() = default;

bool TPTDialog::Execute() {
    if (executing_) throw std::runtime_error(ClassName() + LoadStr(PTS_ALREADY_EXECUTING));
    executing_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{executing_};
    return DoExecute();
}

void TPTDialog::DoInitialized() {
    if (OnInitialized) OnInitialized(this);
}

std::string TPTDialog::ClassName() const {
    // The last component of the Itanium-mangled type name ("N11shellpicker18TPTFolderBrowseDlgE"
    // or "18TPTFolderBrowseDlg"); the runtime's demangler would cost more than the whole dialog.
    const char* p = typeid(*this).name();
    if (*p == 'N') ++p;
    std::string last;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        std::size_t n = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) n = n * 10 + static_cast<std::size_t>(*p++ - '0');
        std::size_t avail = 0;
        while (avail < n && p[avail]) ++avail;
        last.assign(p, avail);
        p += avail;
    }
    return last.empty() ? typeid(*this).name() : last;
}

namespace {
std::int32_t getInt32(const std::uint8_t* b) {
    return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                     std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
}
void putInt32(std::uint8_t* b, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
}  // namespace

void TPTDialog::ReadFormState(std::span<const std::uint8_t> rec) {
    if (rec.size() < FormStateSize) throw std::runtime_error("Stream read error");
    if (rec[8] > wsMaximized) throw std::runtime_error("Invalid property value");
    FormWidth = getInt32(rec.data());
    FormHeight = getInt32(rec.data() + 4);
    FormWindowState = static_cast<TWindowState>(rec[8]);
}

std::array<std::uint8_t, TPTDialog::FormStateSize> TPTDialog::WriteFormState() const {
    std::array<std::uint8_t, FormStateSize> rec{};
    putInt32(rec.data(), FormWidth);
    putInt32(rec.data() + 4, FormHeight);
    rec[8] = static_cast<std::uint8_t>(FormWindowState);
    return rec;
}

int ScreenBitsPerPixel() {
    struct ScreenDc {
        HDC dc = ::GetDC(nullptr);
        ~ScreenDc() { if (dc) ::ReleaseDC(nullptr, dc); }
    } screen;
    return screen.dc ? ::GetDeviceCaps(screen.dc, BITSPIXEL) : 0;
}

bool IsHighColorDepth(int bitsPerPixel) { return bitsPerPixel < 1 || bitsPerPixel > 8; }

bool IsHighColorScreen() { return IsHighColorDepth(ScreenBitsPerPixel()); }

}  // namespace shellpicker
