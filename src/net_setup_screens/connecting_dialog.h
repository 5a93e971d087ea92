// The connecting dialog (template 170): modal above the session page while a join is under
// way; the frame loop keeps running under it, and the connect outcome or its Back ends it.
#pragma once

#include "platform/types.h"

class CDialog;

// Runs the dialog and makes it the current setup page; false when it cannot be made.
bool OpenConnectingDialog();
i32 ConnectingDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
