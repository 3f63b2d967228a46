// Byte-level operations on item identifier lists: a chain of items, each led by
// its own 16-bit little-endian byte count, ended by a 16-bit zero. Null ("no
// list") is kept apart from the empty list (the two zero bytes, the desktop).
#pragma once

#include <cstddef>
#include <cstdint>

namespace shellpicker::core {

using Byte = std::uint8_t;

// Where new lists come from and go to. On Windows this is the shell's IMalloc.
class IdListAllocator {
public:
    virtual ~IdListAllocator() = default;
    virtual void* allocate(std::size_t size) = 0;  // throws on failure
    virtual void release(void* p) noexcept = 0;
};

// The C++ heap; used by tests and by code that only looks at bytes.
IdListAllocator& heapAllocator();

std::uint16_t readU16(const Byte* p) noexcept;
void writeU16(Byte* p, std::uint16_t v) noexcept;

// Sum of the item byte counts + 2; 0 for no list.
std::size_t idListSize(const Byte* list) noexcept;
// Number of items; 0 for no list.
std::size_t idListCount(const Byte* list) noexcept;
// Start of item i inside the list (or of the terminator when i == count).
const Byte* idListItemAt(const Byte* list, std::size_t i) noexcept;
// The last item inside the list; null for no list or the empty list.
const Byte* idListLastItem(const Byte* list) noexcept;

// New lists. No list counts as the empty list.
Byte* copyIdList(IdListAllocator& a, const Byte* list);
Byte* concatIdLists(IdListAllocator& a, const Byte* first, const Byte* second);
// The first `count` items of `list` plus the terminator (count <= idListCount).
Byte* copyIdListHead(IdListAllocator& a, const Byte* list, std::size_t count);
// Item i alone, as a one-item list (i < idListCount).
Byte* copyIdListItem(IdListAllocator& a, const Byte* list, std::size_t i);

// The bytes of both lists (terminator included) compared as unsigned bytes;
// the first difference decides, a prefix sorts first. No list sorts first.
int compareIdListBytes(const Byte* a, const Byte* b) noexcept;

// Checks that `size` bytes hold exactly one well-formed list: every item count
// at least 2 (a count of 0 is the terminator), the terminator is the last two
// bytes and nothing runs past the end.
bool isWellFormedIdList(const Byte* data, std::size_t size) noexcept;

// An indexed view over one borrowed list. Each result lives until the next call
// or the view's destruction; callers copy what they keep.
class IdListArray {
public:
    IdListArray(IdListAllocator& a, const Byte* list) noexcept;
    ~IdListArray();
    IdListArray(const IdListArray&) = delete;
    IdListArray& operator=(const IdListArray&) = delete;

    const Byte* list() const noexcept { return list_; }
    int count() const noexcept;
    // A one-item list holding item i; item 0 of the empty list is the empty list.
    // Null for no list, a negative i, or i >= count while count > 0.
    const Byte* item(int i);
    // The first count - k items; null for no list or k outside 0..count.
    const Byte* head(int k);

private:
    const Byte* keep(Byte* result) noexcept;

    IdListAllocator& alloc_;
    const Byte* list_;
    Byte* last_ = nullptr;
};

}  // namespace shellpicker::core
