// The shell controls: the shell tree with everything it is made of.
#pragma once

#include "shellpicker/ChangeThread.h"
#include "shellpicker/ComObjects.h"
#include "shellpicker/DeviceChange.h"
#include "shellpicker/DragDropObjects.h"
#include "shellpicker/Drives.h"
#include "shellpicker/SendTo.h"
#include "shellpicker/ShellTree.h"
#include "shellpicker/ShellTreeData.h"
#include "shellpicker/UPTShellUtils.h"
