// Message boxes in place of the Win32 one. Every box is also reported as one line to the
// problem reporter (the trace log). Headless, the box answers with its default button at
// once. On the SDL2 back end the main thread shows a real box and waits for the user. Any
// other thread never waits: its box is queued for the main thread, which shows it the next
// time it pumps messages (or at ShutdownVideo), and the asking thread gets the default answer.
#pragma once

#include "platform/types.h"

namespace platform {

enum MessageBoxStyle : u32 {
  kMessageBoxOk = 0x0,
  kMessageBoxOkCancel = 0x1,
  kMessageBoxAbortRetryIgnore = 0x2,
  kMessageBoxYesNoCancel = 0x3,
  kMessageBoxYesNo = 0x4,
  kMessageBoxRetryCancel = 0x5,
  kMessageBoxIconError = 0x10,
  kMessageBoxIconQuestion = 0x20,
  kMessageBoxIconWarning = 0x30,
  kMessageBoxIconInformation = 0x40,
  kMessageBoxDefaultButton2 = 0x100,
  kMessageBoxDefaultButton3 = 0x200,
};

enum MessageBoxAnswer : i32 {
  kAnswerOk = 1,
  kAnswerCancel = 2,
  kAnswerAbort = 3,
  kAnswerRetry = 4,
  kAnswerIgnore = 5,
  kAnswerYes = 6,
  kAnswerNo = 7,
};

// Text and caption are narrow text in the system code page.
i32 ShowMessageBox(const char* text, const char* caption, u32 style);
i32 ShowMessageBoxWide(const char16_t* text, const char16_t* caption, u32 style);

// The answers of the style's buttons from left to right (1 to 3 of them), and the answer of
// its default button (the first unless a default-button flag names an existing other one).
u32 MessageBoxButtons(u32 style, i32 answers[3]);
i32 DefaultMessageBoxAnswer(u32 style);

// Boxes waiting for the main thread (at most kMessageBoxQueueLimit; more are only reported).
inline constexpr u32 kMessageBoxQueueLimit = 16;
u32 PendingMessageBoxCount();
// Main thread; the message pump calls it.
void ShowQueuedMessageBoxes();

}  // namespace platform
