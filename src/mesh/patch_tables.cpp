// The registered patches, the shared output tables and their point grids.
#include "mesh/patch_tables.h"

#include <cmath>
#include <utility>

CRefPtrArray<CQuadPatch> QuadPatchList;
CRefPtrArray<CTriPatch> TriPatchList;
CPatchPoints3 PatchPositions;
CPatchPoints2 PatchUVs;
CPatchPoints3 PatchNormals;
CMeshTable<CPatchTriangle> PatchTriangles;
// Indexed by position: the triangle corners that use it, from which SmoothVertexNormal gathers and
// writes back normals.
CMeshTable<CMeshTable<CTriangleRef>> PatchVertexTriangles;
CMeshTable<CBoneWeightList> PatchVertexWeights;
// The level BuildPatchObject tessellates at; 0 gives flat patches.
i32 PatchSubdivisionLevel = 0;

namespace {

constexpr float kSamePoint = 0.001f;
constexpr i32 kFirstBucketCount = 256;
// A coordinate times this is exact in double (24 + 10 bits), and two coordinates less than
// 0.001 apart land at most one cell apart: the cells are 1/999 wide.
constexpr double kCellsPerUnit = 999.0;
// Keeps the cell number well inside i64, where converting a larger double would be undefined, and
// leaves room for the steps of one cell in Find.
constexpr double kFarthestCell = 1.0e15;

i32 Dimensions(const CMeshVec3*) { return 3; }
i32 Dimensions(const CMeshVec2*) { return 2; }
float Coordinate(const CMeshVec3& p, i32 axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
float Coordinate(const CMeshVec2& p, i32 axis) { return axis == 0 ? p.x : p.y; }

template <class Point>
bool IsFinitePoint(const Point& p) {
  for (i32 axis = 0; axis < Dimensions(&p); ++axis)
    if (!std::isfinite(Coordinate(p, axis))) return false;
  return true;
}

// Compares each axis on its own, strictly below the tolerance. Sameness does not carry over: with
// x = 0, 0.0008 and 0.0016 added in turn, the second merges into the first, but the third is
// compared with 0 and becomes a new point.
template <class Point>
bool IsSamePoint(const Point& a, const Point& b) {
  for (i32 axis = 0; axis < Dimensions(&a); ++axis)
    if (!(std::fabs(Coordinate(a, axis) - Coordinate(b, axis)) < kSamePoint)) return false;
  return true;
}

// Clamped cells of far points share their cell, which the exact test then sorts out.
i64 GridCellOf(float coordinate) {
  // For example 0.5 lies in cell 499 and 0.5009 in cell 500: the same point by the tolerance, but
  // in neighbouring cells.
  double cell = std::floor(double(coordinate) * kCellsPerUnit);
  if (cell > kFarthestCell) cell = kFarthestCell;
  if (cell < -kFarthestCell) cell = -kFarthestCell;
  return i64(cell);
}

// bucketCount must be a power of two, as the last step masks instead of dividing. Different cells
// may share a bucket, so a chain can hold points that are far apart.
u32 BucketOf(const i64 cell[3], i32 bucketCount) {
  u64 h = u64(cell[0]) * 0x9E3779B97F4A7C15ull;
  h ^= u64(cell[1]) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
  h ^= u64(cell[2]) * 0x165667B19E3779F9ull + (h >> 32);
  h ^= h >> 31;
  return u32(h & u64(bucketCount - 1));
}

template <class Point>
void CellsOf(const Point& p, i64 cell[3]) {
  // Two-dimensional points keep 0 here, which matches the reach of 0 that Find uses on the third
  // axis.
  cell[2] = 0;
  for (i32 axis = 0; axis < Dimensions(&p); ++axis) cell[axis] = GridCellOf(Coordinate(p, axis));
}

// Both tables grow together, because only the length of the first is tested.
void EnsurePositionLists(i32 position) {
  if (position < PatchVertexTriangles.GetSize()) return;
  PatchVertexTriangles.SetSize(position + 1);
  PatchVertexWeights.SetSize(position + 1);
}

}  // namespace

// If a bone occurs twice in the list, the first entry counts. A bone that is not listed weighs 0.
float WeightOfBone(const CBoneWeightList& list, const CMeshNode* bone) {
  for (const CBoneWeight& entry : list)
    if (entry.bone == bone) return entry.weight;
  return 0.0f;
}

// Appends each bone once, in order of first appearance, to whatever bones already holds. The
// weight copied along is just the first one met; the blending code below reads only the bone
// pointer.
void CollectPatchBones(const CBoneWeightList* lists, i32 count, CBoneWeightList& bones) {
  for (i32 k = 0; k < count; ++k) {
    for (const CBoneWeight& entry : lists[k]) {
      bool known = false;
      for (const CBoneWeight& bone : bones) known = known || bone.bone == entry.bone;
      if (!known) bones.Add(entry);
    }
  }
}

template <class Point>
void CPatchPointTable<Point>::Empty() {
  points.SetSize(0);
  chain.SetSize(0);
  // The bucket array keeps its size, so the next fill does not have to grow it again.
  for (i32& head : buckets) head = -1;
}

// Relinks the stored points without renumbering them, so indices handed out earlier stay valid.
// chain must already be as long as points.
template <class Point>
void CPatchPointTable<Point>::Rehash(i32 bucketCount) {
  buckets.SetSize(bucketCount);
  for (i32& head : buckets) head = -1;
  for (i32 i = 0; i < points.GetSize(); ++i) {
    chain[i] = -1;
    // Such a point keeps its index but hangs in no chain, so Find does not return it.
    if (!IsFinitePoint(points[i])) continue;
    i64 cell[3];
    CellsOf(points[i], cell);
    const u32 bucket = BucketOf(cell, buckets.GetSize());
    chain[i] = buckets[i32(bucket)];
    buckets[i32(bucket)] = i;
  }
}

template <class Point>
i32 CPatchPointTable<Point>::Add(const Point& point) {
  const i32 index = points.Add(point);
  chain.SetSize(index + 1);
  chain[index] = -1;
  // Doubling from 256 keeps the count a power of two and above the highest index. Rehash has
  // linked the new point already; linking it again below would make its chain point to itself and
  // Find loop forever.
  if (buckets.GetSize() <= index) {
    Rehash(buckets.IsEmpty() ? kFirstBucketCount : 2 * buckets.GetSize());
    return index;
  }
  if (!IsFinitePoint(point)) return index;
  i64 cell[3];
  CellsOf(point, cell);
  const u32 bucket = BucketOf(cell, buckets.GetSize());
  chain[index] = buckets[i32(bucket)];
  buckets[i32(bucket)] = index;
  return index;
}

// Looks through the cell of the point and its neighbours, 27 cells in space or 9 in the plane,
// since a match may lie just across a border. The lowest matching index wins, as in a scan from
// the front, so the result does not depend on bucket count or chain order.
template <class Point>
i32 CPatchPointTable<Point>::Find(const Point& point) const {
  if (!IsFinitePoint(point) || buckets.IsEmpty()) return -1;
  i64 base[3];
  CellsOf(point, base);
  const i32 reach[3] = {1, 1, Dimensions(&point) == 3 ? 1 : 0};
  i32 best = -1;
  for (i64 dx = -reach[0]; dx <= reach[0]; ++dx) {
    for (i64 dy = -reach[1]; dy <= reach[1]; ++dy) {
      for (i64 dz = -reach[2]; dz <= reach[2]; ++dz) {
        const i64 cell[3] = {base[0] + dx, base[1] + dy, base[2] + dz};
        for (i32 i = buckets[i32(BucketOf(cell, buckets.GetSize()))]; i >= 0; i = chain[i])
          if ((best < 0 || i < best) && IsSamePoint(points[i], point)) best = i;
      }
    }
  }
  return best;
}

template <class Point>
i32 CPatchPointTable<Point>::AddOrFind(const Point& point) {
  const i32 found = Find(point);
  return found >= 0 ? found : Add(point);
}

// The member bodies are visible only here, so other sources link against these two instantiations.
template class CPatchPointTable<CMeshVec3>;
template class CPatchPointTable<CMeshVec2>;

i32 FindPoint3(float x, float y, float z, const CPatchPoints3& table) { return table.Find(CMeshVec3{x, y, z}); }

i32 FindPoint2(float x, float y, const CPatchPoints2& table) { return table.Find(CMeshVec2{x, y}); }

// Completes a parallelogram: corner (0,0), first (1,0) and second (0,1) give (1,1). The corners
// and handles named by rule must be set beforehand.
void SetInteriorPoints(CMeshVec3* net, const i32 (*rule)[3], i32 corners, i32 firstInterior) {
  for (i32 k = 0; k < corners; ++k) {
    const CMeshVec3& corner = net[rule[k][0]];
    const CMeshVec3& first = net[rule[k][1]];
    const CMeshVec3& second = net[rule[k][2]];
    net[firstInterior + k] = {(first.x - corner.x) + second.x, (first.y - corner.y) + second.y,
                              (first.z - corner.z) + second.z};
  }
}

// Reads 6c points from buffer. In the net the corners come first, the handles from c and the
// interior points from 3c, which is 12 for a quad and 9 for a three-sided patch.
template <class Patch>
void AddPatch(const CMeshVec3* buffer, u32 material, u32 flags, const i32 (*rule)[3], CRefPtrArray<Patch>& list) {
  constexpr i32 c = Patch::kCorners;
  Patch* patch = new Patch;
  for (i32 k = 0; k < c; ++k) {
    patch->points[k] = buffer[k];
    patch->texturePoints[k] = buffer[c + k];
  }
  for (i32 k = 0; k < 2 * c; ++k) {
    patch->points[c + k] = buffer[2 * c + k];
    patch->texturePoints[c + k] = buffer[4 * c + k];
  }
  SetInteriorPoints(patch->texturePoints, rule, c, 3 * c);
  patch->material = material;
  patch->flags = flags;
  CRefPtr<Patch> held;
  held.Attach(patch);
  list.Add(std::move(held));
}

void AddQuadPatch(const CMeshVec3* buffer, u32 material, u32 flags) {
  AddPatch(buffer, material, flags, kQuadInteriorRule, QuadPatchList);
}

void AddTriPatch(const CMeshVec3* buffer, u32 material, u32 flags) {
  AddPatch(buffer, material, flags, kTriInteriorRule, TriPatchList);
}

void ReleasePatches() {
  QuadPatchList.SetSize(0);
  TriPatchList.SetSize(0);
}

// Leaves the registered patches alone, since TessellatePatches calls this just before it
// tessellates them.
void ClearPatchTables() {
  PatchVertexTriangles.SetSize(0);
  PatchVertexWeights.SetSize(0);
  PatchPositions.Empty();
  PatchUVs.Empty();
  PatchNormals.Empty();
  PatchTriangles.SetSize(0);
}

namespace {

i32 AddOrFindPatchPosition(const CMeshVec3& position) {
  const i32 index = PatchPositions.AddOrFind(position);
  EnsurePositionLists(index);
  return index;
}

CMeshVec3 TermSum(const CMeshVec3* net, const CPatchTerms& terms) {
  CMeshVec3 sum;
  for (i32 k = 0; k < terms.count; ++k) {
    const CMeshVec3& p = net[terms.point[k]];
    const float w = terms.weight[k];
    sum.x += w * p.x;
    sum.y += w * p.y;
    sum.z += w * p.z;
  }
  return sum;
}

}  // namespace

void EvaluatePatchPoint(const CPatchTerms& terms, const CMeshVec3* points, const CMeshVec3* texturePoints,
                        const CBoneWeightList* weights, const CBoneWeightList& bones, CPatchIndexList& positionIndices,
                        CPatchIndexList& texcoordIndices) {
  const i32 p = AddOrFindPatchPosition(TermSum(points, terms));
  positionIndices.Add(p);
  texcoordIndices.Add(AddOrFindPatchUV(TermSum(texturePoints, terms)));
  CBoneWeightList& list = PatchVertexWeights[p];
  // The position may have been reached before; its list is replaced, so the last evaluation
  // decides the weights.
  list.SetSize(0);
  for (const CBoneWeight& entry : bones) {
    float w = 0.0f;
    for (i32 k = 0; k < terms.count; ++k) w += terms.weight[k] * WeightOfBone(weights[terms.point[k]], entry.bone);
    list.Add(CBoneWeight{w, entry.bone});
  }
}

// a, b and c are places in the two index lists, not position indices. The corner normals are
// filled in later by SmoothVertexNormal, which finds the triangle through the references added
// here.
void AppendListedTriangle(const CPatchIndexList& positionIndices, const CPatchIndexList& texcoordIndices, i32 a,
                          i32 b, i32 c, u32 material, u32 flags) {
  CPatchTriangle triangle;
  const i32 at[3] = {a, b, c};
  for (i32 k = 0; k < 3; ++k) {
    triangle.position[k] = positionIndices[at[k]];
    triangle.texcoord[k] = texcoordIndices[at[k]];
  }
  triangle.material = material;
  triangle.flags = flags;
  const u32 index = u32(PatchTriangles.Add(triangle));
  for (u32 k = 0; k < 3; ++k) PatchVertexTriangles[triangle.position[k]].Add(CTriangleRef{index, k});
}

// weights must not be the list of the position itself, which is emptied before the copy.
i32 AddFlatCorner(const CMeshVec3& position, const CBoneWeightList& weights) {
  const i32 index = AddOrFindPatchPosition(position);
  CBoneWeightList& list = PatchVertexWeights[index];
  list.SetSize(0);
  for (const CBoneWeight& entry : weights) list.Add(entry);
  return index;
}

i32 AddOrFindPatchUV(const CMeshVec3& texturePoint) { return PatchUVs.AddOrFind(CMeshVec2{texturePoint.x, texturePoint.y}); }

void SetMeanWeights(CBoneWeightList& out, const CBoneWeightList* weights, const i32 lists[3],
                    const CBoneWeightList& bones) {
  static constexpr float kThird = 0.33333334f;
  out.SetSize(0);
  for (const CBoneWeight& entry : bones) {
    const float sum = WeightOfBone(weights[lists[0]], entry.bone) + WeightOfBone(weights[lists[1]], entry.bone) +
                      WeightOfBone(weights[lists[2]], entry.bone);
    out.Add(CBoneWeight{sum * kThird, entry.bone});
  }
}
