// The shadow passes. Decals are laid within the terrain's decal batching, which the frame keeps
// on around both passes; texture addressing is clamped while they draw, so that a silhouette's
// transparent border never wraps round onto the opposite edge.
#include "render_world/shadow_passes.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/class_ids.h"
#include "gamedata/terrain_queries.h"
#include "mesh/drawing_state.h"
#include "mesh/drawn_object.h"
#include "mesh/effect_drawing.h"
#include "mesh/effect_timing.h"
#include "mesh/mesh.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_silhouettes.h"
#include "objects/generic.h"
#include "objects/shadow_heights.h"
#include "render/color_values.h"
#include "render/render_driver.h"
#include "render/render_state.h"
#include "render/render_state_slots.h"
#include "render/texcoord_scale.h"
#include "render/texture_cache.h"
#include "render_world/engine_resources.h"
#include "render_world/engine_switches.h"
#include "render_world/visible_objects.h"
#include "terrain/terrain_core.h"
#include "terrain/terrain_decals.h"

CShadowDecalCalls ShadowDecalCalls{CTerrainX::DrawDecal, CTerrainX::DrawUnlitDecal};

namespace {

constexpr float kSilhouetteMargin = 1.125f;
constexpr float kHullLift = 0.05f;  // above the ground, against depth fighting
constexpr i32 kDecalHeightOffset = 3;
constexpr u32 kDamageCodeStep = 0x1000000;
constexpr i32 kFirstSeatSlot = 4;
constexpr const char* kShadowAreaTexture = "!!!!!!!!!!!!!!!";  // no file: the default shows

struct ShadowRect {
  float xa, xb, ya, yb;
};
constexpr ShadowRect kHumanShadowRect{-0.08f, 0.08f, -0.08f, 0.08f};
constexpr ShadowRect kVehicleShadowRect{-0.24f, 0.24f, -0.24f, 0.24f};

struct Point2 {
  float x = 0.0f, y = 0.0f;
};

// Through the x and y rows and the translation of CurrentWorldMatrix.
Point2 Placed(float x, float y) {
  const CMatrix& m = CurrentWorldMatrix;
  return {x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1]};
}

// Truncated toward zero, held to a range a map's cells can never leave.
i32 CellOf(float value) {
  if (!(value > -65536.0f)) return -65536;
  if (!(value < 65536.0f)) return 65536;
  return i32(value);
}

struct CellRect {
  i32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

CellRect CellsAround(const Point2 (&corners)[4], Point2 shift = {}) {
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Point2& p : corners) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  return {CellOf(minX + shift.x), CellOf(minY + shift.y), CellOf(maxX + shift.x + 1.0f),
          CellOf(maxY + shift.y + 1.0f)};
}

CMeshObject* AsMeshObject(CMesh* mesh) {
  return mesh && mesh->kind == kMeshKindObject ? static_cast<CMeshObject*>(mesh) : nullptr;
}

u32 ShadowKindOf(CGeneric& object) { return u32(object.GetRecordValue20()); }
bool IsVehicleBlobKind(u32 kind) { return kind >= 2 && kind <= 5; }

// The sun's offset per unit of height along the turn angle, in 1/256 turns.
Point2 SunOffset(u32 angle, float height) {
  const float length = environmentState.shadowLength * height;
  return {-Cosine(u8(angle)) * length, Sine(u8(angle)) * length};
}

void DrawBlob(const ShadowRect& r, u32 frameCode) {
  CTexture* texture = TreeShadowTexture.Get();
  if (!texture) return;
  texture->Bind(frameCode, kFullTextureQuality, 0);
  RenderSetDepthWrite(0);
  const Point2 corners[4] = {Placed(r.xa, r.ya), Placed(r.xb, r.ya), Placed(r.xa, r.yb), Placed(r.xb, r.yb)};
  const CellRect cells = CellsAround(corners);
  const Point2 origin = Placed(r.xa, r.yb);
  ShadowDecalCalls.drawDecal(texture, cells.x0, cells.y0, cells.x1, cells.y1, origin.x, origin.y, 0, r.ya, r.xa,
                             r.yb, r.xb, 255.0f);
  RenderSetDepthWrite(1);
}

void DrawVehicleBlobOf(CGeneric& object, u32 kind) {
  SetObjectWorldMatrixUnturned(object);
  DrawVehicleBlobShadow((kind - 2) + DamageLevel(object) * kDamageCodeStep);
}

// A squad member's place: the squad's, its seat slot's and its own offset in the squad.
u16 Fine(i32 value) { return u16(std::clamp(value, 0, 0xFFFF)); }

void DrawSquadBlobs(CGeneric& squad, CMesh& mesh) {
  const CMeshObject* model = AsMeshObject(&mesh);
  if (!model) return;
  // Only the blob kinds name a frame of the blob texture; any other kind casts nothing.
  const u32 kind = ShadowKindOf(squad);
  if (!IsVehicleBlobKind(kind)) return;
  const u32 frame = kind - 2;
  for (i32 seat = 0; seat < kNodeSeatCount; ++seat) {
    if (!(model->rootNode.flags & (kNodeFirstSeat << seat))) continue;
    CGeneric* member = squad.GetCrewMember(seat);
    if (!member) continue;
    i16 offsets[3];
    member->GetSquadOffsets(offsets);
    // A seat the model leaves undefined stands at the squad's own place.
    const CMeshSlot& defined = mesh.slots[kFirstSeatSlot + seat];
    const CMeshSlot slot = defined.x == kUndefinedSlot ? CMeshSlot{} : defined;
    CMapPos at;
    at.x = Fine(squad.position.x + slot.x + offsets[0]);
    at.y = Fine(squad.position.y + slot.y + offsets[1]);
    at.z = Fine((squad.position.z & kHeightMask) + slot.z + offsets[2]) & kHeightMask;
    // On a bridge the blob lies on the deck, not on the river bed beneath it. A bridge cell
    // without a deck leaves the blob on the ground.
    const i32 deck = BridgeDeckAt(at.x >> 8, at.y >> 8);
    if (deck >= 0) {
      DecalSwitches.flatMode = 1;
      DecalSwitches.flatHeight = float(deck + kDecalHeightOffset) / 256.0f;
    }
    PlaceWorldMatrix(at, 0, 0, 0);
    DrawHumanBlobShadow(frame);
    DecalSwitches.flatMode = 0;
  }
}

void DrawGroundShadowOf(CGeneric& object) {
  CMesh* mesh = DrawnMesh(object, 0);
  if (!mesh) return;
  if (IsOfClass(object.GetClassId(), kClassHumanSquad)) {
    DrawSquadBlobs(object, *mesh);
    return;
  }
  const u32 kind = ShadowKindOf(object);
  const u8 direction = object.angles.values[0];
  switch (kind) {
    case 1:
    case 9:
      SetObjectWorldMatrix(object);
      DrawQuadrantShadow(direction, mesh);
      break;
    case 2:
    case 3:
    case 4:
    case 5:
      DrawVehicleBlobOf(object, kind);
      break;
    case 7:
    case 13:
      SetObjectWorldMatrix(object);
      CurrentWorldMatrix.m[3][2] -= float(ShadowDropHeight) / 256.0f;
      DrawMeshShadow(2, float(ShadowDropHeight), direction, mesh);
      break;
    case 12:
      SetObjectWorldMatrix(object);
      DrawMeshShadow(2, RaisedShadowHeight * 256.0f, direction, mesh);
      break;
    default:
      break;
  }
}

// Floating objects ride above the water on layer 0; on other layers a cell is level ground or
// border, never water.
bool OverLayer0Water(CGeneric& object) {
  if (object.position.Layer() != 0) return false;
  const i32 x = object.position.CellX(), y = object.position.CellY();
  if (!IsCellOnMap(x, y)) return false;
  const u32 kind = CellKind(cellMaps.cellWords[CellIndex(x, y)]);
  return kind >= 8 && kind <= 10;
}

void DrawScreenShadowOf(CGeneric& object) {
  const u32 kind = ShadowKindOf(object);
  if (kind != 6 && kind != 11) return;
  CMesh* mesh = DrawnMesh(object, 0);
  if (!mesh) return;
  SetObjectWorldMatrix(object);
  if (kind == 11 && OverLayer0Water(object)) CurrentWorldMatrix.m[3][2] += float(WaterLiftHeight) / 256.0f;
  DrawMeshShadow(1, 0.0f, object.angles.values[0], mesh);
}

struct Extents {
  float e0, e1, e2, e3;
};

Extents ExtentsOf(const CMesh& mesh) {
  return {float(mesh.extents[0]) / 256.0f, float(mesh.extents[1]) / 256.0f, float(mesh.extents[2]) / 256.0f,
          float(mesh.extents[3]) / 256.0f};
}

void DrawSilhouetteDecal(CTexture* texture, const Extents& e, float height, u8 direction) {
  const Point2 s = SunOffset((environmentState.sunDirection + 64) & 255, height / 256.0f);
  const Point2 corners[4] = {Placed(-e.e3, -e.e0), Placed(e.e2, -e.e0), Placed(-e.e3, e.e1), Placed(e.e2, e.e1)};
  const CellRect cells = CellsAround(corners, s);
  const Point2 origin = Placed(-e.e3, -e.e0);
  const float m = kSilhouetteMargin;
  ShadowDecalCalls.drawDecal(texture, cells.x0, cells.y0, cells.x1, cells.y1, origin.x + s.x, origin.y + s.y,
                             (64 - i32(direction)) & 255, e.e2 * m, e.e0 * m, -e.e3 * m, -e.e1 * m, 255.0f);
}

struct HullPoint {
  float p[3] = {};
  float u = 0.0f, v = 0.0f;
};

void DrawSilhouetteHull(const CMesh& mesh, const Extents& e, float height, u8 direction) {
  const float h = (float(mesh.cellHeights[0]) + height) / 256.0f;
  float r = 0.0f, g = 0.0f, b = 0.0f, brightness = 0.0f;
  CTerrainX::GetCellLight(&r, &g, &b, &brightness, CellOf(CurrentWorldMatrix.m[3][0]),
                          CellOf(CurrentWorldMatrix.m[3][1]));
  const CColor colour{kRenderColorScale, kRenderColorScale, kRenderColorScale, 255.0f * brightness};
  const Point2 d = SunOffset((environmentState.sunDirection + direction) & 255, h);
  const float t0 = TexCoordScale / 64.0f;
  const float t1 = TexCoordScale * 63.0f / 64.0f;
  // B5..B8 the ground rectangle, Q1..Q4 the same moved by the sun (indices 0..3 and 4..7).
  const float xs[2] = {e.e2, -e.e3};
  const float ys[2] = {e.e0, -e.e1};
  HullPoint points[8];
  UseWorldMatrix(CurrentWorldMatrix);
  for (i32 moved = 0; moved < 2; ++moved)
    for (i32 k = 0; k < 4; ++k) {
      HullPoint& point = points[moved * 4 + k];
      point.p[0] = (xs[k & 1] + (moved ? d.x : 0.0f)) * kSilhouetteMargin;
      point.p[1] = (ys[k >> 1] + (moved ? d.y : 0.0f)) * kSilhouetteMargin;
      point.p[2] = kHullLift * kSilhouetteMargin;
      point.u = (k & 1) ? t1 : t0;
      point.v = (k >> 1) ? t0 : t1;
      ProjectEffectPoint(point.p);
    }
  enum { B5, B6, B7, B8, Q1, Q2, Q3, Q4 };
  static constexpr i32 kTriangles[4][4][3] = {
      {{B6, B5, B7}, {Q2, Q3, Q4}, {Q2, B6, B7}, {Q2, B7, Q3}},  // d.x <= 0, d.y <= 0
      {{Q4, Q2, Q1}, {B8, B5, B7}, {Q4, Q1, B5}, {Q4, B5, B8}},  // d.x <= 0, d.y > 0
      {{B6, B5, B8}, {Q4, Q1, Q3}, {B8, B5, Q4}, {Q4, B5, Q1}},  // d.x > 0, d.y <= 0
      {{Q1, Q3, Q2}, {B6, B7, B8}, {B6, Q2, Q3}, {B6, Q3, B7}}};  // d.x > 0, d.y > 0
  const i32 choice = (d.x > 0.0f ? 2 : 0) + (d.y > 0.0f ? 1 : 0);
  for (const auto& t : kTriangles[choice]) {
    const HullPoint& a = points[t[0]];
    const HullPoint& bp = points[t[1]];
    const HullPoint& c = points[t[2]];
    RenderDriver.RenderDrawTriangleRgba(a.p, &colour, a.u, a.v, bp.p, &colour, bp.u, bp.v, c.p, &colour, c.u, c.v);
  }
}

}  // namespace

void DrawHumanBlobShadow(u32 frameCode) { DrawBlob(kHumanShadowRect, frameCode); }
void DrawVehicleBlobShadow(u32 frameCode) { DrawBlob(kVehicleShadowRect, frameCode); }

void DrawQuadrantShadow(u8 direction, CMesh* mesh) {
  CMeshObject* model = AsMeshObject(mesh);
  if (!model) return;
  SilhouetteBounds b;
  CTexture* silhouette = GetShadowSilhouette(*model, direction / 64, environmentState.sunShadowKey, &b);
  if (!silhouette) return;
  b.minX *= kSilhouetteMargin, b.maxX *= kSilhouetteMargin;
  b.minY *= kSilhouetteMargin, b.maxY *= kSilhouetteMargin;
  CTexture* area = ShowShadowAreas ? CTexture::GetByName(kShadowAreaTexture, 1) : nullptr;
  CTexture* shown = area ? area : silhouette;
  shown->Bind(0, kFullTextureQuality, 0);
  RenderSetDepthWrite(0);
  if (direction % 64 == 0) {
    const Point2 corners[4] = {Placed(b.minX, b.minY), Placed(b.maxX, b.minY), Placed(b.minX, b.maxY),
                               Placed(b.maxX, b.maxY)};
    const CellRect cells = CellsAround(corners);
    // A half turn past the object's own turns the texture's u against the mesh's x and its
    // v along the mesh's y. From the (x min, y min) corner, with extents from the minima to
    // the maxima, u falls from 1 at x min to 0 at x max, as the image holds its columns
    // mirrored against the raster's bits, and v rises with the rows from y min to y max.
    const Point2 origin = Placed(b.minX, b.minY);
    const i32 angle = (192 - i32(direction)) & 255;
    ShadowDecalCalls.drawUnlitDecal(shown, cells.x0, cells.y0, cells.x1, cells.y1, origin.x, origin.y, angle,
                                    b.minX, b.minY, b.maxX, b.maxY);
  }
  RenderSetDepthWrite(1);
  if (area) area->Release();
  silhouette->Release();
}

void DrawMeshShadow(i32 kind, float height, u8 direction, CMesh* mesh) {
  if (!DrawSilhouetteShadows) return;
  CMeshObject* model = AsMeshObject(mesh);
  if (!model) return;
  if (!model->topSilhouette) BuildTopSilhouette(*model);
  CTexture* texture = model->topSilhouette;
  if (!texture) return;
  texture->AddRef();  // held for the call, whatever draws in between
  texture->Bind(0, kFullTextureQuality, 0);
  RenderSetDepthWrite(0);
  const Extents e = ExtentsOf(*mesh);
  if (kind == 2 || kind == 3)
    DrawSilhouetteDecal(texture, e, height, direction);
  else
    DrawSilhouetteHull(*mesh, e, height, direction);
  RenderSetDepthWrite(1);
  texture->Release();
}

void DrawGroundShadows() {
  if (!MeshShadows) return;
  RenderSetTextureAddress(0);
  for (CGeneric* object : VisibleObjects) DrawGroundShadowOf(*object);
  for (CGeneric* object : TransparentObjects)
    if (const u32 kind = ShadowKindOf(*object); IsVehicleBlobKind(kind)) DrawVehicleBlobOf(*object, kind);
  RenderSetTextureAddress(1);
}

void DrawScreenShadows() {
  if (!MeshShadows) return;
  RenderSetTextureAddress(0);
  for (CGeneric* object : VisibleObjects) DrawScreenShadowOf(*object);
  RenderSetTextureAddress(1);
}
