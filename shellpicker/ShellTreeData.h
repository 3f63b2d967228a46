// The data of every node of the shell tree that shows a shell item: its ID
// lists and folders, built on first use and kept.
#pragma once

#include "shellpicker/IdLists.h"
#include "ui/TreeView.h"

#include <oleidl.h>

#include <memory>
#include <string>

namespace shellpicker {

class TPTCustomShellTree;

// The node owns it.
class TPTShTreeData {
public:
    // A child item: `relative` is copied, or kept.
    TPTShTreeData(TPTCustomShellTree* tree, TPTShTreeData* parent, LPCITEMIDLIST relative);
    TPTShTreeData(TPTCustomShellTree* tree, TPTShTreeData* parent, UniqueIdList relative) noexcept;
    // The root for an absolute list (none for the desktop).
    static std::unique_ptr<TPTShTreeData> MakeRoot(TPTCustomShellTree* tree, LPCITEMIDLIST absolute,
                                                   IShellFolder* folder);
    virtual ~TPTShTreeData();
    TPTShTreeData(const TPTShTreeData&) = delete;
    TPTShTreeData& operator=(const TPTShTreeData&) = delete;

    // The data of a node of a shell tree; none for other nodes and for none.
    static TPTShTreeData* Of(const ui::TTreeNode* node) noexcept {
        return node ? static_cast<TPTShTreeData*>(node->Data) : nullptr;
    }

    TPTCustomShellTree* const Tree;
    TPTShTreeData* const Parent;
    LPCITEMIDLIST RelIdList() const noexcept { return rel_.get(); }
    // Built on first use and kept; none only when it cannot be built.
    LPCITEMIDLIST AbsIdList();
    IShellFolder* Folder();
    IShellFolder* ParentFolder();
    bool IsRoot() const noexcept { return Parent == nullptr; }
    bool CanRename();
    std::string Path();
    // After a rename: a copy of the new relative list; caches are rebuilt.
    void SetRelIdList(LPCITEMIDLIST relative);
    void Invalidate();
    // The item's own drop target: from the parent folder, or for the root from
    // the folder above it (the desktop directory for the desktop).
    HRESULT GetDropTarget(HWND owner, ComPtr<IDropTarget>& target);

private:
    UniqueIdList rel_;
    UniqueIdList abs_;
    ComPtr<IShellFolder> folder_;
    ComPtr<IShellFolder> rootParent_;
};

}  // namespace shellpicker
