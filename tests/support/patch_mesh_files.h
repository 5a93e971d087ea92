// Mesh texts with patch faces for tests: square four-sided patches in a row and three-sided
// patches, as "PatchFaceList" lines over the object's vertex and texture coordinate lists.
#pragma once

#include <string>
#include <vector>

namespace fixture {

// The lists of one object block: positions in file coordinates, texture coordinates and patch
// face lines; Add* return the first index they add.
struct PatchObjectLists {
  std::vector<std::string> vertices, uvs, patchFaces;

  int AddPoint(float x, float y, float z) {
    vertices.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z));
    uvs.push_back(std::to_string(x) + "," + std::to_string(y));
    return int(vertices.size()) - 1;
  }
  // A square of side size from (x0, y0) at height 0, its handles lifted by bulge. The corners
  // of a shared edge are shared indices when the caller gives them again.
  void AddQuad(float x0, float y0, float size, float bulge, int material = 0, int flags = 0) {
    const float cx[4] = {x0, x0, x0 + size, x0 + size}, cy[4] = {y0, y0 + size, y0 + size, y0};
    int corner[4], handle[8];
    for (int k = 0; k < 4; ++k) corner[k] = AddPoint(cx[k], cy[k], 0);
    for (int k = 0; k < 4; ++k)
      for (int h = 0; h < 2; ++h) {
        const float f = h == 0 ? 1.0f / 3.0f : 2.0f / 3.0f;
        const int to = (k + 1) % 4;
        handle[2 * k + h] = AddPoint(cx[k] + (cx[to] - cx[k]) * f, cy[k] + (cy[to] - cy[k]) * f, bulge);
      }
    std::string line = "QuadFace ";
    for (int group = 0; group < 2; ++group)
      for (int k = 0; k < 4; ++k) line += std::to_string(corner[k]) + ",";
    for (int group = 0; group < 2; ++group)
      for (int k = 0; k < 8; ++k) line += std::to_string(handle[k]) + ",";
    patchFaces.push_back(line + std::to_string(material) + "," + std::to_string(flags));
  }
  // A triangle over the given position indices (three corners, six handles); texture indices
  // the same.
  void AddTri(const int corners[3], const int handles[6], int material = 0, int flags = 0) {
    std::string line = "TriFace ";
    for (int group = 0; group < 2; ++group)
      for (int k = 0; k < 3; ++k) line += std::to_string(corners[k]) + ",";
    for (int group = 0; group < 2; ++group)
      for (int k = 0; k < 6; ++k) line += std::to_string(handles[k]) + ",";
    patchFaces.push_back(line + std::to_string(material) + "," + std::to_string(flags));
  }

  std::string Text() const {
    std::string text = "VertexList " + std::to_string(vertices.size()) + "\n{\n";
    for (const std::string& v : vertices) text += "Vertex " + v + "\n";
    text += "}\nUVVertexList " + std::to_string(uvs.size()) + "\n{\n";
    for (const std::string& t : uvs) text += "UVVertex " + t + "\n";
    text += "}\nPatchFaceList " + std::to_string(patchFaces.size()) + "\n{\n";
    for (const std::string& f : patchFaces) text += f + "\n";
    return text + "}\n";
  }
};

// A mesh of two materials (m0.tex, m1.tex) whose root object body is given.
inline std::string PatchMeshText(const std::string& rootBody, const std::string& rootName = "Dome") {
  return "Globals\n{\nPlugIn 133\n}\nMaterials 2\n{\nTexture m0.tex\nTexture m1.tex\n}\nObject " + rootName +
         "\n{\n" + rootBody + "}\n";
}

// A row of count bulged squares of material 1.
inline std::string PatchRowMeshText(int count, float bulge = 0.5f) {
  PatchObjectLists lists;
  for (int k = 0; k < count; ++k) lists.AddQuad(float(k), 0, 1, bulge, 1);
  return PatchMeshText(lists.Text());
}

// A helmet: four three-sided patches over a square base of side 2 meeting at an apex, its handles
// bulged outwards; the points are numbered corners first.
inline PatchObjectLists Helmet() {
  PatchObjectLists lists;
  const float base[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  int corner[4];
  for (int k = 0; k < 4; ++k) corner[k] = lists.AddPoint(base[k][0], base[k][1], 0);
  const int apex = lists.AddPoint(0, 0, 1.5f);
  for (int k = 0; k < 4; ++k) {
    const int next = (k + 1) % 4;
    const float* a = base[k];
    const float* b = base[next];
    int handles[6];
    // Edge apex - a, a - b, b - apex.
    handles[0] = lists.AddPoint(a[0] * 0.45f, a[1] * 0.45f, 1.4f);
    handles[1] = lists.AddPoint(a[0] * 1.05f, a[1] * 1.05f, 0.7f);
    handles[2] = lists.AddPoint(a[0] + (b[0] - a[0]) / 3 * 1.1f, a[1] + (b[1] - a[1]) / 3 * 1.1f, 0);
    handles[3] = lists.AddPoint(a[0] + (b[0] - a[0]) * 2 / 3, a[1] + (b[1] - a[1]) * 2 / 3, 0);
    handles[4] = lists.AddPoint(b[0] * 1.05f, b[1] * 1.05f, 0.7f);
    handles[5] = lists.AddPoint(b[0] * 0.45f, b[1] * 0.45f, 1.4f);
    const int corners[3] = {apex, corner[k], corner[next]};
    lists.AddTri(corners, handles);
  }
  return lists;
}

// A bone object weighing the positions first .. last with weight.
inline std::string Bone(const char* name, int first, int last, float weight) {
  std::string text = std::string("Object ") + name + "\n{\nWeightsList " + std::to_string(last - first + 1) + "\n{\n";
  for (int i = first; i <= last; ++i) text += "Weight " + std::to_string(i) + "," + std::to_string(weight) + "\n";
  return text + "}\n}\n";
}

// A skinned body of the helmet on its root, every control point following the bone "Head".
inline std::string SkinnedHelmetMeshText() {
  const PatchObjectLists helmet = Helmet();
  return PatchMeshText(helmet.Text() + Bone("Head", 0, int(helmet.vertices.size()) - 1, 1.0f), "Body");
}

}  // namespace fixture
