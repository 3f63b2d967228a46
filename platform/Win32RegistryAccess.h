// Restore-record registry operations on the real registry (8-bit API).
#pragma once

#include "common/registry_restore.h"

namespace karvelo {

// Holds no state: each call opens and closes its own key handles, so one instance can serve any
// number of calls.
class Win32RegistryAccess : public RegistryAccess {
public:
    std::optional<RegistryValue> readValue(RegistryRoot root, const std::string& keyPath,
                                           const std::string& name) override;
    void writeValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                    const RegistryValue& value) override;
    // Also throws when the key exists but cannot be opened for setting values.
    void deleteValue(RegistryRoot root, const std::string& keyPath, const std::string& name) override;
    std::vector<std::string> subkeys(RegistryRoot root, const std::string& keyPath) override;
    bool keyExists(RegistryRoot root, const std::string& keyPath) override;
    // Refuses an empty path and returns true for a key that is already missing.
    bool deleteTreeWithoutValues(RegistryRoot root, const std::string& keyPath) override;
};

}  // namespace karvelo
