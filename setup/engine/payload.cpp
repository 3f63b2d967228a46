/*
 * Reads the payload resources of the running program, checks them against the stored checksum
 * table, and writes them into the install folder. Resource names and types come from the payload's
 * index counted from 1, so the same pair of helpers serves both the check and the extraction.
 * payloadIntact only reads, while extractPayload writes, reports progress and logs each file.
 */
#include "setup/engine/payload.h"

#include "setup/engine/install_state.h"
#include "setup/engine/payload_checksum.h"
#include "setup/engine/setup_platform.h"
#include "setup/engine/uninstall_log.h"

#include <exception>

namespace setup {

std::string payloadResourceName(int index) { return "a" + std::to_string(index); }
std::string payloadResourceType(int index) { return std::to_string(index) + "a"; }

bool payloadIntact(const PayloadManifest& manifest, SetupPlatform& platform) {
    try {
        const std::span<const std::byte> table = platform.readPayload(PayloadChecksumsName, PayloadChecksumsType);
        // There is one 8-byte checksum per manifest entry: three entries need exactly 24 bytes,
        // and an empty manifest passes only with an empty table.
        if (table.size() != manifest.size() * 8) return false;
        for (int i = 1; i <= static_cast<int>(manifest.size()); ++i) {
            std::uint64_t stored = 0;
            if (!storedChecksum(table, i, stored) ||
                payloadChecksum(platform.readPayload(payloadResourceName(i), payloadResourceType(i))) != stored)
                return false;
        }
    } catch (const std::exception&) {
        // A missing payload or checksum resource throws from readPayload and so counts as damage.
        return false;
    }
    return true;
}

bool extractPayload(InstallState& state, const PayloadManifest& manifest, InstallProgress& progress,
                    SetupPlatform& platform, UninstallLog& log, std::optional<SetupError>* failure) {
    try {
        for (int i = 1; i <= static_cast<int>(manifest.size()); ++i) {
            // Messages are pumped first so that a Cancel made during the previous file's pause is
            // seen here, before the next write.
            platform.pumpEvents();
            if (progress.cancelRequested()) throw InstallCancelled();
            const std::string path = state.installFolder + manifest[i - 1];
            platform.writeFile(path, platform.readPayload(payloadResourceName(i), payloadResourceType(i)));
            state.currentFile = path;
            progress.setCurrentFileLine(path);
            // The path is logged only after writeFile has returned, so a file whose write threw is
            // never logged.
            log.add(path);
            progress.setProgressPosition(i);
            platform.pause(PayloadPauseMilliseconds);
        }
    } catch (const SetupError& e) {
        if (failure) failure->emplace(e);
        return false;
    } catch (const InstallCancelled&) {
        throw;
    } catch (const std::exception& e) {
        if (failure) failure->emplace(e.what());
        return false;
    }
    // This line is reached only when every payload was written.
    log.add(state.installFolder + UninstallLogFileName);
    return true;
}

}  // namespace setup
