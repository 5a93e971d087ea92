// The dispatch of the editor commands 304..370 and the bodies that live with it: tool and
// shape selection, ranges, the view switches, random roughening, inversion, saving and the
// continuation of a menu action after the save question.
#include "editor/editor_interface.h"

#include <algorithm>

#include "core/random.h"
#include "core/trace_log.h"
#include "editor/editor_command_record.h"
#include "editor/editor_globals.h"
#include "editor/editor_menu.h"
#include "editor/editor_shell.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "hud/side_panels.h"
#include "mesh/camera_settings.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "players/player_slots.h"
#include "terrain/render_options.h"
#include "terrain/terrain_core.h"
#include "terrain_analysis/surface_painting.h"

namespace {

constexpr u32 kPendingActions = 0x7u << 13;
constexpr i32 kPassiveHeightStep = 10;

void SetFlag(u32 bit, bool on) { editorGlobals.flags = on ? editorGlobals.flags | bit : editorGlobals.flags & ~bit; }

// The record behind an id that needs one; null for a plain order, which then does nothing.
const CEditorCommand* AsRecord(COrder& command) { return dynamic_cast<const CEditorCommand*>(&command); }

// Without a level a default rectangle stands in, so callers need not test currentWorld before they
// take the bounds.
CCellRect WorldRect() { return currentWorld ? currentWorld->rect : CCellRect{}; }

i32 CountPlayerSlotsInUse() {
  i32 count = 0;
  for (const CGlobalPlayer* slot : globalPlayers) count += slot ? 1 : 0;
  return count;
}

}  // namespace

void CEditorInterface::ExecuteEditorCommand(COrder& command) {
  const u32 arg = command.parameter;
  switch (command.commandId) {
    case kEditorCmdTrash: SetFlag(kEditorTextureTrash, arg != 0); break;
    case kEditorCmdAutoTexture: SetFlag(kEditorAutoTexture, arg != 0); break;
    case kEditorCmdFlag6: SetFlag(kEditorFlagBit6, arg != 0); break;
    case kEditorCmdLayerSwitch:
      // The parameter is unsigned, so this one test also turns away negative values cast to u32;
      // the XOR flips the switch between 0 and 1.
      if (arg < 8) surfaceLayerSwitches.on[arg] ^= 1;
      break;
    case kEditorCmdToolMode: SelectToolMode(i32(arg)); break;
    case kEditorCmdShape: SelectBrushShape(i32(arg)); break;
    case kEditorCmdNormalize: NormalizeSlopes(WorldRect(), 0, kSlopeTolerance); break;
    case kEditorCmdRange: SetToolRange(i32(arg)); break;
    case kEditorCmdValue:
      // One value control serves several tools, so the current tool decides which setting the
      // number goes to; tools without such a setting ignore it.
      switch (toolMode) {
        case kToolAltitudes: heightForce = i32(arg); BuildBrushMask(); break;
        case kToolObjects:
          objectCrewPercent = i32(arg);
          if (HasPaletteEntry()) {
            const i32 recordId = palette.GetEntryRecordId(paletteRace, paletteGroup, paletteEntry, -1);
            toolPanel.ShowCrewCount(recordId >= 0 ? CountCrewForPercent(recordId, objectCrewPercent) : -1);
          }
          break;
        case kToolAreaObjects: areaValue = i32(arg); break;
        case kToolResources: resourceAmount = i32(arg); break;
        case kToolTunnels: tunnelVariantMask = arg & 0xFFFF; break;
        default: break;
      }
      break;
    case kEditorCmdMoney:
      if (toolMode == kToolObjects) objectMoneyPercent = i32(arg);
      break;
    case 345: ScatterTrash(); break;
    case 346: DeleteTrash(); break;
    case 347: FillTexture(); break;
    case kEditorCmdViewMargin:
      WorldMargin = i32(arg);
      SetFlag(kEditorViewMargin, arg != 0);
      break;
    case kEditorCmdView:
      // Zero applies fixed zoom values and any other parameter puts the saved ones back.
      // savedViewValues holds ExtraZoomMax first and the three AutoZoomValues after it, so
      // AutoZoomValues[2] comes from savedViewValues[3]; the array must be filled before a
      // restore.
      if (arg == 0) {
        ExtraZoomMax = 40.0f;
        AutoZoomValues[0] = 0.0001f;
        AutoZoomValues[1] = 0.0001f;
        AutoZoomValues[2] = 10.0f;
        editorGlobals.flags |= kEditorViewChosen;
      } else {
        ExtraZoomMax = savedViewValues[0];
        for (i32 i = 0; i < 3; ++i) AutoZoomValues[i] = savedViewValues[i + 1];
        editorGlobals.flags &= ~kEditorViewChosen;
      }
      break;
    case 350:
      paletteRace = i32(arg);
      // Group and entry are indices within a race, so the old ones mean nothing after a change.
      // Entry -1 makes HasPaletteEntry false until a new entry is picked.
      paletteGroup = 0;
      paletteEntry = -1;
      editorCursor.ClearMarks();
      break;
    case 351:
      paletteEntry = -1;
      paletteGroup = i32(arg);
      // Only the objects page picks groups: the group's kind is its tool.
      SelectToolMode(paletteRace >= 0 && paletteRace < palette.GetSize() && paletteGroup >= 0 &&
                             paletteGroup < palette[paletteRace].groups.GetSize()
                         ? palette.GetGroupKind(paletteRace, paletteGroup)
                         : kToolNone);
      break;
    case 352: objectHitPoints = i32(arg); break;
    case 353: StepCurrentMarker(i32(arg)); break;
    case 354:
      // Runs before the slots are counted, so the dialog gets the number that holds after the
      // check.
      CheckPlayers(0);
      editorDialogs->OpenDialog(kEditorPlayersDialog, u32(CountPlayerSlotsInUse()), nullptr);
      break;
    case kEditorCmdPlayers:
      if (const CEditorCommand* record = AsRecord(command)) RemovePlayers(record->playerBlock);
      break;
    case kEditorCmdNewLevel:
      if (const CEditorCommand* record = AsRecord(command)) NewLevel(*record);
      break;
    case kEditorCmdOpenLevel:
      if (const CEditorCommand* record = AsRecord(command)) OpenLevel(record->text.Text());
      break;
    case kEditorCmdProperties:
      if (const CEditorCommand* record = AsRecord(command)) ApplyLevelProperties(*record);
      break;
    case kEditorCmdFinishTerrain:
      CTerrainX::SetMarkerColour(0, 2.0f / 255.0f, 204.0f / 255.0f, 82.0f / 255.0f);
      EnableRenderOption(12);
      SelectToolMode(kToolTextures);
      if (currentWorld) currentWorld->SetLiquidKind(1);
      SetPlayer(currentWorld);
      ShowMiniMapPanel(1);
      ShowObjectPanel(1);
      break;
    case 360: SnapshotHeights(1, 0); break;
    case 366: SnapshotHeights(arg != 0 ? 1 : 0, kToolAltitudes); break;
    case 361: RemoveAllWater(); break;
    case 362:
      if (const CEditorCommand* record = AsRecord(command)) GenerateTerrain(i32(arg), *record);
      break;
    case kEditorCmdRoughen: RoughenHeights(); break;
    case kEditorCmdInvert:
      // InvertHeights takes no snapshot of its own, unlike RoughenHeights, so it has to be taken
      // here before the heights change.
      SnapshotHeights(0, kToolAltitudes);
      InvertHeights();
      break;
    case 365: TextureByHeight(); break;
    case kEditorCmdTunnels:
      editorCursor.SetTunnelOverlay((arg & kEditorTunnelOverlay) ? 1 : 0);
      editorCursor.SetTwoCornerPlacement((arg & kEditorTwoCornerPlacement) ? 1 : 0, kToolTunnels, tunnelSize);
      // The parameter uses the same bit positions as the global flags: the three tunnel bits are
      // cleared and copied over from it, and the other flags stay as they were.
      editorGlobals.flags = (editorGlobals.flags & ~(kEditorTunnelRock | kEditorTwoCornerPlacement | kEditorTunnelOverlay)) |
                            (arg & (kEditorTunnelRock | kEditorTwoCornerPlacement | kEditorTunnelOverlay));
      break;
    case kEditorCmdOrientation: {
      const i32 kind = HasPaletteEntry() ? palette.GetEntryObjectKind(paletteRace, paletteGroup, paletteEntry) : 0;
      // The parameter is read according to the selected entry's kind. For kind 13 its low two bits
      // give an orientation of 0 to 3; for kinds 16 to 18 the parameters 1 and 2 become modes 2
      // and 4, and anything else becomes 0. Other kinds ignore the command.
      if (kind == 13) edgeOrientation = i32(arg & 3);
      else if (kind >= 16 && kind <= 18) locomotiveMode = arg == 1 ? 2 : arg == 2 ? 4 : 0;
      break;
    }
    case kEditorCmdPassiveHeight:
      if (CGeneric* passive = selectedPassive.Get()) {
        // Only the height bits move, kept within their range; the layer bits stay.
        const i32 height = std::clamp(passive->position.Height() + (arg ? kPassiveHeightStep : -kPassiveHeightStep), 0,
                                      i32(kHeightMask));
        CMapPos moved = passive->position;
        moved.z = WithHeight(moved.z, height);
        passive->SetPosition(moved, passive->angles, 0);
      }
      break;
    case kEditorCmdSave: {
      const CEditorCommand* save = AsRecord(command);
      u32& flags = editorGlobals.flags;
      // A record without a name, or a plain order, means the save was given up: the waiting action
      // is dropped along with the question.
      if (save && save->hasName) {
        flags &= ~kEditorSaveTurnedSaveAs;
        if (SaveLevelUnder(save->text.Text())) {
          // The level takes the new name only after the save succeeded, so a failed one leaves the
          // old name in place.
          editorGlobals.levelFileName = save->text;
          // Answer 7 goes on without saving again, since the level has just been saved. It must
          // come before the flags are cleared below, because the waiting action is read from them.
          ContinueMenuAction(7);
        }
        flags &= ~(kEditorAwaitingAnswer | kEditorQuestionBits);
      } else {
        flags &= ~(kEditorAwaitingAnswer | kEditorQuestionBits | kEditorSaveTurnedSaveAs);
      }
      break;
    }
    default: break;
  }
}

// Makes mode the current tool. The blocks before the assignment to toolMode undo what the old tool
// set up, so they must still see the old value; what follows sets up the new one.
void CEditorInterface::SelectToolMode(i32 mode) {
  if (toolMode == kToolTextures) editorGlobals.flags &= ~kEditorSingleCellBrush;
  // Choosing another bridge while the bridge tool is active keeps two-corner placement; only a
  // change to a different tool ends it.
  if (toolMode == kToolBridges && mode != kToolBridges) {
    editorGlobals.flags &= ~kEditorTwoCornerPlacement;
    editorCursor.SetTwoCornerPlacement(0, kToolBridges, bridgeWidth);
  }
  if (toolMode == kToolTunnels && mode != kToolTunnels) {
    // Only the cursor's overlay goes off; kEditorTunnelOverlay stays set, so returning to the
    // tunnel tool shows the overlay again. Two-corner placement loses its flag as well and does
    // not come back by itself.
    editorCursor.SetTunnelOverlay(0);
    if (editorGlobals.flags & kEditorTwoCornerPlacement) {
      editorCursor.SetTwoCornerPlacement(0, kToolTunnels, tunnelSize);
      editorGlobals.flags &= ~kEditorTwoCornerPlacement;
    }
  }
  // Tools without a remembered shape and size hand the cursor zeros; their callers set a range or
  // an object record afterwards where one is needed.
  i32 shape = 0, size = 0;
  switch (mode) {
    case kToolAltitudes: shape = heightShape; size = heightSize; break;
    case kToolTextures: shape = textureKind; size = textureSize; break;
    case kToolResources: shape = resourceKind; size = resourceSize; break;
    case kToolTunnels: shape = tunnelKind; size = tunnelSize; break;
    default: break;
  }
  toolMode = mode;
  SnapshotHeights(0, mode);
  editorCursor.SetLayer(EditorLayer());
  editorCursor.SetTool(mode, shape, size);
  switch (mode) {
    case kToolAltitudes: UpdateBrushRows(); break;
    case kToolAreaObjects: paletteCounter = 0; break;
    case kToolTunnels: editorCursor.SetTunnelOverlay((editorGlobals.flags & kEditorTunnelOverlay) ? 1 : 0); break;
    default: break;
  }
}

// Takes a shape number, a marker row or a palette entry, depending on the current tool, and then
// brings the panel and the cursor overlay into line with it.
void CEditorInterface::SelectBrushShape(i32 value) {
  switch (toolMode) {
    case kToolAltitudes:
      heightShape = value;
      BuildBrushMask();
      break;
    case kToolTextures: textureKind = value; break;
    case kToolTunnels: tunnelKind = value; break;
    case kToolStartPoints:
    case kToolProductionPoints:
    case kToolMarkPoints:
    case kToolLevelProductionPoints: {
      // value is a row of the panel's list: the key of that marker entry becomes current.
      const i32 kind = toolMode;  // tool modes 3..6 are the marker group kinds
      i32 key = value;
      // The key is passed in as the row and replaced by the lookup. When that fails the row number
      // itself is used, whatever the call left in key.
      if (!palette.MarkerIndexToKey(kind, key)) key = value;
      if (toolMode == kToolMarkPoints) currentMarkPoint = key;
      else if (toolMode == kToolLevelProductionPoints) currentProductionPoint = key;
      else currentPlayer = key;
      ShowMarker(key);
      SelectMarkerRow(kind, key);
      // Marker kinds are numbered consecutively, so subtracting the first one gives the index of
      // the record: 0 for start points.
      editorCursor.SetObjectRecord(palette.markerRecordIds[kind - kPaletteStartPoints]);
      break;
    }
    case kToolNone:
    case kToolObjects:
    case kToolAreaObjects:
    case kToolBridges: SelectPaletteEntry(value); break;
    default: break;
  }
  // The keys step the shape as well: the panel's buttons and rows follow.
  toolPanel.ShowToolShape(value, toolMode);
  // toolMode is read again after the switch, because SelectPaletteEntry may have changed the tool.
  CEditorCursor::SetOverlayFrames(toolMode, value);
}

// Checks race, group and entry in that order, as each index may be used only once the one before
// it is known to be in range.
bool CEditorInterface::HasPaletteEntry() const {
  if (paletteRace < 0 || paletteRace >= palette.GetSize()) return false;
  if (paletteGroup < 0 || paletteGroup >= palette[paletteRace].groups.GetSize()) return false;
  const CPaletteGroup& group = palette.GetGroup(paletteRace, paletteGroup);
  // Entries number the group's lines first and its items after them: with 2 lines and 5 items, 0
  // to 6 are valid.
  return paletteEntry >= 0 && paletteEntry < group.lineCount + group.items.GetSize();
}

void CEditorInterface::SelectPaletteEntry(i32 value) {
  // Stored even when it is out of range; the check below then stops before anything is looked up
  // with it.
  paletteEntry = value;
  if (!HasPaletteEntry()) return;
  if (palette.IsSubgroupEntry(paletteRace, paletteGroup, paletteEntry)) {
    SelectToolMode(kToolAreaObjects);
    areaUnit = palette.GetSubgroupBrushSize(paletteRace, paletteGroup, paletteEntry);
    // Must follow SelectToolMode, which gives this tool a size of 0. The range is the slider's
    // size times the subgroup's unit: size 3 with unit 4 gives 12.
    editorCursor.SetRange(kToolAreaObjects, areaSize * areaUnit);
    toolPanel.ShowObjectProperties(kToolAreaObjects, areaSize, areaValue, 0, -1);
    return;
  }
  const i32 recordId = palette.GetEntryRecordId(paletteRace, paletteGroup, paletteEntry, -1);
  const i32 mode = ClassifyPaletteRecord(recordId);
  // The tool comes first, since it resets the cursor; the record and the panel values then apply
  // to the new tool.
  SelectToolMode(mode);
  editorCursor.SetObjectRecord(recordId);
  // Only the kinds that carry a crew have the crew fields the count reads.
  const i32 kind = palette.GetEntryObjectKind(paletteRace, paletteGroup, paletteEntry);
  const bool crewed = kind == 18 || kind == 19 || kind == 21;
  // The third value is what the kind's third control shows: the edge piece's orientation, the
  // locomotive's mode button (modes 0, 2, 4) or the money percentage.
  const i32 third = kind == 13 ? edgeOrientation : kind >= 16 && kind <= 18 ? locomotiveMode / 2 : objectMoneyPercent;
  toolPanel.ShowObjectProperties(kind, objectHitPoints, objectCrewPercent, third,
                                 crewed && recordId >= 0 ? CountCrewForPercent(recordId, objectCrewPercent) : -1);
  if (mode == kToolBridges) {
    // Set only after SelectToolMode: on the way out of the tunnel tool that call clears this same
    // flag.
    editorGlobals.flags |= kEditorTwoCornerPlacement;
    editorCursor.SetTwoCornerPlacement(1, kToolBridges, bridgeWidth);
  }
}

void CEditorInterface::SetToolRange(i32 value) {
  switch (toolMode) {
    case kToolAltitudes:
      heightSize = value;
      BuildBrushMask();
      break;
    case kToolTextures:
      // Zero stands for the single-cell brush: the flag records it and the size becomes 1, so the
      // cursor gets range 1 while the slider below still shows 0.
      if (value == 0) {
        editorGlobals.flags |= kEditorSingleCellBrush;
        textureSize = 1;
      } else {
        editorGlobals.flags &= ~kEditorSingleCellBrush;
        textureSize = value;
      }
      break;
    // For objects the number is hit points and not a size, so it returns before the cursor range
    // and the size slider are touched.
    case kToolObjects: objectHitPoints = value; return;
    case kToolAreaObjects: areaSize = value; break;
    case kToolBridges: bridgeWidth = value; break;
    case kToolResources: resourceSize = value; break;
    case kToolTunnels: tunnelSize = value; break;
    default: break;
  }
  // The area tool multiplies by its unit and the texture tool uses the size stored above, where 0
  // has become 1; the other tools pass the value as it is.
  const i32 range = toolMode == kToolAreaObjects ? value * areaUnit : toolMode == kToolTextures ? textureSize : value;
  editorCursor.SetRange(toolMode, range);
  // A key may have changed the size: the panel's slider follows.
  toolPanel.SetToolSizeSlider(toolMode, value);
}

// Acts on the answer to an open question. A wrong-objects question, bit 12, is settled first and
// by itself. For a waiting menu action, 2 cancels, 6 saves and goes on, 7 goes on without saving,
// and other answers leave the flags untouched.
void CEditorInterface::ContinueMenuAction(i32 answer) {
  u32& flags = editorGlobals.flags;
  const u32 clear = kEditorAwaitingAnswer | kEditorQuestionBits;
  if (flags & (1u << 12)) {
    flags &= ~clear;
    if (answer == 1) CheckWrongObjects(1);
    return;
  }
  // Bits 13, 14 and 15 stand for ending the editor, opening a level and making a new one. If more
  // than one is set, ending wins over opening, and opening over a new level.
  const bool end = (flags & (1u << 13)) != 0, open = (flags & (1u << 14)) != 0, fresh = (flags & (1u << 15)) != 0;
  if (!end && !open && !fresh) return;
  if (answer == 2) {
    flags &= ~clear;
    return;
  }
  if (answer == 6 && !SaveLevel()) {
    // Save became save as: the save-as command carries the action on.
    if (flags & kEditorSaveTurnedSaveAs) return;
    // A refused or failed save stops the action: the changes would be lost. A wrong-objects
    // question it opened keeps its own bits.
    flags &= ~kPendingActions;
    if (!(flags & (1u << 12))) flags &= ~kEditorAwaitingAnswer;
    return;
  }
  if (answer != 6 && answer != 7) return;
  // Bit 3 still set: the command skips the question it was asked for.
  if (end) editorShell->RequestEnd(6);
  else OnMenuCommand(open ? kMenuEditorOpen : kMenuEditorNew);
  flags &= ~clear;
}

void CEditorInterface::RoughenHeights() {
  SnapshotHeights(0, kToolAltitudes);
  const CCellRect world = WorldRect();
  for (i32 y = world.y0; y < world.y1; ++y)
    for (i32 x = world.x0; x < world.x1; ++x) {
      // Each cell advances the editor's own random state once, row by row, so the same starting
      // state gives the same terrain. The upper half of the state is used.
      const u32 u = (randomBank[kRandomEditor] = randomBank[kRandomEditor] * 214013u + 2531011u) >> 16;
      // Bit 14 picks the sign and the mask keeps bits 0, 4 and 5, so the step is one of 0, 1, 16,
      // 17, 32, 33, 48 or 49 either way: u = 0x0031 gives -49 and 0x4031 gives +49.
      const i32 delta = (u & 0x7FFF) < 0x4000 ? -i32(u & 0x31) : i32(u & 0x31);
      SetEditorAltitude(u16(cellMaps.altitude[CellIndex(x, y)] + delta), x, y);
    }
  if (currentWorld) currentWorld->UpdateCellMapsInRect(world, 0, 1);
  modified = 1;
}

void CEditorInterface::InvertHeights() {
  const CCellRect world = WorldRect();
  // The highest altitude has to be known before the first cell is rewritten, hence a pass of its
  // own.
  u16 highest = 0;
  for (i32 y = world.y0; y < world.y1; ++y)
    for (i32 x = world.x0; x < world.x1; ++x) highest = std::max(highest, cellMaps.altitude[CellIndex(x, y)]);
  // Mirrors each altitude below the highest and lifts the result by 0x300. With a highest of
  // 0x900, a cell at 0x900 becomes 0x300 and one at 0x400 becomes 0x800.
  for (i32 y = world.y0; y < world.y1; ++y)
    for (i32 x = world.x0; x < world.x1; ++x)
      SetEditorAltitude(u16(highest - cellMaps.altitude[CellIndex(x, y)] + 0x300), x, y);
  if (currentWorld) {
    currentWorld->UpdateCellMapsInRect(world, 0, 0);
    currentWorld->UpdateCellMapsInRect(world, 0, 1);
  }
  CCellRect seated = world;
  // Comes last, when all altitudes are final and the cell maps have been updated from them.
  ReseatObjects(seated);
  modified = 1;
}
