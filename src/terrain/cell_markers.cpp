// Marker and passage squares of the visible cells, drawn with the decal effect.
#include "terrain/cell_markers.h"

#include <algorithm>

#include "gamedata/cell_maps.h"
#include "gamedata/terrain_queries.h"
#include "platform/gfx_math.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "render/render_state_slots.h"
#include "render/shader_effects.h"
#include "render/texcoord_scale.h"
#include "terrain/terrain_console.h"
#include "terrain/terrain_core.h"
#include "terrain/tile_orientation.h"

namespace {

namespace gfx = platform::gfx;

// Yields the overlay as squares and leaves their use to a visitor. WalkCellMarkers fills one
// square for each visible cell, placing its corners once, then passes it on up to three times: for
// the marker, for the cell's own passages and for its neighbours'. Each pass overwrites the
// texture, frame and texture coordinates of the last, so a visitor must use the square during the
// call. DrawCellMarkers sets up the effect, the matrix and the culling, then walks with DrawSquare
// as the visitor.
constexpr u32 kCellDiagonalFlag = 0x8000;
// The triangles share corners 1 and 2 here, and corners 0 and 3 in the plain split.
constexpr u16 kDiagonalTriangles[6] = {2, 1, 0, 3, 1, 2};
constexpr u16 kPlainTriangles[6] = {3, 1, 0, 2, 3, 0};
// Bit 0 of the corner number is the x step and bit 1 the y step; the index lists above and the
// texture pairs rely on this order.
constexpr i32 kCorners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

i32 Inner(i32 v) { return std::clamp(v, 0, kMapSize - 1); }

// A cell off the map reads as 0, so the neighbour tests along the border find no passage there.
u32 CellWord(i32 x, i32 y) {
  if (x < 0 || y < 0 || x >= kMapSize || y >= kMapSize) return 0;
  return cellMaps.cellWords[CellIndex(x, y)];
}

bool Passable(i32 x, i32 y, u32 bit) { return (CellWord(x, y) >> (kCellPassageShift + bit) & 1) != 0; }

// The heights of the four corners: a bridge deck over water for all four, else the higher of
// ground and water at each.
void CornerHeights(i32 x, i32 y, float z[4]) {
  const i32 deck = BridgeDeckAt(x, y);
  if (deck >= 0) {
    for (i32 k = 0; k < 4; ++k) z[k] = float(u32(deck) + DecalHeightOffset) / 256.0f;
    return;
  }
  for (i32 k = 0; k < 4; ++k) {
    // Clamping the corner makes x + 1 in the last column read that column again instead of the
    // next row or past the array.
    const i32 cell = CellIndex(Inner(x + kCorners[k][0]), Inner(y + kCorners[k][1]));
    const u32 ground = std::max<u32>(cellMaps.altitude[cell], WaterSurfaceAt(cell));
    // Heights count 256 to one world unit, and the offset is added before the division, so it is
    // in the same units.
    z[k] = float(ground + DecalHeightOffset) / 256.0f;
  }
}

// Leaves u and v alone, since they differ between the marker and the arrows.
void PlaceCorners(CCellMarkerSquare& square, const float z[4]) {
  for (i32 k = 0; k < 4; ++k) {
    OverlayVertex& v = square.corners[k];
    v.x = float(square.x + kCorners[k][0]);
    v.y = float(square.y + kCorners[k][1]);
    v.z = z[k];
    v.colour = 0xFFFFFFFFu;
    v.brightness = 1.0f;
  }
}

// The four passage bits serve directly as the frame code, 1 to 15; 0 means no passage and yields
// no square.
void ArrowSquare(CCellMarkerSquare& square, u32 code, u32 orientation, CCellMarkerVisit visit, void* context) {
  if (code == 0) return;
  square.texture = CTerrainX::Textures().arrows.Get();
  square.frameCode = code;
  square.arrow = true;
  const float* uv = TileOrientationTable[orientation];
  for (i32 k = 0; k < 4; ++k) square.corners[k].u = uv[2 * k], square.corners[k].v = uv[2 * k + 1];
  visit(context, square);
}

// The view-projection constants and the cull mode hold for every square of the frame and
// are set once before them.
void DrawSquare(void*, const CCellMarkerSquare& square) {
  if (square.texture) square.texture->Bind(square.frameCode, 0x1000, 0);
  CShaderEffect& effect = CurrentEffect();
  effect.Pass(0);
  // Brightness differs from cell to cell, so it is set again for each square.
  effect.SetLocalAmbientAndFogFactor(1.0f, 1.0f, 1.0f, square.brightness);
  const float* fog = environmentState.fogColor;
  effect.SetFogColor(fog[0], fog[1], fog[2]);
  if (renderDevice != nullptr)
    renderDevice->DrawIndexedPrimitiveUP(gfx::kPrimitiveTriangleList, 0, 4, 2,
                                         square.diagonal ? kDiagonalTriangles : kPlainTriangles, gfx::kFormatIndex16,
                                         square.corners, sizeof(OverlayVertex));
}

}  // namespace

void WalkCellMarkers(bool edgeGridKeyHeld, CCellMarkerVisit visit, void* context) {
  if (!MarkerOverlay) return;
  i32 x0, x1, y0, y1;
  CTerrainX::GetVABRect(&x0, &x1, &y0, &y1);
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, kMapSize), y1 = std::min(y1, kMapSize);
  // The symbol spans 1/32 to 31/32 of the scaled range, which keeps sampling off the image's
  // border.
  const float low = TexCoordScale * 0.03125f, high = TexCoordScale * 0.96875f;
  for (i32 y = y0; y < y1; ++y) {
    for (i32 x = x0; x < x1; ++x) {
      CCellMarkerSquare square;
      square.x = x, square.y = y;
      square.diagonal = cellMaps.tileChoice[CellIndex(x, y)] & kCellDiagonalFlag;
      square.brightness = CTerrainX::cellLights[CellIndex(x, y)].brightness;
      float z[4];
      CornerHeights(x, y, z);
      PlaceCorners(square, z);
      const u32 word = CellWord(x, y);
      // The shift binds before the mask: a word of 0x00500000 gives marker 5.
      const u32 marker = word >> kCellMarkerShift & kCellMarkerMask;
      if (marker != 0) {
        square.texture = CTerrainX::Textures().symbol.Get();
        square.frameCode = CTerrainX::OverlayFrame(marker);
        for (i32 k = 0; k < 4; ++k) {
          square.corners[k].u = kCorners[k][0] ? high : low;
          square.corners[k].v = kCorners[k][1] ? high : low;
        }
        visit(context, square);
      }
      if (!edgeGridKeyHeld) continue;
      const u32 upper = word >> kCellPassageShift & 0xF;
      // Each bit comes from a different neighbour: below, right, below right, below left. If only
      // the right neighbour has its flag 1 set, lower is 2.
      const u32 lower = u32(Passable(x, y + 1, 0)) | u32(Passable(x + 1, y, 1)) << 1 |
                        u32(Passable(x + 1, y + 1, 2)) << 2 | u32(Passable(x - 1, y + 1, 3)) << 3;
      ArrowSquare(square, upper, 0, visit, context);
      ArrowSquare(square, lower, 2, visit, context);
    }
  }
}

void CTerrainX::DrawCellMarkers(bool edgeGridKeyHeld) {
  if (!MarkerOverlay) return;
  SelectShaderEffect(kDecalEffectSlot);
  CShaderEffect& effect = CurrentEffect();
  effect.Begin();
  gfx::GfxMatrix viewProjection, transposed;
  // View comes first because vertices are row vectors; the transpose then puts one column of the
  // product in each of the four registers, as the shader constants are laid out.
  gfx::MatrixMultiply(&viewProjection, &cameraMatrices.view, &cameraMatrices.projection);
  gfx::MatrixTranspose(&transposed, &viewProjection);
  if (renderDevice != nullptr) renderDevice->SetVertexShaderConstant(0, &transposed.m[0][0], 4);
  RenderSetCullMode(gfx::kCullNone);
  WalkCellMarkers(edgeGridKeyHeld, DrawSquare, nullptr);
  effect.End();
}
