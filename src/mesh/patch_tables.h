// Curved patches of a mesh object block: the four- and three-sided patch records built from
// their point buffers, the list of registered patches and the shared output tables that one
// tessellation pass fills with de-duplicated positions, texture points, normals, triangles and
// per-position triangle corners and bone weights.
//
// One set of tables serves the whole program. Meshes are parsed on the main thread and on the
// logic thread, but always under the frame semaphore, so one builder at a time uses them, from
// its first ClearPatchTables to its last read; they carry no lock of their own.
#pragma once

#include "core/base_objects.h"
#include "core/ref_ptr_array.h"
#include "mesh/mesh_object_records.h"

class CMeshNode;

// A patch that is never subdivided: flat at every level.
inline constexpr u32 kPatchNeverSubdivided = 0x2000;
// A patch left out of the flat tessellation of level 0.
inline constexpr u32 kPatchLeftOutWhenFlat = 0x4000;

// The bone is compared by identity only.
struct CBoneWeight {
  float weight = 0;
  CMeshNode* bone = nullptr;
};
using CBoneWeightList = CMeshTable<CBoneWeight>;

// The weight of bone in list: the first entry naming it counts, 0 when none does.
float WeightOfBone(const CBoneWeightList& list, const CMeshNode* bone);

// Appends to bones every entry of lists[0 .. count - 1], in order, whose bone it lacks.
void CollectPatchBones(const CBoneWeightList* lists, i32 count, CBoneWeightList& bones);

struct CPatchTriangle {
  i32 position[3] = {};
  i32 texcoord[3] = {};
  i32 normal[3] = {};
  u32 material = 0;
  CMeshVec3 faceNormal;
  u32 flags = 0;  // the patch's whole flags word
};
static_assert(sizeof(CPatchTriangle) == 56);

struct CTriangleRef {
  u32 triangle = 0;
  u32 corner = 0;
};

using CPatchIndexList = CMeshTable<i32>;

// A bicubic patch. Points 0..3 are the corners, 4..11 two handles per edge (edge 0-1 first, the
// handle at the edge's first corner first), 12..15 the interior points next to corners 0..3.
// Weight list k belongs to point k.
class CQuadPatch : public CObjectBase {
 public:
  static constexpr i32 kCorners = 4;
  static constexpr i32 kPoints = 16;

  // n segments per edge: (n + 1)² points and 2n² triangles, or two flat triangles (none at n = 0
  // with kPatchLeftOutWhenFlat) into the shared tables.
  void Tessellate(i32 n);
  void Evaluate(float u, float v, CPatchIndexList& positionIndices, CPatchIndexList& texcoordIndices);
  void MakeInteriorWeights(i32 k);
  // The bones the corner and handle lists name, each first met entry once.
  void CollectBones();

  CMeshVec3 points[kPoints];
  CBoneWeightList weights[kPoints];
  CBoneWeightList bones;
  CMeshVec3 texturePoints[kPoints];
  u32 material = 0;
  u32 flags = 0;
};

// A cubic triangle evaluated as a quartic Bézier triangle. Points 0..2 are the corners, 3..8 the
// handles, 9..11 the interior points, 12..20 the inner points of the quartic edges 0-1, 1-2 and
// 2-0 (three each, from the edge's first corner on). Weight list k belongs to point k.
class CTriPatch : public CObjectBase {
 public:
  static constexpr i32 kCorners = 3;
  static constexpr i32 kPoints = 21;

  // n segments per edge: (n + 1)(n + 2) / 2 points and n² triangles, or one flat triangle.
  void Tessellate(i32 n);
  // Barycentric weights: c of corner 0, a of corner 1, b of corner 2.
  void Evaluate(float a, float b, float c, CPatchIndexList& positionIndices, CPatchIndexList& texcoordIndices);
  void MakeInteriorWeights(i32 k);
  void ElevateEdge(i32 edge);
  void ElevateEdgeWeights(i32 edge);
  void CollectBones();

  CMeshVec3 points[kPoints];
  CMeshVec3 texturePoints[kPoints];
  CBoneWeightList weights[kPoints];
  CBoneWeightList bones;
  u32 material = 0;
  u32 flags = 0;
};

// A table of points that answers "the first entry within 0.001 on every axis" through a grid of
// cells a little over 0.001 wide, so that every match lies in the point's cell or a neighbour.
// A point with a coordinate that is not finite matches nothing and stays out of the grid.
template <class Point>
class CPatchPointTable {
 public:
  i32 GetSize() const { return points.GetSize(); }
  const Point& operator[](i32 index) const { return points[index]; }
  const Point* begin() const { return points.begin(); }
  const Point* end() const { return points.end(); }
  // The count becomes 0; the storage stays.
  void Empty();
  i32 Add(const Point& point);
  // The lowest index of an entry within 0.001 of point on every axis, else -1.
  i32 Find(const Point& point) const;
  i32 AddOrFind(const Point& point);

 private:
  void Rehash(i32 bucketCount);

  CMeshTable<Point> points;
  CGrowArray<i32> buckets;  // first point of each bucket's chain, -1 for none
  CGrowArray<i32> chain;    // the next point of the same bucket, per point
};

using CPatchPoints3 = CPatchPointTable<CMeshVec3>;
using CPatchPoints2 = CPatchPointTable<CMeshVec2>;

// The first entry of table within 0.001 of the point on every axis (a strict test; a NaN never
// matches), else -1.
i32 FindPoint3(float x, float y, float z, const CPatchPoints3& table);
i32 FindPoint2(float x, float y, const CPatchPoints2& table);

extern CRefPtrArray<CQuadPatch> QuadPatchList;
extern CRefPtrArray<CTriPatch> TriPatchList;
extern CPatchPoints3 PatchPositions;
extern CPatchPoints2 PatchUVs;
extern CPatchPoints3 PatchNormals;
extern CMeshTable<CPatchTriangle> PatchTriangles;
extern CMeshTable<CMeshTable<CTriangleRef>> PatchVertexTriangles;
extern CMeshTable<CBoneWeightList> PatchVertexWeights;
// The level the object parser tessellates at: the parse's level argument while a mesh's objects
// are parsed, -1 otherwise.
extern i32 PatchSubdivisionLevel;

// The four-sided buffer: corner positions 0..3, corner texture points (u, v, 0) 4..7, handle
// positions 8..15, handle texture points 16..23. The three-sided one: 0..2, 3..5, 6..11, 12..17.
inline constexpr i32 kQuadPatchBufferPoints = 24;
inline constexpr i32 kTriPatchBufferPoints = 18;

// The automatic interior rule: interior point k = (first handle - corner) + second handle, with
// corner, first and second handle of corner k in rule[k].
inline constexpr i32 kQuadInteriorRule[4][3] = {{0, 4, 11}, {1, 5, 6}, {2, 7, 8}, {3, 9, 10}};
inline constexpr i32 kTriInteriorRule[3][3] = {{0, 3, 8}, {1, 4, 5}, {2, 7, 6}};
void SetInteriorPoints(CMeshVec3* net, const i32 (*rule)[3], i32 corners, i32 firstInterior);

// Register a patch made from its point buffer; the list holds its only reference.
void AddQuadPatch(const CMeshVec3* buffer, u32 material, u32 flags);
void AddTriPatch(const CMeshVec3* buffer, u32 material, u32 flags);
// Releases every registered patch; the lists keep their storage.
void ReleasePatches();
// Destroys the per-position lists and empties the output tables, keeping their storage.
void ClearPatchTables();

// What the tessellators share.
// One point of a patch: the net points that make it and the weight of each there.
struct CPatchTerms {
  i32 count = 0;
  i32 point[CQuadPatch::kPoints] = {};
  float weight[CQuadPatch::kPoints] = {};
};
// The position and texture point the terms give of the two nets, each added or found, their
// indices appended to the lists; the position's weight list becomes every bone of bones with its
// weight blended from the control points' lists (a list that lacks the bone counts 0).
void EvaluatePatchPoint(const CPatchTerms& terms, const CMeshVec3* points, const CMeshVec3* texturePoints,
                        const CBoneWeightList* weights, const CBoneWeightList& bones, CPatchIndexList& positionIndices,
                        CPatchIndexList& texcoordIndices);
// The triangle over list places a, b and c of the two lists, with every corner's reference.
void AppendListedTriangle(const CPatchIndexList& positionIndices, const CPatchIndexList& texcoordIndices, i32 a,
                          i32 b, i32 c, u32 material, u32 flags);
// A corner of a flat patch, added or found, with a copy of its own weight list; the index.
i32 AddFlatCorner(const CMeshVec3& position, const CBoneWeightList& weights);
i32 AddOrFindPatchUV(const CMeshVec3& texturePoint);
// out: every bone of bones with the mean of its weights in lists[0], lists[1] and lists[2] of
// weights, added in that order.
void SetMeanWeights(CBoneWeightList& out, const CBoneWeightList* weights, const i32 lists[3],
                    const CBoneWeightList& bones);
