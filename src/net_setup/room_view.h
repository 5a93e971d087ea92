// What the room's slot table shows through: the setup screens serve it; without them nothing
// is drawn, so the default does nothing.
#pragma once

#include "platform/types.h"

// The screen code a failed start ends the setup page with: the provider page.
inline constexpr u32 kProviderPageEnding = 4;

class IRoomView {
 public:
  virtual ~IRoomView() = default;
  // The slot's row as its state, player, race and ready bit say now.
  virtual void ShowSlot(u32 index) { (void)index; }
  // Greys the row (never hides it): a slot the map does not offer.
  virtual void DisableSlot(u32 index) { (void)index; }
  // The room opened: the rows take the current page's controls, the ready marks are made.
  virtual void BindSlotControls() {}
  // The room's choices (game type, map, options, random positions) as they stand now.
  virtual void ShowChoices() {}
  // A countdown step from the host: 1 to 5 show 6 - step, 6 the start line; each with its sound.
  virtual void ShowCountdownStep(u32 step) { (void)step; }
  // A joiner asks the host for a file a settings change names and it lacks (the join room's box).
  virtual bool DownloadsMissingFiles() const { return true; }
  // 1, or 0 when a mark cannot be made.
  virtual i32 ReplaceReadyMarks() { return 1; }
  // The setup page ends with that code (a failed start: kProviderPageEnding); the screens add
  // their sub-page times 256.
  virtual void EndSetupPage(u32 code) { (void)code; }
};
