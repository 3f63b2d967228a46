// What the removal run shows: implemented by the uninstall window.
#pragma once

#include <string>

namespace uninstall {

class UninstallView {
public:
    virtual ~UninstallView() = default;
    virtual void showCurrentFile(const std::string& path) = 0;
    virtual void setProgressRange(int min, int max) = 0;
    virtual void setProgress(int position) = 0;
    virtual void bringToFront() = 0;
    virtual void closeWindow() = 0;
};

}  // namespace uninstall
