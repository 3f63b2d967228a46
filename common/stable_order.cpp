/*
 * Fills the indexes 0 .. count-1 and stable-sorts them with the caller's comparison, handing it
 * the opaque context on every call.
 */
#include "common/stable_order.h"

#include <algorithm>
#include <numeric>

namespace karvelo {

std::vector<std::size_t> stableOrder(std::size_t count, IndexLess less, const void* context) {
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return less(context, a, b); });
    return order;
}

}  // namespace karvelo
