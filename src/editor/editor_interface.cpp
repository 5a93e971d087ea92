// The editor interface's life, its brush mask, the new terrain, the tick and the altitude
// writes of the editor.
#include "editor/editor_interface.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "core/trace_log.h"
#include "editor/editor_command_record.h"
#include "editor/editor_globals.h"
#include "editor/height_brushes.h"
#include "editor/editor_shell.h"
#include "gamedata/level.h"
#include "gamedata/race_table.h"
#include "gamedata/session_state.h"
#include "gamedata/terrain_set.h"
#include "gamedata/tile_transitions.h"
#include "gamedata/worlds.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "mesh/camera_settings.h"
#include "objects/object_services.h"
#include "platform/clock.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_interface.h"
#include "players/player_slots.h"
#include "terrain/terrain_core.h"
#include "terrain_analysis/surface_painting.h"

// Runs the editor's local interface: construction saves the view values that destruction puts
// back, a new terrain is tiled and attached to the player of slot 0, and each tick carries out
// queued commands before the cursor follows the mouse. Altitude writes only widen a shared
// lighting rectangle, which is flushed after each command, so a cell written many times by one
// command is relit once. The brush mask is derived from shape, size and force, and its nonzero
// cells reach the cursor as row bits.
CServiceSlot<IEditorShell> editorShell("editor shell");

namespace {

// The empty state is inverted, so the first written cell replaces all four bounds: cell (5, 7)
// gives 5, 7, 6, 8, the upper ends exclusive.
CCellRect lightingRect{1000, 1000, 0, 0};
u32 lightingPasses = 0;

}  // namespace

CEditorInterface::CEditorInterface() {
  CrtSeed(platform::GetTickCountMs());
  ClearEditorCommands();
  editorGlobals.levelTitle = CWideString();
  editorGlobals.levelFileName = CNarrowString();
  editorGlobals.flags = 0;
  BuildBrushMask();
  editorGlobals.currentTerrainSet = -1;
  savedViewValues[0] = ExtraZoomMax;
  for (i32 i = 0; i < 3; ++i) savedViewValues[i + 1] = AutoZoomValues[i];
  // Saved before it is cleared; the destructor puts back this one bit and leaves other changes to
  // InterfaceState as they are.
  savedOptionBit = InterfaceState & kStateNoRotationAndZoom;
  InterfaceState &= ~kStateNoRotationAndZoom;
}

void CEditorInterface::RestoreViewValues() {
  ExtraZoomMax = savedViewValues[0];
  for (i32 i = 0; i < 3; ++i) AutoZoomValues[i] = savedViewValues[i + 1];
}

CEditorInterface::~CEditorInterface() {
  RestoreViewValues();
  editorGlobals.flags &= ~kEditorViewChosen;
  editorCursor.Reset();
  RestoreViewValues();
  InterfaceState = (InterfaceState & ~kStateNoRotationAndZoom) | savedOptionBit;
  WorldMargin = 1;
  for (i32 p = 15; p >= 0; --p) productionPointMarkers[p].Release();
  for (i32 p = 15; p >= 0; --p) startPointMarkers[p].Release();
  selectedObject.Release();
  selectedPassive.Release();
  selectedOtherObject.Release();
  FreeHeightUndo();
}

// The cast answers null when the local interface is of another class, so callers must test the
// result even in editor mode.
CEditorInterface* LocalEditor() {
  CGameInterface* local = LocalInterface();
  if (!local || sessionState->GameMode() != kGameModeEditor) return nullptr;
  return dynamic_cast<CEditorInterface*>(local);
}

i32 CEditorInterface::EditorLayer() const { return GetGameView(-1) ? ViewLayer() : 1; }

void CEditorInterface::SetSelectedObject(CGeneric* object) { selectedObject.Reset(object); }

void CEditorInterface::BuildBrushMask() {
  const i32 n = heightSize;
  if (heightShape == 9) {
    std::fill(std::begin(brushMask), std::end(brushMask), i8(0));
    // The block of 2 by 2 starts at k: size 4 gives 2, less 1 for an even size, so rows and
    // columns 1 and 2 are set. The upper clamp leaves room for k + 1 inside the mask.
    i32 k = std::max(n / 2, 1);
    if (n % 2 == 0) k -= 1;
    k = std::clamp(k, 0, kBrushMaskSize - 2);
    brushMask[k * kBrushMaskSize + k] = brushMask[k * kBrushMaskSize + k + 1] = 1;
    brushMask[(k + 1) * kBrushMaskSize + k] = brushMask[(k + 1) * kBrushMaskSize + k + 1] = 1;
    UpdateBrushRows();
    return;
  }
  const float c = 0.5f * float(n);
  const float w = 3.1415925f / float(n + 1);
  // For size 1 the half would be 0 and the test below would clear every cell; radius 1 keeps all
  // four, each about 0.71 from the centre.
  const i32 radius = n <= 1 ? n : n / 2;
  const i32 last = std::min(n, kBrushMaskSize - 1);
  for (i32 r = 0; r <= last; ++r)
    for (i32 q = 0; q <= last; ++q) {
      const float d = std::sqrt((c - float(q)) * (c - float(q)) + (c - float(r)) * (c - float(r)));
      i8& cell = brushMask[r * kBrushMaskSize + q];
      if (d >= float(radius)) {
        cell = 0;
        continue;
      }
      const float force = float(heightForce);
      switch (heightShape) {
        // Within the radius the angle stays below a quarter turn, so the cosine is positive and
        // falls towards the rim. With size 4 and force 15 the centre gets 15 and a cell one step
        // away diagonally 9, the cast cutting off the fraction.
        case 0: cell = i8(i32(force * std::cos(d * w))); break;
        // Falls in a straight line from 1.5 times the force at the centre towards half of it at
        // the rim: size 4 and force 15 give 22 at the centre and 15 at distance 1.
        case 1: cell = i8(i32((1.5f - d / float(radius)) * force)); break;
        case 2:
        case 7: {
          const i32 v = i32(RandomDraw(kRandomEditor)) - 16383;
          i32 value = i32(force * std::cos(d * w) * (float(v) / 16383.0f));
          // A zero would drop the cell from the brush, since UpdateBrushRows counts only nonzero
          // cells, so a second draw picks 1 or -1.
          if (value == 0) value = RandomDraw(kRandomEditor) >= 16383 ? 1 : -1;
          cell = i8(value);
          break;
        }
        case 3:
        case 6: cell = i8(heightForce & 0xFF); break;
        default: cell = 1; break;
      }
    }
  UpdateBrushRows();
}

// Reduces the mask to one bit a cell, whatever its value or sign: a nonzero cell in row 2, column
// 3 sets bit 3 of rows[2]. It has to run after each change of the mask, or the cursor keeps the
// old outline.
void CEditorInterface::UpdateBrushRows() {
  u32 rows[kBrushRows] = {};
  for (i32 r = 0; r < kBrushRows; ++r)
    for (i32 q = 0; q < kBrushRows; ++q)
      if (brushMask[r * kBrushMaskSize + q] != 0) rows[r] |= 1u << q;
  editorCursor.SetBrushRows(rows);
}

// Answers 1 on every path, even when there is no level and nothing was set up, so the result does
// not tell whether a terrain was made.
i32 CEditorInterface::NewTerrain(i32 width, i32 height, i32 fill) {
  CLevel* level = fill ? editorShell->CreateEditorLevel(width, height) : worlds[0];
  if (!level) return 1;
  // A new map needs ground to show: without a terrain set in use the first one is loaded.
  if (terrainSet.id == CInt4()) LoadEditorTerrainSet(0);
  if (fill) {
    const u8 corners[4] = {3, 3, 3, 3};
    u16 variants[kMaxTileVariants] = {};
    const i32 n = GetTerrainTileVariants(corners, 0, variants, kMaxTileVariants, 0);
    // The border keeps its tile choice: a rectangle from 0 to 64 is filled from 1 to 62.
    for (i32 y = level->rect.y0 + 1; y <= level->rect.y1 - 2; ++y)
      for (i32 x = level->rect.x0 + 1; x <= level->rect.x1 - 2; ++x) {
        const i32 index = PickTileVariant(RandomDraw(kRandomEditor), n);
        if (n > 0) cellMaps.tileChoice[CellIndex(x, y)] = variants[index];
      }
  }
  for (u8& on : surfaceLayerSwitches.on) on = 1;
  palette.Load(kEditorPaletteFileId);
  COrder* finish = MakeEditorOrder(kEditorCmdFinishTerrain, 0);
  // A successful post hands the reference to the queue; a refused one leaves it here, where it
  // would leak without the release.
  if (finish && !PostEditorCommand(finish)) finish->Release();
  paletteEntry = -1;
  objectHitPoints = objectCrewPercent = 100;
  objectMoneyPercent = 0;
  editorGlobals.currentTerrainSet = 0;
  if (const char* name = terrainSet.name.Text(); name && *name) {
    const char* end = name;
    while (*end) ++end;
    // The set's number is the last character of its name, counted from 1: an ending of "3" gives
    // index 2, and any ending other than 1 to 9 leaves 0.
    if (end > name && end[-1] >= '1' && end[-1] <= '9') editorGlobals.currentTerrainSet = end[-1] - '1';
  }
  toolPanel.CreateMenu();
  editorGlobals.dirty = kEmptyDirtyRect;
  if (!globalPlayers[0]) editorShell->CreateGlobalPlayer(0, FirstDefinedRace());
  // Tested again because the slot may still be empty after the attempt to create its player.
  if (globalPlayers[0]) {
    CPlayer* part = globalPlayers[0]->GetWorldPlayer(0);
    AttachPlayerWorld(part, 0);
    // A player made after its world hides all of it; the editor shows the world as a start does.
    globalPlayers[0]->MarkWorldBlocks(level, 1);
    editorCursor.SetWorld(level);
  }
  shownPlayer = 0;
  level->RebuildCellMaps(0);
  // The level takes over the terrain set in use: its shade of the surfaces and the mini-map.
  level->UpdateShadeTexture(1, 1);
  tunnelKind = 0;
  tunnelSize = 1;
  tunnelVariantMask = 1;
  bridgeWidth = 1;
  resourceCounter = 0;
  paletteRace = paletteGroup = 0;
  currentMarkPoint = currentProductionPoint = 0;
  pendingMenuAction = -1;
  endAnswer = -1;
  edgeOrientation = locomotiveMode = 0;
  CTerrainX::Init();
  return 1;
}

void CEditorInterface::Tick(u32 tickFlags) {
  (void)tickFlags;
  musicPlayer.Update(CurrentGameTick(), playerSession->TickRate());
  // An action without the flag stays pending for a later tick. The field is cleared after the
  // call, so a value stored in it during the call is lost.
  if ((editorGlobals.flags & kEditorAwaitingAnswer) && pendingMenuAction != -1) {
    ContinueMenuAction(pendingMenuAction);
    pendingMenuAction = -1;
  }
  if (endAnswer != -1) {
    constexpr i32 kAnswerYes = 6;
    if (endAnswer == kAnswerYes) editorShell->RequestEnd(6);
    // Cleared whatever the answer was, so each answer is acted on once.
    endAnswer = -1;
  }
  // Every command waiting is carried out in this tick: a panel's click posts several (the
  // race, the group, the tab's tool), and taken one a tick the editor would stand between
  // them for as many ticks, the tool and the cursor depending on how the ticks fell.
  CarryOutWaitingCommands();
  panelBuiltSinceTick = false;
  // Comes after the commands, so that the cursor takes the layer and tool mode they left behind.
  editorCursor.SetLayer(EditorLayer());
  const CCursorCell& cell = CTerrainX::CursorCell();
  editorCursor.Follow(cell.x, cell.y, toolMode);
}

void CEditorInterface::CarryOutWaitingCommands() {
  // The bound keeps a command that posts another from holding the tick here without end.
  for (i32 taken = 0; taken < kEditorQueueSlots; ++taken) {
    COrder* command = TakeEditorCommand();
    if (!command) break;
    ExecuteEditorCommand(*command);
    // Flushed before the next command and before the break below, so no altitude change is left
    // unlit while a question waits.
    FlushEditorLighting();
    command->Release();
    if (editorGlobals.flags & kEditorAwaitingAnswer) break;
  }
}

u32 CEditorInterface::OnWorldCreated(CLevel* level) {
  SetPlayer(level);
  return player ? 1 : 0;
}

void SetEditorAltitude(u16 altitude, i32 x, i32 y) {
  if (!IsCellOnMap(x, y) || !currentWorld) return;
  const i32 cell = CellIndex(x, y);
  // Has to be read before the altitude is written, as the floor moves by the difference: from 100
  // to 130 a floor of 150 becomes 180, and a lowering adds a negative amount.
  const i16 old = i16(cellMaps.altitude[cell]);
  currentWorld->SetCellAltitude(altitude, x, y);
  cellMaps.floor[0][cell] = u16(cellMaps.floor[0][cell] + (i16(altitude) - old));
  CCellRect& r = lightingRect;
  r.x0 = std::min(r.x0, x);
  r.y0 = std::min(r.y0, y);
  r.x1 = std::max(r.x1, x + 1);
  r.y1 = std::max(r.y1, y + 1);
}

// Takes the rectangle and empties it before relighting, so writes made meanwhile would collect for
// the next flush. The whole bounding box is recomputed, not just the written cells: writes at (2,
// 2) and (10, 10) relight 81 cells. An empty rectangle does not count as a pass.
void FlushEditorLighting() {
  const CCellRect r = lightingRect;
  lightingRect = CCellRect{1000, 1000, 0, 0};
  if (r.IsEmpty()) return;
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) CTerrainX::RecomputeCell(u32(x), u32(y));
  ++lightingPasses;
}

// The inverted empty state is answered as all zeros, so callers do not meet the 1000 bounds.
CCellRect PendingLightingRect() { return lightingRect.IsEmpty() ? CCellRect{} : lightingRect; }

u32 EditorLightingPasses() { return lightingPasses; }
