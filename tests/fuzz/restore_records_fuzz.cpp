// The uninstaller reads the restore records under its uninstall key, which anyone with
// the user's rights may have changed. Input: lines "subkey|value name|type|bytes", each
// stored as a value below the records' key; then the records are read and given back.
#include "FuzzCheck.h"
#include "common/registry_restore.h"
#include "common/FakeRegistry.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using karvelo::RegistryRoot;
using karvelo::RegistryValue;

const std::string kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

void storeLine(karvelo::testing::FakeRegistry& reg, std::string_view line) {
    std::string_view field[4];
    for (int i = 0; i < 3; ++i) {
        const auto bar = line.find('|');
        if (bar == std::string_view::npos) return;
        field[i] = line.substr(0, bar);
        line.remove_prefix(bar + 1);
    }
    field[3] = line;
    std::uint32_t type = 0;
    std::from_chars(field[2].data(), field[2].data() + field[2].size(), type);
    if (field[0].empty() || field[0].find('\\') != std::string_view::npos) return;
    reg.writeValue(RegistryRoot::CurrentUser, std::string(karvelo::kRestoreKeyPath) + "\\" + std::string(field[0]),
                   std::string(field[1]), RegistryValue{type, std::string(field[3])});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    karvelo::testing::FakeRegistry reg;
    // What setup would have written, and values no record may touch.
    reg.writeValue(RegistryRoot::ClassesRoot, ".pdfl", "", RegistryValue::text("Locked_PDF_File"));
    reg.writeValue(RegistryRoot::ClassesRoot, "Locked_PDF_File\\DefaultIcon", "", RegistryValue::text("x,4"));
    reg.writeValue(RegistryRoot::CurrentUser, std::string(karvelo::kExplorerPolicyKeyPath), "NoDrives",
                   RegistryValue::dword(0x03C00000));
    reg.writeValue(RegistryRoot::ClassesRoot, "txtfile", "", RegistryValue::text("Text Document"));
    reg.writeValue(RegistryRoot::CurrentUser, kRun, "Tool", RegistryValue::text("tool.exe"));
    reg.writeValue(RegistryRoot::CurrentUser, std::string(karvelo::kExplorerPolicyKeyPath), "NoRun",
                   RegistryValue::dword(1));

    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const auto end = text.find('\n');
        storeLine(reg, text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }

    const auto records = karvelo::readRestoreRecords(reg);
    for (const auto& r : records) FUZZ_CHECK(karvelo::isAcceptableRecord(r));
    karvelo::restoreFromRecords(reg, records);
    // Nothing outside the file types and NoDrives is changed, whatever the records say.
    FUZZ_CHECK(reg.readValue(RegistryRoot::ClassesRoot, "txtfile", "") == RegistryValue::text("Text Document"));
    FUZZ_CHECK(reg.readValue(RegistryRoot::CurrentUser, kRun, "Tool") == RegistryValue::text("tool.exe"));
    FUZZ_CHECK(reg.readValue(RegistryRoot::CurrentUser, std::string(karvelo::kExplorerPolicyKeyPath), "NoRun") ==
               RegistryValue::dword(1));
    return 0;
}
