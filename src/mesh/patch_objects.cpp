/*
 * Turns an object's patch faces into ordinary triangles and hands these to the part builders. For
 * an unskinned mesh BuildPatchObject does all of it; for a skinned one it only parks the data in
 * the node, and BuildKeptPatchObjects builds from it later. Both paths register patches, run
 * TessellatePatches and copy the shared output through TakeOutput before Finish empties it. Each
 * build holds one mutex while it works on the process-wide lists and tables.
 */
#include "mesh/patch_objects.h"

#include <cmath>
#include <mutex>

#include "mesh/mesh_geometry.h"
#include "mesh/mesh_object.h"
#include "mesh/object_block.h"
#include "mesh/object_triangles.h"
#include "mesh/patch_pass.h"
#include "mesh/patch_tables.h"
#include "platform/diagnostics.h"

namespace {

constexpr const char* kIndexOutside = "a patch face names a point outside its object's tables";
constexpr const char* kNotANumber = "a patch control point is no finite number";

bool Inside(i32 index, i32 size) { return index >= 0 && index < size; }

// The patch's points in the order AddQuadPatch and AddTriPatch take them, with the position index
// each corner (0 .. c - 1) and handle (c .. 3c - 1) came from.
struct CPointBuffer {
  CMeshVec3 points[kQuadPatchBufferPoints];
  i32 positionIndices[12] = {};
  i32 corners = 0;
};

// With c corners the slots hold c corner positions, c corner texture coordinates, 2c handle
// positions and 2c handle texture coordinates. For a quad these are 0..3, 4..7, 8..15 and 16..23.
// AddPatch reads the same layout, so the two must change together.
const char* MakePointBuffer(const CPatchFace& face, const CMeshNode& node, CPointBuffer& buffer) {
  // A corner count other than 3 is treated as 4.
  const i32 c = face.cornerCount == 3 ? 3 : 4;
  buffer.corners = c;
  const CMeshKeyArray& positions = node.patchPositions;
  const CMeshTexCoordArray& texcoords = node.patchTexCoords;
  const auto take = [&](i32 positionIndex, i32 texcoordIndex, i32 positionSlot, i32 texcoordSlot) -> const char* {
    if (!Inside(positionIndex, positions.GetSize()) || !Inside(texcoordIndex, texcoords.GetSize()))
      return kIndexOutside;
    const CMeshVec3& p = positions[positionIndex];
    const CMeshVec2& t = texcoords[texcoordIndex];
    // A point that is not finite matches nothing in the point tables, so it is refused before it
    // can reach them.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(t.x) ||
        !std::isfinite(t.y))
      return kNotANumber;
    buffer.points[positionSlot] = p;
    buffer.points[texcoordSlot] = {t.x, t.y, 0.0f};
    return nullptr;
  };
  for (i32 k = 0; k < c; ++k) {
    if (const char* why = take(face.cornerPositions[k], face.cornerTexcoords[k], k, c + k)) return why;
    buffer.positionIndices[k] = face.cornerPositions[k];
  }
  for (i32 k = 0; k < 2 * c; ++k) {
    if (const char* why = take(face.handlePositions[k], face.handleTexcoords[k], 2 * c + k, 4 * c + k)) return why;
    buffer.positionIndices[c + k] = face.handlePositions[k];
  }
  return nullptr;
}

void RegisterPatch(const CPatchFace& face, const CPointBuffer& buffer) {
  if (buffer.corners == 3)
    AddTriPatch(buffer.points, u32(face.material), u32(face.flags));
  else
    AddQuadPatch(buffer.points, u32(face.material), u32(face.flags));
}

// The registered patches' output as the tables of a build; PatchPositions, PatchUVs and
// PatchNormals stand for the object's positions, texture coordinates and normals.
void TakeOutput(CObjectTables& tables) {
  // Copied in index order into tables that start empty, so the triangles' indices stay valid as
  // they are.
  for (const CMeshVec3& p : PatchPositions) tables.positions.Add(p);
  for (const CMeshVec2& t : PatchUVs) tables.texcoords.Add(t);
  for (const CMeshVec3& n : PatchNormals) tables.normals.Add(n);
  for (const CPatchTriangle& triangle : PatchTriangles) {
    CMeshFace face;
    for (i32 c = 0; c < 3; ++c) {
      face.position[c] = triangle.position[c];
      face.texcoord[c] = triangle.texcoord[c];
      face.normal[c] = triangle.normal[c];
    }
    face.material = i32(triangle.material);
    face.flags = i32(triangle.flags);
    tables.faces.Add(face);
  }
}

// The texts spell out kMaxPatchTriangles and kMaxPatchPositions in digits and have to follow them
// when they change.
const char* PassFailure(CPatchPassResult result) {
  switch (result) {
    case CPatchPassResult::kDone:
      return nullptr;
    case CPatchPassResult::kTooManyTriangles:
      return "the patches make more than 30000 triangles";
    case CPatchPassResult::kTooManyPositions:
      return "the patches make more than 65535 positions";
  }
  return nullptr;
}

// Passes why through so that a caller can clean up and return in one statement. The registered
// patches stay in their lists until the next build calls ReleasePatches.
const char* Finish(CMeshNode& node, const char* why) {
  node.ClearPatchData();
  ClearPatchTables();
  return why;
}

// For every position of the root, the (weight, bone) pairs the bone nodes' lists give it, bones
// in list order and each bone's entries in order.
void GatherControlWeights(const CMeshNode& root, CMeshTable<CBoneWeightList>& byPosition) {
  byPosition.SetSize(root.patchPositions.GetSize());
  // Starts behind the root, so weight lists on the root itself are not read.
  for (CMeshNode* bone = root.next; bone; bone = bone->next) {
    // Lists of unequal length are read up to the end of the shorter one.
    const i32 count = bone->weightIndices.GetSize() < bone->weights.GetSize() ? bone->weightIndices.GetSize()
                                                                               : bone->weights.GetSize();
    for (i32 e = 0; e < count; ++e) {
      const u32 index = bone->weightIndices[e];
      if (index < u32(byPosition.GetSize())) byPosition[i32(index)].Add(CBoneWeight{bone->weights[e], bone});
    }
  }
}

// Corners and handles have the same numbers in positionIndices as in the patch's weights, so k
// serves both. A patch without a weighted control point gets no weights and no bones. byPosition
// must cover the indices in the buffer, which holds only for the root.
template <class Patch>
void GiveControlWeights(Patch& patch, const CPointBuffer& buffer, const CMeshTable<CBoneWeightList>& byPosition) {
  bool weighted = false;
  for (i32 k = 0; k < 3 * buffer.corners; ++k) weighted = weighted || !byPosition[buffer.positionIndices[k]].IsEmpty();
  if (!weighted) return;
  for (i32 k = 0; k < 3 * buffer.corners; ++k)
    for (const CBoneWeight& entry : byPosition[buffer.positionIndices[k]]) patch.weights[k].Add(entry);
  patch.CollectBones();
}

// The bones' weight lists name the tessellated positions whose weights are above 0.
void RenameBoneWeights(CMeshObject& mesh) {
  // The old lists name control points, whose numbers mean nothing after tessellation. They can be
  // emptied here because GatherControlWeights has already copied the weights.
  for (CMeshNode* node = &mesh.rootNode; node; node = node->next) {
    node->weightIndices.RemoveAll();
    node->weights.RemoveAll();
  }
  for (i32 p = 0; p < PatchPositions.GetSize(); ++p) {
    for (const CBoneWeight& entry : PatchVertexWeights[p]) {
      // Written as a negation so that a NaN weight is dropped along with 0 and negative ones.
      if (!(entry.weight > 0.0f)) continue;
      entry.bone->weightIndices.Add(u32(p));
      entry.bone->weights.Add(entry.weight);
    }
  }
}

}  // namespace

namespace {

// The patch lists and output tables are one set for the process, and meshes load on the logic
// thread (objects made in play) and the main thread (the interface's meshes) alike: one patch
// object is built at a time.
std::mutex& PatchTablesMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

const char* BuildPatchObject(CMeshParse& parse, CMeshNode& node, CObjectTables& tables) {
  std::lock_guard<std::mutex> hold(PatchTablesMutex());
  CMeshObject& mesh = parse.mesh;
  node.ClearPatchData();
  for (const CMeshVec3& p : tables.positions) node.patchPositions.Add(p);
  for (const CMeshVec2& t : tables.texcoords) node.patchTexCoords.Add(t);
  for (const CPatchFace& face : tables.patchFaces) node.patchFaces.Add(face);
  node.closingCount = mesh.closingLevelCount;
  // The node keeps its patch data for BuildKeptPatchObjects, and the shared tables are not
  // touched.
  if (mesh.IsSkinned()) return nullptr;
  ClearPatchTables();
  // The lists may still hold the patches of the previous build, which would otherwise be
  // tessellated into this object.
  ReleasePatches();
  for (const CPatchFace& face : node.patchFaces) {
    CPointBuffer buffer;
    if (const char* why = MakePointBuffer(face, node, buffer)) return Finish(node, why);
    RegisterPatch(face, buffer);
  }
  if (const char* why = PassFailure(TessellatePatches(PatchSubdivisionLevel))) return Finish(node, why);
  CObjectTables output;
  TakeOutput(output);
  // Nothing below needs the shared tables or the node's patch data any more: output holds its own
  // copies.
  Finish(node, nullptr);
  if (!BuildMaterialParts(parse, node, output)) return "a patch object's part has more than 65535 vertices";
  return nullptr;
}

// Takes the mutex itself. The mutex is not recursive, so a caller that already holds it would
// deadlock.
const char* BuildSkinnedPatchObject(CMeshObject& mesh, CMeshNode& node, i32 level) {
  std::lock_guard<std::mutex> hold(PatchTablesMutex());
  ClearPatchTables();
  ReleasePatches();
  const bool isRoot = &node == &mesh.rootNode;
  CMeshTable<CBoneWeightList> byPosition;
  // Gathered before the build, because RenameBoneWeights later overwrites the lists this reads.
  if (isRoot) GatherControlWeights(node, byPosition);
  for (const CPatchFace& face : node.patchFaces) {
    CPointBuffer buffer;
    if (const char* why = MakePointBuffer(face, node, buffer)) return Finish(node, why);
    RegisterPatch(face, buffer);
    // For a node other than the root byPosition is empty, and looking up a control point in it
    // would run outside the table.
    if (!isRoot) continue;
    // RegisterPatch has just appended this patch, so it is the last one in the list for its corner
    // count.
    if (buffer.corners == 3)
      GiveControlWeights(*TriPatchList[TriPatchList.GetSize() - 1], buffer, byPosition);
    else
      GiveControlWeights(*QuadPatchList[QuadPatchList.GetSize() - 1], buffer, byPosition);
  }
  if (const char* why = PassFailure(TessellatePatches(level))) return Finish(node, why);
  CObjectTables output;
  TakeOutput(output);
  if (!BuildSkinnedFaces(mesh, node, output))
    return Finish(node, "a skinned patch object has more than 65535 vertices");
  // Has to come before Finish, which empties the positions and weights it reads.
  if (isRoot) RenameBoneWeights(mesh);
  return Finish(node, nullptr);
}

const char* BuildKeptPatchObjects(CMeshObject& mesh, i32 level) {
  bool built = false;
  for (CMeshNode* node = &mesh.rootNode; node; node = node->next) {
    if (node->patchFaces.IsEmpty()) continue;
    if (built) {
      platform::ReportProblem("Mesh %s: the further patch object %s is left out; a skinned mesh draws one",
                              mesh.name.Text(), node->name.Text());
      node->ClearPatchData();
      continue;
    }
    // Set before the build: a failure ends the loop, so no second object is tried in its place.
    built = true;
    if (const char* why = BuildSkinnedPatchObject(mesh, *node, level)) return why;
  }
  return nullptr;
}
