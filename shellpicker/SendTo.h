// The user's Send To folder as the shell tree's context menu lists it.
#pragma once

#include <string>
#include <vector>

namespace shellpicker {

// File names (sorted, case ignored) with their small-icon index or -1.
struct TPTSendToEntry {
    std::string Name;
    int IconIndex = -1;
};
// Shared by the process; none until a menu first asks for the entries.
std::vector<TPTSendToEntry>* SendToEntries() noexcept;
// Makes the list when there is none and reads the folder into it.
std::vector<TPTSendToEntry>& ReadSendToEntries();
// A Send To item's menu text: its name without the extension.
std::string SendToCaption(const std::string& name);

}  // namespace shellpicker
