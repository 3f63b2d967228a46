/*
 * Tests for the base dialog behind the folder picker: a probe subclass replaces the real dialog
 * run with a callback, so each test controls what happens while Execute is running. The tests
 * cover the running flag, refusing a nested Execute, the initialised event, the nine-byte
 * form-state record and the screen colour-depth helpers.
 */
#include "shellpicker/FPTOpenDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <stdexcept>
#include <string>

using namespace shellpicker;

namespace probe {
// A dialog whose run is whatever the test says.
class ProbeDialog : public TPTDialog {
public:
    // Stands in for the dialog's body and decides what Execute returns; it must be set before
    // Execute, since DoExecute calls it unchecked.
    std::function<bool()> run;
    // Counts every DoExecute entry, so a nested Execute that got past the guard would show as a
    // second run.
    int runs = 0;
    const char* ClassName() const override { return "ProbeDialog"; }

protected:
    bool DoExecute() override {
        ++runs;
        return run();
    }
};
}  // namespace probe
using probe::ProbeDialog;

// Views the string's bytes without copying, so the string must outlive the span it returns.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A freshly built dialog has -1 for both sizes and the normal window state, and is not running.
TEST(TPTDialog, StartsWithDesignedSizeAndNormalState) {
    ProbeDialog d;
    EXPECT_EQ(d.FormWidth, -1);
    EXPECT_EQ(d.FormHeight, -1);
    EXPECT_EQ(d.FormWindowState, wsNormal);
    EXPECT_TRUE(d.Title.empty());
    EXPECT_FALSE(d.Executing());
}

TEST(TPTDialog, ExecuteReturnsTheRunsResult) {
    for (bool result : {true, false}) {
        ProbeDialog d;
        // Executing is checked from inside the run, where it must already be true.
        d.run = [&] {
            EXPECT_TRUE(d.Executing());
            return result;
        };
        EXPECT_EQ(d.Execute(), result);
        EXPECT_FALSE(d.Executing());
    }
}

// The inner Execute must throw with the class name in its message and must not reset the running
// flag that the outer call owns.
TEST(TPTDialog, SecondExecuteFromInsideRaisesAndLeavesFirstRunning) {
    ProbeDialog d;
    std::string inner;
    d.run = [&] {
        if (d.runs > 1) return false;  // the guard failed: the nested run got through
        try {
            d.Execute();
        } catch (const std::exception& e) {
            inner = e.what();
        }
        EXPECT_TRUE(d.Executing()) << "the refused call must not end the running one";
        return true;
    };
    EXPECT_TRUE(d.Execute());
    EXPECT_EQ(inner, "ProbeDialog already executing");
    EXPECT_EQ(d.runs, 1);
    EXPECT_FALSE(d.Executing());
}

// A run that throws must still clear the running flag, or every later Execute would be refused as
// a nested one.
TEST(TPTDialog, FailingRunClearsExecutingAndAllowsTheNext) {
    ProbeDialog d;
    d.run = []() -> bool { throw std::runtime_error("boom"); };
    EXPECT_THROW(d.Execute(), std::runtime_error);
    EXPECT_FALSE(d.Executing());
    d.run = [] { return true; };
    EXPECT_TRUE(d.Execute());
}

TEST(TPTDialog, DoInitializedFiresOnInitializedWithTheComponent) {
    // The using-declaration makes the protected DoInitialized callable from the test.
    struct Exposed : ProbeDialog {
        using ProbeDialog::DoInitialized;
    } d;
    d.DoInitialized();  // no handler: nothing happens
    void* sender = nullptr;
    d.OnInitialized = [&](void* s) { sender = s; };
    d.DoInitialized();
    // The handler receives a void pointer, so it is compared against the TPTDialog base address
    // rather than against the derived object.
    EXPECT_EQ(sender, static_cast<TPTDialog*>(&d));
}

// Each record is nine bytes: width, then height, each as a 32-bit little-endian value, then the
// window state in the last byte; each case is written and then read back into a fresh dialog.
TEST(TPTDialog, FormStateRecordIsNineLittleEndianBytes) {
    struct Case {
        std::int32_t w, h;
        TWindowState state;
        std::string bytes;
    };
    const Case cases[] = {
        {-1, -1, wsNormal, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 9)},
        {400, 340, wsMaximized, std::string("\x90\x01\x00\x00\x54\x01\x00\x00\x02", 9)},
        {0x01020304, 0, wsMinimized, std::string("\x04\x03\x02\x01\x00\x00\x00\x00\x01", 9)},
    };
    for (const auto& c : cases) {
        ProbeDialog out;
        out.FormWidth = c.w;
        out.FormHeight = c.h;
        out.FormWindowState = c.state;
        const auto written = out.WriteFormState();
        EXPECT_EQ(std::string(written.begin(), written.end()), c.bytes);

        ProbeDialog in;
        in.ReadFormState(bytesOf(c.bytes));
        EXPECT_EQ(in.FormWidth, c.w);
        EXPECT_EQ(in.FormHeight, c.h);
        EXPECT_EQ(in.FormWindowState, c.state);
    }
}

TEST(TPTDialog, ShortOrInvalidFormStateIsRefusedAndChangesNothing) {
    // One input is too short, and one has nine bytes but a last byte that the reader must refuse;
    // either way, the defaults must survive.
    for (const std::string& bad : {std::string("\x90\x01\x00\x00", 4), std::string("\x01\0\0\0\x02\0\0\0\x07", 9)}) {
        ProbeDialog d;
        EXPECT_ANY_THROW(d.ReadFormState(bytesOf(bad)));
        EXPECT_EQ(d.FormWidth, -1);
        EXPECT_EQ(d.FormWindowState, wsNormal);
    }
}

TEST(ScreenDepth, EightBitsAndLessAreNotHighColour) {
    // Per this table, depths of 1 to 8 bits are not high colour, while 0 and anything from 15 up
    // count as high colour.
    const struct {
        int bpp;
        bool high;
    } cases[] = {
        {0, true}, {1, false}, {4, false}, {8, false}, {15, true}, {16, true}, {24, true}, {32, true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsHighColorDepth(c.bpp), c.high) << c.bpp;
}

TEST(ScreenDepth, ReadsTheDisplaysDepth) {
    // Reads the depth straight from a display DC, so the expectation follows whatever screen the
    // test runs on.
    HDC display = ::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(display, nullptr);
    int expected = ::GetDeviceCaps(display, BITSPIXEL);
    ::DeleteDC(display);
    EXPECT_EQ(ScreenBitsPerPixel(), expected);
    EXPECT_EQ(IsHighColorScreen(), expected > 8);
}
