/*
 * Keeps ID lists with attached objects in a vector. When sorted, AddObject, IndexOf and FindNear
 * all rely on one binary search, Find, which orders entries through CompareLists using the
 * plugged-in comparison or byte order. When an owner is set, it releases each list on Delete, on
 * Clear and at destruction.
 */
#include "shellpicker/core/PidlList.h"

#include "common/error.h"
#include "common/stable_order.h"

#include <algorithm>

namespace shellpicker::core {

PidlList::~PidlList() { Clear(); }

int PidlList::CompareLists(const Byte* a, const Byte* b) const {
    return compare_ ? compare_(a, b) : compareIdListBytes(a, b);
}

int PidlList::AddObject(Byte* list, void* object) {
    // Unsorted lists insert at the end; when sorted, Find overwrites index with the match or the
    // insertion point.
    int index = Count();
    // In Accept mode a duplicate goes in at the leftmost match, ahead of its equals; in Ignore
    // mode the existing entry's index is returned and the new list is not stored.
    if (sorted_ && Find(list, index)) {
        if (duplicates_ == Duplicates::Ignore) return index;
        if (duplicates_ == Duplicates::Error) throw karvelo::Error("TPTPidlList: Duplicate PIDL");
    }
    entries_.insert(entries_.begin() + index, Entry{list, object});
    return index;
}

void PidlList::SetSorted(bool value) {
    auto less = [this](const Entry& a, const Entry& b) { return CompareLists(a.list, b.list) < 0; };
    // A stable sort keeps equal lists in the order they were added.
    if (value && !sorted_) karvelo::stableSort(entries_, less);
    sorted_ = value;
}

bool PidlList::FindNear(const Byte* list, int hint, int& index) const {
    // The hint is skipped in Accept mode, because an equal entry at the hint need not be the
    // leftmost one.
    if (duplicates_ != Duplicates::Accept && hint >= 0 && hint < Count() &&
        CompareLists(entries_[static_cast<std::size_t>(hint)].list, list) == 0) {
        index = hint;
        return true;
    }
    return Find(list, index);
}

bool PidlList::Find(const Byte* list, int& index) const {
    bool found = false;
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = CompareLists(entries_[static_cast<std::size_t>(mid)].list, list);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Setting lo = mid while hi = mid - 1 ends the loop with index = mid. In Accept
                // mode the search keeps going left: for [A,B,B,C], searching B, mid 1 matches and
                // hi becomes 0, then mid 0 compares less and lo becomes 1, giving 1.
                if (duplicates_ != Duplicates::Accept) lo = mid;  // stop here
            }
        }
    }
    index = lo;
    return found;
}

int PidlList::IndexOf(const Byte* list) const {
    if (sorted_) {
        int i;
        return Find(list, i) ? i : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (CompareLists(entries_[static_cast<std::size_t>(i)].list, list) == 0) return i;
    return -1;
}

void PidlList::Delete(int i) {
    if (i < 0 || i >= Count()) throw karvelo::Error("TPTPidlList: index out of range");
    auto it = entries_.begin() + i;
    // The list is released before erase, which drops the only stored pointer to it.
    if (owner_) owner_->release(it->list);
    entries_.erase(it);
}

void PidlList::Clear() noexcept {
    if (owner_)
        for (auto& e : entries_) owner_->release(e.list);
    entries_.clear();
}

}  // namespace shellpicker::core
