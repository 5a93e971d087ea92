// Box meshes in the text mesh form: vertex, texture-coordinate, normal and face lists per node.
#include "demo_data/demo_meshes.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "demo_data/demo_boxes.h"
#include "demo_data/demo_skins.h"
#include "demo_data/demo_text.h"

namespace demo_data {

namespace {

// One mesh of the description, in one of two forms. A box mesh uses root, texture, nodes, slots
// and patches; a skinned one is built from skin alone and needs root only for its name.
struct CMeshShape {
  CBox root;
  std::string texture;
  std::vector<CBox> nodes;
  std::vector<std::string> slots;
  bool skinned = false;
  CSkinShape skin;
  std::vector<CPatchShape> patches;  // each an object of its own material
};

// The lists of one box; children are written inside it by the caller.
std::string BoxBody(const CBox& box) {
  // Eight corners and two triangles for each of the six sides. The 0 is the material, the first
  // texture in the list of MeshText.
  return "VertexList 8\n{\n" + BoxVertexLines(box) + "}\n" + BoxTexCoordAndNormalLists() + "FaceList 12\n{\n" +
         BoxFaceLines(0) + "}\n";
}

// The node and patch objects are written inside the root's braces, which makes them its children;
// nodes cannot be nested further.
std::string MeshText(const CMeshShape& shape) {
  std::string text = "Globals\n{\nPlugIn 133\n}\n";
  // The root's texture comes first and each patch adds one, so two patches give "Materials 3" and
  // patch k uses material k + 1.
  text += "Materials " + std::to_string(1 + shape.patches.size()) + "\n{\nTexture " + shape.texture + "\n";
  for (const CPatchShape& patch : shape.patches) text += "Texture " + patch.texture + "\n";
  text += "}\n";
  // The root's brace stays open here and is closed by the return at the end.
  text += "Object " + shape.root.name + "\n{\n" + BoxBody(shape.root);
  if (!shape.slots.empty()) {
    text += "Slots " + std::to_string(shape.slots.size()) + "\n{\n";
    for (const std::string& slot : shape.slots) text += "Slot " + slot + "\n";
    text += "}\n";
  }
  for (const CBox& node : shape.nodes) text += "Object " + node.name + "\n{\n" + BoxBody(node) + "}\n";
  for (size_t k = 0; k < shape.patches.size(); ++k) {
    CPatchLists lists;
    AddPatchShape(shape.patches[k], int(k) + 1, lists);
    text += "Object " + shape.patches[k].name + "\n{\n" + lists.Text() + "}\n";
  }
  return text + "}\n";
}

// The numbers must run to the end of the line: a word too many fails like one too few. On failure,
// out may already hold the first values.
bool ParseFloats(const std::vector<std::string>& words, size_t from, float* out, size_t count) {
  if (words.size() != from + count) return false;
  for (size_t i = 0; i < count; ++i) {
    char* end = nullptr;
    out[i] = std::strtof(words[from + i].c_str(), &end);
    // Refuses a word with no number at its start and one with something behind it, such as "1.5m".
    if (end == words[from + i].c_str() || *end != 0) return false;
  }
  return true;
}

// One line of the description into shapes; false with the reason in why.
bool ReadMeshLine(const std::vector<std::string>& words, const std::string& line,
                  std::vector<CMeshShape>& shapes, std::string& why) {
  if (words[0] == "mesh") {
    float size[3];
    // The texture is cut off before parsing, as ParseFloats accepts nothing after the numbers: the
    // five words left are the two before the sizes plus the three sizes.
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
  if (words[0] == "skinned") {
    CMeshShape shape;
    shape.skinned = true;
    if (words.size() != 5) {
      why = "skinned wants: skinned NAME TEXTURE FRAMES WALKFIRST";
      return false;
    }
    // The name goes into both places: the skin uses its own, and BuildDemoMeshes names the
    // finished mesh and its errors by the root.
    shape.root.name = shape.skin.name = words[1];
    shape.skin.texture = words[2];
    shape.skin.frames = std::atoi(words[3].c_str());
    shape.skin.walkFirst = std::atoi(words[4].c_str());
    shapes.push_back(shape);
    return true;
  }
  // All keywords below add to the last mesh read, so the order of lines decides which mesh a part
  // belongs to.
  if (shapes.empty()) {
    why = "a " + words[0] + " line before the first mesh";
    return false;
  }
  if (words[0] == "bone") {
    float v[7];
    // The word count is tested first, so that a short line does not read past its words; the same
    // holds for the kind of a patch.
    const bool jointKnown = words.size() > 3 && (words[3] == "top" || words[3] == "bottom" || words[3] == "none");
    if (!shapes.back().skinned || words.size() != 11 || !jointKnown || !ParseFloats(words, 4, v, 7)) {
      why = "bone wants, in a skinned mesh: bone NAME PARENT|- top|bottom|none X Y Z LENGTH WIDTH HEIGHT SWING";
      return false;
    }
    CSkinBone bone;
    bone.box = CBox{words[1], v[0], v[1], v[2], v[3], v[4], v[5]};
    // A "-" stands for no parent and is stored as an empty name.
    bone.parent = words[2] == "-" ? "" : words[2];
    bone.joint = words[3] == "top" ? SkinJoint::kTop : words[3] == "bottom" ? SkinJoint::kBottom : SkinJoint::kNone;
    bone.swing = v[6];
    shapes.back().skin.bones.push_back(bone);
    return true;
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
  if (words[0] == "patch") {
    float v[4];
    static const std::map<std::string, PatchKind> kinds = {
        {"dome", PatchKind::kDome}, {"cap", PatchKind::kCap}, {"ball", PatchKind::kBall}};
    const auto kind = words.size() > 2 ? kinds.find(words[2]) : kinds.end();
    // Eight words less the last leave seven, the three before the numbers and X, Y, Z and RADIUS.
    if (words.size() != 8 || kind == kinds.end() || !ParseFloats({words.begin(), words.end() - 1}, 3, v, 4)) {
      why = "patch wants: patch NAME dome|cap|ball X Y Z RADIUS TEXTURE|BONE";
      return false;
    }
    CPatchShape patch;
    patch.name = words[1];
    patch.kind = kind->second;
    patch.x = v[0], patch.y = v[1], patch.z = v[2], patch.radius = v[3];
    CMeshShape& shape = shapes.back();
    // The last word means a bone in a skinned mesh and a texture in a box mesh, where each patch
    // has a material of its own.
    if (shape.skinned) {
      patch.bone = words[7];
      shape.skin.patches.push_back(patch);
    } else {
      patch.texture = words[7];
      shape.patches.push_back(patch);
    }
    return true;
  }
  if (words[0] == "slot") {
    // The slot's text is kept as one piece, inner spaces included, because MeshText writes it back
    // as it is; only blanks and carriage returns at its end go.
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
  // All lines are read before any text is made, so parts may follow their mesh at any distance. A
  // line that fails leaves meshes untouched.
  if (!ReadLines(description, read, error)) return false;
  meshes.clear();
  for (const CMeshShape& shape : shapes) {
    std::string text = shape.skinned ? "" : MeshText(shape), why;
    // MeshText cannot fail, but the skinned form can, and then meshes holds only those finished
    // before it.
    if (shape.skinned && !SkinnedMeshText(shape.skin, text, why)) {
      error = "skinned mesh " + shape.root.name + ": " + why;
      return false;
    }
    meshes.push_back(DemoMesh{shape.root.name, text});
  }
  return true;
}

}  // namespace demo_data
