/*
 * Builds the process-wide Send To list lazily. ReadSendToEntries creates the vector on its first
 * call and registers its release with the shell unit's shutdown. It then adds each visible file of
 * the Send To folder with its small-icon index. Entries stay sorted with case ignored, and
 * duplicate names are dropped.
 */
#include "shellpicker/SendTo.h"

#include "shellpicker/IdLists.h"
#include "shellpicker/ShellUnit.h"
#include "shellpicker/SysImageList.h"

#include <algorithm>
#include <memory>

namespace shellpicker {

namespace {

std::unique_ptr<std::vector<TPTSendToEntry>>& sendToList() {
    static std::unique_ptr<std::vector<TPTSendToEntry>> list;
    return list;
}
void freeSendToList() noexcept { sendToList().reset(); }

// Adds in case-insensitive order; a name already present is ignored.
void addSendToEntry(std::vector<TPTSendToEntry>& list, const std::string& name, int icon) {
    auto less = [](const TPTSendToEntry& e, const std::string& n) {
        return ::lstrcmpiA(e.Name.c_str(), n.c_str()) < 0;
    };
    // lower_bound finds the insertion point in case-insensitive order. The equality test after it
    // catches names that differ only in case, so an existing "Mail" blocks "MAIL".
    auto at = std::lower_bound(list.begin(), list.end(), name, less);
    if (at != list.end() && ::lstrcmpiA(at->Name.c_str(), name.c_str()) == 0) return;
    list.insert(at, TPTSendToEntry{name, icon});
}

void fillSendTo(std::vector<TPTSendToEntry>& list) {
    std::string folder = SpecialFolderPath(nullptr, CSIDL_SENDTO);
    if (folder.empty()) return;
    WIN32_FIND_DATAA fd;
    ui::UniqueFind find(::FindFirstFileA((folder + "\\*").c_str(), &fd));
    if (!find) return;
    do {
        // Directories and hidden files are skipped, so only visible plain entries are listed.
        if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)) continue;
        UniqueIdList item;
        int icon = SUCCEEDED(PathToIdList(folder + "\\" + fd.cFileName, item))
                       ? SysIconIndex(item.get(), SHGFI_SMALLICON)
                       : -1;
        addSendToEntry(list, fd.cFileName, icon);
    } while (::FindNextFileA(find.get(), &fd));
}

}  // namespace

std::vector<TPTSendToEntry>* SendToEntries() noexcept { return sendToList().get(); }

std::vector<TPTSendToEntry>& ReadSendToEntries() {
    auto& list = sendToList();
    if (!list) {
        list = std::make_unique<std::vector<TPTSendToEntry>>();
        AtShellUnitShutdown(freeSendToList);
    }
    // Each call reads the folder again into the existing list. Names already present are kept and
    // new names are added.
    fillSendTo(*list);
    return *list;
}

std::string SendToCaption(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace shellpicker
