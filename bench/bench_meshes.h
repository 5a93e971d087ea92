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

// A root, then seven pairs of nodes, each a node with a child: rotors, a barrel, rotation,
// translation and scale keys. With seats, crew seat 0 sits on the root and seat 1 on the
// first hand.
inline std::string FifteenNodeMeshText(bool seats = false) {
  std::string text = "Globals\n{\nPlugIn 133\n}\nMaterials 0\n{\n}\nObject Root\n{\n";
  if (seats) text += "Slots 1\n{\nSlot MI1, 0.5,0,0, 0,0,0\n}\n";
  for (int pair = 0; pair < 7; ++pair) {
    text += "Object Arm" + std::to_string(pair) + "\n{\nPosition 1,0,0.5\n";
    if (pair % 3 == 0) text += "Rotor 1\n";
    if (pair % 3 == 1) text += "Barrel 0.5\n";
    text += "Animation " + std::to_string(pair % 4) +
            ",8\n{\nTcbRotation 0,0,0,1,0\nTcbRotation 7,0,0,1,3\nTranslation 0,1,0,0\nTranslation 7,2,0,0\n"
            "TcbScale 0,1,1,1\nTcbScale 7,2,2,2\n}\n";
    text += "Object Hand" + std::to_string(pair) + "\n{\nPosition 0,1,0\n";
    if (seats && pair == 0) text += "Slots 1\n{\nSlot MI2, 0.25,0,0, 0,0,0\n}\n";
    text += "}\n}\n";
  }
  return text + "}\n";
}
