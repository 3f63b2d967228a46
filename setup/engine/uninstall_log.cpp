/*
 * Holds the uninstall lines in call order; reset restarts them from the title line.
 */
#include "setup/engine/uninstall_log.h"

namespace setup {

void UninstallLog::reset() {
    lines_.clear();
    lines_.emplace_back(UninstallLogTitle);
}

void UninstallLog::add(std::string line) { lines_.push_back(std::move(line)); }

}  // namespace setup
