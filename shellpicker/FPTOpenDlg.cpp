#include "shellpicker/FPTOpenDlg.h"

#include "shellpicker/PTDialogs.rh"
#include "shellpicker/UPTShellUtils.h"

#include <cxxabi.h>

#include <cstdlib>
#include <istream>
#include <memory>
#include <ostream>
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
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && plain ? plain.get() : mangled;
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

namespace {
void putInt32(std::ostream& out, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
    out.write(b, 4);
}
std::int32_t getInt32(const unsigned char* b) {
    return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                     std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
}
}  // namespace

void TPTDialog::ReadFormState(std::istream& in) {
    unsigned char rec[9];
    if (!in.read(reinterpret_cast<char*>(rec), sizeof rec))
        throw std::runtime_error("Stream read error");
    if (rec[8] > wsMaximized) throw std::runtime_error("Invalid property value");
    FormWidth = getInt32(rec);
    FormHeight = getInt32(rec + 4);
    FormWindowState = static_cast<TWindowState>(rec[8]);
}

void TPTDialog::WriteFormState(std::ostream& out) const {
    putInt32(out, FormWidth);
    putInt32(out, FormHeight);
    out.put(static_cast<char>(FormWindowState));
    if (!out) throw std::runtime_error("Stream write error");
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
