/*
 * Holds the product files Setup carries, in resource order, in one shared static manifest.
 */
#include "setup/payload/payload_manifest.h"

namespace setup {

const PayloadManifest& productManifest() {
    static const PayloadManifest manifest{HelpFileName, ProgramFileName, UninstallerFileName, IconLibraryFileName};
    return manifest;
}

}  // namespace setup
