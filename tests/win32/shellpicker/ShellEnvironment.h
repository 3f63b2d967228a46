// What the shell tree's tests share: the shell unit and the application object for a
// whole test program, set up as Setup sets them up before its first window, and the
// tree's options without live refresh.
#pragma once

#include "shellpicker/UPTShellControls.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <memory>

namespace shellpicker::test {

// Live refresh has tests of its own; elsewhere its deferred Refreshes (the watch
// of C:\ sees the fixtures' changes) would add fills and selection changes.
constexpr TPTShellTreeOptions kQuietTreeOptions = kDefaultShellTreeOptions & ~ptsto(ptstoDynamicRefresh);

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
