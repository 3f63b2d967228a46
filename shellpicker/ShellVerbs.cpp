/*
 * Maps a verb name to a context-menu command and invokes it. VerbToCommand fills a scratch popup
 * menu, and InvokeMenuCommand either takes its offset or looks the verb up first.
 */
#include "shellpicker/ShellVerbs.h"

#include "shellpicker/ShellErrors.h"
#include "ui/UniqueHandle.h"

namespace shellpicker {

// The result is an offset from kFirst: item id 1005 gives offset 5, which GetCommandString and
// InvokeCommand expect. Submenus (id -1) and separators (id 0, below kFirst) are skipped, so only
// top-level commands match.
std::optional<UINT> VerbToCommand(IContextMenu* menu, const std::string& verb) {
    constexpr UINT kFirst = 1000, kLast = 0x7FFF;
    ui::UniqueMenu popup(::CreatePopupMenu());
    OleCheck(menu->QueryContextMenu(popup.get(), 0, kFirst, kLast, CMF_EXPLORE));
    int count = ::GetMenuItemCount(popup.get());
    for (int pos = 0; pos < count; ++pos) {
        UINT id = ::GetMenuItemID(popup.get(), pos);
        if (id == static_cast<UINT>(-1) || id < kFirst) continue;
        char buf[MAX_PATH] = "";
        if (menu->GetCommandString(id - kFirst, GCS_VERBA, nullptr, buf, MAX_PATH) == S_OK &&
            ::lstrcmpiA(buf, verb.c_str()) == 0)
            return id - kFirst;
    }
    return std::nullopt;
}

HRESULT InvokeMenuCommand(HWND owner, IContextMenu* menu, UINT offset) {
    CMINVOKECOMMANDINFO ici{};
    ici.cbSize = sizeof ici;  // 36
    ici.hwnd = owner;
    // Passing the offset through MAKEINTRESOURCEA makes it a command number rather than a verb
    // string.
    ici.lpVerb = MAKEINTRESOURCEA(offset);
    ici.nShow = SW_SHOWNORMAL;
    return menu->InvokeCommand(&ici);
}

HRESULT InvokeMenuCommand(HWND owner, IContextMenu* menu, const std::string& verb) {
    std::optional<UINT> offset = VerbToCommand(menu, verb);
    return offset ? InvokeMenuCommand(owner, menu, *offset) : S_FALSE;
}

}  // namespace shellpicker
