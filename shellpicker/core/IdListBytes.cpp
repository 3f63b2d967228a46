/*
 * Implements the byte-level list helpers. Walkers follow each item's 16-bit count up to the
 * terminator and assume one is there. Copiers allocate through an IdListAllocator and always write
 * a terminator. isWellFormedIdList is the only check bounded by a buffer size. IdListArray holds
 * one allocated result at a time and frees the previous one on each call and at destruction.
 */
#include "shellpicker/core/IdListBytes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace shellpicker::core {

namespace {
class HeapAllocator final : public IdListAllocator {
public:
    void* allocate(std::size_t size) override { return ::operator new(size); }
    void release(void* p) noexcept override { ::operator delete(p); }
};

Byte* allocList(IdListAllocator& a, std::size_t size) { return static_cast<Byte*>(a.allocate(size)); }
}  // namespace

IdListAllocator& heapAllocator() {
    static HeapAllocator heap;
    return heap;
}

std::uint16_t readU16(const Byte* p) noexcept { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void writeU16(Byte* p, std::uint16_t v) noexcept {
    p[0] = static_cast<Byte>(v & 0xFF);
    p[1] = static_cast<Byte>(v >> 8);
}

std::size_t idListSize(const Byte* list) noexcept {
    if (!list) return 0;
    std::size_t size = 0;
    // Example: 05 00 x x x 00 00 adds 5 for its one item, then 2 for the terminator, giving 7.
    for (std::uint16_t cb; (cb = readU16(list + size)) != 0;) size += cb;
    return size + 2;
}

std::size_t idListCount(const Byte* list) noexcept {
    if (!list) return 0;
    std::size_t n = 0;
    for (std::uint16_t cb; (cb = readU16(list)) != 0; list += cb) ++n;
    return n;
}

const Byte* idListItemAt(const Byte* list, std::size_t i) noexcept {
    if (!list) return nullptr;
    for (; i > 0; --i) {
        std::uint16_t cb = readU16(list);
        // Stopping at the terminator means any i past the count yields the terminator's address
        // instead of running on.
        if (cb == 0) break;
        list += cb;
    }
    return list;
}

const Byte* idListLastItem(const Byte* list) noexcept {
    if (!list || readU16(list) == 0) return nullptr;
    const Byte* last = list;
    for (std::uint16_t cb; (cb = readU16(list)) != 0; list += cb) last = list;
    return last;
}

Byte* copyIdList(IdListAllocator& a, const Byte* list) {
    // With no list, a fresh two-byte empty list is written instead of copying.
    std::size_t size = list ? idListSize(list) : 2;
    Byte* out = allocList(a, size);
    if (list)
        std::memcpy(out, list, size);
    else
        writeU16(out, 0);
    return out;
}

Byte* concatIdLists(IdListAllocator& a, const Byte* first, const Byte* second) {
    // Each input's terminator is dropped and a single one is written at the end; for example,
    // lists of 7 and 9 bytes give 5 + 7 + 2 = 14.
    std::size_t n1 = first ? idListSize(first) - 2 : 0;
    std::size_t n2 = second ? idListSize(second) - 2 : 0;
    Byte* out = allocList(a, n1 + n2 + 2);
    if (n1) std::memcpy(out, first, n1);
    if (n2) std::memcpy(out + n1, second, n2);
    writeU16(out + n1 + n2, 0);
    return out;
}

Byte* copyIdListHead(IdListAllocator& a, const Byte* list, std::size_t count) {
    // The byte distance from the list's start to item `count` is the head's length without the
    // terminator.
    std::size_t n = list ? static_cast<std::size_t>(idListItemAt(list, count) - list) : 0;
    Byte* out = allocList(a, n + 2);
    if (n) std::memcpy(out, list, n);
    writeU16(out + n, 0);
    return out;
}

Byte* copyIdListItem(IdListAllocator& a, const Byte* list, std::size_t i) {
    const Byte* item = idListItemAt(list, i);
    // An item's count includes its own two count bytes, so n is the item's whole length.
    std::size_t n = item ? readU16(item) : 0;
    Byte* out = allocList(a, n + 2);
    if (n) std::memcpy(out, item, n);
    writeU16(out + n, 0);
    return out;
}

int compareIdListBytes(const Byte* a, const Byte* b) noexcept {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    std::size_t na = idListSize(a), nb = idListSize(b);
    int c = std::memcmp(a, b, std::min(na, nb));
    if (c != 0) return c < 0 ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

bool isWellFormedIdList(const Byte* data, std::size_t size) noexcept {
    if (!data || size < 2) return false;
    std::size_t pos = 0;
    while (pos + 2 <= size) {
        std::uint16_t cb = readU16(data + pos);
        if (cb == 0) return pos + 2 == size;
        // The loop guard makes pos + 2 <= size, so size - pos cannot wrap; an item that runs past
        // the end fails here.
        if (cb < 2 || cb > size - pos) return false;
        pos += cb;
    }
    // Leaving the loop means no terminator was found: an item ended at the last byte or one byte
    // short of the end.
    return false;
}

IdListArray::IdListArray(IdListAllocator& a, const Byte* list) noexcept : alloc_(a), list_(list) {}

IdListArray::~IdListArray() { alloc_.release(last_); }

int IdListArray::count() const noexcept { return static_cast<int>(idListCount(list_)); }

// The previous result is freed before the new one is stored, so any pointer handed out earlier is
// invalid from here on.
const Byte* IdListArray::keep(Byte* result) noexcept {
    alloc_.release(last_);
    last_ = result;
    return result;
}

const Byte* IdListArray::item(int i) {
    int n = count();
    // For the empty list, only i == 0 passes, and it yields a copy of the empty list.
    if (!list_ || i < 0 || (i >= n && n > 0) || (n == 0 && i > 0)) return keep(nullptr);
    return keep(n == 0 ? copyIdList(alloc_, list_) : copyIdListItem(alloc_, list_, static_cast<std::size_t>(i)));
}

const Byte* IdListArray::head(int k) {
    int n = count();
    if (!list_ || k < 0 || k > n) return keep(nullptr);
    // head(k) drops the last k items: count 3 with k 1 keeps 2 items, and k == count gives the
    // empty list.
    return keep(copyIdListHead(alloc_, list_, static_cast<std::size_t>(n - k)));
}

}  // namespace shellpicker::core
