// Small helpers for building ID lists in tests and counting what is allocated.
#pragma once

#include "shellpicker/core/IdListBytes.h"

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace shellpicker::test {

using core::Byte;

// Items given as their payload bytes; each gets its 16-bit count in front.
inline std::vector<Byte> makeList(std::initializer_list<std::string> items) {
    std::vector<Byte> out;
    for (const auto& s : items) {
        auto cb = static_cast<std::uint16_t>(s.size() + 2);
        out.push_back(static_cast<Byte>(cb & 0xFF));
        out.push_back(static_cast<Byte>(cb >> 8));
        out.insert(out.end(), s.begin(), s.end());
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

inline std::vector<Byte> bytesOf(const Byte* list) {
    return list ? std::vector<Byte>(list, list + core::idListSize(list)) : std::vector<Byte>{};
}

// Remembers every live block so tests can check ownership and leaks.
class CountingAllocator final : public core::IdListAllocator {
public:
    void* allocate(std::size_t size) override {
        void* p = ::operator new(size);
        live.insert(p);
        return p;
    }
    void release(void* p) noexcept override {
        if (!p) return;
        live.erase(p);
        ::operator delete(p);
    }
    Byte* own(const std::vector<Byte>& bytes) { return core::copyIdList(*this, bytes.data()); }
    std::set<void*> live;
};

}  // namespace shellpicker::test
