// The keyboard shortcuts of the in-game interface and the names of the keys.
#pragma once

#include "core/service.h"

// While no one serves it, the placeholder below answers.
class IShortcutTable {
 public:
  virtual ~IShortcutTable() = default;
  // Both once at game start-up.
  virtual void SetDefaultShortcuts();
  virtual void LoadKeyNames() {}
};
extern CServiceSlot<IShortcutTable> shortcutTable;

bool AreShortcutsSet();
