// The terrain renderer's module state and life: start-up once, start per level, the draw
// entry twice a frame, shutdown; the file loader, the visible-area rectangle, the cursor cell,
// the marker tables, the shading parameters and the slope vector of a grid point.
// Main thread only.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "platform/gfx_device.h"
#include "platform/types.h"
#include "render/texture_cache.h"
#include "terrain/terrain_batches.h"

class CStream;
class CLevelMaps;
struct CCellRect;

inline constexpr i32 kTerrainGridSize = 256;
inline constexpr u32 kMarkerValues = 64;
inline constexpr u32 kMarkerColours = 63;
inline constexpr u32 kTerrainLoadBlock = 4096;
inline constexpr u32 kTerrainLoadLimit = 64u << 20;  // bytes; larger files are refused
inline constexpr u32 kCubeTextureHint = 1u << 20;
inline constexpr u32 kWaterStepsPerSecond = 15;
inline constexpr const char* kCubeTextureFile = "WaterResources\\CubeTexture.dds";
inline constexpr const char* kTerrainInitFailedText = "YOU'RE SUCKED!!!";
inline constexpr const char* kTerrainInitFailedCaption = "uuppsss..";

// Draw flags: the water pass, the ground passes, the underwater pass.
inline constexpr u32 kTerrainDrawWater = 1;
inline constexpr u32 kTerrainDrawGround = 2;
inline constexpr u32 kTerrainDrawUnderwater = 4;

// One per cell, index y x 256 + x: the terrain lights' added colour and the brightness
// (0 black .. 1 full) of the cell.
struct CCellLight {
  float r = 0.0f, g = 0.0f, b = 0.0f;
  float brightness = 0.0f;
};

// The cells that can be visible this frame, both bounds inclusive.
struct CVisibleArea {
  i32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct CCursorCell {
  i32 x = -1, y = -1, level = -1;
};

// The textures the core holds; the level's tile and water textures are the surface module's.
struct CTerrainTextures {
  CRefPtr<CTexture> symbol;    // frames of the cell marker overlay
  CRefPtr<CTexture> bump;      // the shader path's bump map
  CRefPtr<CTexture> arrows;    // passage arrows of the marker overlay
  CRefPtr<CTexture> resource;  // the shader path's resource overlay
  CRefPtr<CTexture> shade;     // 256 x 256 world-space shade of the fixed-function path
  CRefPtr<platform::gfx::IGfxCubeTexture> cube;  // the water's environment, per level
};

// Counted by the render paths each frame and printed by the draw.
struct CTerrainStatistics {
  i32 triangles = 0;
  i32 materialChanges = 0;
  i32 chunksDrawn = 0;
};

// A render path's entries; the core calls only init (once a level; 0 is success) and draw.
struct CTerrainRenderPath {
  i32 (*init)() = nullptr;
  void (*draw)(u32 flags) = nullptr;
  i32 (*release)() = nullptr;
  void (*upload)() = nullptr;
};
// The paths for a device with vertex shaders (shader_terrain_path) and for one without
// (fixed_terrain_path).
extern CTerrainRenderPath ShaderTerrainPath;
extern CTerrainRenderPath FixedTerrainPath;

// Reads the stream from its start in 4096-byte blocks into buffer until a read returns less;
// the number of reads. *total is the bytes read; more than limit stops with *total = 0.
u32 ReadTerrainFileBlocks(CStream& stream, CByteArray& buffer, u32 limit, u32* total);

class CTerrainX {
 public:
  // Whole file into the load buffer: 1 with its bytes (valid until the next load or Init),
  // else 0 with both outputs 0 and the name traced. A hint above 0 presizes the buffer.
  static i32 LoadFile(const char* name, const u8** data, u32* size, u32 sizeHint);
  // Batch pools, textures, the light table, the shade texture, the marker colours.
  static void Startup();
  // After a level's cell maps are in place: the water cube, the render path and its init; a
  // failing init shows a box and the level runs on.
  static void Init();
  static void Shutdown();
  // flags bit 0 clear: batches of the frame, ground and statistics lines; set: the water's
  // step, then the water.
  static void Draw(u32 flags);
  // At the first frame of a capture: the water, the weather particles and the main thread's
  // runtime generator start afresh (terrain_core.cpp).
  static void StartAfreshForCapture();

  // The visible cells of the frame into the batch set's kinds 0..3, then every in-use batch
  // uploaded and the batch counts printed.
  static void BuildCellBatches();
  // The lighting vectors of grid point (x, y) again, after an edit; nothing off the map.
  static void RecomputeCell(u32 x, u32 y);
  // 1 when any of the nine grid points (x - 1 .. x + 1, y - 1 .. y + 1) has its water surface
  // (low 13 bits of the height layer) above its altitude, else 0; points off the map are dry.
  static i32 IsNearWater(i32 x, i32 y);

  // The shader path's entries (0 each); the flags as for Draw.
  static i32 InitShaderPath();
  static void DrawShaderPath(u32 flags);
  static i32 ReleaseShaderPath();
  static void UploadShaderPath();

  // The level's colour map and slope shading (colour_map.cpp). RecomputeShading refreshes the
  // slope factors of rect (flag not 0: nothing); the level's edge lines get factor 0.
  static void RecomputeShading(CLevelMaps& level, const CCellRect& rect, i32 flag);
  // A new colour map of the level's rectangle into the holder, releasing the one held before;
  // false, holding nothing, while the level's surface textures are not loaded.
  static bool BuildShadeTexture(CLevelMaps& level, CRefPtr<CTexture>& holder);
  // The texels of rect in the held colour map again, its driver texture released.
  static bool RefreshShadeTexture(CLevelMaps& level, const CCellRect& rect, CRefPtr<CTexture>& holder);

  // The fixed-function path's entries (fixed_terrain_path.cpp). Init builds the chunks of the
  // current level and their buffers (0); draw answers -1 without chunks, else 0, and draws the
  // visible chunks at the ground call only; upload rebuilds every chunk's buffers (0).
  static i32 InitFixedPath();
  static i32 DrawFixedPath(u32 flags);
  static i32 UploadFixedPath();
  // The chunks holding a cell the culling drew get their visibility word's value 2, the others
  // lose it; anyVisible false clears them all.
  static void MarkVisibleChunks(bool anyVisible);

  // Screen-space quads of the effects, by texture and key, drawn additively; corners A and D
  // are opposite. Colour channels and fog 0..255.
  static void AddEffectQuad(CTexture* texture, u32 key, float ax, float ay, float az, float bx, float by, float bz,
                            float cx, float cy, float cz, float dx, float dy, float dz, float tu0, float tu1,
                            float tv0, float tv1, float red, float green, float blue, float alpha, float fog);
  static void DrawEffectQuads();
  // Empties the set and releases every texture it held.
  static void ResetEffectQuads();
  // A decal's cell quad, corners c0..c3 = (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1), as two
  // triangles split as the cell's diagonal flag says.
  static void AddOverlayQuad(const CTerrainOverlayBatch::Record* corners, u32 diagonal, CTexture* texture);
  static void DrawOverlayBatches();
  static void ResetOverlayBatches();

  static void GetVABRect(i32* x0, i32* x1, i32* y0, i32* y1);
  static void SetVABRect(const CVisibleArea& area) { visibleArea = area; }
  static const CCursorCell& CursorCell() { return cursorCell; }
  static void SetCursorCell(const CCursorCell& cell) { cursorCell = cell; }
  static void ResetCursorCell() { cursorCell = CCursorCell(); }
  // The frame picks the cursor cell only in the view that holds the cursor: Begin resets the
  // cell and lets the next PrepareFrame pick it, End keeps what an earlier view picked.
  static void BeginCursorPick() {
    ResetCursorCell();
    cursorPicking = true;
  }
  static void EndCursorPick() { cursorPicking = false; }
  static bool IsCursorPicking() { return cursorPicking; }

  // Marker value n + 1 draws frame code (n 0..62); marker value 0 never draws.
  static void SetOverlayFrame(u32 n, u32 frameCode);
  static u32 OverlayFrame(u32 markerValue) { return markerValue < kMarkerValues ? markerFrames[markerValue] : 0; }
  static void SetMarkerColour(u32 i, float r, float g, float b);
  // The marked cells of the visible area, and with the edge-grid key held their passage
  // arrows (cell_markers.cpp); nothing while MarkerOverlay is 0.
  static void DrawCellMarkers(bool edgeGridKeyHeld);
  static const float* MarkerColour(u32 i) { return i < kMarkerColours ? markerColours[i] : nullptr; }

  static void SetDistanceShading(const float parameters[3]);
  static void SetUnderwaterShading(const float parameters[3]);
  static const float* DistanceShading() { return distanceShading; }
  static const float* UnderwaterShading() { return underwaterShading; }

  // The slope vector of grid point (x, y) from the altitude map, scaled by its length, not
  // normalised; a missing neighbour on the map's edge is the point itself.
  static void ComputePointNormal(float* nx, float* ny, float* nz, i32 x, i32 y);
  // The three lighting vectors of grid point (x, y), each normalised, from the heights and the
  // diagonal flags of the cells around it. The point is first clamped one inside the current
  // level's right and bottom bounds (and onto the map on a level narrower than three cells),
  // so the border repeats its inner neighbour's vectors.
  static void ComputeLightingVectors(i32 x, i32 y, float out[9]);

  // View culling and cursor picking (view_culling.cpp). Once a frame before any terrain is
  // drawn: the light table cleared, the visible cells, their darkness, the cursor cell (while
  // picking is on).
  static void PrepareFrame();
  // The flood fill from the cell under the camera target; 1 when it accepted a cell.
  static i32 CullView();
  // Adds delta to the view distance, kept within ViewDistanceMin..ViewDistanceMax.
  static void AdjustViewDistance(float delta);

  // Rain and snow (weather_particles.cpp): the current view's cell records brought up to the
  // visible-area rectangle, keeping those of the cells it still covers; each drawing entry does
  // so first, and acts only while its switch is on and the current world rains or snows.
  static void UpdateWeatherCells();
  static void RenderRain();
  static void RenderSnow();

  // Cell darkness and cursor tests (cell_darkness.cpp). The brightness of every drawn cell
  // near the visible area; cells black with their diagonal neighbour stop being drawn.
  static void ComputeDarkness();
  // 1 when the culling marked cell (x, y) to be drawn; 0 off the map.
  static i32 IsCellVisible(i32 x, i32 y);
  // Tests the cursor against cell (x, y) drawn at height (1/256 cell); a hit becomes the
  // cursor cell and answers 1.
  static i32 PickRaisedCell(i32 x, i32 y, i32 height);

  // Terrain lights (terrain_lights.cpp): colour painted into the light table for one frame.
  // Positions in 1/256 cell, heights in altitude units, colours r, g, b nominally 0..1.
  // Point and ground lights keep the larger value per channel; line lights add.
  static void AddPointLight(i32 fx, i32 fy, i32 fz, const float colour[3]);
  static void AddPointLightRgb(i32 fx, i32 fy, i32 fz, float r, float g, float b);
  // A light one cell above the ground, scaled by intensity.
  static void AddGroundLight(i32 fx, i32 fy, const float colour[3], float intensity);
  static void AddLineLight(i32 fx0, i32 fy0, i32 fx1, i32 fy1, float r, float g, float b);
  // The record of a cell; the outputs stay unchanged off the map.
  static void GetCellLight(float* r, float* g, float* b, float* brightness, i32 x, i32 y);
  static void GetLightAt(float* r, float* g, float* b, float* brightness, i32 fx, i32 fy);
  static void GetBrightnessAt(float* brightness, i32 fx, i32 fy);
  // Brightness, r, g, b times 255 from the top byte down, unclamped; 0 off the map.
  static u32 GetCellLightColour(i32 x, i32 y);

  // Terrain decals (terrain_decals.cpp): the bound texture laid over the cells x0 <= x < x1,
  // y0 <= y < y1 (clamped to the map), rotated by angle (1/256 turn) about (cx, cy) and scaled
  // by the placement rectangle; with the overlay-redraw switch on, the cell quads go to the
  // overlay batches with texture instead. Both answer -1.
  static i32 DrawDecal(CTexture* texture, i32 x0, i32 y0, i32 x1, i32 y1, float cx, float cy, i32 angle,
                       float rx0, float ry0, float rx1, float ry1, float alpha);
  // The same in opaque black, always on the ground, with only the fog parameters set.
  static i32 DrawUnlitDecal(CTexture* texture, i32 x0, i32 y0, i32 x1, i32 y1, float cx, float cy, i32 angle,
                            float rx0, float ry0, float rx1, float ry1);

  // The module state that the render paths, the culling and the tests read.
  static inline CTerrainStatistics statistics;
  static inline i32 gridWidth = 0;
  static inline i32 gridHeight = 0;
  static inline CGrowArray<CCellLight, CUnsavedRecordTraits<CCellLight>> cellLights;
  // Made at first use, so that at exit they are released before the texture cache goes.
  static CTerrainTextures& Textures();
  static inline CTerrainRenderPath renderPath;
  static inline CByteArray loadBuffer;

 private:
  static inline CVisibleArea visibleArea;
  static inline CCursorCell cursorCell;
  // On unless the frame turned it off: a lone view's callers pick without asking.
  static inline bool cursorPicking = true;
  static inline u32 markerFrames[kMarkerValues] = {};
  static inline float markerColours[kMarkerColours][3] = {};
  static inline float distanceShading[3] = {};
  static inline float underwaterShading[3] = {1.0f / 255.0f, 1.0f, 0.0f};
};
