#include "ui/ComCtrls.h"

#include <commctrl.h>

#include "common/error.h"

namespace ui {

// ProgressBar

void ProgressBar::Create(Window& parent, Bounds b) {
    CreateHandle({PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, b, &parent});
}

void ProgressBar::SetRange(int min, int max) { Perform(PBM_SETRANGE32, min, max); }
int ProgressBar::Min() const { return static_cast<int>(::SendMessageA(Handle(), PBM_GETRANGE, TRUE, 0)); }
int ProgressBar::Max() const { return static_cast<int>(::SendMessageA(Handle(), PBM_GETRANGE, FALSE, 0)); }
int ProgressBar::Position() const { return static_cast<int>(::SendMessageA(Handle(), PBM_GETPOS, 0, 0)); }
void ProgressBar::SetPosition(int p) { Perform(PBM_SETPOS, p); }

// PageControl

void PageControl::Create(Window& parent, Bounds b, int pageCount) {
    CreateCustom("UiPageControl", parent, b, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
    AddPages(pageCount);
}

void PageControl::AddPages(int count) {
    for (int i = 0; i < count; ++i) {
        auto page = std::make_unique<TabSheet>();
        page->Create(*this, {4, 6, 1, 1});
        page->Hide();
        pages_.push_back(std::move(page));
    }
    LayoutPages();
}

void PageControl::LayoutPages() {
    for (auto& p : pages_) p->SetBounds({Scale(4), Scale(6), ClientWidth() - Scale(8), ClientHeight() - Scale(10)});
}

void PageControl::SetActivePageIndex(int index) {
    if (index < 0 || index >= PageCount()) throw karvelo::Error("page index out of range");
    if (index == active_) return;
    int old = active_;
    active_ = index;
    pages_[static_cast<size_t>(index)]->Show();
    if (old >= 0) {
        // Focus must not stay on a control that is about to vanish.
        HWND focus = ::GetFocus();
        if (focus && ::IsChild(pages_[static_cast<size_t>(old)]->Handle(), focus)) ::SetFocus(Handle());
        pages_[static_cast<size_t>(old)]->Hide();
    }
    if (OnChange) OnChange();
}

void PageControl::WndProc(TMessage& m) {
    if (m.Msg == WM_SIZE) LayoutPages();
    CustomControl::WndProc(m);
}

}  // namespace ui
