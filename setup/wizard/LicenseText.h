// The end-user licence agreement shown on the licence page.
#pragma once

namespace setup {

// Lines joined by CR LF, ready for a multi-line edit control.
extern const char* const LicenseText;

}  // namespace setup
