// CMapView: the mini-map's picture of the shown world as the viewer sees it. One texture of
// four images, one texel a cell: 0 the terrain as shown (with the camera's tint), 1 the objects
// and the game rectangle's frame over it, 2 the terrain without the tint, 3 the per-cell marks
// (never shown). The level and the objects call in as cells and objects change; the game tick
// applies the pending cells every 11th tick, the frame update follows the camera. Module state
// without an object, zero at start-up. The logic thread writes pixels under the frame
// semaphore; a changed image only asks the next bind on the main thread to upload it.
#pragma once

#include "platform/types.h"

class CGlobalPlayer;
class CLevel;
class CMapWindow;
class CStream;
class CTexture;
struct CGameRect;

enum MiniMapImage : i32 {
  kMapTerrainImage = 0,
  kMapObjectImage = 1,
  kMapBaseImage = 2,
  kMapMarkImage = 3,
  kMapImageCount = 4,
};

// Bits of the mark image: the object state (0 none, 1 one, 2 more), the frame, the tint.
inline constexpr u32 kMarkObjectMask = 0x03000000;
inline constexpr u32 kMarkOneObject = 0x01000000;
inline constexpr u32 kMarkMoreObjects = 0x02000000;
inline constexpr u32 kMarkFrame = 0x04000000;
inline constexpr u32 kMarkTinted = 0x08000000;

// The world's map flags that the mini-map reads.
inline constexpr u32 kMapModeMask = 7;
inline constexpr u32 kMapShowAmounts = 0x8;
inline constexpr u32 kMapShroud = 0x10;
inline constexpr u32 kMapSurfaceObjects = 0x20;
inline constexpr u32 kMapUndergroundObjects = 0x40;
inline constexpr u32 kMapOwnObjects = 0x100;
inline constexpr u32 kMapAlliedObjects = 0x200;
inline constexpr u32 kMapNeutralObjects = 0x400;
inline constexpr u32 kMapEnemyObjects = 0x800;
inline constexpr u32 kMapUnownedObjects = 0x1000;
inline constexpr u32 kMapUnits = 0x70000;
inline constexpr u32 kMapBuildings = 0x80000;
inline constexpr u32 kMapAltitudes = 0x200000;
inline constexpr u32 kMapPicture = 0x400000;
inline constexpr u32 kMapFrozen = 0x80000000;

inline constexpr float kMiniMapMaxZoom = 4.0f;

// The tint's additions and the follow switch (console variables).
extern i32 MiniMapTintBlue, MiniMapTintGreen, MiniMapTintRed, MiniMapFollowCamera;

struct CMapView {
  // Set-up and state. The tables come from the two textures of the folder "Interface"; 0 when
  // one cannot be read (the tables then keep what they held).
  static i32 LoadColourTables(const char* legendName, const char* sideColoursName);
  static void Reset();
  static void SetWorld(CLevel* level);
  // null: the next world of the table after the shown one.
  static void SwitchWorld(CLevel* level);
  static void ClearWorld();
  static void SetViewer(CGlobalPlayer* player);
  static void ClearViewer();
  static void SetRotateWithCamera(i32 on);
  static void Refresh();
  static void Rebuild(i32 fitZoom);
  static void OnWorldPictureChanged();
  // The saved-game record: view rectangle, masks, world rectangle, viewer and world as
  // object references. A reference of another class reads null and fails the stream.
  static bool Save(CStream& stream);
  static bool Load(CStream& stream);

  // Drawing. changes: 1 cell flags, 2 altitude or water, 4 amount, 8 surface.
  static i32 RedrawCell(i32 changes, i32 x, i32 y, i32 layer);
  // kind 0x10..0x30 units, 0x40 buildings and other owned objects; present 1 marks, 0 unmarks.
  static i32 UpdateObject(i32 kind, u16 ownerBit, i32 sideColour, i32 x, i32 y, i32 layer, i32 present);
  // x0 < 0: the whole world; full 0 redraws only the objects.
  static i32 RedrawArea(i32 x0, i32 y0, i32 x1, i32 y1, i32 full);
  static i32 Update();
  // While the game stands still: an update when cells wait or the camera moved since the last.
  static void UpdateWhilePaused();
  static void FrameUpdate();
  static void UpdateViewTint();
  static void RedrawGameRectFrame();
  static void DrawGameRectFrame(const CGameRect& rect, i32 on);
  static void ZoomIn();
  static void ZoomOut();
  // -1, -1 keeps the scroll position.
  static void Layout(i32 hScroll, i32 vScroll);
  // A right click on the map: the camera glides to the cell under the window point.
  static i32 LookAtMapPoint(i32 px, i32 py);

  // The window registers itself; the texture is chosen when a world is set.
  static void SetWindow(CMapWindow* window);
  static void ForgetWindow(CMapWindow* window);
  static void CreateBitmap();
  static void DropBitmap();

  // What the window, the tests and the benchmarks read.
  static CLevel* GetWorld();
  static CGlobalPlayer* GetViewer();
  static CMapWindow* GetWindow();
  static CTexture* GetTexture();
  static i32 GetShift();
  static u32* Image(i32 image);
  // The pixel of a cell in an image; 0 without a texture or outside the world.
  static u32 Pixel(i32 image, i32 x, i32 y);
  static bool IsDirty(i32 image);
  static i32 PendingCount();
  static u32 Legend(i32 row, i32 column);
  static u32 SideColour(i32 index);
  static u16 ShownPlayerMask();
  static u16 ViewerBit();
  static bool FrameShown();
  // The zoom at which the world less its border fills the window's width.
  static float FitZoom();
  static i32 GetHeading();
  static bool RotatesWithCamera();
  // Tint(colour): the tint's additions saturating at 255, alpha 255.
  static u32 Tint(u32 colour);
  // The sorted key of a cell in the pending list.
  static u32 CellKey(i32 x, i32 y);

  // The editor keeps worlds and players off the map.
  static inline bool editorForm = false;
};

// The console variables; called from the interface's ordered list.
i32 RegisterMiniMapConsoleEntries();
// Serves the level's and the objects' mini-map slots and the players' map questions.
void RegisterMiniMapServices();
