/*
 * Parses nested object blocks into the mesh's flat node list. ParseObjectAt walks one block and
 * hands each line to ParseObjectLine, which sets node values, recurses for a child or gathers
 * geometry in tables that belong to that block. At the closing brace the tables become triangles.
 * Nesting survives only as counts: a finished block adds one to the mesh's closing-level count,
 * and the next appended node moves that count into its flags.
 */
#include "mesh/object_block.h"

#include "mesh/footprint_boxes.h"
#include "mesh/mesh_animation.h"
#include "mesh/mesh_geometry.h"
#include "mesh/mesh_lights.h"
#include "mesh/mesh_number.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_slots.h"
#include "mesh/mesh_text.h"
#include "mesh/object_triangles.h"

namespace {

// Deep nesting must not exhaust the stack.
constexpr i32 kMaxObjectDepth = 200;

bool SkipBonesList(CMeshTextReader& reader) {
  if (!reader.NextIs("{")) return reader.Fail("\"{\" expected");
  // The first line that is no "Bone" line ends the loop and stays current for the brace test
  // below.
  while (reader.Next(), reader.Starts("Bone")) {
  }
  if (!reader.Is("}")) return reader.Fail("\"}\" expected");
  return true;
}

// Zero leaves the flag as it was; it does not clear it.
void SetFlagWhenNonZero(CMeshTextReader& reader, i32 offset, CMeshNode& node, u32 flag) {
  i32 value = 0;
  ReadMeshInt(reader.ValueAt(offset), value);
  if (value != 0) node.flags |= flag;
}

bool ParseObjectAt(CMeshParse& parse, CMeshTextReader& reader, CMeshNode& node, i32 depth);

bool ParseChild(CMeshParse& parse, CMeshTextReader& reader, i32 depth) {
  // The root is depth 0, so blocks down to depth 200 are read and a child of that one is refused.
  if (depth >= kMaxObjectDepth) return reader.Fail("objects nested too deeply");
  u32& levelCounter = parse.mesh.closingLevelCount;
  // The count shares the flags word with other bits, so a value above the mask would spill into
  // them.
  if (levelCounter > kNodeClosesMask) return reader.Fail("too many levels closed");
  CMeshNode* child = parse.Append();
  // For two children A and B of the root, A gets a count of 0. Finishing A raises the counter to
  // 1, so B closes A's level before opening its own.
  child->flags = kNodeOpensLevel | levelCounter;
  levelCounter = 0;
  return ParseObjectAt(parse, reader, *child, depth + 1);
}

bool ParseObjectLine(CMeshParse& parse, CMeshTextReader& reader, CMeshNode& node,
                     CObjectTables& tables, i32 depth) {
  CMeshObject& mesh = parse.mesh;
  if (reader.Starts("Position")) {
    float v[3] = {};
    ScanMeshFloats(reader.ValueAt(9), v, 3);
    // The y axis is mirrored: "1 2 3" becomes (1, -2, 3).
    node.position = {v[0], -v[1], v[2]};
    return true;
  }
  if (reader.Starts("Barrel")) {
    float angle = 0;
    ReadMeshFloat(reader.ValueAt(7), angle);
    // Radians become steps of 256 to a turn, cut towards zero. An angle of -1.5708 gives -64,
    // stored as 192; 0.02 gives 0 and sets no flag.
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
  // Accepted without effect, so the line does not end in the unknown keyword failure.
  if (reader.Starts("Screw")) return true;
  if (reader.Starts("VertexList")) return ParseVertexList(reader, tables.positions);
  if (reader.Starts("Lights")) return ParseMeshLights(mesh, reader);
  if (reader.Starts("UVVertexList")) return ParseUVVertexList(reader, tables.texcoords);
  if (reader.Starts("NormalList")) return ParseNormalList(reader, tables.normals);
  if (reader.Starts("FaceList")) return ParseFaceList(reader, tables.faces);
  if (reader.Starts("PatchFaceList")) return ParsePatchFaceList(reader, tables.patchFaces);
  if (reader.Starts("Boxes"))
    return ReadFootprintBoxes(mesh, reader) || reader.Fail("malformed \"Boxes\" block");
  if (reader.Starts("Slots")) return ParseMeshSlots(mesh, reader, node);
  if (reader.Starts("Object")) return ParseChild(parse, reader, depth);
  if (reader.Starts("Animation")) return ParseAnimationBlock(mesh, reader, node);
  if (reader.Starts("WeightsList")) return ParseWeightsList(reader, node, mesh.rootNode);
  if (reader.Starts("BonesList")) return SkipBonesList(reader);
  return reader.Fail("unknown keyword");
}

bool ParseObjectAt(CMeshParse& parse, CMeshTextReader& reader, CMeshNode& node, i32 depth) {
  CObjectTables tables;
  if (reader.Starts("Object")) {
    node.name.Assign(reader.ValueAt(7));
    if (!reader.NextIs("{")) return reader.Fail("\"{\" expected");
    // At the end of the data the line is empty and fails as an unknown keyword, which ends this
    // loop.
    while (reader.Next(), !reader.Is("}")) {
      if (!ParseObjectLine(parse, reader, node, tables, depth)) return false;
    }
  }
  // Tested again because the triangle build may append nodes that put this count into their flags.
  if (parse.mesh.closingLevelCount > kNodeClosesMask) return reader.Fail("too many levels closed");
  if (const char* why = BuildObjectTriangles(parse, node, tables)) return reader.Fail(why);
  // Raised only after the build, so that material parts appended there still lie inside this
  // block's level.
  ++parse.mesh.closingLevelCount;
  return true;
}

}  // namespace

// Begins at the end of the existing list, so appending works on a mesh that already has more nodes
// than its root.
CMeshParse::CMeshParse(CMeshObject& mesh) : mesh(mesh), last(&mesh.rootNode) {
  while (last->next) last = last->next;
}

CMeshNode* CMeshParse::Append() {
  last = last->AppendNode();
  return last;
}

bool ParseMeshObject(CMeshParse& parse, CMeshTextReader& reader, CMeshNode& node) {
  return ParseObjectAt(parse, reader, node, 0);
}
