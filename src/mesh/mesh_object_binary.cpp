// The mesh object part of the binary mesh form: the closing-level count, the node records
// chained by their next flags, the material texture names and the face records. One form
// serves both directions; what only a load does (bounds, texture lookups) asks IsReading().
#include <cstring>
#include <vector>

#include "core/stream.h"
#include "core/transfer.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_texture_folders.h"
#include "mesh/render_vertices.h"
#include "render/texcoord_scale.h"
#include "render/texture_cache.h"

namespace {

constexpr u32 kMaxTextureNameLength = 259;
// Caps for streams whose length is not known in advance (compressed ones).
constexpr u32 kMaxNodeRecords = 1u << 20;
constexpr u32 kMaxMaterials = 1u << 16;
constexpr u32 kVertexBytes = 80;
constexpr u32 kTriangleBytes = 8;
constexpr u32 kKeyBytes = 12;
constexpr u32 kMatrixBytes = 64;
constexpr u32 kWordBytes = 4;
constexpr u32 kFaceBytes = 44;

bool ObjectPartMoved(CTransfer& t) {
  return (t.Stream().GetMode() & (t.IsReading() ? kModeRead : kModeWrite)) != 0 && t.IsGood();
}

bool Refuse(CTransfer& t) {
  t.Stream().SetState(kStreamFailed);
  return false;
}

// A load refuses a count above cap or one whose records cannot fit in the bytes left.
bool TransferCount(CTransfer& t, u32& count, u32 recordBytes, u32 cap) {
  t.U32(count);
  if (!ObjectPartMoved(t)) return false;
  if (t.IsReading() && (count > cap || u64(count) * recordBytes > t.Stream().BytesLeftBound()))
    return Refuse(t);
  return true;
}

// Record fields moved little-endian through a byte block, so that an array travels through
// the stream in one piece while each field keeps its own width.
template <bool kReading>
class CRecordCursor {
 public:
  explicit CRecordCursor(u8* at) : at(at) {}

  template <class T>
  CRecordCursor& U16(T& field) {
    Move<u16>(field);
    return *this;
  }
  template <class T>
  CRecordCursor& U32(T& field) {
    Move<u32>(field);
    return *this;
  }
  CRecordCursor& Float(float& field) {
    u32 bits;
    if (!kReading) std::memcpy(&bits, &field, 4);
    Move<u32>(bits);
    if (kReading) std::memcpy(&field, &bits, 4);
    return *this;
  }

 private:
  template <class Wire, class T>
  void Move(T& field) {
    if constexpr (kReading) {
      Wire wire = 0;
      for (u32 i = 0; i < sizeof(Wire); ++i) wire = Wire(wire | Wire(at[i]) << (8 * i));
      field = T(wire);
    } else {
      const Wire wire = Wire(field);
      for (u32 i = 0; i < sizeof(Wire); ++i) at[i] = u8(wire >> (8 * i));
    }
    at += sizeof(Wire);
  }

  u8* at = nullptr;
};

template <class Cursor, class E, class Traits, class Record>
void MoveRecords(u8* block, CGrowArray<E, Traits>& array, Record record) {
  Cursor cursor(block);
  for (E& element : array) record(cursor, element);
}

template <class E, class Traits, class Record>
bool TransferArray(CTransfer& t, CGrowArray<E, Traits>& array, u32 recordBytes, u32 cap, Record record) {
  u32 count = u32(array.GetSize());
  if (!TransferCount(t, count, recordBytes, cap)) return false;
  if (count == 0) {
    if (t.IsReading()) array.RemoveAll();
    return true;
  }
  static thread_local std::vector<u8> block;
  block.resize(size_t(count) * recordBytes);
  if (t.IsReading()) {
    t.Bytes(block.data(), u32(block.size()));
    if (!ObjectPartMoved(t)) return false;
    array.SetSize(i32(count));
    MoveRecords<CRecordCursor<true>>(block.data(), array, record);
    return true;
  }
  MoveRecords<CRecordCursor<false>>(block.data(), array, record);
  t.Bytes(block.data(), u32(block.size()));
  return ObjectPartMoved(t);
}

// The record forms, for the stream and for a block's cursor alike.
constexpr auto kVec3Form = [](auto& t, CMeshVec3& v) { t.Float(v.x).Float(v.y).Float(v.z); };

constexpr auto kMatrixForm = [](auto& t, CMeshMatrix& matrix) {
  for (auto& row : matrix.m)
    for (float& value : row) t.Float(value);
};

constexpr auto kVertexForm = [](auto& t, CMeshVertex& v) {
  for (CMeshVec3* part : {&v.position, &v.normal, &v.tangent, &v.binormal, &v.thirdAxis, &v.texcoord})
    kVec3Form(t, *part);
  t.U16(v.sameNormal).U16(v.firstOfPosition).U16(v.nextFirst).U16(v.spare);
};

constexpr auto kTriangleForm = [](auto& t, CMeshTriangle& triangle) {
  t.U16(triangle.corner[0]).U16(triangle.corner[1]).U16(triangle.corner[2]).U16(triangle.flags);
};

constexpr auto kFaceForm = [](auto& t, CMeshFace& face) {
  for (i32* part : {face.position, face.texcoord, face.normal})
    for (i32 i = 0; i < 3; ++i) t.U32(part[i]);
  t.U32(face.material).U32(face.flags);
};

constexpr auto kIndexForm = [](auto& t, u32& index) { t.U32(index); };
constexpr auto kWeightForm = [](auto& t, float& weight) { t.Float(weight); };

// The file name after the last backslash of the texture's name; empty without a texture.
CNarrowString StoredTextureName(const CTexture* texture) {
  CNarrowString stored;
  if (!texture) return stored;
  const char* full = texture->GetName().Text();
  const char* slash = std::strrchr(full, '\\');
  stored.Assign(slash ? slash + 1 : full);
  return stored;
}

// Writes the texture's file name, or reads one and answers its texture from the folders with
// one reference (null for an empty name). A name the reader would refuse is not written.
bool TransferTexture(CTransfer& t, const CTexture* texture, CTexture*& found) {
  found = nullptr;
  const CNarrowString name = StoredTextureName(texture);
  u32 length = u32(name.Length());
  if (!t.IsReading() && length > kMaxTextureNameLength) return Refuse(t);
  if (!TransferCount(t, length, 1, kMaxTextureNameLength)) return false;
  if (!t.IsReading()) {
    t.Bytes(reinterpret_cast<u8*>(const_cast<char*>(name.Text())), length);
    return ObjectPartMoved(t);
  }
  char buffer[kMaxTextureNameLength + 1] = {};
  t.Bytes(reinterpret_cast<u8*>(buffer), length);
  if (!ObjectPartMoved(t)) return false;
  if (length > 0) found = FindMeshTexture(buffer);
  return true;
}

bool HasVertexLinksInside(const CMeshNode& node) {
  const u32 size = u32(node.GetSize());
  for (const CMeshVertex& v : node) {
    if (v.sameNormal != kNoMeshVertex && v.sameNormal >= size) return false;
    if (v.firstOfPosition >= size && size > 0) return false;
    if (v.nextFirst != kNoMeshVertex && v.nextFirst >= size) return false;
  }
  return true;
}

// What a load must refuse once a node is read: indices outside the arrays they name.
bool IsSoundNode(const CMeshNode& node, u32 rootVertices) {
  if (node.vertexCount > u32(node.GetSize())) return false;
  if (node.animationChannel < 0 || node.animationChannel > 3) return false;
  for (const CMeshTriangle& triangle : node.triangles)
    for (const u16 corner : triangle.corner)
      if (corner >= node.vertexCount) return false;
  for (const u32 index : node.weightIndices)
    if (index >= rootVertices) return false;
  return HasVertexLinksInside(node);
}

void ScaleTexCoords(CMeshNode& node) {
  for (u32 v = 0; v < node.vertexCount; ++v) {
    node[i32(v)].texcoord.x *= TexCoordScale;
    node[i32(v)].texcoord.y *= TexCoordScale;
  }
}

// One node record; next is the record's next flag.
bool TransferNode(CTransfer& t, CMeshNode& node, u32& next, const CMeshNode& root) {
  t.U32(node.vertexCount);
  if (!TransferArray(t, node, kVertexBytes, kMaxNodeVertices, kVertexForm)) return false;
  if (t.IsReading()) {
    if (node.vertexCount > u32(node.GetSize())) return Refuse(t);
    ScaleTexCoords(node);
  }
  t.U32(node.flags);
  CTexture* texture = nullptr;
  if (!TransferTexture(t, node.texture, texture)) return false;
  if (t.IsReading()) node.SetTexture(texture);
  if (!TransferArray(t, node.triangles, kTriangleBytes, kMaxNodeRecords, kTriangleForm) ||
      !TransferArray(t, node.scaleKeys, kKeyBytes, kMaxNodeRecords, kVec3Form) ||
      !TransferArray(t, node.translationKeys, kKeyBytes, kMaxNodeRecords, kVec3Form) ||
      !TransferArray(t, node.rotationKeys, kMatrixBytes, kMaxNodeRecords, kMatrixForm))
    return false;
  kMatrixForm(t, node.bindMatrix);
  if (!TransferArray(t, node.weightIndices, kWordBytes, kMaxNodeRecords, kIndexForm) ||
      !TransferArray(t, node.weights, kWordBytes, kMaxNodeRecords, kWeightForm))
    return false;
  t.U32(node.animationChannel);
  kVec3Form(t, node.position);
  t.U8(node.barrelAngle).U32(next);
  if (!ObjectPartMoved(t)) return false;
  // The root's own weights index the root, which is then being read.
  const u32 rootVertices = &node == &root ? node.vertexCount : root.vertexCount;
  if (t.IsReading() && !IsSoundNode(node, rootVertices)) return Refuse(t);
  return true;
}

bool TransferNodes(CTransfer& t, CMeshObject& mesh) {
  if (t.IsReading()) {
    CMeshNode* rest = mesh.rootNode.next;
    mesh.rootNode.next = nullptr;
    delete rest;
  }
  CMeshNode* node = &mesh.rootNode;
  for (;;) {
    u32 next = node->next ? 1 : 0;
    if (!TransferNode(t, *node, next, mesh.rootNode)) return false;
    if (next == 0) return true;
    node = t.IsReading() ? node->AppendNode() : node->next;
  }
}

bool TransferMaterials(CTransfer& t, CMeshObject& mesh) {
  u32 count = u32(mesh.materials.GetSize());
  if (!TransferCount(t, count, kWordBytes, kMaxMaterials)) return false;
  if (t.IsReading()) mesh.SetMaterialCount(i32(count));
  for (i32 m = 0; m < i32(count); ++m) {
    CTexture* texture = nullptr;
    if (!TransferTexture(t, mesh.materials[m], texture)) return false;
    if (!t.IsReading()) continue;
    if (mesh.materials[m]) mesh.materials[m]->Release();
    mesh.materials[m] = texture;
  }
  return true;
}

bool TransferObjectPart(CTransfer& t, CMeshObject& mesh) {
  t.U32(mesh.closingLevelCount);
  return ObjectPartMoved(t) && TransferNodes(t, mesh) && TransferMaterials(t, mesh) &&
         TransferArray(t, mesh.faces, kFaceBytes, kMaxNodeRecords, kFaceForm);
}

}  // namespace

bool CMeshObject::LoadBinary(CStream& stream) {
  return CMesh::LoadBinary(stream) && ReadForm(stream, *this, TransferObjectPart);
}

bool CMeshObject::SaveBinary(CStream& stream) {
  return CMesh::SaveBinary(stream) && WriteForm(stream, *this, TransferObjectPart);
}
