// The dome and the cap: quarter sectors of a sphere whose edges are cubic arcs, the sectors'
// corners given counter-clockwise as seen from outside, the other way round from the boxes'
// sides: the tessellation's normals then point out.
#include "demo_data/demo_patches.h"

#include <cmath>

#include "demo_data/demo_boxes.h"

namespace demo_data {

namespace {

constexpr float kQuarter = 1.5707964f;
constexpr int kNeverSubdivided = 0x2000;

// A place on the sphere: azimuth t and elevation f.
struct CSpherePoint {
  float t, f;
};

struct CSphere {
  float x, y, z, r;

  void At(CSpherePoint s, float out[3]) const {
    out[0] = x + r * std::cos(s.f) * std::cos(s.t);
    out[1] = y + r * std::cos(s.f) * std::sin(s.t);
    out[2] = z + r * std::sin(s.f);
  }
  // The handle of the arc from a to b at a: a third of the way along a cubic arc of a circle,
  // along the parallel (same elevation) or the meridian (same azimuth).
  void Handle(CSpherePoint a, CSpherePoint b, float out[3]) const {
    float p[3];
    At(a, p);
    if (a.f == b.f) {
      const float angle = b.t - a.t;
      const float k = 4.0f / 3.0f * std::tan(angle / 4.0f) * r * std::cos(a.f);
      out[0] = p[0] - k * std::sin(a.t), out[1] = p[1] + k * std::cos(a.t), out[2] = p[2];
    } else {
      const float angle = b.f - a.f;
      const float k = 4.0f / 3.0f * std::tan(angle / 4.0f) * r;
      out[0] = p[0] - k * std::sin(a.f) * std::cos(b.t), out[1] = p[1] - k * std::sin(a.f) * std::sin(b.t);
      out[2] = p[2] + k * std::cos(a.f);
    }
  }
};

// Texture coordinates: the azimuth around the sector's quarter, the elevation up the side.
void Texture(CSpherePoint s, float& u, float& v) {
  u = s.t / kQuarter;
  v = 1.0f - s.f / kQuarter;
}

class CPatchWriter {
 public:
  CPatchWriter(const CSphere& sphere, int material, CPatchLists& lists)
      : sphere(sphere), material(material), lists(lists) {}

  std::vector<int> added;

  // Corners in patch order; each edge's handles from the edge's parameters.
  void Patch(const CSpherePoint* corners, int count) {
    std::string line = count == 4 ? "QuadFace " : "TriFace ";
    std::vector<int> cornerIndices, handleIndices;
    for (int k = 0; k < count; ++k) cornerIndices.push_back(Place(corners[k], nullptr));
    for (int k = 0; k < count; ++k) {
      const CSpherePoint a = corners[k], b = corners[(k + 1) % count];
      float h[3];
      // Toward the apex the meridian ends where all azimuths meet; it runs at the far end's azimuth.
      Handle(a, b, h);
      handleIndices.push_back(Place(Third(a, b), h));
      Handle(b, a, h);
      handleIndices.push_back(Place(Third(b, a), h));
    }
    for (int pass = 0; pass < 2; ++pass)
      for (int index : cornerIndices) line += std::to_string(index) + ",";
    for (int pass = 0; pass < 2; ++pass)
      for (int index : handleIndices) line += std::to_string(index) + ",";
    lists.faces.push_back(line + std::to_string(material) + ",0");
  }

 private:
  static CSpherePoint Third(CSpherePoint a, CSpherePoint b) {
    return {a.t + (b.t - a.t) / 3.0f, a.f + (b.f - a.f) / 3.0f};
  }
  void Handle(CSpherePoint a, CSpherePoint b, float out[3]) const {
    if (IsPole(a)) a.t = b.t;
    if (IsPole(b)) b.t = a.t;
    sphere.Handle(a, b, out);
  }
  static bool IsPole(CSpherePoint s) { return s.f == kQuarter || s.f == -kQuarter; }
  int Place(CSpherePoint s, const float* handle) {
    float p[3], u, v;
    if (handle) {
      p[0] = handle[0], p[1] = handle[1], p[2] = handle[2];
    } else {
      sphere.At(s, p);
    }
    Texture(s, u, v);
    const int index = lists.Point(p, u, v);
    added.push_back(index);
    return index;
  }

  const CSphere& sphere;
  int material;
  CPatchLists& lists;
};

}  // namespace

int CPatchLists::Point(const float p[3], float u, float v) {
  const std::string key = Triple(p[0], p[1], p[2]) + "/" + Number(u) + "," + Number(v);
  const auto found = known.find(key);
  if (found != known.end()) return found->second;
  const int index = AddPoint(p, u, v);
  known[key] = index;
  return index;
}

int CPatchLists::AddPoint(const float p[3], float u, float v) {
  vertices.push_back(Triple(p[0], p[1], p[2]));
  uvs.push_back(Number(u) + "," + Number(v));
  return int(vertices.size()) - 1;
}

void CPatchLists::AddFlatQuad(const int corners[4], int material) {
  std::string line = "QuadFace ";
  for (int k = 0; k < 4; ++k) line += std::to_string(corners[k]) + ",";
  // The box's texture corners 0..3 are the first four texture points.
  for (int k = 0; k < 4; ++k) line += std::to_string(k) + ",";
  // A flat patch never reads its handles: the corners stand in for them.
  for (int k = 0; k < 8; ++k) line += std::to_string(corners[(k + 1) / 2 % 4]) + ",";
  for (int k = 0; k < 8; ++k) line += std::to_string((k + 1) / 2 % 4) + ",";
  faces.push_back(line + std::to_string(material) + "," + std::to_string(kNeverSubdivided));
}

std::string CPatchLists::Text() const {
  std::string text = "VertexList " + std::to_string(vertices.size()) + "\n{\n";
  for (const std::string& v : vertices) text += "Vertex " + v + "\n";
  text += "}\nUVVertexList " + std::to_string(uvs.size()) + "\n{\n";
  for (const std::string& t : uvs) text += "UVVertex " + t + "\n";
  text += "}\nPatchFaceList " + std::to_string(faces.size()) + "\n{\n";
  for (const std::string& f : faces) text += f + "\n";
  return text + "}\n";
}

namespace {

// The sectors around and the elevations of the bands' edges of each kind: the dome's two bands
// and the cap's none reach from the base circle up; the ball's six from the south polar cap to
// the north one.
struct CPatchBands {
  int sectors;
  std::vector<float> edges;
};

CPatchBands BandsOf(PatchKind kind) {
  switch (kind) {
    case PatchKind::kDome:
      return {4, {0.0f, 0.61086524f, 1.1344640f}};
    case PatchKind::kCap:
      return {4, {0.0f}};
    case PatchKind::kBall:
      break;
  }
  CPatchBands ball{16, {}};
  for (int k = -3; k <= 3; ++k) ball.edges.push_back(float(k) * kQuarter / 4.0f);
  return ball;
}

}  // namespace

std::vector<int> AddPatchShape(const CPatchShape& shape, int material, CPatchLists& lists) {
  const CSphere sphere{shape.x, shape.y, shape.z, shape.radius};
  CPatchWriter writer(sphere, material, lists);
  const CPatchBands bands = BandsOf(shape.kind);
  const float sector = 4.0f * kQuarter / float(bands.sectors);
  for (int s = 0; s < bands.sectors; ++s) {
    const float t0 = float(s) * sector, t1 = float(s + 1) * sector;
    // A ball closes its bottom with a cap about the south pole, its corners turned the other
    // way so that its normal points out as well.
    if (shape.kind == PatchKind::kBall) {
      const float f = bands.edges.front();
      const CSpherePoint corners[3] = {{(t0 + t1) / 2, -kQuarter}, {t1, f}, {t0, f}};
      writer.Patch(corners, 3);
    }
    for (size_t band = 0; band + 1 < bands.edges.size(); ++band) {
      const float f0 = bands.edges[band], f1 = bands.edges[band + 1];
      const CSpherePoint corners[4] = {{t0, f0}, {t1, f0}, {t1, f1}, {t0, f1}};
      writer.Patch(corners, 4);
    }
    const float f = bands.edges.back();
    const CSpherePoint corners[3] = {{(t0 + t1) / 2, kQuarter}, {t0, f}, {t1, f}};
    writer.Patch(corners, 3);
  }
  return writer.added;
}

}  // namespace demo_data
