// The shell unit and the application object for a whole test program, set up as
// Setup sets them up before its first window.
#pragma once

#include "shellpicker/UPTShellControls.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <memory>

namespace shellpicker::test {

class ShellEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        unit = std::make_unique<ShellControlsUnit>();
        ui::Application().Initialize();
        ui::Application().SetTitle("Setup");
    }
    void TearDown() override { unit.reset(); }

private:
    std::unique_ptr<ShellControlsUnit> unit;
};

}  // namespace shellpicker::test
