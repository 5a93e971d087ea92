// Box meshes in the text mesh form: vertex, texture-coordinate, normal and face lists per node.
#include "demo_data/demo_meshes.h"

#include <cstdlib>
#include <sstream>

#include "demo_data/demo_text.h"

namespace demo_data {

namespace {

struct CBox {
  std::string name;
  float x = 0, y = 0, z = 0;  // the centre of its base
  float length = 1, width = 1, height = 1;
};

struct CMeshShape {
  CBox root;
  std::string texture;
  std::vector<CBox> nodes;
  std::vector<std::string> slots;
};

std::string Number(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string Triple(float a, float b, float c) { return Number(a) + "," + Number(b) + "," + Number(c); }

// The six sides, each as four corners (bits: x, y, z of the box) and its outward normal.
struct CSide {
  int corners[4];
  float normal[3];
};
const CSide kSides[] = {
    {{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 5, 7, 3}, {1, 0, 0}}, {{0, 4, 5, 1}, {0, -1, 0}},
    {{2, 3, 7, 6}, {0, 1, 0}},  {{0, 1, 3, 2}, {0, 0, -1}}, {{4, 6, 7, 5}, {0, 0, 1}},
};

// The lists of one box; children are written inside it by the caller.
std::string BoxBody(const CBox& box) {
  std::string text = "VertexList 8\n{\n";
  for (int corner = 0; corner < 8; ++corner) {
    const float x = box.x + ((corner & 1) ? box.length / 2 : -box.length / 2);
    const float y = box.y + ((corner & 2) ? box.width / 2 : -box.width / 2);
    const float z = box.z + ((corner & 4) ? box.height : 0);
    text += "Vertex " + Triple(x, y, z) + "\n";
  }
  text += "}\nUVVertexList 4\n{\nUVVertex 0,0\nUVVertex 1,0\nUVVertex 1,1\nUVVertex 0,1\n}\n";
  text += "NormalList 6\n{\n";
  for (const CSide& side : kSides)
    text += "Normal " + Triple(side.normal[0], side.normal[1], side.normal[2]) + "\n";
  text += "}\nFaceList 12\n{\n";
  for (int s = 0; s < 6; ++s) {
    const int* c = kSides[s].corners;
    const std::string n = std::to_string(s);
    text += "Face " + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) +
            ",0,1,2," + n + "," + n + "," + n + ",0,0\n";
    text += "Face " + std::to_string(c[0]) + "," + std::to_string(c[2]) + "," + std::to_string(c[3]) +
            ",0,2,3," + n + "," + n + "," + n + ",0,0\n";
  }
  return text + "}\n";
}

std::string MeshText(const CMeshShape& shape) {
  std::string text = "Globals\n{\nPlugIn 133\n}\n";
  text += "Materials 1\n{\nTexture " + shape.texture + "\n}\n";
  text += "Object " + shape.root.name + "\n{\n" + BoxBody(shape.root);
  if (!shape.slots.empty()) {
    text += "Slots " + std::to_string(shape.slots.size()) + "\n{\n";
    for (const std::string& slot : shape.slots) text += "Slot " + slot + "\n";
    text += "}\n";
  }
  for (const CBox& node : shape.nodes) text += "Object " + node.name + "\n{\n" + BoxBody(node) + "}\n";
  return text + "}\n";
}

bool ParseFloats(const std::vector<std::string>& words, size_t from, float* out, size_t count) {
  if (words.size() != from + count) return false;
  for (size_t i = 0; i < count; ++i) {
    char* end = nullptr;
    out[i] = std::strtof(words[from + i].c_str(), &end);
    if (end == words[from + i].c_str() || *end != 0) return false;
  }
  return true;
}

// One line of the description into shapes; false with the reason in why.
bool ReadMeshLine(const std::vector<std::string>& words, const std::string& line,
                  std::vector<CMeshShape>& shapes, std::string& why) {
  if (words[0] == "mesh") {
    float size[3];
    if (words.size() != 6 || !ParseFloats({words.begin(), words.end() - 1}, 2, size, 3)) {
      why = "mesh wants: mesh NAME LENGTH WIDTH HEIGHT TEXTURE";
      return false;
    }
    CMeshShape shape;
    shape.root = CBox{words[1], 0, 0, 0, size[0], size[1], size[2]};
    shape.texture = words[5];
    shapes.push_back(shape);
    return true;
  }
  if (shapes.empty()) {
    why = "a " + words[0] + " line before the first mesh";
    return false;
  }
  if (words[0] == "node") {
    float v[6];
    if (words.size() != 8 || !ParseFloats(words, 2, v, 6)) {
      why = "node wants: node NAME X Y Z LENGTH WIDTH HEIGHT";
      return false;
    }
    shapes.back().nodes.push_back(CBox{words[1], v[0], v[1], v[2], v[3], v[4], v[5]});
    return true;
  }
  if (words[0] == "slot") {
    std::string body = line.substr(line.find("slot") + 5);
    while (!body.empty() && (body.back() == ' ' || body.back() == '\r')) body.pop_back();
    shapes.back().slots.push_back(body);
    return true;
  }
  why = "no keyword " + words[0];
  return false;
}

}  // namespace

bool BuildDemoMeshes(const std::string& description, std::vector<DemoMesh>& meshes,
                     std::string& error) {
  std::vector<CMeshShape> shapes;
  const auto read = [&](const std::vector<std::string>& words, const std::string& line,
                        std::string& why) { return ReadMeshLine(words, line, shapes, why); };
  if (!ReadLines(description, read, error)) return false;
  meshes.clear();
  for (const CMeshShape& shape : shapes) meshes.push_back(DemoMesh{shape.root.name, MeshText(shape)});
  return true;
}

}  // namespace demo_data
