// The records the mesh batches keep beside their render buffers: a drawable part of a batch
// (the node record of the node batch), the sorted bone set and the skin section that groups
// triangles using one bone set.
//
// Invariants: a part or section holds at most one texture reference and releases it when
// destroyed; a bone set stays sorted ascending.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/sorted_array.h"
#include "platform/types.h"
#include "render/matrix.h"
#include "render/texture_cache.h"

// A node's world transform or a section's bone matrix, and its range in the batch's buffer.
struct CBatchPart {
  CMatrix transform;
  u32 baseVertex = 0;   // vertices the buffer held before this part's
  u32 startIndex = 0;   // indices the buffer held before this part's
  u32 vertexCount = 0;
  u32 indexCount = 0;   // three per triangle
  CRefPtr<CTexture> texture;
};

inline bool LessU16(const u16& a, const u16& b) { return a < b; }

// Bone numbers in ascending order. Insert places a value before the equal ones present and
// answers its position; Find answers the position of an equal value or -1.
class CBoneSet : public CSortedArray<u16> {
 public:
  explicit CBoneSet(Comparator compare = &LessU16) : CSortedArray(compare) {}
};

// Three vertex numbers and a flags word.
struct CSectionTriangle {
  u16 corners[3] = {};
  u16 flags = 0;
};
using CSectionTriangleArray = CGrowArray<CSectionTriangle, CUnsavedRecordTraits<CSectionTriangle>>;

// Triangles whose vertices together use no more bones than the device blends in one draw.
struct CSkinSection {
  CBatchPart part;
  CBoneSet bones;
  CSectionTriangleArray triangles;
};

using CBatchPartArray = CGrowArray<CBatchPart, CUnsavedRecordTraits<CBatchPart>>;
using CSkinSectionArray = CGrowArray<CSkinSection, CUnsavedRecordTraits<CSkinSection>>;
