// The shortcut table in its least form: the commands it binds come with the interface.
#include "hud/shortcuts.h"

#include "core/call_log.h"

namespace {

bool shortcutsSet = false;

}  // namespace

void SetDefaultShortcuts() {
  calllog::Record("SetDefaultShortcuts");
  shortcutsSet = true;
}

void LoadKeyNames() { calllog::Record("LoadKeyNames"); }

bool AreShortcutsSet() { return shortcutsSet; }
