// Curved demo surfaces in the text mesh form: a dome of eight four-sided and four three-sided
// patches, a cap of four three-sided patches, and a ball of sixteen sectors in six bands of
// four-sided patches between three-sided ones at both poles (round even where the patches are
// drawn flat, as the interface draws its meshes), as points and "PatchFaceList" lines.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace demo_data {

enum class PatchKind { kDome, kCap, kBall };

struct CPatchShape {
  std::string name;
  PatchKind kind = PatchKind::kDome;
  float x = 0, y = 0, z = 0;  // the centre of its base circle (of a ball, its centre)
  float radius = 1;
  std::string texture;  // of a mesh's own patch object
  std::string bone;     // in a skinned mesh: the bone its control points follow
};

// Points with their texture coordinates, each position once, and patch face lines.
struct CPatchLists {
  std::vector<std::string> vertices, uvs, faces;
  std::map<std::string, int> known;

  // The index of the point, added when new; points made the same way share it.
  int Point(const float p[3], float u, float v);
  // A point of its own, for callers that name it by its place in the list.
  int AddPoint(const float p[3], float u, float v);
  // A flat four-sided patch over four points, never subdivided: two triangles. Corners given
  // counter-clockwise as seen from outside make its normal point out.
  void AddFlatQuad(const int corners[4], int material);
  std::string Text() const;  // "VertexList", "UVVertexList" and "PatchFaceList"
};

// The patches of shape into lists with material; the indices of the points they add.
std::vector<int> AddPatchShape(const CPatchShape& shape, int material, CPatchLists& lists);

}  // namespace demo_data
