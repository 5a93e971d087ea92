// The boxes the demo meshes are made of, as lines of the text mesh form: eight corners, four
// texture corners, six side normals and twelve faces.
#pragma once

#include <sstream>
#include <string>

namespace demo_data {

struct CBox {
  std::string name;
  float x = 0, y = 0, z = 0;  // the centre of its base
  float length = 1, width = 1, height = 1;
};

inline std::string Number(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

inline std::string Triple(float a, float b, float c) { return Number(a) + "," + Number(b) + "," + Number(c); }

// The six sides, each as four corners (bits: x, y, z of the box) and its outward normal.
struct CSide {
  int corners[4];
  float normal[3];
};
inline constexpr CSide kBoxSides[] = {
    {{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 5, 7, 3}, {1, 0, 0}}, {{0, 4, 5, 1}, {0, -1, 0}},
    {{2, 3, 7, 6}, {0, 1, 0}},  {{0, 1, 3, 2}, {0, 0, -1}}, {{4, 6, 7, 5}, {0, 0, 1}},
};

// Corner c (bits: x, y, z) of the box.
inline void BoxCorner(const CBox& box, int corner, float out[3]) {
  out[0] = box.x + ((corner & 1) ? box.length / 2 : -box.length / 2);
  out[1] = box.y + ((corner & 2) ? box.width / 2 : -box.width / 2);
  out[2] = box.z + ((corner & 4) ? box.height : 0);
}

// The eight "Vertex" lines of the box.
inline std::string BoxVertexLines(const CBox& box) {
  std::string text;
  for (int corner = 0; corner < 8; ++corner) {
    float p[3];
    BoxCorner(box, corner, p);
    text += "Vertex " + Triple(p[0], p[1], p[2]) + "\n";
  }
  return text;
}

inline std::string BoxTexCoordAndNormalLists() {
  std::string text = "UVVertexList 4\n{\nUVVertex 0,0\nUVVertex 1,0\nUVVertex 1,1\nUVVertex 0,1\n}\n";
  text += "NormalList 6\n{\n";
  for (const CSide& side : kBoxSides) text += "Normal " + Triple(side.normal[0], side.normal[1], side.normal[2]) + "\n";
  return text + "}\n";
}

// The twelve "Face" lines of a box whose corners start at that position index. The reader
// mirrors y, which turns the winding over: listed against each side's corner order here, a
// face ends with (P2 - P1) x (P1 - P0) pointing out of the box, as in the game's mesh files, so
// a draw that culls clockwise triangles keeps the sides that face the camera.
inline std::string BoxFaceLines(int first) {
  std::string text;
  for (int s = 0; s < 6; ++s) {
    const int* c = kBoxSides[s].corners;
    const std::string n = std::to_string(s);
    auto at = [first](int corner) { return std::to_string(first + corner); };
    text += "Face " + at(c[0]) + "," + at(c[2]) + "," + at(c[1]) + ",0,2,1," + n + "," + n + "," + n + ",0,0\n";
    text += "Face " + at(c[0]) + "," + at(c[3]) + "," + at(c[2]) + ",0,3,2," + n + "," + n + "," + n + ",0,0\n";
  }
  return text;
}

}  // namespace demo_data
