/*
 * Turns the braced lists of a mesh text into tables that the caller owns. The lists whose items
 * share one keyword go through a common loop, which is given the text offsets and a function that
 * reads one item. Patch faces and weights have loops of their own, because a patch line's length
 * depends on its keyword and the weight arrays are sized before their lines are read. A failure
 * can leave a table partly filled, so its contents count only after success.
 */
#include "mesh/mesh_geometry.h"

#include "mesh/mesh_number.h"
#include "mesh/mesh_text.h"
#include "mesh/mesh_object_node.h"

namespace {

// A hostile count must not allocate before its lines prove it: tables grow as lines come.
template <class E, class Read>
bool ParseCountedList(CMeshTextReader& reader, i32 countOffset, const char* itemKeyword,
                      i32 valueOffset, CMeshTable<E>& table, Read read) {
  i32 count = 0;
  ReadMeshInt(reader.ValueAt(countOffset), count);
  if (!reader.NextIs("{")) return reader.Fail("\"{\" expected");
  table.RemoveAll();
  // Exactly count items must follow: with 2, a third item fails the "}" test below. A zero or
  // negative count skips the loop and expects "}" at once.
  for (i32 i = 0; i < count; ++i) {
    reader.Next();
    if (!reader.Starts(itemKeyword)) return reader.Fail("list item expected");
    E element{};
    if (!read(reader.ValueAt(valueOffset), element)) return reader.Fail("malformed list item");
    table.Add(element);
  }
  if (!reader.NextIs("}")) return reader.Fail("\"}\" expected");
  return true;
}

// Negates y, so 1, 2, 3 is stored as (1, -2, 3). Components the scan does not fill stay 0, and the
// line is accepted.
bool ReadMirrored(const char* values, CMeshVec3& out) {
  float v[3] = {};
  ScanMeshFloats(values, v, 3);
  out = {v[0], -v[1], v[2]};
  return true;
}

void CopyInts(const i32* from, i32* to, i32 count) {
  for (i32 i = 0; i < count; ++i) to[i] = from[i];
}

}  // namespace

bool ParseVertexList(CMeshTextReader& reader, CMeshTable<CMeshVec3>& positions) {
  // 7 steps over the six letters of "Vertex" and one separator; a changed keyword needs a changed
  // offset.
  return ParseCountedList(reader, 11, "Vertex", 7, positions, ReadMirrored);
}

bool ParseNormalList(CMeshTextReader& reader, CMeshTable<CMeshVec3>& normals) {
  return ParseCountedList(reader, 11, "Normal", 7, normals, ReadMirrored);
}

bool ParseUVVertexList(CMeshTextReader& reader, CMeshTable<CMeshVec2>& texcoords) {
  return ParseCountedList(reader, 13, "UVVertex", 9, texcoords,
                          [](const char* values, CMeshVec2& out) {
                            float v[2] = {};
                            ScanMeshFloats(values, v, 2);
                            out = {v[0], v[1]};
                            return true;
                          });
}

bool ParseFaceList(CMeshTextReader& reader, CMeshTable<CMeshFace>& faces) {
  return ParseCountedList(reader, 9, "Face", 5, faces, [](const char* values, CMeshFace& out) {
    i32 v[12] = {};
    const i32 read = ScanMeshInts(values, v, 12);
    // The number of values picks the layout: 10 or 11 is the full form, where only an eleventh
    // value gives flags. Every other number is taken as the short form below.
    if (read == 10 || read == 11) {
      CopyInts(v, out.position, 3);
      CopyInts(v + 3, out.texcoord, 3);
      CopyInts(v + 6, out.normal, 3);
      out.material = v[9];
      out.flags = read == 11 ? v[10] : 0;
    } else {
      // The short form: positions, normals and material, without texture coordinates.
      CopyInts(v, out.position, 3);
      CopyInts(v + 3, out.normal, 3);
      out.material = v[6];
    }
    return true;
  });
}

bool ParsePatchFaceList(CMeshTextReader& reader, CMeshTable<CPatchFace>& patchFaces) {
  i32 count = 0;
  ReadMeshInt(reader.ValueAt(14), count);
  // Every patch emits a triangle at some level, and a pass emits no more than its budget.
  if (count > kMaxPatchFaces) return reader.Fail("more patch faces than a tessellation pass takes");
  if (!reader.NextIs("{")) return reader.Fail("\"{\" expected");
  patchFaces.RemoveAll();
  for (i32 i = 0; i < count; ++i) {
    reader.Next();
    i32 corners = 0;
    const char* values = nullptr;
    if (reader.Starts("QuadFace")) {
      corners = 4;
      values = reader.ValueAt(8);
    } else if (reader.Starts("TriFace")) {
      corners = 3;
      values = reader.ValueAt(7);
    } else {
      return reader.Fail("patch face expected");
    }
    // A quad needs 4 * 6 + 2 = 26 values and a triangle 3 * 6 + 2 = 20. The buffer holds 27, so
    // that one value too many on a quad's line is still noticed.
    const i32 expected = corners * 6 + 2;
    i32 v[27] = {};
    if (ScanMeshInts(values, v, 27) != expected) return reader.Fail("wrong patch face size");
    CPatchFace face;
    face.cornerCount = corners;
    // The cursor moves by the corner count, so one sequence serves both shapes. For a quad, corner
    // positions start at 0, corner texcoords at 4, handle positions at 8 and handle texcoords at
    // 16, with material at 24 and flags at 25.
    const i32* at = v;
    CopyInts(at, face.cornerPositions, corners);
    CopyInts(at += corners, face.cornerTexcoords, corners);
    CopyInts(at += corners, face.handlePositions, 2 * corners);
    CopyInts(at += 2 * corners, face.handleTexcoords, 2 * corners);
    at += 2 * corners;
    face.material = at[0];
    face.flags = at[1];
    patchFaces.Add(face);
  }
  if (!reader.NextIs("}")) return reader.Fail("\"}\" expected");
  return true;
}

bool ParseWeightsList(CMeshTextReader& reader, CMeshNode& node, CMeshNode& root) {
  i32 count = 0;
  ReadMeshInt(reader.ValueAt(12), count);
  if (count < 0) count = 0;
  // Unlike the other lists, both arrays are sized from the count before any line confirms it, so
  // the bound has to come first.
  if (count > kMaxMeshWeights) return reader.Fail("too many weights");
  if (!reader.NextIs("{")) return reader.Fail("\"{\" expected");
  node.flags |= kNodeWeighted;
  root.flags |= kNodeWeighted;
  node.weightIndices.SetSize(count);
  node.weights.SetSize(count);
  // The comma expression advances before each test, so the loop stops with the first line that is
  // not a weight already current; hence Is below, not NextIs. Fewer lines than counted are
  // accepted, more are refused.
  for (i32 i = 0; reader.Next(), reader.Starts("Weight"); ++i) {
    if (i >= count) return reader.Fail("more weights than counted");
    i32 index = 0;
    float weight = 0;
    const char* after = ReadMeshInt(reader.ValueAt(6), index);
    // An index without a comma after it keeps the weight 0.
    if (after && *after == ',') ReadMeshFloat(after + 1, weight);
    node.weightIndices[i] = u32(index);
    node.weights[i] = weight;
  }
  if (!reader.Is("}")) return reader.Fail("\"}\" expected");
  return true;
}
