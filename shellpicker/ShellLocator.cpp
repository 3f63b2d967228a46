/*
 * Implements the locator's storage and change rules. A location is either a copied ID list or a
 * special-folder number, and the special folder's list is fetched lazily and cached in the same
 * list_ member. The setters fire OnChange only when the location really differs. The binary form
 * is written and read through the core locator stream.
 */
#include "shellpicker/ShellLocator.h"

#include "shellpicker/core/LocatorStream.h"

#include <cstring>

namespace shellpicker {

LPCITEMIDLIST TPTShellLocator::IdList() {
    if (kind_ == ptlkIdList) return list_.get();
    if (kind_ == ptlkSpecialFolder) {
        if (!list_) list_ = SpecialFolderLocation(nullptr, special_);
        return list_.get();
    }
    return nullptr;
}

void TPTShellLocator::SetIdList(LPCITEMIDLIST list) {
    // Switching from a special folder is always a change. Between two lists, equal or incomparable
    // counts as no change, and with no list before, only a non-empty new list is a change.
    bool isChange = kind_ != ptlkIdList;
    if (!isChange && list_) {
        int c = CompareIdLists(list_.get(), list);
        isChange = c != 0 && c != kIncomparable;
    } else if (!isChange) {
        isChange = IdListCount(list) > 0;
    }
    kind_ = ptlkIdList;
    // An empty list is stored as none, which IdList reports as null.
    list_.reset(IdListCount(list) > 0 ? CopyIdList(nullptr, list) : nullptr);
    special_ = kNoSpecialFolder;
    if (isChange) changed();
}

void TPTShellLocator::SetPath(const std::string& path) {
    UniqueIdList parsed;
    if (FAILED(PathToIdList(path, parsed)))
        SetIdList(nullptr);
    else
        SetIdList(parsed.get());
}

bool TPTShellLocator::SameAs(const TPTShellLocator& other) {
    if (kind_ != other.kind_) return false;
    if (this == &other) return true;
    if (kind_ == ptlkIdList) return CompareIdLists(list_.get(), other.list_.get()) == 0;
    if (kind_ == ptlkSpecialFolder) return special_ == other.special_;
    return false;
}

void TPTShellLocator::Assign(const TPTShellLocator* source) {
    if (!source) {
        if (list_) {
            list_.reset();
            kind_ = ptlkIdList;
            changed();
        }
        return;
    }
    // SameAs compares kinds first, so a special folder and the same folder given as an ID list
    // still count as different and get copied.
    if (SameAs(*source)) return;
    list_.reset();
    kind_ = source->kind_;
    if (kind_ == ptlkSpecialFolder)
        special_ = source->special_;
    else if (source->list_)
        list_.reset(CopyIdList(nullptr, source->list_.get()));
    changed();
}

std::optional<std::vector<BYTE>> TPTShellLocator::WriteData() const {
    // A list-kind locator with no list writes nothing, while a special folder always writes its
    // number.
    if (!list_ && kind_ != ptlkSpecialFolder) return std::nullopt;
    core::LocatorValue v;
    v.kind = static_cast<core::LocatorKind>(kind_);
    v.specialFolder = special_;
    if (kind_ == ptlkIdList && list_) {
        const core::Byte* b = bytes(list_.get());
        v.idList.assign(b, b + IdListSize(list_.get()));
    }
    return core::writeLocatorStream(v);
}

void TPTShellLocator::ReadData(const BYTE* data, size_t size) {
    core::LocatorValue v = core::readLocatorStream(data, size);
    list_.reset();
    kind_ = static_cast<Kind>(v.kind);
    special_ = v.kind == core::LocatorKind::SpecialFolder ? v.specialFolder : kNoSpecialFolder;
    // Reading restores the state without firing OnChange.
    if (!v.idList.empty()) {
        LPITEMIDLIST p = AllocIdList(static_cast<UINT>(v.idList.size()));
        std::memcpy(p, v.idList.data(), v.idList.size());
        list_.reset(p);
    }
}

}  // namespace shellpicker
