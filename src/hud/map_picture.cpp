// The mini-map's picture: the turned square clipped against the window, triangulated as a
// fan from both ends, drawn in two passes (the terrain, then the objects over it).
#include <cmath>

#include "hud/map_window.h"
#include "render/interface_render_state.h"
#include "render/render_driver.h"
#include "render/texture_cache.h"
#include "ui/display_item.h"

namespace {

// Fits a turned, textured square into the control's rectangle and draws what remains of it.
// SetQuad gathers the corner points of the overlap, sorts them by angle around their mean, gives
// each a texture coordinate and writes the triangle indices. Render then draws that stored mesh
// twice with two images of the texture, and OnMove shifts it without clipping again. A change to
// the square or the rectangle therefore needs a new SetQuad.
struct CPolygonPoint {
  float x = 0.0f, y = 0.0f, angle = 0.0f;
};

// Points beyond kMapPolygonMax are dropped, which keeps the count within the arrays indexed by it.
struct CPointList {
  CPolygonPoint points[kMapPolygonMax];
  i32 count = 0;
  void Add(float x, float y) {
    if (count < kMapPolygonMax) points[count++] = {x, y, 0.0f};
  }
};

// Coordinates in the square's frame: along its first edge and across it.
struct CSquareFrame {
  float cs = 1.0f, sn = 0.0f;
  // Turns a point back by the angle of the first edge, so the square's sides become parallel to
  // the axes. For an edge along (3, 4), cs is 0.6 and sn 0.8, and the point (3, 4) becomes (5, 0).
  CMapPoint Turn(CMapPoint p) const { return {p.x * cs + p.y * sn, -p.x * sn + p.y * cs}; }
};

CSquareFrame FrameOf(const CMapPoint q[4]) {
  const float dx = q[1].x - q[0].x, dy = q[1].y - q[0].y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // A square with no first edge gets the unturned frame instead of a division by zero.
  if (length == 0.0f) return {};
  return {dx / length, dy / length};
}

bool InsideSquare(const CSquareFrame& f, const CMapPoint q[4], CMapPoint p) {
  // In the turned frame the square is an upright box, so comparing with two opposite corners is
  // enough.
  const CMapPoint a = f.Turn(q[0]), c = f.Turn(q[2]), t = f.Turn(p);
  return t.x >= std::min(a.x, c.x) && t.x <= std::max(a.x, c.x) && t.y >= std::min(a.y, c.y) &&
         t.y <= std::max(a.y, c.y);
}

bool Between(float v, float a, float b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// The crossings of the square's edge a-b with the rectangle's four edges, ends included.
void AddCrossings(CPointList& list, CMapPoint a, CMapPoint b, float l, float t, float r, float bt) {
  const float dx = b.x - a.x;
  const float horizontal[2] = {t, bt};
  const float vertical[2] = {l, r};
  // A vertical edge has no slope, so it is tested against the top and bottom only.
  if (dx == 0.0f) {
    for (float y : horizontal)
      if (Between(y, a.y, b.y) && Between(a.x, l, r)) list.Add(a.x, y);
    return;
  }
  const float m = (b.y - a.y) / dx, k = a.y - m * a.x;
  // A level edge would divide by zero here; its crossings come from the left and right sides
  // below.
  if (m != 0.0f) {
    for (float y : horizontal) {
      const float x = (y - k) / m;
      if (Between(x, a.x, b.x) && Between(x, l, r)) list.Add(x, y);
    }
  }
  for (float x : vertical) {
    const float y = m * x + k;
    if (Between(x, a.x, b.x) && Between(y, t, bt) && Between(y, a.y, b.y)) list.Add(x, y);
  }
}

float DepthFor(u32 renderFlags) {
  if (renderFlags & kRenderNearDepth) return 0.0005f;
  return InterfaceRenderState.alwaysDepthAvailable ? 0.001f : 0.5f;
}

}  // namespace

CMapPictureControl::~CMapPictureControl() { texture.Release(); }

void CMapPictureControl::SetQuad(CTexture* newTexture, const CMapPoint uv[4], const CMapPoint q[4]) {
  texture.Reset(newTexture);
  CPointList list;
  // The last pixel column and row lie at right - 1 and bottom - 1, so the picture ends on them.
  const float l = float(rect.left), t = float(rect.top), r = float(rect.right - 1), b = float(rect.bottom - 1);
  // The overlap's corners come from three sources: the square's corners inside the window, the
  // window's corners inside the square, and the crossings of their edges. A point found by two of
  // them is kept twice.
  for (i32 i = 0; i < 4; ++i)
    if (q[i].x >= l && q[i].x <= r && q[i].y >= t && q[i].y <= b) list.Add(q[i].x, q[i].y);
  const CSquareFrame frame = FrameOf(q);
  const CMapPoint corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
  for (const CMapPoint& c : corners)
    if (InsideSquare(frame, q, c)) list.Add(c.x, c.y);
  for (i32 i = 0; i < 4; ++i) AddCrossings(list, q[i], q[(i + 1) % 4], l, t, r, b);
  // Cleared before the early return, so a square wholly outside the window leaves nothing to draw.
  vertexCount = triangleCount = 0;
  if (list.count == 0) return;
  // The overlap is convex, so seen from the mean of its points the corners follow one another by
  // angle.
  float mx = 0.0f, my = 0.0f;
  for (i32 i = 0; i < list.count; ++i) mx += list.points[i].x, my += list.points[i].y;
  mx /= float(list.count), my /= float(list.count);
  const float pi = 3.14159265f;
  for (i32 i = 0; i < list.count; ++i) {
    CPolygonPoint& p = list.points[i];
    const float dx = p.x - mx, dy = p.y - my;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance == 0.0f) continue;
    // asin covers only the right half, so points on the left are mirrored and negative angles
    // raised by a full turn, giving 0 to 2 pi. The offset (-1, -1) gives -pi/4, then 5 pi/4.
    float angle = std::asin(std::clamp(dy / distance, -1.0f, 1.0f));
    if (dx < 0.0f) angle = pi - angle;
    else if (angle < 0.0f) angle = (pi + pi) + angle;
    p.angle = angle;
  }
  // Taken out by increasing angle: the polygon's outline in order.
  bool taken[kMapPolygonMax] = {};
  const CMapPoint t0 = frame.Turn(q[0]), t1 = frame.Turn(q[1]), t2 = frame.Turn(q[2]);
  const float spanU = std::fabs(t1.x - t0.x), spanV = std::fabs(t2.y - t1.y);
  for (i32 n = 0; n < list.count; ++n) {
    i32 best = -1;
    float smallest = 10000.0f;
    for (i32 i = 0; i < list.count; ++i)
      if (!taken[i] && list.points[i].angle < smallest) smallest = list.points[i].angle, best = i;
    if (best < 0) break;
    taken[best] = true;
    const CPolygonPoint& p = list.points[best];
    vertices[2 * n] = p.x, vertices[2 * n + 1] = p.y;
    const CMapPoint tp = frame.Turn({p.x, p.y});
    // The distance along the first edge, as a share of its length, picks u between the first two
    // corners' values. A quarter of the way from 0 to 1 gives 0.25.
    texCoords[2 * n] = spanU == 0.0f ? 0.0f : std::fabs(tp.x - t0.x) / spanU * (uv[1].x - uv[0].x) + uv[0].x;
    texCoords[2 * n + 1] = spanV == 0.0f ? 0.0f : std::fabs(tp.y - t1.y) / spanV * (uv[2].y - uv[1].y) + uv[1].y;
    ++vertexCount;
  }
  if (vertexCount < 3) return;
  const i32 n = vertexCount;
  triangleCount = n - 2;
  indices[0] = 0, indices[1] = 1, indices[2] = u16(n - 1);
  i32 front = 1, back = n - 1;
  // The triangles alternate between the two ends of the outline. Six vertices give (0,1,5),
  // (5,1,2), (5,2,4) and (4,2,3).
  for (i32 i = 1; i < triangleCount; ++i) {
    u16* tri = indices + 3 * i;
    if (i % 2 == 1) {
      tri[0] = u16(back), tri[1] = u16(front), tri[2] = u16(front + 1);
      ++front;
    } else {
      tri[0] = u16(back), tri[1] = u16(front), tri[2] = u16(back - 1);
      --back;
    }
  }
}

void CMapPictureControl::Render(u32 renderFlags) {
  if (!texture || vertexCount < 3 || !RenderDriver.RenderDrawIndexedTriangles) return;
  const float depth = DepthFor(renderFlags);
  const u32 filters[2] = {3, 1};
  // Both passes use the same vertices and depth; the pass number selects the texture's image.
  for (u32 pass = 0; pass < 2; ++pass) {
    texture->Bind(pass, kFullTextureQuality);
    if (RenderDriver.RenderSetFilter) RenderDriver.RenderSetFilter(filters[pass], filters[pass]);
    RenderDriver.RenderDrawIndexedTriangles(vertices, texCoords, u32(vertexCount), u32(triangleCount), indices, depth);
  }
}

i32 CMapPictureControl::OnMove(i32 dx, i32 dy) {
  for (i32 i = 0; i < vertexCount; ++i) vertices[2 * i] += float(dx), vertices[2 * i + 1] += float(dy);
  return 0;
}
