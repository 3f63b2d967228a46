/*
 * Implements the dialog base: Execute refuses a nested call and otherwise holds a busy flag across
 * DoExecute. The form-state record maps to and from FormWidth, FormHeight and FormWindowState
 * through the core codec. The depth test reads bits per pixel from the screen's device context.
 */
#include "shellpicker/FPTOpenDlg.h"

#include "shellpicker/PTDialogs.rh"
#include "shellpicker/UPTShellUtils.h"
#include "shellpicker/core/FormState.h"
#include "ui/Guards.h"
#include "common/error.h"

namespace shellpicker {

TPTDialog::TPTDialog() = default;
TPTDialog::~TPTDialog() = default;

bool TPTDialog::Execute() {
    if (executing_) throw karvelo::Error(std::string(ClassName()) + LoadStr(PTS_ALREADY_EXECUTING));
    executing_ = true;
    // The guard clears the flag even when DoExecute throws, so one failed run does not block later
    // runs.
    ui::ScopeExit clear([this]() noexcept { executing_ = false; });
    return DoExecute();
}

void TPTDialog::DoInitialized() {
    if (OnInitialized) OnInitialized(this);
}

void TPTDialog::ReadFormState(std::span<const std::uint8_t> rec) {
    const core::FormStateRecord state = core::readFormState(rec);
    FormWidth = state.width;
    FormHeight = state.height;
    FormWindowState = static_cast<TWindowState>(state.windowState);
}

std::array<std::uint8_t, TPTDialog::FormStateSize> TPTDialog::WriteFormState() const {
    return core::writeFormState({FormWidth, FormHeight, static_cast<std::uint8_t>(FormWindowState)});
}

int ScreenBitsPerPixel() {
    ui::WindowDC screen(nullptr);
    // When the screen DC cannot be had the depth reads as 0, which IsHighColorDepth counts as high
    // colour.
    return screen ? ::GetDeviceCaps(screen.get(), BITSPIXEL) : 0;
}

bool IsHighColorDepth(int bitsPerPixel) { return bitsPerPixel < 1 || bitsPerPixel > 8; }

bool IsHighColorScreen() { return IsHighColorDepth(ScreenBitsPerPixel()); }

}  // namespace shellpicker
