#include "mesh/object_block.h"

#include "mesh/mesh.h"
#include "mesh/mesh_animation.h"
#include "mesh/mesh_lights.h"
#include "mesh/mesh_number.h"
#include "mesh/mesh_slots.h"
#include "mesh/object_triangles.h"

namespace {

// Deep nesting must not exhaust the stack.
constexpr i32 kMaxObjectDepth = 200;

bool SkipBonesList(CMeshTextReader& reader) {
  if (!reader.NextIs("{")) return reader.Fail("\"{\" expected");
  while (reader.Next(), reader.Starts("Bone")) {
  }
  if (!reader.Is("}")) return reader.Fail("\"}\" expected");
  return true;
}

// Collision boxes are read by their own reader once it is wired in; until then the block is
// passed over to its closing line.
bool SkipBoxes(CMeshTextReader& reader) {
  if (!reader.NextIs("{")) return reader.Fail("\"{\" expected");
  while (!reader.Is("}")) {
    reader.Next();
    if (*reader.Line() == 0) return reader.Fail("\"}\" expected");
  }
  return true;
}

void SetFlagWhenNonZero(CMeshTextReader& reader, i32 offset, CMeshNode& node, u32 flag) {
  i32 value = 0;
  ReadMeshInt(reader.ValueAt(offset), value);
  if (value != 0) node.flags |= flag;
}

bool ParseObjectAt(CMesh& mesh, CParsedMesh& parsed, CMeshTextReader& reader, CMeshNode& node,
                   i32 depth);

bool ParseChild(CMesh& mesh, CParsedMesh& parsed, CMeshTextReader& reader, i32 depth) {
  if (depth >= kMaxObjectDepth) return reader.Fail("objects nested too deeply");
  if (parsed.levelCounter > kNodeClosingMask) return reader.Fail("too many levels closed");
  CMeshNode* child = parsed.Append();
  child->flags = kNodeOpensLevel | parsed.levelCounter;
  parsed.levelCounter = 0;
  return ParseObjectAt(mesh, parsed, reader, *child, depth + 1);
}

bool ParseObjectLine(CMesh& mesh, CParsedMesh& parsed, CMeshTextReader& reader, CMeshNode& node,
                     CObjectTables& tables, i32 depth) {
  if (reader.Starts("Position")) {
    float v[3] = {};
    ScanMeshFloats(reader.ValueAt(9), v, 3);
    node.position = {v[0], -v[1], v[2]};
    return true;
  }
  if (reader.Starts("Barrel")) {
    float angle = 0;
    ReadMeshFloat(reader.ValueAt(7), angle);
    const i32 turned = i32(double(angle) * 128.0 / 3.14159);
    if (turned != 0) {
      node.flags |= kNodeBarrel;
      node.barrelAngle = u8(turned);
    }
    return true;
  }
  if (reader.Starts("ViewerFaced")) {
    SetFlagWhenNonZero(reader, 12, node, kNodeViewerFaced);
    return true;
  }
  if (reader.Starts("Rotor")) {
    SetFlagWhenNonZero(reader, 6, node, kNodeRotor);
    return true;
  }
  if (reader.Starts("Screw")) return true;
  if (reader.Starts("VertexList")) return ParseVertexList(reader, tables.positions);
  if (reader.Starts("Lights")) return ParseMeshLights(mesh, reader);
  if (reader.Starts("UVVertexList")) return ParseUVVertexList(reader, tables.texcoords);
  if (reader.Starts("NormalList")) return ParseNormalList(reader, tables.normals);
  if (reader.Starts("FaceList")) return ParseFaceList(reader, tables.faces);
  if (reader.Starts("PatchFaceList")) return ParsePatchFaceList(reader, tables.patchFaces);
  if (reader.Starts("Boxes")) return SkipBoxes(reader);
  if (reader.Starts("Slots")) return ParseMeshSlots(mesh, reader, node);
  if (reader.Starts("Object")) return ParseChild(mesh, parsed, reader, depth);
  if (reader.Starts("Animation")) return ParseAnimationBlock(mesh, reader, node);
  if (reader.Starts("WeightsList")) return ParseWeightsList(reader, node, parsed.root);
  if (reader.Starts("BonesList")) return SkipBonesList(reader);
  return reader.Fail("unknown keyword");
}

bool ParseObjectAt(CMesh& mesh, CParsedMesh& parsed, CMeshTextReader& reader, CMeshNode& node,
                   i32 depth) {
  CObjectTables tables;
  if (reader.Starts("Object")) {
    node.name.Assign(reader.ValueAt(7));
    if (!reader.NextIs("{")) return reader.Fail("\"{\" expected");
    while (reader.Next(), !reader.Is("}")) {
      if (!ParseObjectLine(mesh, parsed, reader, node, tables, depth)) return false;
    }
  }
  if (parsed.levelCounter > kNodeClosingMask) return reader.Fail("too many levels closed");
  if (!BuildObjectTriangles(parsed, node, tables)) return reader.Fail("face index outside its tables or more than 65535 vertices");
  ++parsed.levelCounter;
  return true;
}

}  // namespace

CMeshNode::~CMeshNode() {
  // Iterative, so a long list cannot exhaust the stack.
  CMeshNode* rest = next;
  while (rest) {
    CMeshNode* after = rest->next;
    rest->next = nullptr;
    delete rest;
    rest = after;
  }
}

CMeshNode* CParsedMesh::Append() {
  last->next = new CMeshNode;
  last = last->next;
  return last;
}

bool ParseMeshObject(CMesh& mesh, CParsedMesh& parsed, CMeshTextReader& reader, CMeshNode& node) {
  return ParseObjectAt(mesh, parsed, reader, node, 0);
}
