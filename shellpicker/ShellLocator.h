// The persistent location of a shell control: an ID list or a special folder,
// stored as the binary property "Pidl".
#pragma once

#include "ui/Event.h"
#include "shellpicker/IdLists.h"

#include <optional>
#include <string>
#include <vector>

namespace shellpicker {

class TPTShellLocator {
public:
    enum Kind : BYTE { ptlkIdList = 0, ptlkSpecialFolder = 1 };

    TPTShellLocator() = default;
    TPTShellLocator(const TPTShellLocator&) = delete;
    TPTShellLocator& operator=(const TPTShellLocator&) = delete;

    Kind GetKind() const noexcept { return kind_; }
    BYTE SpecialFolder() const noexcept { return special_; }
    // Kind 0: the stored list (none = the desktop); kind 1: the special folder's
    // list, fetched on first use and kept.
    LPCITEMIDLIST IdList();
    void SetIdList(LPCITEMIDLIST list);
    void Clear() { SetIdList(nullptr); }
    std::string Path() { return IdListToPath(IdList()); }
    void SetPath(const std::string& path);
    bool SameAs(const TPTShellLocator& other);
    void Assign(const TPTShellLocator* source);
    // True when the location holds an ID list with at least one item.
    bool HasItems() { return IdListCount(IdList()) > 0; }

    // The binary property "Pidl"; nothing when there is nothing to store.
    std::optional<std::vector<BYTE>> WriteData() const;
    void ReadData(const BYTE* data, size_t size);

    ui::Event<void()> OnChange;

private:
    void changed() {
        if (OnChange) OnChange();
    }

    Kind kind_ = ptlkIdList;
    UniqueIdList list_;
    BYTE special_ = kNoSpecialFolder;
};

}  // namespace shellpicker
