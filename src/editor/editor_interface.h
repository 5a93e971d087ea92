// CEditorInterface: the local interface of game mode 3, the level editor. It takes the
// in-game interface's place (class id 0x104, inherited), reaches the frame, the input and the
// tick through the base's virtual slots, keeps every piece of tool state, the editor cursor,
// and executes the queued editor commands, one per tick, on the logic thread.
#pragma once

#include "editor/editor_cursor.h"
#include "editor/editor_palette.h"
#include "editor/tool_panel.h"
#include "editor/water_fill.h"
#include "hud/game_interface.h"
#include "platform/types.h"

class CEditorCommand;
class CPlayer;
struct CNumberedPoints;

inline constexpr i32 kBrushMaskSize = 25;
inline constexpr i32 kSlopeTolerance = 0x200;

// Tool modes.
enum : i32 {
  kToolNone = 0,
  kToolAltitudes = 1,
  kToolTextures = 2,
  kToolStartPoints = 3,
  kToolProductionPoints = 4,
  kToolMarkPoints = 5,
  kToolLevelProductionPoints = 6,
  kToolObjects = 7,
  kToolAreaObjects = 8,
  kToolBridges = 9,
  kToolResources = 10,
  kToolTunnels = 11,
  kToolWater = 12,
};

// What the clearing clicks take away.
inline constexpr u32 kClearPassives = 0x08;
inline constexpr u32 kClearObjects = 0xF0;

// Steps of the editor's cell recomputation.
inline constexpr u32 kRecomputeTiles = 0x01;
inline constexpr u32 kRecomputeRefine = 0x02;
inline constexpr u32 kRecomputeSmallAreas = 0x04;
inline constexpr u32 kRecomputeEdges = 0x08;
inline constexpr u32 kRecomputeWater = 0x10;
inline constexpr u32 kRecomputeTilesToo = 0x20;
inline constexpr u32 kRecomputeShading = 0x40;
// What a height brush asks: lighting, tiles and kinds, water.
inline constexpr u32 kRecomputeAfterHeights = kRecomputeShading | kRecomputeTilesToo | kRecomputeWater;

class CEditorInterface : public CGameInterface {
 public:
  CEditorInterface();
  ~CEditorInterface() override;

  // Slot 7: the question's answer, one queued command, the cursor following the mouse.
  void Tick(u32 tickFlags) override;
  // Slot 34: a new level of that size (fill 0: the shell made the level already).
  i32 NewTerrain(i32 width, i32 height, i32 fill);
  // Slot 8: takes up the current world's players; slot 9: lets go of them.
  void SetPlayer(CLevel* level);
  // A world added while the editor runs (a new, opened or mission level) is taken up as above:
  // its players made, the interface shown one of them, the mini-map given that viewer.
  u32 OnWorldCreated(CLevel* level) override;
  void DetachLevel();

  // Keys and mouse (editor_shortcuts.cpp, editor_mouse.cpp).
  i32 OnKeyDown(u32 key, u32 modifiers) override;
  i32 OnMouseMoveHeld(const CMapPos& position, u32 buttons) override;
  i32 OnLButtonDown(const CMapPos& position, u32 flags) override;
  void ClickObject(CGeneric* object) override;
  void ClickCell(i32 x, i32 y) override;

  // Commands (editor_commands.cpp).
  void ExecuteEditorCommand(COrder& command);
  // The commands waiting in the queue carried out in turn, as the tick does; once one asks a
  // question, the rest wait for the answer.
  void CarryOutWaitingCommands();
  void SelectToolMode(i32 mode);
  void SelectBrushShape(i32 value);
  void SetToolRange(i32 value);
  // The objects page's entry: its tool mode, the cursor's record (tool modes 0, 7, 8, 9).
  void SelectPaletteEntry(i32 value);
  // Whether race, group and entry address an entry of the palette.
  bool HasPaletteEntry() const;
  void ContinueMenuAction(i32 answer);
  void RoughenHeights();
  void InvertHeights();
  // Kind 0 gradient noise, 1 spectral heights; the record's values 0 and 1 hold the altitude
  // and shape as f32 bits, value 2 the reset (editor_generator_commands.cpp).
  void GenerateTerrain(i32 kind, const CEditorCommand& record);
  // Surface kinds laid in five height bands, then varied.
  void TextureByHeight();
  // The editor menu's commands (editor_menu.cpp): 0 when a question now waits for its answer.
  i32 OnMenuCommand(u32 id);
  // The menu's Save: range fit, start points, wrong objects, then the write under the level
  // file name's last part (save as when there is none); 1 when written.
  i32 SaveLevel();
  // The write under name, refused for a name that could leave its folder or, while the
  // name-check switch is off, begins with "!"; a failed write keeps the level modified.
  i32 SaveLevelUnder(const char* name);
  // Every existing slot has a start point (moved to a fit cell when needed) and its
  // production point fits; otherwise the slots are named and 0 answers.
  i32 CheckStartPoints();
  // remove 0: 1 when no unit stands where it cannot (else the question is asked); remove 1
  // takes those units away.
  i32 CheckWrongObjects(i32 remove);

  // Levels and players (editor_levels.cpp).
  void NewLevel(const CEditorCommand& record);
  // False when neither a mission nor a level file of the name opens; the editor then ends.
  bool OpenLevel(const char* fileName);
  void ApplyLevelProperties(const CEditorCommand& record);
  // block: 16 race choices, then the mask of slots to remove.
  void RemovePlayers(const u32 block[17]);
  void RemovePlayerObjects(i32 p);

  // Markers and points (editor_markers.cpp): cells absolute, layer 0 surface, 1 tunnels.
  // A start or production point needs dry land, a cell kind other than 11 and 12 and an open
  // passage edge.
  static i32 HasPassableEdge(i32 x, i32 y);
  static bool PassesStartPointRule(i32 x, i32 y);
  void PlaceStartPoint(i32 p, i32 x, i32 y, i32 layer);
  void PlaceProductionPoint(i32 p, i32 x, i32 y, i32 layer);
  void PlaceMarkPoint(i32 n, i32 x, i32 y, i32 layer);
  void PlaceLevelProductionPoint(i32 n, i32 x, i32 y, i32 layer);
  void RemoveMarkPoint(i32 n);
  void RemoveLevelProductionPoint(i32 n);
  // The caller's reference to the marker passes to these calls.
  void RemoveMarkPointByMarker(CGeneric* marker);
  void RemoveLevelProductionPointByMarker(CGeneric* marker);
  void ListMarkPoints();
  void ListLevelProductionPoints();
  void ShowMarker(i32 i);
  void StepCurrentMarker(i32 delta);
  // 1 when slot p's point may stay (moved to the nearest fit cell when needed), 0 when it went.
  i32 RelocateStartPoint(i32 p);
  i32 RelocateProductionPoint(i32 p);

  // Object placement (object_placement.cpp): the palette's entry for slot p at a cell, the
  // deletion of a clicked object (the caller's reference passes to it), and mode 8's scatter
  // over r (always: a click rather than a held stroke).
  void PlacePaletteObject(i32 p, i32 x, i32 y, i32 layer);
  void DeleteObject(CGeneric* object);
  void ScatterPaletteObjects(const CCellRect& r, i32 layer, i32 always);
  // The mission line of the palette's entry for slot p at (x, y).
  CNarrowString MakeObjectLine(i32 p, i32 x, i32 y, i32 recordId);
  static bool StandsOnCell(CGeneric& object, i32 x, i32 y, i32 layer);
  static u32 RecordValueOf(i32 recordId, i32 index);

  // Resources, tunnels and clearing (resource_tunnel_tools.cpp): cells x0 <= x < x1,
  // y0 <= y < y1; direction 1 adds or digs, 2 takes away or fills.
  void ApplyResourceBrush(i32 x0, i32 y0, i32 x1, i32 y1, i32 direction);
  // Mode 1: the resource of the deposit under the mouse; other modes 0.
  i32 GetResourceDeposit(i32 mode) const;
  void ApplyTunnelBrush(i32 x0, i32 y0, i32 x1, i32 y1, i32 direction);
  // Categories: 0x08 and 0x10 passives, 0x20 artefacts, 0x40 buildings and mines, 0x80 units
  // and trains.
  void DeleteObjectsInRect(const CCellRect& r, i32 layer, u32 categories);
  // The bridge of the palette's entry between the two corners the cursor took.
  void LayPaletteBridge();

  // Players (editor_players.cpp).
  i32 CheckPlayers(i32 check);
  // 1 when slot p exists afterwards; placeStart puts a new slot's start point under the mouse.
  i32 EnsurePlayer(i32 p, i32 placeStart);
  i32 ChooseNewPlayerRace();
  void AllyAllPlayers();

  // The altitude tool (height_brushes.cpp). Brush rectangles have inclusive ends, cell
  // rectangles exclusive upper ends; direction 1 primary, 2 secondary (Shift), 0 none.
  void ApplyAltitudeBrush(i32 x0, i32 y0, i32 x1, i32 y1, i32 direction);
  void ApplyCrackBrush(CCellRect r, i32 direction);
  // 0 when a cell of r (cut to the inner cells) has none of its eight passage edges open.
  i32 CheckAreaPassable(CCellRect r) const;
  // Mode 0 fits only when needed, 1 always, 2 clamps; 1 when altitudes moved.
  i32 FitHeightRange(i32 mode);
  // restore 0 copies, 1 writes back; mode 1 altitudes, 12 water levels, 0 the current mode.
  void SnapshotHeights(i32 restore, i32 mode);

  // The water tool (water_fill.cpp): the click on cell (x, y), 1 raises, 2 lowers, 0 answers
  // the dirty rectangle; the refill lets lakes flow into ground lowered under them.
  CFillBox ApplyWaterTool(i32 x, i32 y, i32 direction);
  void RefillWater(CCellRect r);
  // Every corner of the level dry, its cells classified again.
  void RemoveAllWater();

  // The textures tool (texture_painting.cpp): corners x0..x1, y0..y1 inclusive.
  void ApplyTextureBrush(i32 x0, i32 y0, i32 x1, i32 y1, i32 direction);
  void FillTexture();
  void ScatterTrash();
  void DeleteTrash();

  // Slope normalisation (slope_normalization.cpp): the ripple from r's centre over r, or over
  // the whole level; 1 when an altitude changed.
  i32 NormalizeSlopes(CCellRect r, i32 wholeLevel, i32 tolerance);

  // The objects of r sit on the changed ground again (object_reseating.cpp); r grows by one
  // cell, cut to the level, and to whole blocks with one to spare when a building levelled
  // its footprint, which answers 1.
  i32 ReseatObjects(CCellRect& r);
  // The cells of x0..x1, y0..y1 (upper ends exclusive) after an edit, the steps by flag
  // (editor_cell_recompute.cpp).
  void RecomputeCells(i32 x0, i32 y0, i32 x1, i32 y1, u32 flags);
  void RecomputeCells(const CCellRect& r, u32 flags) { RecomputeCells(r.x0, r.y0, r.x1, r.y1, flags); }

  void BuildBrushMask();
  void UpdateBrushRows();
  // The tool panel's view of the editor's state; the panel's messages (its set-up on the
  // panel's creation).
  CEditorToolState GetToolState() const;
  i32 OnObjectPanelMessage(u32 message, u32 wParam, u32 lParam) override;
  i32 OnMainPanelMessage(CDialog* window, u32 message, u32 wParam, u32 lParam) override;
  void OnPanelVisibility(i32 show) override { toolPanel.OnPanelVisibility(show); }
  // The editor menu as the bar's menu strip, and its items' commands.
  CPopupMenu* GetGameMenu() const override { return toolPanel.GetMenu(); }
  i32 OnMenuStripCommand(CDialog* window, u32 message, u32 id, u32 data) override;
  // The layer the tools act on: 1 for a tunnel view or no view.
  i32 EditorLayer() const;
  void SetSelectedObject(CGeneric* object);

  CEditorCursor editorCursor;
  CEditorPalette palette;
  CEditorToolPanel toolPanel;
  i32 toolMode = kToolTextures;
  i32 modified = 0;
  i8 brushMask[kBrushMaskSize * kBrushMaskSize] = {};
  i32 heightShape = 0;
  i32 heightForce = 15;
  i32 heightSize = 3;
  i32 forceAccumulator = 0;
  i32 textureKind = 4;
  i32 textureSize = 2;
  i32 pendingMenuAction = -1;
  // The answer to the question whether to end the editor, asked when End comes from the menu
  // strip; -1 while none is due.
  i32 endAnswer = -1;
  // The object panel was built since the last tick: its requests may still wait in the queue.
  bool panelBuiltSinceTick = false;
  CObjectRef<CGeneric> selectedObject;
  CObjectRef<CGeneric> selectedPassive;
  CObjectRef<CGeneric> selectedOtherObject;
  i32 shownPlayer = 0;
  i32 currentPlayer = 0;
  i32 paletteRace = 0;
  i32 paletteGroup = 0;
  i32 paletteEntry = -1;
  i32 objectHitPoints = 100;
  i32 objectCrewPercent = 100;
  i32 objectMoneyPercent = 0;
  i32 edgeOrientation = 0;
  i32 locomotiveMode = 0;
  i32 paletteCounter = 0;
  static constexpr u32 kAreaBrushSeed = 0x2F6B41u;
  CObjectRef<CGeneric> startPointMarkers[16];
  CObjectRef<CGeneric> productionPointMarkers[16];
  i32 currentMarkPoint = 0;
  i32 currentProductionPoint = 0;
  i32 areaUnit = 0;
  i32 areaValue = 2;
  i32 areaSize = 1;
  // The area brush's own random stream, stepped by its strokes alone: the level's tiling and
  // the tools that recompute cells draw from the editor's shared state as often as the cells
  // they touch, so the cells a stroke fills would follow whatever ran before it.
  u32 areaBrushRandom = kAreaBrushSeed;
  i32 bridgeWidth = 1;
  i32 resourceKind = 0;
  i32 resourceAmount = 10;
  i32 resourceSize = 2;
  i32 resourceCounter = 0;
  i32 tunnelKind = 0;
  u32 tunnelVariantMask = 1;
  i32 tunnelSize = 1;
  float savedViewValues[4] = {};
  u32 savedOptionBit = 0;

 private:
  void RestoreViewValues();
  void DigTunnelBetweenCorners();
  void CommitDrag();
  void PaintUnderCursor(const CCellRect& r, bool shift);
  void WriteBrushAltitude(i32 v, i32 x, i32 y, bool testHigh, bool testLow);
  CGeneric* CreateMarker(i32 kind, CPlayer* owner);
  // The objects page's row of the marker entry with that key (-1 without one).
  void SelectMarkerRow(i32 kind, i32 key);
  void PlacePlayerPoint(i32 p, i32 x, i32 y, i32 layer, bool production);
  i32 RelocatePlayerPoint(i32 p, bool production);
  void PlaceNumberedPoint(const CNumberedPoints& points, i32 n, i32 x, i32 y, i32 layer);
  void RemoveNumberedPoint(const CNumberedPoints& points, i32 n);
  void RemoveNumberedPointByMarker(const CNumberedPoints& points, CGeneric* marker);
  void ListNumberedPoints(const CNumberedPoints& points);
};

// The race of a slot the editor makes when nothing else chooses one: the first race of the
// race table; its size when every entry is empty, -1 for a negative size.
i32 FirstDefinedRace();

// Terrain set index (0-based) from its file "Terrains\TEREN<index + 1>.dat"; false when the
// file is not there or has no id (the current set then stays in use).
bool LoadEditorTerrainSet(i32 index);

// The local interface when it is the editor's; null otherwise.
CEditorInterface* LocalEditor();

// The one way the editor changes a corner's altitude: the altitude, layer 0's floor by the
// difference, and the cell's lighting, collected into a rectangle that FlushEditorLighting
// recomputes once (a whole-map command would otherwise recompute 65,536 times).
void SetEditorAltitude(u16 altitude, i32 x, i32 y);
void FlushEditorLighting();
// The rectangle still waiting for its lighting (empty after a flush).
CCellRect PendingLightingRect();
// How many lighting passes have run since start-up (tests and the bench read it).
u32 EditorLightingPasses();
