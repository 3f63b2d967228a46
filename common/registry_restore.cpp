/*
 * Keeps undo records for registry writes and replays them. Before a write, recordBeforeWrite notes
 * the value about to be replaced and the outermost key that does not yet exist;
 * appendRestoreRecord stores that as a numbered subkey under kRestoreKeyPath in HKEY_CURRENT_USER
 * with values Root, Key, Name, New and, when present, Old and CreatedKey. Later readRestoreRecords
 * collects the records in number order, dropping unreadable ones and any outside the file-type and
 * NoDrives entries, and restoreFromRecords undoes them newest first.
 */
#include "common/registry_restore.h"
#include "common/error.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <utility>

namespace karvelo {

namespace {

const std::string kRootValue = "Root";
const std::string kKeyValue = "Key";
const std::string kNameValue = "Name";
const std::string kNewValue = "New";
const std::string kOldValue = "Old";
const std::string kCreatedKeyValue = "CreatedKey";

// Subkeys are numbered 0 to 9999; the cap stops appends and bounds what is read back.
constexpr int kMaxRecords = 10000;

// Every key on the path, outermost first: "A", "A\B", "A\B\C".
std::vector<std::string> keyPrefixes(std::string_view path) {
    // The last prefix is the whole path; a path with no backslash gives only itself.
    std::vector<std::string> prefixes;
    for (std::size_t end = path.find('\\');; end = path.find('\\', end + 1)) {
        prefixes.emplace_back(path.substr(0, end));
        if (end == std::string_view::npos) break;
    }
    return prefixes;
}

bool isPlainKeyPath(std::string_view path) {
    // Empty names are refused: a leading, trailing or doubled backslash fails, as does an embedded
    // NUL.
    if (path.empty() || path.front() == '\\' || path.back() == '\\') return false;
    if (path.find("\\\\") != std::string_view::npos) return false;
    return std::none_of(path.begin(), path.end(), [](char c) { return c == '\0'; });
}

// So a created key must be the record's key or one of its ancestors, compared without regard to
// case.
bool isOnPath(std::string_view created, std::string_view key) {
    for (const std::string& prefix : keyPrefixes(key))
        if (sameKey(created, prefix)) return true;
    return false;
}

std::string policyParent() {
    std::string_view policy = kExplorerPolicyKeyPath;
    return std::string(policy.substr(0, policy.rfind('\\')));
}

std::optional<std::string> readText(RegistryAccess& registry, const std::string& record, const std::string& name) {
    auto value = registry.readValue(RegistryRoot::CurrentUser, record, name);
    // Missing, oversized, non-string and NUL-containing values all come back as nullopt.
    if (!value || value->bytes.size() > kMaxRecordValueBytes) return std::nullopt;
    return value->asText();
}

std::optional<RegistryValue> readBounded(RegistryAccess& registry, const std::string& record, const std::string& name) {
    auto value = registry.readValue(RegistryRoot::CurrentUser, record, name);
    // Unlike readText, a missing value also comes back as nullopt; callers that need to tell the
    // two apart read the value first.
    if (value && value->bytes.size() > kMaxRecordValueBytes) return std::nullopt;
    return value;
}

// A record subkey name is the canonical spelling of its number.
std::optional<int> recordNumber(const std::string& name) {
    int n = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (error != std::errc() || end != name.data() + name.size() || n < 0 || n >= kMaxRecords) return std::nullopt;
    // Only the spelling recordName gives is accepted: "007" yes, "7", "0007" and "+7" no, so each
    // number maps to one subkey.
    if (recordName(n) != name) return std::nullopt;
    return n;
}

std::optional<RestoreRecord> readRecord(RegistryAccess& registry, const std::string& recordKey) {
    auto root = registry.readValue(RegistryRoot::CurrentUser, recordKey, kRootValue);
    if (!root) return std::nullopt;
    auto rootNumber = root->asDword();
    // Only 0 and 1, the two RegistryRoot numbers, pass before the cast below.
    if (!rootNumber || *rootNumber > 1) return std::nullopt;
    auto key = readText(registry, recordKey, kKeyValue);
    auto name = readText(registry, recordKey, kNameValue);
    auto newValue = readBounded(registry, recordKey, kNewValue);
    if (!key || !name || !newValue) return std::nullopt;
    RestoreRecord record;
    record.root = static_cast<RegistryRoot>(*rootNumber);
    record.key = std::move(*key);
    record.name = std::move(*name);
    record.newValue = std::move(*newValue);
    // An "Old" or "CreatedKey" that is there but unreadable or oversized spoils the record:
    // treating it as absent would delete what should be given back.
    if (registry.readValue(RegistryRoot::CurrentUser, recordKey, kOldValue)) {
        record.oldValue = readBounded(registry, recordKey, kOldValue);
        if (!record.oldValue) return std::nullopt;
    }
    if (registry.readValue(RegistryRoot::CurrentUser, recordKey, kCreatedKeyValue)) {
        record.createdKey = readText(registry, recordKey, kCreatedKeyValue);
        if (!record.createdKey) return std::nullopt;
    }
    return record;
}

}  // namespace

RegistryValue RegistryValue::text(std::string_view s) {
    RegistryValue v{kRegSz, std::string(s)};
    v.bytes.push_back('\0');
    return v;
}

RegistryValue RegistryValue::dword(std::uint32_t n) {
    RegistryValue v{kRegDword, std::string(4, '\0')};
    for (std::size_t i = 0; i < 4; ++i) v.bytes[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return v;
}

std::optional<std::string> RegistryValue::asText() const {
    if (type != kRegSz) return std::nullopt;
    std::string s = bytes;
    // One terminating NUL is dropped; any NUL left inside, as in "a\0b", makes the text unusable.
    if (!s.empty() && s.back() == '\0') s.pop_back();
    if (s.find('\0') != std::string::npos) return std::nullopt;
    return s;
}

std::optional<std::uint32_t> RegistryValue::asDword() const {
    if (type != kRegDword || bytes.size() != 4) return std::nullopt;
    std::uint32_t n = 0;
    // Rebuilds from the highest byte down, so bytes 01 00 00 00 read back as 1.
    for (std::size_t i = 4; i-- > 0;) n = (n << 8) | static_cast<unsigned char>(bytes[i]);
    return n;
}

bool isAcceptableRecord(const RestoreRecord& r) {
    if (!isPlainKeyPath(r.key)) return false;
    if (r.newValue.bytes.size() > kMaxRecordValueBytes) return false;
    if (r.oldValue && r.oldValue->bytes.size() > kMaxRecordValueBytes) return false;
    if (r.createdKey && (!isPlainKeyPath(*r.createdKey) || !isOnPath(*r.createdKey, r.key))) return false;
    switch (r.root) {
    case RegistryRoot::ClassesRoot:
        // HKEY_CLASSES_ROOT records may only set the default (unnamed) value of a registered
        // type's key, and only to text.
        return r.name.empty() && isFileTypeValueKey(r.key) && r.newValue.asText().has_value();
    case RegistryRoot::CurrentUser:
        if (!sameKey(r.key, kExplorerPolicyKeyPath) || !sameKey(r.name, kNoDrivesValueName) || !r.newValue.asDword())
            return false;
        // Setup may have made "Policies" or "Policies\Explorer", never anything above.
        return !r.createdKey || sameKey(*r.createdKey, kExplorerPolicyKeyPath) ||
               sameKey(*r.createdKey, policyParent());
    }
    return false;
}

RestoreRecord recordBeforeWrite(RegistryAccess& registry, RegistryRoot root, const std::string& keyPath,
                                const std::string& name, const RegistryValue& newValue) {
    RestoreRecord record{root, keyPath, name, newValue, registry.readValue(root, keyPath, name), std::nullopt};
    // Prefixes go outermost first, so the first missing one is the highest key the write will
    // create; keys below a missing key are missing too.
    for (const std::string& prefix : keyPrefixes(keyPath)) {
        if (!registry.keyExists(root, prefix)) {
            record.createdKey = prefix;
            break;
        }
    }
    return record;
}

std::string recordName(int n) {
    std::string digits = std::to_string(n);
    // Pads to three digits: 7 becomes "007"; 1234 stays "1234".
    return digits.size() < 3 ? std::string(3 - digits.size(), '0') + digits : digits;
}

std::string appendRestoreRecord(RegistryAccess& registry, const RestoreRecord& record) {
    const std::string restoreKey(kRestoreKeyPath);
    int next = 0;
    for (const std::string& sub : registry.subkeys(RegistryRoot::CurrentUser, restoreKey))
        if (auto n = recordNumber(sub)) next = std::max(next, *n + 1);
    if (next >= kMaxRecords) throw karvelo::Error("Too many restore records");
    const std::string name = recordName(next);
    const std::string key = restoreKey + "\\" + name;
    const auto cu = RegistryRoot::CurrentUser;
    // Root, Key, Name and New are required by readRecord; Old and CreatedKey are written only when
    // present.
    registry.writeValue(cu, key, kRootValue, RegistryValue::dword(static_cast<std::uint32_t>(record.root)));
    registry.writeValue(cu, key, kKeyValue, RegistryValue::text(record.key));
    registry.writeValue(cu, key, kNameValue, RegistryValue::text(record.name));
    registry.writeValue(cu, key, kNewValue, record.newValue);
    if (record.oldValue) registry.writeValue(cu, key, kOldValue, *record.oldValue);
    if (record.createdKey) registry.writeValue(cu, key, kCreatedKeyValue, RegistryValue::text(*record.createdKey));
    return name;
}

std::vector<RestoreRecord> readRestoreRecords(RegistryAccess& registry) {
    const std::string restoreKey(kRestoreKeyPath);
    std::vector<std::pair<int, std::string>> numbered;
    for (std::string& sub : registry.subkeys(RegistryRoot::CurrentUser, restoreKey))
        if (auto n = recordNumber(sub)) numbered.emplace_back(*n, std::move(sub));
    std::sort(numbered.begin(), numbered.end());
    std::vector<RestoreRecord> records;
    for (const auto& [n, sub] : numbered) {
        auto record = readRecord(registry, restoreKey + "\\" + sub);
        // Records that fail to read or to pass isAcceptableRecord are dropped without error.
        if (record && isAcceptableRecord(*record)) records.push_back(std::move(*record));
    }
    return records;
}

void giveBack(RegistryAccess& registry, const RestoreRecord& r) {
    // Only a value still equal to what was written is put back or deleted, so a later change by
    // someone else stays.
    if (registry.readValue(r.root, r.key, r.name) == r.newValue) {
        if (r.oldValue)
            registry.writeValue(r.root, r.key, r.name, *r.oldValue);
        else
            registry.deleteValue(r.root, r.key, r.name);
    }
    // The created key is handled whether or not the value was given back.
    if (r.createdKey) registry.deleteTreeWithoutValues(r.root, *r.createdKey);
}

int restoreFromRecords(RegistryAccess& registry, const std::vector<RestoreRecord>& records) {
    int failures = 0;
    // Newest first, so the oldest record of a value writes last: with 000 (Old A, New B) and 001
    // (Old B, New C), 001 turns C into B and then 000 turns B into A.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        // Checked again because the records passed in need not come from readRestoreRecords.
        if (!isAcceptableRecord(*it)) continue;
        try {
            giveBack(registry, *it);
        } catch (const std::exception&) {
            ++failures;
        }
    }
    return failures;
}

}  // namespace karvelo
