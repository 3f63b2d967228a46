/*
 * Implements RegistryAccess on the 8-bit Win32 registry calls, mapping RegistryRoot to
 * HKEY_CLASSES_ROOT or HKEY_CURRENT_USER and an empty value name to the key's default value. Each
 * key handle is held in a ui::UniqueRegKey, so it is closed on every exit path. Reads report
 * missing or unreadable data as nullopt, while writes and value deletes throw karvelo::Error.
 * Deleting a tree first walks it with holdsNoValues and only then removes it bottom-up.
 */
#include "platform/Win32RegistryAccess.h"

#include "ui/UniqueHandle.h"
#include "common/error.h"

namespace karvelo {

namespace {

HKEY rootKey(RegistryRoot root) { return root == RegistryRoot::ClassesRoot ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER; }

// A null name makes the API address the key's default value, matching the "" name used in records.
const char* valueName(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

ui::UniqueRegKey openKey(RegistryRoot root, const std::string& keyPath, REGSAM access) {
    ui::UniqueRegKey key;
    // An empty path is refused because it would give a handle to the root itself; on failure the
    // handle is reset so callers can test it as empty.
    if (keyPath.empty() || ::RegOpenKeyExA(rootKey(root), keyPath.c_str(), 0, access, key.put()) != ERROR_SUCCESS)
        key.reset();
    return key;
}

std::vector<std::string> subkeyNames(HKEY key) {
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        // 256 bytes holds the registry's longest key name of 255 characters plus its zero; length
        // goes in as the buffer size and comes back as the name's length.
        char name[256];
        DWORD length = sizeof name;
        LONG status = ::RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        // A name too long for the buffer is skipped and enumeration goes on; any other error ends
        // the list with the names gathered so far.
        if (status == ERROR_SUCCESS)
            names.emplace_back(name, length);
        else if (status != ERROR_MORE_DATA)
            break;  // longer names than the registry allows aren't ours
    }
    return names;
}

// True when no value is set in the key or below it; false also when any part can't be read.
bool holdsNoValues(HKEY parent, const std::string& path, int depth) {
    // Trees deeper than 32 levels count as holding values, so they are never deleted and the
    // recursion stays bounded.
    if (depth > 32) return false;
    ui::UniqueRegKey key;
    if (::RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return false;
    DWORD values = 0;
    // The count includes the default value when it is set; a failed query also keeps the tree.
    if (::RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                           nullptr, nullptr) != ERROR_SUCCESS ||
        values != 0)
        return false;
    for (const std::string& sub : subkeyNames(key.get()))
        if (!holdsNoValues(key.get(), sub, depth + 1)) return false;
    return true;
}

// Subkeys go depth-first before their parent because RegDeleteKeyA only removes a key without
// subkeys; failures are ignored here and judged afterwards by the caller.
void deleteTree(HKEY parent, const std::string& path) {
    {
        // The inner scope closes this handle before the key itself is deleted.
        ui::UniqueRegKey key;
        if (::RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS)
            for (const std::string& sub : subkeyNames(key.get())) deleteTree(key.get(), sub);
    }
    ::RegDeleteKeyA(parent, path.c_str());
}

}  // namespace

std::optional<RegistryValue> Win32RegistryAccess::readValue(RegistryRoot root, const std::string& keyPath,
                                                            const std::string& name) {
    ui::UniqueRegKey key = openKey(root, keyPath, KEY_QUERY_VALUE);
    if (!key) return std::nullopt;
    // The first query gets type and size, the second the data; if the value grew in between, the
    // loop starts over, and after four such tries the value reads as absent.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0, size = 0;
        if (::RegQueryValueExA(key.get(), valueName(name), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        RegistryValue value{type, std::string(size, '\0')};
        LONG status = ::RegQueryValueExA(key.get(), valueName(name), nullptr, &type,
                                         reinterpret_cast<BYTE*>(value.bytes.data()), &size);
        if (status == ERROR_MORE_DATA) continue;  // it grew meanwhile
        if (status != ERROR_SUCCESS) return std::nullopt;
        value.type = type;
        // The second call may report fewer bytes than the first, so the string is cut to what was
        // written.
        value.bytes.resize(size);
        return value;
    }
    return std::nullopt;
}

void Win32RegistryAccess::writeValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                                     const RegistryValue& value) {
    ui::UniqueRegKey key;
    // RegCreateKeyExA opens the key or creates each missing key on its path; an empty path is
    // refused so the root is never written.
    if (keyPath.empty() ||
        ::RegCreateKeyExA(rootKey(root), keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                          key.put(), nullptr) != ERROR_SUCCESS ||
        ::RegSetValueExA(key.get(), valueName(name), 0, value.type, reinterpret_cast<const BYTE*>(value.bytes.data()),
                         static_cast<DWORD>(value.bytes.size())) != ERROR_SUCCESS)
        throw karvelo::Error("Failed to set data for '" + name + "'");
}

void Win32RegistryAccess::deleteValue(RegistryRoot root, const std::string& keyPath, const std::string& name) {
    ui::UniqueRegKey key;
    // A missing key means nothing to delete; a missing value also reports ERROR_FILE_NOT_FOUND and
    // is accepted the same way.
    LONG status = ::RegOpenKeyExA(rootKey(root), keyPath.c_str(), 0, KEY_SET_VALUE, key.put());
    if (status == ERROR_FILE_NOT_FOUND) return;
    if (status == ERROR_SUCCESS) status = ::RegDeleteValueA(key.get(), valueName(name));
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        throw karvelo::Error("Failed to delete '" + name + "'");
}

std::vector<std::string> Win32RegistryAccess::subkeys(RegistryRoot root, const std::string& keyPath) {
    ui::UniqueRegKey key = openKey(root, keyPath, KEY_ENUMERATE_SUB_KEYS);
    return key ? subkeyNames(key.get()) : std::vector<std::string>{};
}

bool Win32RegistryAccess::keyExists(RegistryRoot root, const std::string& keyPath) {
    return static_cast<bool>(openKey(root, keyPath, KEY_QUERY_VALUE));
}

bool Win32RegistryAccess::deleteTreeWithoutValues(RegistryRoot root, const std::string& keyPath) {
    if (keyPath.empty()) return false;  // never a root
    // A key that is already gone counts as deleted.
    if (!keyExists(root, keyPath)) return true;
    if (!holdsNoValues(rootKey(root), keyPath, 0)) return false;
    deleteTree(rootKey(root), keyPath);
    // Success is judged by the key's absence, since deleteTree ignores failures of single deletes.
    return !keyExists(root, keyPath);
}

}  // namespace karvelo
