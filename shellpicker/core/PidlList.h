// A list of ID lists with attached objects, optionally sorted for binary search.
// The comparison is pluggable: the shell tree compares through a folder's
// CompareIDs; without one the lists' bytes decide.
#pragma once

#include "shellpicker/core/IdListBytes.h"
#include "common/error.h"

#include <functional>
#include <vector>

namespace shellpicker::core {

enum class Duplicates : std::uint8_t { Ignore = 0, Accept = 1, Error = 2 };

class PidlList {
public:
    using Compare = std::function<int(const Byte*, const Byte*)>;
    struct Entry {
        Byte* list;
        void* object;
    };

    PidlList() = default;
    virtual ~PidlList();
    PidlList(const PidlList&) = delete;
    PidlList& operator=(const PidlList&) = delete;

    int Add(Byte* list) { return AddObject(list, nullptr); }
    // Inserts at the end, or at the sorted position; a duplicate in a sorted list
    // is handled by the duplicates mode.
    virtual int AddObject(Byte* list, void* object);

    int Count() const noexcept { return static_cast<int>(entries_.size()); }
    int Capacity() const noexcept { return static_cast<int>(entries_.capacity()); }
    void SetCapacity(int n) {
        if (n > Count()) entries_.reserve(static_cast<std::size_t>(n));
    }
    Byte* Item(int i) const { return entries_.at(static_cast<std::size_t>(i)).list; }
    void* Object(int i) const { return entries_.at(static_cast<std::size_t>(i)).object; }

    bool Sorted() const noexcept { return sorted_; }
    void SetSorted(bool value);  // sorts on the change to true
    Duplicates DuplicatesMode() const noexcept { return duplicates_; }
    void SetDuplicates(Duplicates d) noexcept { duplicates_ = d; }
    // Set while the list is unsorted; null compares bytes.
    void SetCompare(Compare c) { compare_ = std::move(c); }
    // With an owner the list frees its ID lists there; without one they are borrowed.
    void SetOwner(IdListAllocator* owner) noexcept { owner_ = owner; }

    // Binary search of a sorted list: found or not, and the match (leftmost in
    // Accept mode) or the insertion point.
    bool Find(const Byte* list, int& index) const;
    // Find, but the entry at `hint` is tried first (lists that are matched in
    // the same order find each entry there).
    bool FindNear(const Byte* list, int hint, int& index) const;
    int IndexOf(const Byte* list) const;
    void Delete(int i);
    void Clear() noexcept;

    int CompareLists(const Byte* a, const Byte* b) const;

private:
    std::vector<Entry> entries_;
    bool sorted_ = false;
    Compare compare_;
    IdListAllocator* owner_ = nullptr;
    Duplicates duplicates_ = Duplicates::Error;
};

}  // namespace shellpicker::core
