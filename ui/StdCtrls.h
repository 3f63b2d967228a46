// The standard controls: thin wrappers of the system's BUTTON, EDIT, STATIC and
// LISTBOX classes. Bounds are in the parent's client coordinates.
#pragma once

#include "ui/Window.h"

#include <string>
#include <vector>

namespace ui {

class Button : public Window {
public:
    void Create(Window& parent, Bounds b, std::string_view caption);
    // The default button is pressed by Enter, the cancel button by Esc, while either
    // shows on its form (Form::DialogKey). As in a dialog, the heavy border of the
    // default button goes to whichever push button has the focus meanwhile.
    void SetDefault(bool on);
    bool Default() const noexcept { return default_; }
    bool Cancel = false;
    // When set, a click ends the modal run of the button's form with this result.
    int ModalResult = 0;
    TNotifyEvent OnClick;
    void Click() { Perform(BM_CLICK); }

    static constexpr char Kind = 0;

protected:
    bool IsKind(const void* kind) const noexcept override { return kind == &Kind || Window::IsKind(kind); }
    bool CNCommand(WORD code) override;
    void WndProc(TMessage& m) override;

private:
    void DrawAsDefault(bool on);
    bool default_ = false;
};

struct EditOptions {
    bool MultiLine = false;
    bool ReadOnly = false;
    bool Border = true;
    bool VerticalScroll = false;
};

// A one-line field, or with MultiLine a memo.
class Edit : public Window {
public:
    void Create(Window& parent, Bounds b, std::string_view text, EditOptions o = {});
    // Replaces the text by these lines (a memo's lines are joined by CR LF).
    void SetLines(const std::vector<std::string>& lines);
    // The program's own change: OnChange, which reports the user's edits, stays quiet.
    void SetText(std::string_view text) override;
    TNotifyEvent OnChange;

protected:
    bool CNCommand(WORD code) override;

private:
    bool settingText_ = false;
};

// A line of text. With AutoSize the control takes the size of its text.
class Label : public Window {
public:
    void Create(Window& parent, int left, int top, std::string_view text);
    // Fixed size; a text too long for it ends in an ellipsis on screen.
    void Create(Window& parent, Bounds b, std::string_view text);
    void SetText(std::string_view text) override;
    void SetFont(const Font& f) override;

private:
    void AdjustSize();
    bool autoSize_ = true;
};

// Check box and radio button take the width of their caption plus the box.
class CheckBox : public Window {
public:
    void Create(Window& parent, int left, int top, std::string_view caption);
    bool Checked() const;
    void SetChecked(bool on);
    void SetFont(const Font& f) override;
    TNotifyEvent OnClick;

protected:
    bool CNCommand(WORD code) override;
    void CreateButton(Window& parent, int left, int top, std::string_view caption, DWORD kind);
    void AdjustSize();

private:
    static SIZE FittedSize(HFONT font, std::string_view caption, int dpi);
};

// Radio buttons with the same parent form one group. OnClick runs when the
// button becomes checked, by a click or by SetChecked(true).
class RadioButton : public CheckBox {
public:
    void Create(Window& parent, int left, int top, std::string_view caption);
    void SetChecked(bool on);

    static constexpr char Kind = 0;

protected:
    bool IsKind(const void* kind) const noexcept override { return kind == &Kind || CheckBox::IsKind(kind); }
    bool CNCommand(WORD code) override;
};

class ListBox : public Window {
public:
    void Create(Window& parent, Bounds b);
    void Clear();
    void Add(std::string_view item);
    int Count() const;
    std::string Item(int index) const;
    int ItemIndex() const;  // -1 when no line is selected
    void SetItemIndex(int index);
    int ItemHeight() const;
    void SetItemHeight(int h);
    // Selection changed by the user (mouse or keys).
    TNotifyEvent OnClick;

protected:
    bool CNCommand(WORD code) override;
};

// Size of a text in a window's font, in pixels.
SIZE TextExtent(HWND h, HFONT font, std::string_view text);

}  // namespace ui
