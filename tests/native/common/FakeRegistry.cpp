/*
 * Keeps an in-memory registry as a map from root and lower-cased key path to a key holding its
 * first spelling and its values, each value indexed by its lower-cased name with the name as
 * written kept beside it. Every lookup lower-cases its arguments, so ASCII case never matters when
 * finding a key or value. writeValue creates the key and every key above it, so subkeys and tree
 * counts see each level. Writes, value deletes and tree removal throw for keys at or below an
 * entry of readOnlyKeys. values() and keys() return everything under the stored spellings.
 */
#include "common/FakeRegistry.h"

#include <stdexcept>

namespace karvelo::testing {

namespace {

// Changes only A to Z. Other bytes stay as they are, so "\xC4" and "\xE4" remain different keys.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Matches whole path segments only: "a\b" is below "a", but "ab" is not.
bool isAtOrBelow(const std::string& key, const std::string& top) {
    return key == top || (key.size() > top.size() && key.compare(0, top.size(), top) == 0 && key[top.size()] == '\\');
}

}  // namespace

bool FakeRegistry::isReadOnly(RegistryRoot root, const std::string& keyPath) const {
    for (const auto& [r, top] : readOnlyKeys)
        if (r == root && isAtOrBelow(lower(keyPath), lower(top))) return true;
    return false;
}

void FakeRegistry::createKey(RegistryRoot root, const std::string& keyPath) {
    if (keyPath.empty()) throw std::runtime_error("no key");
    // Creates every prefix ending at a backslash, then the full path: "A\B\C" makes "A", "A\B" and
    // "A\B\C". try_emplace leaves existing keys alone, so a key keeps its first spelling.
    for (std::size_t end = keyPath.find('\\');; end = keyPath.find('\\', end + 1)) {
        std::string prefix = keyPath.substr(0, end);
        keys_.try_emplace({root, lower(prefix)}, Key{prefix, {}});
        if (end == std::string::npos) break;
    }
}

std::optional<RegistryValue> FakeRegistry::readValue(RegistryRoot root, const std::string& keyPath,
                                                     const std::string& name) {
    auto key = keys_.find({root, lower(keyPath)});
    if (key == keys_.end()) return std::nullopt;
    auto value = key->second.values.find(lower(name));
    if (value == key->second.values.end()) return std::nullopt;
    return value->second.second;
}

void FakeRegistry::writeValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                              const RegistryValue& value) {
    if (isReadOnly(root, keyPath)) throw std::runtime_error("access denied: " + keyPath);
    createKey(root, keyPath);
    // The value name is stored as given this time, so rewriting a value in a different case
    // updates its spelling.
    keys_[{root, lower(keyPath)}].values[lower(name)] = {name, value};
}

void FakeRegistry::deleteValue(RegistryRoot root, const std::string& keyPath, const std::string& name) {
    if (isReadOnly(root, keyPath)) throw std::runtime_error("access denied: " + keyPath);
    auto key = keys_.find({root, lower(keyPath)});
    // A missing key or value is not an error.
    if (key != keys_.end()) key->second.values.erase(lower(name));
}

std::vector<std::string> FakeRegistry::subkeys(RegistryRoot root, const std::string& keyPath) {
    std::vector<std::string> names;
    // Direct children only. A key counts when it starts with the parent and a backslash and has no
    // further backslash: under "a", the key "a\b" yields "b", but "a\b\c" yields nothing.
    const std::string parent = lower(keyPath) + "\\";
    for (const auto& [id, key] : keys_)
        if (id.first == root && id.second.size() > parent.size() && id.second.compare(0, parent.size(), parent) == 0 &&
            id.second.find('\\', parent.size()) == std::string::npos)
            names.push_back(key.spelling.substr(parent.size()));
    return names;
}

bool FakeRegistry::keyExists(RegistryRoot root, const std::string& keyPath) {
    return keys_.count({root, lower(keyPath)}) > 0;
}

int FakeRegistry::valuesInTree(RegistryRoot root, const std::string& keyPath) {
    int count = 0;
    for (const auto& [id, key] : keys_)
        if (id.first == root && isAtOrBelow(id.second, lower(keyPath))) count += static_cast<int>(key.values.size());
    return count;
}

std::map<FakeRegistry::ValueId, RegistryValue> FakeRegistry::values() const {
    std::map<ValueId, RegistryValue> all;
    for (const auto& [id, key] : keys_)
        for (const auto& [lowerName, value] : key.values) all[{id.first, key.spelling, value.first}] = value.second;
    return all;
}

std::set<std::pair<RegistryRoot, std::string>> FakeRegistry::keys() const {
    std::set<std::pair<RegistryRoot, std::string>> all;
    for (const auto& [id, key] : keys_) all.insert({id.first, key.spelling});
    return all;
}

bool FakeRegistry::deleteTreeWithoutValues(RegistryRoot root, const std::string& keyPath) {
    // A missing key counts as removed. A tree holding any value is kept and returns false. The
    // read-only check comes after these two, so those cases never throw.
    if (!keyExists(root, keyPath)) return true;
    if (valuesInTree(root, keyPath) > 0) return false;
    if (isReadOnly(root, keyPath)) throw std::runtime_error("access denied: " + keyPath);
    const std::string top = lower(keyPath);
    std::erase_if(keys_,
                  [&](const auto& entry) { return entry.first.first == root && isAtOrBelow(entry.first.second, top); });
    return true;
}

}  // namespace karvelo::testing
