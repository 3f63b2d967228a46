#include "ui/ComCtrls.h"

#include <commctrl.h>

#include "common/error.h"
#include "ui/Form.h"
#include "ui/StdCtrls.h"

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
        // Made where the layout puts it, so it is not moved again.
        page->Create(*this, {4, 6, 0, 0}, bvNone, PageSize());
        page->Hide();
        pages_.push_back(std::move(page));
    }
}

SIZE PageControl::PageSize() const { return {ClientWidth() - Scale(8), ClientHeight() - Scale(10)}; }

void PageControl::LayoutPages() {
    const SIZE s = PageSize();
    for (auto& p : pages_) p->SetBounds({Scale(4), Scale(6), s.cx, s.cy});
}

// Where the focus goes on a page just shown, as a wizard's user expects: the page's
// forward (default) button, or while that is disabled the first control in tab
// order. Never Cancel by itself: a page that offers nothing else (the progress of
// a run) keeps the focus on the container, so a held Enter cannot answer the
// question Cancel asks.
HWND PageControl::FocusTarget(int index) const {
    HWND page = pages_[static_cast<size_t>(index)]->Handle();
    if (Button* b = Form::ShowingButton(page, true); b && b->Enabled()) return b->Handle();
    // The tab order comes round to its first control again.
    const HWND first = ::GetNextDlgTabItem(page, nullptr, FALSE);
    for (HWND h = first, next; h; h = next) {
        if (auto* b = FromHandleAs<Button>(h); !(b && b->Cancel)) return h;
        next = ::GetNextDlgTabItem(page, h, FALSE);
        if (next == first || next == h) break;
    }
    return Handle();
}

void PageControl::SetActivePageIndex(int index) {
    if (index < 0 || index >= PageCount()) throw karvelo::Error("page index out of range");
    if (index == active_) return;
    int old = active_;
    active_ = index;
    pages_[static_cast<size_t>(index)]->Show();
    if (old >= 0) {
        // The focus must not stay on a control that is about to vanish: it moves on
        // to the new page, now or when the form is activated again.
        Form* form = ParentForm(*this);
        HWND focus = form ? form->ActiveControl() : ::GetFocus();
        HWND oldPage = pages_[static_cast<size_t>(old)]->Handle();
        if (focus && (focus == Handle() || focus == oldPage || ::IsChild(oldPage, focus))) {
            HWND target = FocusTarget(index);
            form ? form->SetActiveControl(target) : static_cast<void>(::SetFocus(target));
        }
        pages_[static_cast<size_t>(old)]->Hide();
    }
    if (OnChange) OnChange();
}

void PageControl::WndProc(TMessage& m) {
    if (m.Msg == WM_SIZE) LayoutPages();
    CustomControl::WndProc(m);
}

}  // namespace ui
