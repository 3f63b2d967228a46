// COM for the test thread, as Setup's start-up initialises it.
#include "ui/UniqueHandle.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ui::ComInit ole(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
