// The mesh base: construction, the base part of the binary form, the base's virtual operations
// and the slot positions.
#include "mesh/mesh.h"

#include <type_traits>

#include "core/random.h"
#include "core/stream.h"

namespace {

void ReadField(CStream& stream, u8& value) { stream.ReadU8(value); }
void ReadField(CStream& stream, u16& value) { stream.ReadU16(value); }
void ReadField(CStream& stream, i16& value) { stream.ReadI16(value); }
void ReadField(CStream& stream, u32& value) { stream.ReadU32(value); }
void ReadField(CStream& stream, i32& value) { stream.ReadI32(value); }
void ReadField(CStream& stream, u64& value) { stream.ReadU64(value); }
void ReadField(CStream& stream, float& value) { stream.ReadFloat(value); }
void WriteField(CStream& stream, u8 value) { stream.WriteU8(value); }
void WriteField(CStream& stream, u16 value) { stream.WriteU16(value); }
void WriteField(CStream& stream, i16 value) { stream.WriteI16(value); }
void WriteField(CStream& stream, u32 value) { stream.WriteU32(value); }
void WriteField(CStream& stream, i32 value) { stream.WriteI32(value); }
void WriteField(CStream& stream, u64 value) { stream.WriteU64(value); }
void WriteField(CStream& stream, float value) { stream.WriteFloat(value); }

// Moves one field at a time (arrays element by element) and stops at the first field after
// which the stream is no longer open in its direction or no longer good.
template <bool Reading>
class CFieldMover {
 public:
  explicit CFieldMover(CStream& s) : stream(s) {}

  template <class T>
  void operator()(T& value) {
    if constexpr (std::is_array_v<T>) {
      for (auto& element : value) (*this)(element);
    } else {
      if (!ok) return;
      if constexpr (Reading)
        ReadField(stream, value);
      else
        WriteField(stream, value);
      ok = (stream.GetMode() & (Reading ? kModeRead : kModeWrite)) != 0 && stream.IsGood();
    }
  }

  bool ok = true;

 private:
  CStream& stream;
};

// Slot is CMeshSlot, or const CMeshSlot for writing.
template <class Mover, class Slot>
void MoveSlot(Mover& move, Slot& slot) {
  move(slot.x), move(slot.y), move(slot.z);
  move(slot.direction), move(slot.elevation);
  move(slot.offsetPair), move(slot.kindFlags);
  move(slot.x2), move(slot.y2), move(slot.z2), move(slot.spare1);
  move(slot.parameters);
  move(slot.parameterCount), move(slot.angle2), move(slot.spare2);
}

template <class Mover>
void MoveBasePart(Mover& move, CMesh& mesh) {
  move(mesh.kind), move(mesh.variant), move(mesh.footprintMask);
  move(mesh.frameCounts), move(mesh.currentFrames);
  move(mesh.slotPointsA), move(mesh.slotPointsB);
  move(mesh.headLights), move(mesh.omniLights);
  move(mesh.cellHeights), move(mesh.cellSides);
  move(mesh.rotatedMasks), move(mesh.rotatedSides);
  for (CMeshSlot& slot : mesh.slots) MoveSlot(move, slot);
  move(mesh.extents);
}

i16 Negate(i16 value) { return i16(-i32(value)); }

}  // namespace

bool CMeshSlot::Load(CStream& stream) {
  CFieldMover<true> move(stream);
  MoveSlot(move, *this);
  return move.ok;
}

bool CMeshSlot::Save(CStream& stream) const {
  CFieldMover<false> move(stream);
  MoveSlot(move, *this);
  return move.ok;
}

CMesh::CMesh() {
  for (CMeshSlot& slot : slots) {
    slot = CMeshSlot{};
    slot.x = slot.y = slot.z = kUndefinedSlot;
  }
}

u32 CMesh::GetClassId() const { return 0; }
bool CMesh::Load(CStream&) { return true; }
bool CMesh::Save(CStream&) { return true; }

bool CMesh::LoadBinary(CStream& stream) {
  CFieldMover<true> move(stream);
  u32 magic = 0;
  u32 version = 0;
  move(magic);
  if (!move.ok || magic != kMeshMagic) return false;
  move(version);
  if (!move.ok || version != kMeshBinaryVersion) return false;
  formatVersion = 0;
  MoveBasePart(move, *this);
  return move.ok;
}

bool CMesh::SaveBinary(CStream& stream) {
  CFieldMover<false> move(stream);
  u32 magic = kMeshMagic;
  u32 version = kMeshBinaryVersion;
  move(magic), move(version);
  MoveBasePart(move, *this);
  return move.ok;
}

void CMesh::Render(CMesh*, CGeneric*, i32, i32, i32) {}
CTexture* CMesh::GetTexture() { return nullptr; }
void CMesh::GetFrameTexCoords(CGeneric*, float&, float&, float&, float&) {}
void CMesh::ProjectOmniLights(CGeneric*) {}
void CMesh::DrawOmniFlares(CGeneric*) {}
void CMesh::ProjectHeadLights(CGeneric*) {}
void CMesh::DrawHeadLightCones(CGeneric*) {}
void CMesh::ReloadTextures() {}
i32 CMesh::GetSeatPosition(u16, u16, u16, u16, i32, i16*) { return 0; }

CMeshPoint CMesh::GetPoint(i32 point, u8 direction) const {
  i16 at[3];
  GetSlotPosition(u32(point), direction, at);
  return CMeshPoint{at[0], at[1], at[2]};
}

void CMesh::GetExtents(u16 out[4], u16* height) const {
  for (i32 n = 0; n < 4; ++n) out[n] = extents[n];
  *height = 0;
}

i32 CMesh::GetSlotPosition(u32 slot, u8 direction, i16 out[3]) const {
  if (slot >= u32(kMeshSlotCount)) {
    out[0] = kUndefinedSlot, out[1] = 0, out[2] = 0;
    return 0;
  }
  const CMeshSlot& s = slots[slot];
  out[2] = s.z;
  if (s.x == kUndefinedSlot) {
    out[0] = s.x, out[1] = s.y;
    return 0;
  }
  const float x = float(s.x);
  const float y = float(s.y);
  const float sine = Sine(direction);
  const float cosine = Cosine(direction);
  const float yCos = y * cosine;
  const float xSin = x * sine;
  const float ySin = y * sine;
  const float xCos = x * cosine;
  // Through 32 bits: a turned corner slot can leave the 16-bit range, and the store wraps.
  out[0] = i16(i32(yCos + xSin));
  out[1] = i16(i32(ySin - xCos));
  return 1;
}

bool CMesh::GetSlotPositionSnapped(u32 slot, u8 direction, i16 out[3]) const {
  if (slot >= u32(kMeshSlotCount)) {
    out[0] = kUndefinedSlot, out[1] = 0, out[2] = 0;
    return false;
  }
  const CMeshSlot& s = slots[slot];
  out[2] = s.z;
  if (s.x == kUndefinedSlot) {
    out[0] = s.x, out[1] = s.y;
    return false;
  }
  switch (direction) {
    case 0:
      out[0] = s.y, out[1] = Negate(s.x);
      break;
    case 64:
      out[0] = s.x, out[1] = s.y;
      break;
    case 128:
      out[0] = Negate(s.y), out[1] = s.x;
      break;
    default:
      out[0] = Negate(s.x), out[1] = Negate(s.y);
      break;
  }
  return true;
}
