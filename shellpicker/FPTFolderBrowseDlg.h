// The folder-browse dialog: a component that, on each Execute, builds a modal
// window with a shell tree, OK, Cancel, Create and Delete, and hands back the
// folder the user chose. The component keeps the window's size and state
// from one run to the next.
#pragma once

#include "shellpicker/FPTOpenDlg.h"
#include "shellpicker/UPTFrame.h"
#include "shellpicker/UPTShellControls.h"
#include "ui/ExtCtrls.h"
#include "ui/Form.h"
#include "ui/StdCtrls.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace shellpicker {

enum TPTFolderBrowseDlgOption {
    ptfbCreateDeleteButtons,
    ptfbContextMenus,
    ptfbReadOnly,
    ptfbIncludeNonFolders,
    ptfbOleDrag,
    ptfbOleDrop,
    ptfbCreateFolderIcon,
    ptfbDeleteFolderIcon,
    ptfbVirtualFolders,
    ptfbShowHidden
};
// One bit per option, bit number = ordinal.
using TPTFolderBrowseDlgOptions = std::uint16_t;
constexpr TPTFolderBrowseDlgOptions OptionSet(std::initializer_list<TPTFolderBrowseDlgOption> options) {
    TPTFolderBrowseDlgOptions s = 0;
    for (auto o : options) s |= TPTFolderBrowseDlgOptions(1u << o);
    return s;
}
constexpr bool HasOption(TPTFolderBrowseDlgOptions s, TPTFolderBrowseDlgOption o) { return (s >> o) & 1u; }
constexpr TPTFolderBrowseDlgOptions ptfbDefaultOptions =
    OptionSet({ptfbContextMenus, ptfbCreateFolderIcon, ptfbDeleteFolderIcon, ptfbShowHidden});

using TPTFolderBrowseSelChangeEvent = ui::Event<void(void* sender, LPCITEMIDLIST newSel)>;

// A flat button showing a 16 x 16 picture, normal and disabled; without a
// disabled picture the normal one is drawn greyed.
class TPTSpeedButton : public ui::CustomControl {
public:
    void Create(ui::Window& parent, ui::Bounds b);
    // Takes ownership of both bitmaps.
    void SetGlyphs(HBITMAP normal, HBITMAP disabled);
    int NumGlyphs() const noexcept { return glyph_ ? (disabled_ ? 2 : 1) : 0; }
    HBITMAP Glyph(int index = 0) const noexcept { return static_cast<HBITMAP>(index ? disabled_.get() : glyph_.get()); }
    // "Short|Long": the short part shows as the tooltip.
    std::string Hint;
    ui::TNotifyEvent OnClick;

protected:
    void Paint(HDC dc, const RECT& client) override;
    void WndProc(ui::TMessage& m) override;

private:
    ui::UniqueGdiObject glyph_, disabled_;
    bool hot_ = false, down_ = false;
};

class TPTFrmFolderBrowseDlg : public ui::Form {
public:
    TPTFrmFolderBrowseDlg();
    ~TPTFrmFolderBrowseDlg() override;

    virtual void ApplyOptions(TPTFolderBrowseDlgOptions options);
    virtual void LocalizeTexts();
    TPTFolderBrowseDlgOptions AppliedOptions() const noexcept { return options_; }
    HWND SizeGrip() const noexcept { return sizeGrip_; }
    HWND ToolTips() const noexcept { return tips_; }
    void ChangeDpi(int dpi) override;

    TPTSpeedButton CreateNewFolderBtn;
    TPTSpeedButton DeleteFolderBtn;
    TPTFrame StatusTxt;
    TPTShellTree PTShellTree1;
    ui::Panel ButtonPanel;
    ui::Button OkBtn;
    ui::Button CancelBtn;
    ui::Button CreateBtn;
    ui::Button DeleteBtn;

    TNotifyEvent OnFormShow;
    TNotifyEvent OnFormClose;
    TPTFolderBrowseSelChangeEvent OnSelChange;

protected:
    void WndProc(ui::TMessage& m) override;

private:
    void FormShow();
    void FormResize();
    void PTShellTree1Change(ui::TTreeNode* node);
    void CreateBtnClick();
    void DeleteBtnClick();
    void AddToolTip(TPTSpeedButton& button);
    void LoadGlyphs();

    ui::Font font_{"MS Sans Serif", 11};
    bool highColorGlyphs_ = false;
    HWND sizeGrip_ = nullptr;
    HWND tips_ = nullptr;
    TPTFolderBrowseDlgOptions options_ = 0;
};

class TPTCustomFolderBrowseDlg : public TPTDialog {
public:
    TPTCustomFolderBrowseDlg();
    ~TPTCustomFolderBrowseDlg() override;
    const char* ClassName() const override { return "TPTCustomFolderBrowseDlg"; }

    // The window of the run under way, or none.
    TPTFrmFolderBrowseDlg* Form() const noexcept { return form_.get(); }

    TPTShellLocator& BaseFolder() noexcept { return baseFolder_; }
    void SetBaseFolder(const TPTShellLocator& value) { baseFolder_.Assign(&value); }
    TPTShellLocator& SelectedFolder() noexcept { return selectedFolder_; }
    // The file-system path of SelectedFolder; "" for a folder without one.
    std::string SelectedPath() { return selectedFolder_.Path(); }
    // Text that does not parse (a folder that does not exist) leaves it empty.
    void SetSelectedPath(const std::string& path) { selectedFolder_.SetPath(path); }

    TPTFolderBrowseDlgOptions Options = ptfbDefaultOptions;
    TPTCustomShellTree::TPTShAddItemEvent OnAddItem;
    TPTFolderBrowseSelChangeEvent OnSelChange;
    std::string StatusText;
    TPTCustomShellTree::TPTShTvCustomDrawEvent OnTvCustomDrawSh;
    TPTCustomShellTree::TPTShTvCustomDrawEvent OnTvCustomDrawShEx;

protected:
    bool DoExecute() override;
    virtual std::unique_ptr<TPTFrmFolderBrowseDlg> CreateForm();
    virtual void InitForm(TPTFrmFolderBrowseDlg& form);
    virtual void ReadForm(TPTFrmFolderBrowseDlg& form);

private:
    std::unique_ptr<TPTFrmFolderBrowseDlg> form_;
    TPTShellLocator baseFolder_;
    TPTShellLocator selectedFolder_;
};

// Publishes the properties; adds nothing.
class TPTFolderBrowseDlg : public TPTCustomFolderBrowseDlg {
public:
    const char* ClassName() const override { return "TPTFolderBrowseDlg"; }
};

}  // namespace shellpicker
