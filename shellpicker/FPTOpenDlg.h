// Base of the shell picker's dialog components: the run contract (Execute,
// guarded against re-entry), the dialog window's size and state kept between
// runs, and the events every dialog carries. Also the screen-depth test.
#pragma once

#include "ui/Form.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace shellpicker {

using ui::TWindowState;
using ui::wsMaximized;
using ui::wsMinimized;
using ui::wsNormal;

// An event with its sender, as the dialogs fire them.
using TNotifyEvent = ui::Event<void(void* sender)>;

class TPTDialog {
public:
    TPTDialog();
    virtual ~TPTDialog();
    TPTDialog(const TPTDialog&) = delete;
    TPTDialog& operator=(const TPTDialog&) = delete;

    // Runs the dialog; true when the user confirmed. A second call while one
    // runs raises "<class> already executing" and leaves the running one alone.
    bool Execute();
    bool Executing() const { return executing_; }

    // The 9-byte form-state record: width, height (little-endian int32), state.
    // Byte buffers rather than streams: the stream library would triple the setup's size.
    static constexpr std::size_t FormStateSize = 9;  // core::FormStateSize
    void ReadFormState(std::span<const std::uint8_t> rec);
    std::array<std::uint8_t, FormStateSize> WriteFormState() const;

    // Name of the object's actual class, without namespace: each dialog class
    // names itself (the shipped programs are built without RTTI).
    virtual const char* ClassName() const = 0;

    std::int32_t FormWidth = -1;
    std::int32_t FormHeight = -1;
    TWindowState FormWindowState = wsNormal;
    std::string Title;
    TNotifyEvent OnInitialized;
    TNotifyEvent OnFormShow;
    TNotifyEvent OnFormClose;

protected:
    virtual void DoInitialized();
    virtual bool DoExecute() = 0;

private:
    bool executing_ = false;
};

int ScreenBitsPerPixel();
// False for 1 to 8 bits per pixel; a depth that reads as 0 counts as high colour.
bool IsHighColorDepth(int bitsPerPixel);
bool IsHighColorScreen();

}  // namespace shellpicker
