// Failures of shell calls: the framework's, under the library's names.
#pragma once

#include "ui/Application.h"
#include "ui/Win32.h"

namespace shellpicker {

using ui::EAbort;
using ui::EOleSysError;
using ui::OleCheck;
using ui::SysErrorMessage;

}  // namespace shellpicker
