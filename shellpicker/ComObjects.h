// Our own COM objects: made one way (Make<T>), answering QueryInterface from a
// table (in the style of the system's QITAB and QISearch).
#pragma once

#include <windows.h>
#include <objbase.h>
#include <wrl/client.h>

#include <atomic>
#include <span>
#include <utility>

namespace shellpicker {

// One row of an object's interface table: the interface's IID and the way from
// the object to it.
template <class T>
struct QITab {
    const IID* iid;
    void* (*cast)(T* self) noexcept;
};

template <class Interface, class T>
constexpr QITab<T> QIEntry() noexcept {
    return {&__uuidof(Interface), [](T* self) noexcept -> void* { return static_cast<Interface*>(self); }};
}

// Answers `riid` from the table; IUnknown is the table's first interface.
template <class T>
HRESULT QISearch(T* self, std::span<const QITab<T>> table, REFIID riid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const QITab<T>& row : table) {
        if (IsEqualIID(riid, *row.iid) || (&row == table.data() && IsEqualIID(riid, IID_IUnknown))) {
            *out = row.cast(self);
            static_cast<IUnknown*>(*out)->AddRef();
            return S_OK;
        }
    }
    return E_NOINTERFACE;
}

// The base of our COM classes: `Derived` implements `I`. Its reference count
// starts at zero and it frees itself at zero. A class that answers more than
// `I` (say the interfaces `I` derives from) gives its own static Interfaces().
template <class Derived, class I>
class TPTComObject : public I {
public:
    TPTComObject() = default;
    virtual ~TPTComObject() = default;
    TPTComObject(const TPTComObject&) = delete;
    TPTComObject& operator=(const TPTComObject&) = delete;

    static std::span<const QITab<Derived>> Interfaces() noexcept {
        static constexpr QITab<Derived> table[] = {QIEntry<I, Derived>()};
        return table;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        return QISearch(static_cast<Derived*>(this), Derived::Interfaces(), riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

private:
    std::atomic<ULONG> refs_{0};
};

// A new object of ours, held with its one reference.
template <class T, class... Args>
Microsoft::WRL::ComPtr<T> Make(Args&&... args) {
    return Microsoft::WRL::ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace shellpicker
