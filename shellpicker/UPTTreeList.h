// The library's tree-view base: a per-node context-menu hook with keyboard
// support, custom drawing through small custom-draw objects, and lazily asked
// image indexes (inherited from the framework's tree-view).
#pragma once

#include "ui/TreeView.h"
#include "ui/UniqueHandle.h"

#include <memory>
#include <string>

namespace shellpicker {

using ui::TTreeNode;

class TPTCustomTreeView;

// A font a custom-draw handler may change; any change marks it changed.
class TPTDrawFont {
public:
    TPTDrawFont(HFONT templ, COLORREF color, bool& changed);
    COLORREF Color() const noexcept { return color_; }
    void SetColor(COLORREF c) {
        color_ = c;
        changed_ = true;
    }
    LOGFONTA& Modify() {
        changed_ = true;
        edited_ = true;
        handle_.reset();
        return lf_;
    }  // edit the face, weight, ...
    HFONT Handle();

private:
    LOGFONTA lf_{};
    COLORREF color_;
    ui::UniqueGdiObject handle_;
    HFONT templ_;
    bool edited_ = false;
    bool& changed_;
    friend class TPTCustomDraw;
};

class TPTDrawBrush {
public:
    TPTDrawBrush(COLORREF color, bool& changed) : color_(color), changed_(changed) {}
    COLORREF Color() const noexcept { return color_; }
    void SetColor(COLORREF c) {
        color_ = c;
        changed_ = true;
    }

private:
    COLORREF color_;
    bool& changed_;
};

// The object handed to custom-draw handlers for one notification.
class TPTCustomDraw {
public:
    TPTCustomDraw(NMCUSTOMDRAW& record, LRESULT& result, HFONT controlFont);
    virtual ~TPTCustomDraw() = default;
    TPTCustomDraw(const TPTCustomDraw&) = delete;
    TPTCustomDraw& operator=(const TPTCustomDraw&) = delete;

    // 1 control pre-paint, 2 control post-paint, 4 item pre-paint, 5 item post-paint, 0 other.
    int DrawStage() const;
    virtual void Apply() = 0;

    TPTDrawFont* Font() const noexcept { return font_.get(); }
    TPTDrawBrush* Brush() const noexcept { return brush_.get(); }
    bool FontChanged = false;
    bool BrushChanged = false;
    bool NotifyItems = false;
    bool SkipDefault = false;
    bool ResultFixed = false;
    NMCUSTOMDRAW& Record() const noexcept { return *record_; }
    LRESULT& Result() const noexcept { return *result_; }
    std::shared_ptr<void> Extra;  // free slot for handlers; freed with the object

protected:
    virtual void Init(NMCUSTOMDRAW& record, LRESULT& result);
    virtual void CreateFont();
    virtual void CreateBrush();

    HFONT controlFont_;
    std::unique_ptr<TPTDrawFont> font_;
    std::unique_ptr<TPTDrawBrush> brush_;
    NMCUSTOMDRAW* record_ = nullptr;
    LRESULT* result_ = nullptr;
};

class TPTTvCustomDraw : public TPTCustomDraw {
public:
    TPTTvCustomDraw(NMTVCUSTOMDRAW& record, LRESULT& result, HFONT controlFont);
    NMTVCUSTOMDRAW& TvRecord() const noexcept { return reinterpret_cast<NMTVCUSTOMDRAW&>(*record_); }
    void Apply() override;
};

class TPTCustomTreeView : public ui::TCustomTreeView {
public:
    using TPTTvOnNodeContextMenuEvent =
        ui::Event<void(TPTCustomTreeView* sender, TTreeNode* node, POINT& pos, ui::TPopupMenu*& menu)>;
    using TPTTvCustomDrawEvent = ui::Event<void(TPTCustomTreeView* sender, TPTCustomDraw* cd, TTreeNode* node)>;

    TPTCustomTreeView() = default;
    ~TPTCustomTreeView() override;

    TPTTvOnNodeContextMenuEvent OnNodeContextMenu;
    TPTTvCustomDrawEvent OnTvCustomDraw;    // item pre-paint only
    TPTTvCustomDrawEvent OnTvCustomDrawEx;  // every stage

    // Shows the node's menu as for the context-menu key (public for the dialog).
    void KeyboardContextMenu();

protected:
    virtual std::unique_ptr<TPTCustomDraw> CustomDrawNotify(NMHDR& header, LRESULT& result);
    virtual std::unique_ptr<TPTCustomDraw> CreateCustomDraw(NMTVCUSTOMDRAW& record, LRESULT& result);
    virtual void PopupNodeMenu(TTreeNode* node, POINT pt);
    virtual void DoNodeContextMenu(TTreeNode* node, POINT& pt, ui::TPopupMenu*& menu);

    DWORD TreeStyle() const override;
    void KeyDown(WORD& key, ui::TShiftState shift) override;
    bool CNNotify(NMHDR& n, LRESULT& result) override;
    void WndProc(ui::TMessage& m) override;

    bool rightClickHandled_ = false;

private:
    void popupAt(ui::TPopupMenu* menu, POINT client);
    std::unique_ptr<TPTCustomDraw> current_;
};

}  // namespace shellpicker
