// Verbs of a shell item's context-menu object.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <optional>
#include <string>

namespace shellpicker {

// The offset of the top-level command whose verb equals `verb` ignoring case.
std::optional<UINT> VerbToCommand(IContextMenu* menu, const std::string& verb);
// S_FALSE when the verb is not on the menu's top level.
HRESULT InvokeMenuCommand(HWND owner, IContextMenu* menu, const std::string& verb);
HRESULT InvokeMenuCommand(HWND owner, IContextMenu* menu, UINT offset);

}  // namespace shellpicker
