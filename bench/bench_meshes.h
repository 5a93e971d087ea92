// Mesh texts for the mesh benchmarks: the lists and faces of a grid object.
#pragma once

#include <string>

// A grid of side x side positions, each with its own texture coordinate and a height that
// varies with seed, one normal, and faces triangles over its cells in turn, their materials
// alternating over materials.
inline std::string GridGeometry(int side, int seed, int faces, int materials) {
  std::string text = "VertexList " + std::to_string(side * side) + "\n{\n";
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      text += "Vertex " + std::to_string(x * 0.25) + "," + std::to_string(y * 0.25) + "," +
              std::to_string(((x * 7 + y * 3 + seed) % 11) * 0.01) + "\n";
  text += "}\nUVVertexList " + std::to_string(side * side) + "\n{\n";
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      text += "UVVertex " + std::to_string(x / double(side - 1)) + "," + std::to_string(y / double(side - 1)) + "\n";
  text += "}\nNormalList 1\n{\nNormal 0,0,1\n}\nFaceList " + std::to_string(faces) + "\n{\n";
  for (int f = 0; f < faces; ++f) {
    const int cell = (f / 2) % ((side - 1) * (side - 1));
    const int a = cell / (side - 1) * side + cell % (side - 1);
    const int b = a + 1, c = a + side, d = a + side + 1;
    const int i1 = f % 2 ? d : b, i2 = f % 2 ? c : d;
    text += "Face " + std::to_string(a) + "," + std::to_string(i1) + "," + std::to_string(i2) + "," +
            std::to_string(a) + "," + std::to_string(i1) + "," + std::to_string(i2) + ",0,0,0," +
            std::to_string(f % materials) + "\n";
  }
  return text + "}\n";
}
