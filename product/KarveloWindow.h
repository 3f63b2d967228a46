// The product's main window: the open document's path in a read-only field
// that fills the window (empty for a new document).
#pragma once

#include <windows.h>

#include <string>

#include "ui/UniqueHandle.h"

namespace karvelo {

class KarveloWindow {
public:
    static constexpr char kClassName[] = "KarveloMainWindow";
    static constexpr int kDocumentId = 100;

    KarveloWindow(HINSTANCE instance, const std::string& document);
    ~KarveloWindow();
    KarveloWindow(const KarveloWindow&) = delete;
    KarveloWindow& operator=(const KarveloWindow&) = delete;

    void show(int how) const;

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    void createDocumentField();

    HWND hwnd_ = nullptr;
    HWND document_ = nullptr;
    std::string documentPath_;
    ui::UniqueGdiObject font_;
};

}  // namespace karvelo
