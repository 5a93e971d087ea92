// The player menu, the front end's first screen (template 0): the profiles in a list, an edit
// field for a new or existing name, enter and delete. Its procedure runs before the shared
// front-end procedure; 0 stops the message there.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CDialog;

enum PlayerMenuItem : i32 {
  kPlayerMenuList = 1240,
  kPlayerMenuEdit = 1241,
  kPlayerMenuEnter = 1,
  kPlayerMenuDelete = 1366,
};

i32 PlayerMenuDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
