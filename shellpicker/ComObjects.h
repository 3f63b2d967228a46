// Our own COM objects: one interface, their own reference count.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <atomic>

namespace shellpicker {

// One interface, its own reference count (from zero), freed at zero.
template <class I>
class TPTComObject : public I {
public:
    explicit TPTComObject(REFIID iid) : iid_(iid) {}
    virtual ~TPTComObject() = default;
    TPTComObject(const TPTComObject&) = delete;
    TPTComObject& operator=(const TPTComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
            *out = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

private:
    std::atomic<ULONG> refs_{0};
    const IID iid_;
};

}  // namespace shellpicker
