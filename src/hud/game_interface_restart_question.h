// The question before a mission restarts: Yes restarts from the start-of-mission save, No or
// closing the box any other way leaves the game running.
#pragma once

#include "platform/types.h"

class CDialog;

// The box's procedure: keeps the button pressed, and on the box's end restarts for Yes.
i32 RestartConfirmProc(CDialog* dialog, u32 message, u32 value, u32 extra);
// The answer the box last left: 6 Yes, 7 No (the value until a button is pressed).
i32 GetRestartAnswer();
