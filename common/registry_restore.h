// Records of the registry values setup replaced, kept under the uninstall key so that
// the uninstaller (and setup's own rollback) can give the old values back.
//
// HKEY_CURRENT_USER\<kRestoreKeyPath>\000, 001, ... one subkey per replaced value, in
// the order of the writes:
//   "Root"        REG_DWORD  0 = HKEY_CURRENT_USER, 1 = HKEY_CLASSES_ROOT
//   "Key"         REG_SZ     key path under that root
//   "Name"        REG_SZ     value name ("" = the key's default value)
//   "New"         the value setup wrote, with its own type and bytes
//   "Old"         the value that was there before; absent when there was none
//   "CreatedKey"  REG_SZ     outermost key of Key's path that setup created; absent when Key existed
#pragma once

#include "common/file_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvelo {

inline constexpr std::string_view kRestoreKeyPath =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Karvelo\\Restore";

// Registry value types we name (winnt.h numbers).
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegDword = 4;

// Values larger than this are not ours: a record holding one is refused.
inline constexpr std::size_t kMaxRecordValueBytes = 16 * 1024;

// A value as the registry holds it: its type and its bytes (a REG_SZ's bytes include
// the terminating zero, as Windows stores it).
struct RegistryValue {
    std::uint32_t type = 0;
    std::string bytes;

    static RegistryValue text(std::string_view s);
    static RegistryValue dword(std::uint32_t n);
    // The text of a REG_SZ without its terminating zero; nullopt for other values.
    std::optional<std::string> asText() const;
    std::optional<std::uint32_t> asDword() const;
    bool operator==(const RegistryValue&) const = default;
};

// The operations restore records need; the Win32 programs and the tests implement them.
class RegistryAccess {
public:
    virtual ~RegistryAccess() = default;
    // nullopt when the key or the value does not exist (or can't be read).
    virtual std::optional<RegistryValue> readValue(RegistryRoot root, const std::string& keyPath,
                                                   const std::string& name) = 0;
    // Creates missing keys; throws karvelo::Error on failure.
    virtual void writeValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                            const RegistryValue& value) = 0;
    // A missing value or key is not an error; other failures throw karvelo::Error.
    virtual void deleteValue(RegistryRoot root, const std::string& keyPath, const std::string& name) = 0;
    // Names of the key's direct subkeys, any order; empty when the key is missing.
    virtual std::vector<std::string> subkeys(RegistryRoot root, const std::string& keyPath) = 0;
    virtual bool keyExists(RegistryRoot root, const std::string& keyPath) = 0;
    // Deletes the key with its subkeys when no value (the default value included) is
    // set anywhere in it; true when the key is gone afterwards.
    virtual bool deleteTreeWithoutValues(RegistryRoot root, const std::string& keyPath) = 0;
};

struct RestoreRecord {
    RegistryRoot root = RegistryRoot::CurrentUser;
    std::string key;
    std::string name;
    RegistryValue newValue;
    std::optional<RegistryValue> oldValue;
    std::optional<std::string> createdKey;
    bool operator==(const RestoreRecord&) const = default;
};

// Records may only name the keys setup writes: a file type's default values under
// HKEY_CLASSES_ROOT, or "NoDrives" of the Explorer policy under HKEY_CURRENT_USER, with
// the value type setup writes there; CreatedKey must be a key on Key's own path (for the
// policy, no higher than "Policies"); values stay within kMaxRecordValueBytes.
bool isAcceptableRecord(const RestoreRecord& record);

// What a write of newValue to root\keyPath\name would replace, as a record to keep
// before the write: the old value if any, and the outermost missing key of keyPath.
RestoreRecord recordBeforeWrite(RegistryAccess& registry, RegistryRoot root, const std::string& keyPath,
                                const std::string& name, const RegistryValue& newValue);

// Subkey name of record number n: "000", "001", ...
std::string recordName(int n);

// Stores the record after those already there (a reinstall adds to the chain) and
// returns its subkey name. Throws when the registry refuses.
std::string appendRestoreRecord(RegistryAccess& registry, const RestoreRecord& record);

// Records in write order; subkeys that aren't records, and records that are malformed or
// not acceptable, are skipped.
std::vector<RestoreRecord> readRestoreRecords(RegistryAccess& registry);

// Gives back what one record replaced, without judging the record: used as it stands by
// setup's rollback of its own writes (which include keys no record may name), and by
// restoreFromRecords below. Throws when the registry refuses.
void giveBack(RegistryAccess& registry, const RestoreRecord& record);

// Gives back what the records replaced, last record first: a value that still holds
// what setup wrote gets its old value again (or goes, when there was none); one changed
// since is left alone. A key setup created goes once nothing is left in its tree.
// Unacceptable records are skipped. Never throws for a single record's failure;
// returns the number of records whose value could not be given back.
int restoreFromRecords(RegistryAccess& registry, const std::vector<RestoreRecord>& records);

}  // namespace karvelo
