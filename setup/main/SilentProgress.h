// The small window of /SILENT: the product name, the progress of the extraction and
// Cancel, which the run sees where it pumps messages and answers by taking back what
// it wrote.
#pragma once

#include "setup/engine/install_run.h"
#include "ui/ComCtrls.h"
#include "ui/Form.h"
#include "ui/Graphics.h"
#include "ui/StdCtrls.h"

namespace setup {

class SilentProgress : public ui::Form, public InstallWizard {
public:
    SilentProgress();

    ui::Font TextFont{"MS Sans Serif", 12};
    ui::Label Label1;  // product name
    ui::Label Label2;  // current file
    ui::ProgressBar ProgressBar1;
    ui::Button Button1;  // Cancel

    void showPage(WizardPage) override {}
    void setProgressRange(int minimum, int maximum) override;
    void setProgressPosition(int position) override;
    void setCurrentFileLine(const std::string& text) override;
    void setDestinationText(const std::string&) override {}
    bool cancelRequested() const override { return cancelRequested_; }

private:
    bool cancelRequested_ = false;
};

}  // namespace setup
