// A setup program whose payload was damaged after the build packed it: one byte of
// the product program differs from what its checksum says.
#include "setup/engine/install_run.h"
#include "setup/engine/install_state.h"
#include "setup/engine/win32/win32_setup_platform.h"
#include "setup/payload/payload_manifest.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

namespace setup::testing {
namespace {

TEST(DamagedSetupFile, IsRefusedWithTheMessageBeforeAnythingIsWritten) {
    Win32SetupPlatform real;
    RecordingPlatform platform{real};
    HeadlessWizard wizard;
    TempFolder temp("karvelo-damaged");
    EXPECT_FALSE(payloadIntact(productManifest(), real));
    // The bytes are all there: only the checksum tells the damage.
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(real.readPayload(payloadResourceName(i), payloadResourceType(i)).empty());

    InstallState state;
    state.destinationText = state.confirmedDestination = temp.path() + "\\Apps";
    EXPECT_EQ(runInstall(state, platform, wizard), InstallOutcome::DamagedSetup);
    EXPECT_EQ(platform.informs, std::vector<std::string>{DamagedSetupMessage});
    EXPECT_EQ(wizard.pages, std::vector<WizardPage>{WizardPage::Ready}) << "the Ready page keeps Back and Cancel";
    EXPECT_FALSE(folderExists(temp.path() + "\\Apps"));
    EXPECT_TRUE(state.installFolder.empty());
    EXPECT_EQ(state.destinationText, temp.path() + "\\Apps");
}

}  // namespace
}  // namespace setup::testing
