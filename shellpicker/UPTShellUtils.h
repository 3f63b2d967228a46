// The shell utilities of the shell-control library: the unit, failures,
// texts, ID lists, the persistent location, icons, verbs and drives.
#pragma once

#include "shellpicker/Drives.h"
#include "shellpicker/IdLists.h"
#include "shellpicker/ShellErrors.h"
#include "shellpicker/ShellLocator.h"
#include "shellpicker/ShellText.h"
#include "shellpicker/ShellUnit.h"
#include "shellpicker/ShellVerbs.h"
#include "shellpicker/SysImageList.h"
#include "ui/Guards.h"

namespace shellpicker {
using ui::HourGlass;
}  // namespace shellpicker
