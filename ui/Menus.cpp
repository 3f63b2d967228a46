/*
 * Builds a fresh popup menu from the item list on each Popup, tracks it, and runs the chosen
 * item's handler itself once the menu has closed.
 */
#include "ui/Menus.h"

#include "common/error.h"

namespace ui {

TMenuItem& TPopupMenu::Add(std::string caption, TNotifyEvent onClick) {
    Items.push_back({std::move(caption), std::move(onClick)});
    return Items.back();
}

UniqueMenu TPopupMenu::Build() const {
    UniqueMenu menu(::CreatePopupMenu());
    if (!menu) throw karvelo::Error("Cannot create menu");
    for (size_t i = 0; i < Items.size(); ++i) {
        const TMenuItem& it = Items[i];
        if (it.Caption == "-") {
            ::AppendMenuA(menu.get(), MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = MF_STRING | (it.Enabled ? 0 : MF_GRAYED) | (it.Checked ? MF_CHECKED : 0);
        ::AppendMenuA(menu.get(), flags, i + 1, it.Caption.c_str());
        if (it.Default) ::SetMenuDefaultItem(menu.get(), static_cast<UINT>(i + 1), FALSE);
    }
    return menu;
}

int TPopupMenu::Popup(HWND owner, int screenX, int screenY) {
    UniqueMenu menu = Build();
    // Without this the menu would not close when the user clicks elsewhere.
    ::SetForegroundWindow(owner);
    // TPM_NONOTIFY sends no WM_COMMAND, so the choice comes back only as cmd.
    UINT cmd = ::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screenX, screenY, 0, owner,
                                nullptr);
    ::PostMessageA(owner, WM_NULL, 0, 0);
    if (cmd == 0 || cmd > Items.size()) return -1;
    int index = static_cast<int>(cmd - 1);
    if (Items[cmd - 1].OnClick) Items[cmd - 1].OnClick();
    return index;
}

}  // namespace ui
