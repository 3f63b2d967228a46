// Move-only ownership of Windows handles. One template, one traits struct per kind
// of handle: cleanup that must run on every path lives in a destructor.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <commctrl.h>
#include <utility>

namespace ui {

template <class Traits>
class UniqueHandle {
public:
    using pointer = typename Traits::pointer;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(pointer h) noexcept : h_(h) {}
    UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    pointer get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != Traits::invalid(); }
    pointer release() noexcept { return std::exchange(h_, Traits::invalid()); }
    void reset(pointer h = Traits::invalid()) noexcept {
        pointer old = std::exchange(h_, h);
        if (old != Traits::invalid()) Traits::close(old);
    }
    // For out-parameters: frees the current handle first.
    pointer* put() noexcept {
        reset();
        return &h_;
    }

private:
    pointer h_ = Traits::invalid();
};

// Kernel handles whose "no handle" value is null (events, threads, mutexes, mappings).
struct KernelHandleTraits {
    using pointer = HANDLE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::CloseHandle(h); }
};
// File handles, whose "no handle" value is INVALID_HANDLE_VALUE.
struct FileHandleTraits {
    using pointer = HANDLE;
    static pointer invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(pointer h) noexcept { ::CloseHandle(h); }
};
// Change-notification handles (FindFirstChangeNotification), also INVALID_HANDLE_VALUE.
struct ChangeNotificationTraits {
    using pointer = HANDLE;
    static pointer invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(pointer h) noexcept { ::FindCloseChangeNotification(h); }
};
struct FindHandleTraits {
    using pointer = HANDLE;
    static pointer invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(pointer h) noexcept { ::FindClose(h); }
};
// A menu; release() it once it has become a submenu of another menu.
struct MenuTraits {
    using pointer = HMENU;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::DestroyMenu(h); }
};
struct GlobalTraits {
    using pointer = HGLOBAL;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::GlobalFree(h); }
};
struct RegKeyTraits {
    using pointer = HKEY;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::RegCloseKey(h); }
};
struct LibraryTraits {
    using pointer = HMODULE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::FreeLibrary(h); }
};
// Any GDI object (pen, brush, font, bitmap, region).
struct GdiObjectTraits {
    using pointer = HGDIOBJ;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::DeleteObject(h); }
};
struct IconTraits {
    using pointer = HICON;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::DestroyIcon(h); }
};
struct DcTraits {  // a DC made with CreateCompatibleDC / CreateDC
    using pointer = HDC;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::DeleteDC(h); }
};
struct ImageListTraits {
    using pointer = HIMAGELIST;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::ImageList_Destroy(h); }
};
// Memory the system handed out with LocalAlloc (FormatMessage's buffers and kin).
struct LocalMemoryTraits {
    using pointer = void*;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer p) noexcept { ::LocalFree(p); }
};
// An item identifier list from the shell allocator.
struct IdListTraits {
    using pointer = LPITEMIDLIST;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer p) noexcept { ::CoTaskMemFree(p); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueFile = UniqueHandle<FileHandleTraits>;
using UniqueChangeNotification = UniqueHandle<ChangeNotificationTraits>;
using UniqueFind = UniqueHandle<FindHandleTraits>;
using UniqueMenu = UniqueHandle<MenuTraits>;
using UniqueGlobal = UniqueHandle<GlobalTraits>;
using UniqueRegKey = UniqueHandle<RegKeyTraits>;
using UniqueLibrary = UniqueHandle<LibraryTraits>;
using UniqueGdiObject = UniqueHandle<GdiObjectTraits>;
using UniqueIcon = UniqueHandle<IconTraits>;
using UniqueDc = UniqueHandle<DcTraits>;
using UniqueIdList = UniqueHandle<IdListTraits>;
using UniqueLocalMemory = UniqueHandle<LocalMemoryTraits>;

// Locks an HGLOBAL for the lifetime of the guard.
template <class T = void>
class GlobalLock {
public:
    explicit GlobalLock(HGLOBAL h) noexcept : h_(h), p_(static_cast<T*>(::GlobalLock(h))) {}
    ~GlobalLock() {
        if (p_) ::GlobalUnlock(h_);
    }
    GlobalLock(const GlobalLock&) = delete;
    GlobalLock& operator=(const GlobalLock&) = delete;
    T* get() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

private:
    HGLOBAL h_;
    T* p_;
};

// Releases a STGMEDIUM on every path.
class UniqueStgMedium {
public:
    UniqueStgMedium() noexcept : medium_{} {}
    ~UniqueStgMedium() { reset(); }
    UniqueStgMedium(const UniqueStgMedium&) = delete;
    UniqueStgMedium& operator=(const UniqueStgMedium&) = delete;
    void reset() noexcept {
        if (medium_.tymed != TYMED_NULL) ::ReleaseStgMedium(&medium_);
        medium_ = STGMEDIUM{};
    }
    // For out-parameters: releases what is held first.
    STGMEDIUM* put() noexcept {
        reset();
        return &medium_;
    }
    STGMEDIUM& get() noexcept { return medium_; }

private:
    STGMEDIUM medium_;
};

// Balances CoInitialize/OleInitialize for a scope.
class ComInit {
public:
    explicit ComInit(bool ole = false) noexcept
        : ole_(ole), hr_(ole ? ::OleInitialize(nullptr) : ::CoInitialize(nullptr)) {}
    ~ComInit() {
        if (SUCCEEDED(hr_)) {
            ole_ ? ::OleUninitialize() : ::CoUninitialize();
        }
    }
    ComInit(const ComInit&) = delete;
    ComInit& operator=(const ComInit&) = delete;
    HRESULT result() const noexcept { return hr_; }

private:
    bool ole_;
    HRESULT hr_;
};

}  // namespace ui
