// Common controls: the progress bar and a page container whose pages are
// switched by the program (no tab strip).
#pragma once

#include "ui/ExtCtrls.h"

#include <memory>
#include <vector>

namespace ui {

class ProgressBar : public Window {
public:
    void Create(Window& parent, Bounds b);
    void SetRange(int min, int max);
    int Min() const;
    int Max() const;
    int Position() const;
    void SetPosition(int p);
};

// One page of a PageControl: a panel that fills the container.
class TabSheet : public Panel {};

// Pages fill the container inset by the border a tab control would draw
// (4 pixels left, right and bottom, 6 at the top): a container placed at
// (-4, -6) puts its pages' origin on its parent's origin.
class PageControl : public CustomControl {
public:
    void Create(Window& parent, Bounds b, int pageCount);
    // Pages after the last, hidden until made active.
    void AddPages(int count);
    int PageCount() const noexcept { return static_cast<int>(pages_.size()); }
    TabSheet& Page(int index) { return *pages_.at(static_cast<size_t>(index)); }
    int ActivePageIndex() const noexcept { return active_; }
    // Shows the page. A focus on the page left moves to the new page's default
    // button, or when that is disabled to its first control in tab order.
    void SetActivePageIndex(int index);
    TNotifyEvent OnChange;

protected:
    void WndProc(TMessage& m) override;

private:
    SIZE PageSize() const;
    void LayoutPages();
    HWND FocusTarget(int index) const;
    std::vector<std::unique_ptr<TabSheet>> pages_;
    int active_ = -1;
};

}  // namespace ui
