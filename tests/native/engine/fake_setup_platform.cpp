/*
 * Implements the setup platform over in-memory state: sets of directories, maps of files and
 * payloads, a log of registry writes and a current registry. Nearly every interface call first
 * appends a text line to calls, so tests can check which calls happened and in what order, with
 * callsStartingWith to filter them. Failures are set up beforehand through sets of unwritable
 * folders, locked, in-use and full-disk files, failing registry values and keys, a count of
 * productRunning answers, a queue of retry answers and a rename flag. Directories are stored
 * without a trailing backslash, while files are matched by exact path.
 */
#include "fake_setup_platform.h"

#include "setup/engine/install_journal.h"
#include "setup/engine/payload_checksum.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace setup::testing {

namespace {

// Passing the char as unsigned char keeps std::toupper away from negative values.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// At least one character is kept, so "C:\" becomes "C:" and a lone "\" stays.
std::string trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '\\') path.pop_back();
    return path;
}

// No backslash gives an empty string, which ends the parent walks below: "C:\A\B" gives "C:\A",
// then "C:", then "".
std::string parentOf(const std::string& path) {
    const auto end = path.find_last_of('\\');
    return end == std::string::npos ? std::string() : path.substr(0, end);
}

// Any root other than CurrentUser is printed as HKCR.
const char* rootName(RegistryRoot root) { return root == RegistryRoot::CurrentUser ? "HKCU" : "HKCR"; }

}  // namespace

namespace {
// Index 3 gives "A3/3A", the same uppercased name/type key that readPayload builds, so a lookup of
// "a3" with type "3a" finds it.
std::string payloadKey(int index) {
    return upper("a" + std::to_string(index)) + "/" + upper(std::to_string(index) + "a");
}
}  // namespace

void FakeSetupPlatform::setPayload(int index, std::string bytes) {
    payloads[payloadKey(index)] = std::move(bytes);
    // As the build's resource tool does: the checksums follow the payloads.
    std::vector<std::span<const std::byte>> all;
    // The table is rebuilt from payload 1 upward and stops at the first missing index, so payloads
    // after a gap are left out of the checksums.
    for (int i = 1; payloads.count(payloadKey(i)); ++i)
        all.push_back(std::as_bytes(std::span(payloads[payloadKey(i)])));
    const std::vector<std::byte> table = payloadChecksumTable(all);
    payloads[upper(PayloadChecksumsName) + "/" + upper(PayloadChecksumsType)] =
        std::string(reinterpret_cast<const char*>(table.data()), table.size());
}

// Every ancestor of the desktop, personal and programs folders becomes a directory; at() throws if
// either special folder has not been set first.
void FakeSetupPlatform::addProfileFolders() {
    dirs.insert("C:\\Program Files");
    for (const std::string& folder : {desktop, specialFolders.at(CsidlPersonal), specialFolders.at(CsidlPrograms)})
        for (std::string p = trimmed(folder); !p.empty(); p = parentOf(p)) dirs.insert(p);
}

void FakeSetupPlatform::setSamplePayloads() {
    for (int i = 1; i <= 4; ++i) setPayload(i, "payload " + std::to_string(i));
}

// Flipping bit 0x20 of the last byte without rebuilding the checksum table makes the stored
// checksum disagree with the payload.
void FakeSetupPlatform::damagePayload(int index) { payloads.at(payloadKey(index)).back() ^= 0x20; }

bool FakeSetupPlatform::isUserAdmin() {
    calls.push_back("isUserAdmin");
    return admin;
}
std::string FakeSetupPlatform::windowsFolder() {
    calls.push_back("windowsFolder");
    return windows;
}
int FakeSetupPlatform::driveType(const std::string& root) {
    calls.push_back("driveType " + root);
    // The drive is looked up by the first character of the root, with '?' for an empty root, and
    // an unknown drive reports DriveNoRoot.
    auto it = drives.find(root.empty() ? '?' : root[0]);
    return it == drives.end() ? DriveNoRoot : it->second;
}
std::int64_t FakeSetupPlatform::diskFree(int drive) {
    calls.push_back("diskFree " + std::to_string(drive));
    auto it = freeBytes.find(drive);
    // An unknown drive reports -1 free bytes.
    return it == freeBytes.end() ? -1 : it->second;
}
std::string FakeSetupPlatform::specialFolderPath(int csidl) {
    calls.push_back("specialFolderPath " + std::to_string(csidl));
    auto it = specialFolders.find(csidl);
    return it == specialFolders.end() ? std::string() : it->second;
}
std::string FakeSetupPlatform::desktopFolder() {
    calls.push_back("desktopFolder");
    return desktop;
}
bool FakeSetupPlatform::directoryExists(const std::string& path) {
    calls.push_back("directoryExists " + path);
    // The path is trimmed, so "C:\Data\" and "C:\Data" both match the stored directory.
    return dirs.count(trimmed(path)) > 0;
}
bool FakeSetupPlatform::fileExists(const std::string& path) {
    calls.push_back("fileExists " + path);
    return files.count(path) > 0;
}
bool FakeSetupPlatform::productRunning() {
    calls.push_back("productRunning");
    // With productRunningAnswers at 2 the answers are true, true, then false from then on.
    if (productRunningAnswers <= 0) return false;
    --productRunningAnswers;
    return true;
}
std::vector<ProgramsEntry> FakeSetupPlatform::listProgramsEntries() {
    calls.push_back("listProgramsEntries");
    return programsEntries;
}

bool FakeSetupPlatform::writable(const std::string& folder) const {
    // Appending a backslash keeps "C:\Data2" from counting as inside an unwritable "C:\Data".
    for (const std::string& bad : unwritableFolders)
        if (folder == bad || folder.rfind(bad + "\\", 0) == 0) return false;
    return true;
}

bool FakeSetupPlatform::forceDirectories(const std::string& path) {
    calls.push_back("forceDirectories " + path);
    std::vector<std::string> chain;
    // Only levels that contain a backslash are collected, so "C:\A\B\" yields "C:\A\B" and "C:\A",
    // and the drive itself is never created.
    for (std::string p = trimmed(path); !p.empty() && p.find('\\') != std::string::npos; p = parentOf(p))
        chain.push_back(p);
    // Outermost first, as the system makes them: levels before a failing one stay.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Levels that exist already are skipped even when they lie in an unwritable folder.
        if (dirs.count(*it)) continue;
        if (!writable(*it)) return false;
        dirs.insert(*it);
    }
    return true;
}
void FakeSetupPlatform::makeDirectory(const std::string& path) {
    calls.push_back("makeDirectory " + path);
    const std::string p = trimmed(path);
    // Unlike forceDirectories, only one level is made, and the parent must exist.
    if (!writable(p) || !dirs.count(parentOf(p))) throw SetupError("I/O error 5");
    dirs.insert(p);
}
std::span<const std::byte> FakeSetupPlatform::readPayload(const std::string& name, const std::string& type) {
    calls.push_back("readPayload " + name + " " + type);
    auto it = payloads.find(upper(name) + "/" + upper(type));
    if (it == payloads.end()) throw SetupError("Resource " + name + " not found", FailureCause::DamagedSetup);
    // The span points into the stored string, so it stays valid only while that payload is not
    // replaced.
    return std::as_bytes(std::span(it->second.data(), it->second.size()));
}
void FakeSetupPlatform::checkWrite(const std::string& path) const {
    const std::string prefix = "Cannot create file \"" + path + "\". ";
    // The checks run in a fixed order: a locked file or a missing parent folder reports NoRights
    // before InUse and DiskFull are checked.
    if (lockedFiles.count(path) || !dirs.count(parentOf(path)))
        throw SetupError(prefix + "Access denied", FailureCause::NoRights, path);
    if (inUseFiles.count(path)) throw SetupError(prefix + "Sharing violation", FailureCause::InUse, path);
    if (fullDiskFiles.count(path)) throw SetupError(prefix + "Disk full", FailureCause::DiskFull, path);
}
void FakeSetupPlatform::writeFile(const std::string& path, std::span<const std::byte> bytes) {
    calls.push_back("writeFile " + path);
    checkWrite(path);
    // Content is replaced only after checkWrite passes, so a refused write leaves the old file as
    // it was.
    files[path].assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
void FakeSetupPlatform::deleteFile(const std::string& path) {
    calls.push_back("deleteFile " + path);
    // Deleting a file that is not there does nothing.
    files.erase(path);
}
void FakeSetupPlatform::removeDirectory(const std::string& path) {
    calls.push_back("removeDirectory " + path);
    const std::string p = trimmed(path);
    auto inside = [&](const std::string& other) { return other.rfind(p + "\\", 0) == 0; };
    // A directory with any file or directory under it is kept without an error.
    if (std::any_of(files.begin(), files.end(), [&](const auto& f) { return inside(f.first); }) ||
        std::any_of(dirs.begin(), dirs.end(), inside))
        return;
    dirs.erase(p);
}
void FakeSetupPlatform::renameFile(const std::string& from, const std::string& to) {
    calls.push_back("renameFile " + from + " > " + to);
    auto it = files.find(from);
    // Either the flag or a missing source throws; otherwise an existing target is overwritten.
    if (renameFails || it == files.end()) throw SetupError("I/O error 2");
    files[to] = it->second;
    files.erase(from);
}
void FakeSetupPlatform::saveLines(const std::string& path, const std::vector<std::string>& lines) {
    calls.push_back("saveLines " + path);
    checkWrite(path);
    std::string text;
    // Every line, the last one included, ends in CR LF.
    for (const std::string& line : lines) text += line + "\r\n";
    files[path] = text;
}
void FakeSetupPlatform::saveShellLink(const ShellLinkRequest& link) {
    calls.push_back("saveShellLink " + link.linkPath);
    // A missing folder gives this OLE error before checkWrite's own checks run.
    if (!dirs.count(parentOf(link.linkPath))) throw SetupError("OLE error 80070003");
    checkWrite(link.linkPath);
    links.push_back(link);
    files[link.linkPath] = "link to " + link.target;
}
void FakeSetupPlatform::oleInitialize() {
    calls.push_back("oleInitialize");
    // oleDepth counts nested initialisations, so a test can check that every one is paired with an
    // uninitialise.
    ++oleDepth;
}
void FakeSetupPlatform::oleUninitialize() {
    calls.push_back("oleUninitialize");
    --oleDepth;
}
void FakeSetupPlatform::registryWriteString(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                                            const std::string& text) {
    calls.push_back(std::string("registryWriteString ") + rootName(root) + "\\" + keyPath + " [" + valueName + "]");
    // A failure throws before anything is recorded, leaving both registry and registryNow
    // unchanged.
    if (failingValues.count(valueName) || failingKeys.count(keyPath))
        throw SetupError("Failed to set data for '" + valueName + "'");
    // registry keeps every write in order, while registryNow holds only the latest value of each
    // key and name.
    registry.push_back({root, keyPath, valueName, RegistryKind::String, text, 0});
    setValue(root, keyPath, valueName, RegistryValue::text(text));
}
void FakeSetupPlatform::registryWriteInteger(RegistryRoot root, const std::string& keyPath,
                                             const std::string& valueName, std::uint32_t number) {
    calls.push_back(std::string("registryWriteInteger ") + rootName(root) + "\\" + keyPath + " [" + valueName + "]");
    if (failingValues.count(valueName) || failingKeys.count(keyPath))
        throw SetupError("Failed to set data for '" + valueName + "'");
    registry.push_back({root, keyPath, valueName, RegistryKind::Integer, {}, number});
    setValue(root, keyPath, valueName, RegistryValue::dword(number));
}
void FakeSetupPlatform::setValue(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                                 RegistryValue value) {
    registryNow.writeValue(root, keyPath, valueName, value);
}
std::optional<RegistryValue> FakeSetupPlatform::readValue(RegistryRoot root, const std::string& keyPath,
                                                          const std::string& name) {
    calls.push_back(std::string("readValue ") + rootName(root) + "\\" + keyPath + " [" + name + "]");
    return registryNow.readValue(root, keyPath, name);
}
void FakeSetupPlatform::writeValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                                   const RegistryValue& value) {
    calls.push_back(std::string("writeValue ") + rootName(root) + "\\" + keyPath + " [" + name + "]");
    // This path throws std::runtime_error rather than SetupError, and it adds nothing to the
    // registry write log.
    if (failingValues.count(name) || failingKeys.count(keyPath))
        throw std::runtime_error("Failed to set data for '" + name + "'");
    registryNow.writeValue(root, keyPath, name, value);
}
void FakeSetupPlatform::deleteValue(RegistryRoot root, const std::string& keyPath, const std::string& name) {
    calls.push_back(std::string("deleteValue ") + rootName(root) + "\\" + keyPath + " [" + name + "]");
    registryNow.deleteValue(root, keyPath, name);
}
// subkeys and keyExists are not recorded in calls.
std::vector<std::string> FakeSetupPlatform::subkeys(RegistryRoot root, const std::string& keyPath) {
    return registryNow.subkeys(root, keyPath);
}
bool FakeSetupPlatform::keyExists(RegistryRoot root, const std::string& keyPath) {
    return registryNow.keyExists(root, keyPath);
}
bool FakeSetupPlatform::deleteTreeWithoutValues(RegistryRoot root, const std::string& keyPath) {
    calls.push_back(std::string("deleteTreeWithoutValues ") + rootName(root) + "\\" + keyPath);
    return registryNow.deleteTreeWithoutValues(root, keyPath);
}
void FakeSetupPlatform::shellOpen(const std::string& path) { calls.push_back("shellOpen " + path); }
void FakeSetupPlatform::pause(int milliseconds) { calls.push_back("pause " + std::to_string(milliseconds)); }
void FakeSetupPlatform::pumpEvents() {
    calls.push_back("pumpEvents");
    // onPump lets a test change state in the middle of a wait loop.
    if (onPump) onPump();
}
Answer FakeSetupPlatform::confirm(const std::string& text, const std::string& caption) {
    calls.push_back("confirm " + caption + ": " + text);
    // Every confirmation is answered Yes.
    return Answer::Yes;
}
void FakeSetupPlatform::inform(const std::string& text) {
    calls.push_back("inform " + text);
    informs.push_back(text);
}
Answer FakeSetupPlatform::retryOrCancel(const std::string& text) {
    calls.push_back("retryOrCancel " + text);
    // Queued answers are used front first, and once the queue is empty Cancel ends any retry loop.
    if (retryAnswers.empty()) return Answer::Cancel;
    const Answer answer = retryAnswers.front();
    retryAnswers.erase(retryAnswers.begin());
    return answer;
}

std::vector<std::string> FakeSetupPlatform::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

std::vector<WizardPage> FakeWizard::pages() const {
    std::vector<WizardPage> out;
    for (const std::string& e : events)
        if (e.rfind("page ", 0) == 0) out.push_back(static_cast<WizardPage>(std::stoi(e.substr(5))));
    return out;
}
std::optional<WizardPage> FakeWizard::lastPage() const {
    auto p = pages();
    if (p.empty()) return std::nullopt;
    return p.back();
}

}  // namespace setup::testing
