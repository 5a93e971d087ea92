// The shortcut table in its least form: the commands it binds come with the interface.
#include "hud/shortcuts.h"

namespace {

bool shortcutsSet = false;

}  // namespace

CServiceSlot<IShortcutTable> shortcutTable("shortcut table");

void IShortcutTable::SetDefaultShortcuts() { shortcutsSet = true; }

bool AreShortcutsSet() { return shortcutsSet; }
