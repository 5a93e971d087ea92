// The editor's keys: Escape for the two-corner placement, then the shortcut rows that carry
// the editor bit, turned into editor commands, menu commands or the time of day.
#include "editor/editor_interface.h"

#include "editor/editor_command_record.h"
#include "editor/editor_globals.h"
#include "editor/editor_shell.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "hud/shortcuts.h"
#include "ui/input_system.h"

namespace {

// Turns a key press into an editor action. After the modifier and Escape cases, FindEditorRow
// matches the key to a row of the shortcut table, and that row's command id selects a branch in
// OnKeyDown. Some branches act at once, while others fill in a command record that is posted after
// the switch. The handler returns 1 for a key it takes, even when nothing changes, and 0 when no
// row matches.
constexpr u32 kKeyEscapeCode = 0x01;
constexpr u32 kModifierTaken = 0x80;

// A binding without a modifier passes while no modifier key is held. Codes of 256 and above fail
// before the key state table is read.
bool ModifierPasses(const CShortcutRow& row, const CKeyBinding& binding) {
  if (row.flags & kShortcutAnyModifier) return true;
  if (binding.modifier == 0) return GetHeldModifierKey() == 0;
  return binding.modifier < 256 && (KeyStateTable[binding.modifier] & 0x80) != 0;
}

// The row the key reaches in the editor; -1 for none.
i32 FindEditorRow(u32 key) {
  for (i32 row = 0; row < kShortcutRows; ++row) {
    const CShortcutRow& shortcut = ShortcutTable[row];
    if (KeyBindings[row].key != key) continue;
    // Both bits must be set. A row that fails here or on its modifier does not end the search, so
    // a later row with the same key can still match.
    if ((shortcut.flags & (kShortcutEditor | kShortcutOnKeyDown)) != (kShortcutEditor | kShortcutOnKeyDown)) continue;
    if (ModifierPasses(shortcut, KeyBindings[row])) return row;
  }
  return -1;
}

}  // namespace

i32 CEditorInterface::OnKeyDown(u32 key, u32 modifiers) {
  if (modifiers & kModifierTaken) return 1;
  if (key == kKeyEscapeCode) {
    if (editorGlobals.flags & kEditorTwoCornerPlacement) editorCursor.RestartTwoCornerPlacement();
    return 1;
  }
  const i32 row = FindEditorRow(key);
  if (row < 0) return 0;
  const u32 id = ShortcutTable[row].commandId;
  // Made before the id is examined, so each path through the switch must reach the post or release
  // at the end.
  COrder* command = MakeEditorOrder(0, 0);
  if (!command) return 1;
  bool post = false;
  auto postAs = [&](u16 commandId, u32 parameter) {
    command->commandId = commandId;
    command->parameter = parameter;
    post = true;
  };
  switch (id) {
    case 335: OnMenuCommand(40352); break;
    case 336: OnMenuCommand(40324); break;
    case 337: OnMenuCommand(40359); break;
    case 338: OnMenuCommand(40353); break;
    case 339: OnMenuCommand(40355); break;
    case 331:
    case 332:
    case 333:
    case 334: {
      // Indexed by id - 331: midday, evening, midnight, morning.
      static constexpr i32 kTimes[4] = {128, 193, 0, 65};
      editorShell->SetTimeOfDay(kTimes[id - 331]);
      RequestClockRedraw();
      break;
    }
    case 316:
    case 317: {
      const bool previous = id == 316;
      u32 value = 0;
      // Steps stop at the ends, 0..10 for altitudes and 0..7 for textures, where the same value is
      // posted again.
      if (toolMode == kToolAltitudes) value = u32(previous ? (heightShape > 0 ? heightShape - 1 : 0) : (heightShape < 10 ? heightShape + 1 : 10));
      else if (toolMode == kToolTextures) value = u32(previous ? (textureKind > 0 ? textureKind - 1 : 0) : (textureKind < 7 ? textureKind + 1 : 7));
      if (toolMode != kToolResources && toolMode != kToolTunnels) postAs(kEditorCmdShape, value);
      break;
    }
    case 318:
    case 319:
    case 320:
    case 321:
    case 322:
    case 323:
    case 324: {
      static constexpr i32 kShapes[7] = {8, 2, 1, 3, 4, 5, 6};
      if (!IsEditorFeatureEnabled(kFeatureTabAltitudes)) break;
      const i32 shape = kShapes[id - 318];
      if (toolMode == kToolAltitudes) {
        postAs(kEditorCmdShape, u32(shape));
      } else {
        // The record carries a single command, so the shape is stored directly and the record is
        // spent on the change of tool.
        heightShape = shape;
        postAs(kEditorCmdToolMode, kToolAltitudes);
      }
      BuildBrushMask();
      break;
    }
    case 325:
      if (IsEditorFeatureEnabled(kFeatureTabAltitudes)) postAs(kEditorCmdToolMode, kToolAltitudes);
      break;
    case 326:
      if (IsEditorFeatureEnabled(kFeatureTabTextures)) postAs(kEditorCmdToolMode, kToolTextures);
      break;
    case 328:
      if (currentWorld) NormalizeSlopes(currentWorld->rect, 0, kSlopeTolerance);
      break;
    case 329:
      if (currentWorld) RebuildAllCellMaps(currentWorld, 0);
      break;
    case 340:
    case 341: {
      const bool up = id == 340;
      const bool single = (editorGlobals.flags & kEditorSingleCellBrush) != 0;
      // Stays -1 when the size is at its limit, and then nothing is posted. For altitudes the
      // steps run from 2 to 24: at 24 the up key gives -1, at 23 it gives 24.
      i32 value = -1;
      switch (toolMode) {
        case kToolAltitudes: value = up ? (heightSize <= 23 ? heightSize + 1 : -1) : (heightSize >= 3 ? heightSize - 1 : -1); break;
        case kToolTextures:
          if (up) value = single ? textureSize : (textureSize <= 6 ? textureSize + 1 : -1);
          else value = (!single && textureSize >= 1) ? textureSize - 1 : -1;
          break;
        case kToolAreaObjects: value = up ? (areaSize <= 3 ? areaSize + 1 : -1) : (areaSize >= 2 ? areaSize - 1 : -1); break;
        case kToolResources: value = up ? (resourceSize <= 4 ? resourceSize + 1 : -1) : (resourceSize >= 2 ? resourceSize - 1 : -1); break;
        case kToolTunnels: value = up ? (tunnelSize <= 6 ? tunnelSize + 1 : -1) : (tunnelSize >= 1 ? tunnelSize - 1 : -1); break;
        default: break;
      }
      if (value >= 0) postAs(kEditorCmdRange, u32(value));
      break;
    }
    case 158:
    case 209:
    case 210:
    case 211:
    case 212:
    case 213:
    case 214:
    case 215: ExecuteCommand(id, 1, 0); break;
    case 132:
    case 133:
      if (toolMode != kToolObjects) break;
      if (id == 132) editorCursor.RotateRight();
      else editorCursor.RotateLeft();
      break;
    default: break;  // the camera keys 136..145 are taken and do nothing here
  }
  // A record that no branch filled, or that the post refused, is released here; a posted one is
  // not touched again.
  if (!post || !PostEditorCommand(command)) command->Release();
  return 1;
}
