// A popup menu built from items and shown at a screen point; the chosen item's
// OnClick runs after the menu has closed.
#pragma once

#include "ui/UniqueHandle.h"
#include "ui/Window.h"

#include <string>
#include <vector>

namespace ui {

struct TMenuItem {
    std::string Caption;  // "-" makes a separator
    TNotifyEvent OnClick;
    bool Enabled = true;
    bool Checked = false;
    bool Default = false;
};

class TPopupMenu {
public:
    std::vector<TMenuItem> Items;
    TMenuItem& Add(std::string caption, TNotifyEvent onClick = {});
    // Shows the menu for the owner window; returns the chosen item's index or -1.
    int Popup(HWND owner, int screenX, int screenY);
    // The menu as a fresh HMENU, item i with command id i + 1.
    UniqueMenu Build() const;
};

}  // namespace ui
