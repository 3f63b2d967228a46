// Loading system libraries from the system folder only. Programs are often
// started from a downloads folder, where a page may have dropped a file named
// like a system library: neither the program's folder nor the current folder
// may ever supply one.
#pragma once

#include "ui/UniqueHandle.h"

#include <string>

namespace ui {

// The first call of every program: later loads by bare name (ours and the
// system's own) search the system folder only, and never the current folder.
void RestrictDllSearchToSystem() noexcept;

// The full path of a library in the system folder; empty for a name that is
// not a bare file name (a path could leave the system folder).
std::string SystemLibraryPath(const char* name);

// Loads a library from the system folder; null (with the system's error) when
// it is missing there. Uses the loader's system-folder search where the system
// has it, else LoadSystemLibraryByPath.
UniqueLibrary LoadSystemLibrary(const char* name) noexcept;

// The way for systems without that search: the full path, with the library's
// own imports searched from its folder first (a plain load by full path would
// still take them from the program's folder).
UniqueLibrary LoadSystemLibraryByPath(const char* name) noexcept;

}  // namespace ui
