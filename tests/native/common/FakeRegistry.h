// An in-memory registry for the restore records: keys and value names compared without
// regard to ASCII case, as Windows does; writes can be made to fail.
#pragma once

#include "common/registry_restore.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace karvelo::testing {

class FakeRegistry : public RegistryAccess {
public:
    std::optional<RegistryValue> readValue(RegistryRoot root, const std::string& keyPath,
                                           const std::string& name) override;
    void writeValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                    const RegistryValue& value) override;
    void deleteValue(RegistryRoot root, const std::string& keyPath, const std::string& name) override;
    std::vector<std::string> subkeys(RegistryRoot root, const std::string& keyPath) override;
    bool keyExists(RegistryRoot root, const std::string& keyPath) override;
    bool deleteTreeWithoutValues(RegistryRoot root, const std::string& keyPath) override;

    // Creates the key (and those above it) without a value.
    void createKey(RegistryRoot root, const std::string& keyPath);
    // Number of values anywhere in the tree of the key (0 when missing).
    int valuesInTree(RegistryRoot root, const std::string& keyPath);
    // Everything in the registry now, spelled as written: for comparing before and after.
    using ValueId = std::tuple<RegistryRoot, std::string, std::string>;  // root, key, value name
    std::map<ValueId, RegistryValue> values() const;
    std::set<std::pair<RegistryRoot, std::string>> keys() const;
    // Writes to and deletes in keys at or below this one throw, as an access-denied key would.
    std::set<std::pair<RegistryRoot, std::string>> readOnlyKeys;

private:
    struct Key {
        std::string spelling;                                                 // as first created
        std::map<std::string, std::pair<std::string, RegistryValue>> values;  // lower name -> (name, value)
    };
    using Id = std::pair<RegistryRoot, std::string>;  // root, lower-case path
    bool isReadOnly(RegistryRoot root, const std::string& keyPath) const;
    std::map<Id, Key> keys_;
};

}  // namespace karvelo::testing
