// The COM objects of OLE drag and drop in the shell tree: the data object of a
// dragged item with its format list and enumerator, the drop source, and the
// tree window's registered drop target.
#pragma once

#include "shellpicker/ComObjects.h"
#include "ui/TreeView.h"
#include "ui/UniqueHandle.h"

#include <oleidl.h>

#include <initializer_list>
#include <vector>

namespace shellpicker {

class TPTCustomShellTree;

// The FORMATETC records a data object offers.
class TPTFormatEtcList {
public:
    TPTFormatEtcList() = default;
    ~TPTFormatEtcList() { Clear(); }
    TPTFormatEtcList(const TPTFormatEtcList&) = delete;
    TPTFormatEtcList& operator=(const TPTFormatEtcList&) = delete;

    // Each: no target device, content aspect, index -1, global memory.
    void AddFormats(std::initializer_list<CLIPFORMAT> formats);
    // A copy of the record, its target device included.
    void Add(const FORMATETC& format);
    HRESULT QueryFormat(const FORMATETC& format) const;
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    const FORMATETC& Item(int i) const { return items_.at(static_cast<size_t>(i)); }
    void Clear() noexcept;

private:
    std::vector<FORMATETC> items_;  // target devices owned (task memory)
};

class TPTFormatEtcList_IEnumFormatEtc : public TPTComObject<TPTFormatEtcList_IEnumFormatEtc, IEnumFORMATETC> {
public:
    // Keeps `owner` (the object that owns the list) alive while it exists.
    TPTFormatEtcList_IEnumFormatEtc(IUnknown* owner, const TPTFormatEtcList& list, ULONG position = 0);
    HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* records, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override;

private:
    Microsoft::WRL::ComPtr<IUnknown> owner_;
    const TPTFormatEtcList& list_;
    ULONG position_;
};

// The drop source of a drag started in a shell control.
class TDropSource_shlvtv : public TPTComObject<TDropSource_shlvtv, IDropSource> {
public:
    // MK_LBUTTON, MK_RBUTTON or MK_MBUTTON.
    explicit TDropSource_shlvtv(DWORD dragButton);
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

private:
    DWORD button_;
};

// A dragged tree item: "Shell IDList Array" and a file list (CF_HDROP).
class TDataObject_shtv : public TPTComObject<TDataObject_shtv, IDataObject> {
public:
    // For a node with data whose parent node carries data.
    TDataObject_shtv(TPTCustomShellTree* tree, ui::TTreeNode* node);
    ~TDataObject_shtv() override;
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override;

    const TPTFormatEtcList& Formats() const noexcept { return formats_; }

private:
    ui::UniqueGlobal fileList_;
    ui::UniqueGlobal idListArray_;
    TPTFormatEtcList formats_;
};

// The tree window's registered drop target: forwards to the tree.
class TDropTarget_shtv : public TPTComObject<TDropTarget_shtv, IDropTarget> {
public:
    explicit TDropTarget_shtv(TPTCustomShellTree* tree);
    // The tree is going: later calls answer no effect.
    void Detach() noexcept { tree_ = nullptr; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL pt, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;

private:
    TPTCustomShellTree* tree_;
};

}  // namespace shellpicker
