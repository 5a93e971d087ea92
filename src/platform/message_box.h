// Message boxes in place of the Win32 one. Without a display the text goes to the problem
// reporter and the box answers with its default button, so nothing ever waits for a user.
#pragma once

#include "core/types.h"

namespace platform {

enum MessageBoxStyle : u32 {
  kMessageBoxOk = 0x0,
  kMessageBoxOkCancel = 0x1,
  kMessageBoxYesNo = 0x4,
  kMessageBoxIconError = 0x10,
  kMessageBoxIconQuestion = 0x20,
  kMessageBoxIconWarning = 0x30,
  kMessageBoxIconInformation = 0x40,
};

enum MessageBoxAnswer : i32 { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

// Text and caption are narrow text in the system code page.
i32 ShowMessageBox(const char* text, const char* caption, u32 style);

}  // namespace platform
