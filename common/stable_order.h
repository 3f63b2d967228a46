// Stable sorting with one copy of the sort in a program: every caller sorts indexes
// through the same function, whatever its items are (each kind of item sorted by
// std::stable_sort itself brings about 2 KB of code of its own).
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace karvelo {

// The indexes 0 .. count-1 in the order that less(a, b) (on indexes) gives, items that
// compare equal keeping their order.
using IndexLess = bool (*)(const void* context, std::size_t a, std::size_t b);
std::vector<std::size_t> stableOrder(std::size_t count, IndexLess less, const void* context);

template <class Less>  // bool less(std::size_t a, std::size_t b)
std::vector<std::size_t> stableOrder(std::size_t count, const Less& less) {
    return stableOrder(
        count, [](const void* c, std::size_t a, std::size_t b) { return (*static_cast<const Less*>(c))(a, b); }, &less);
}

// As std::stable_sort of the whole vector; true when it moved anything. Items mostly
// arrive in order already: that is checked first, with one comparison per item. The
// items are only moved once the order is known, so a comparison that throws leaves
// them as they were.
template <class T, class Less>  // bool less(const T&, const T&)
bool stableSort(std::vector<T>& items, const Less& less) {
    if (std::is_sorted(items.begin(), items.end(), less)) return false;
    const std::vector<std::size_t> order =
        stableOrder(items.size(), [&](std::size_t a, std::size_t b) { return less(items[a], items[b]); });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (std::size_t i : order) sorted.push_back(std::move(items[i]));
    items.swap(sorted);
    return true;
}

}  // namespace karvelo
