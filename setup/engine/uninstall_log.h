// "Uninstall.txt": what the uninstaller removes, built in memory during one install attempt.
#pragma once

#include <string>
#include <vector>

namespace setup {

inline constexpr const char* UninstallLogTitle = "Karvelo Uninstall";
inline constexpr const char* UninstallLogFileName = "Uninstall.txt";
inline constexpr const char* WorkFolderMarker = "<DIR>";    // + folder, no trailing backslash
inline constexpr const char* SetupFolderMarker = "<SDIR>";  // + folder with trailing backslash

class UninstallLog {
public:
    // Empties the list and adds the title line.
    void reset();
    void add(std::string line);
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

}  // namespace setup
