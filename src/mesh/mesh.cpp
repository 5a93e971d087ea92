// The mesh base: construction, the base part of the binary form, the base's virtual operations
// and the slot positions.
#include "mesh/mesh.h"

#include <cstddef>

#include "core/random.h"
#include "core/stream.h"
#include "core/transfer.h"

namespace {

// A form moved through a stream not open in its direction failed, even where the stream
// itself has nothing to say.
bool MovedWell(CTransfer& t) {
  return (t.Stream().GetMode() & (t.IsReading() ? kModeRead : kModeWrite)) != 0 && t.IsGood();
}

template <std::size_t N>
void TransferFloats(CTransfer& t, float (&values)[N]) {
  for (float& value : values) t.Float(value);
}

// A table goes row by row, each row through the overload above.
template <std::size_t N, std::size_t M>
void TransferFloats(CTransfer& t, float (&rows)[N][M]) {
  for (auto& row : rows) TransferFloats(t, row);
}

// One function serves loading and saving, so both directions share the field order. The fields add
// up to the 44 bytes of the record, spares included: 8 for position and angles, 8 for the two
// words, 8 for the second position and its spare, 16 for the parameters and 4 at the end.
bool TransferSlot(CTransfer& t, CMeshSlot& slot) {
  t.U16(slot.x).U16(slot.y).U16(slot.z).U8(slot.direction).U8(slot.elevation);
  t.U32(slot.offsetPair).U32(slot.kindFlags);
  t.U16(slot.x2).U16(slot.y2).U16(slot.z2).U16(slot.spare1);
  TransferFloats(t, slot.parameters);
  t.U8(slot.parameterCount).U8(slot.angle2).U16(slot.spare2);
  return MovedWell(t);
}

// The binary form: magic and version, then the base part; a load stops at a wrong magic or
// version.
bool TransferBinary(CTransfer& t, CMesh& mesh) {
  // Magic and version start out at the expected values: a save writes them and passes its own
  // test, while a load overwrites them with what the stream holds.
  u32 magic = kMeshMagic;
  t.U32(magic);
  if (!MovedWell(t) || magic != kMeshMagic) return false;
  u32 version = kMeshBinaryVersion;
  t.U32(version);
  if (!MovedWell(t) || version != kMeshBinaryVersion) return false;
  // The binary form does not carry the text format version, so a loaded mesh must not keep an
  // older one.
  if (t.IsReading()) mesh.formatVersion = 0;
  // The order of these calls is the file layout. Changing it without raising kMeshBinaryVersion
  // would let older files pass the checks and load into the wrong fields.
  t.U32(mesh.kind).U32(mesh.variant).U32(mesh.footprintMask);
  for (u16& count : mesh.frameCounts) t.U16(count);
  for (u16& frame : mesh.currentFrames) t.U16(frame);
  TransferFloats(t, mesh.slotPointsA);
  TransferFloats(t, mesh.slotPointsB);
  TransferFloats(t, mesh.headLights);
  TransferFloats(t, mesh.omniLights);
  for (u16& height : mesh.cellHeights) t.U16(height);
  for (u8& sides : mesh.cellSides) t.U8(sides);
  t.U32s(mesh.rotatedMasks);
  for (u64& sides : mesh.rotatedSides) t.U64(sides);
  for (CMeshSlot& slot : mesh.slots) TransferSlot(t, slot);
  for (u16& extent : mesh.extents) t.U16(extent);
  return MovedWell(t);
}

// -32768 has no positive counterpart in 16 bits and wraps back to itself.
i16 Negate(i16 value) { return i16(-i32(value)); }

}  // namespace

bool CMeshSlot::Load(CStream& stream) { return ReadForm(stream, *this, TransferSlot); }

bool CMeshSlot::Save(CStream& stream) const { return WriteForm(stream, *this, TransferSlot); }

CMesh::CMesh() {
  // Only x marks a slot as undefined; a zeroed slot would count as a real one at the origin. y and
  // z get the mark too because the position queries hand out the raw values.
  for (CMeshSlot& slot : slots) {
    slot = CMeshSlot{};
    slot.x = slot.y = slot.z = kUndefinedSlot;
  }
}

u32 CMesh::GetClassId() const { return 0; }
// The base moves nothing through these two and reports success; its data travels in LoadBinary and
// SaveBinary.
bool CMesh::Load(CStream&) { return true; }
bool CMesh::Save(CStream&) { return true; }

bool CMesh::LoadBinary(CStream& stream) { return ReadForm(stream, *this, TransferBinary); }

bool CMesh::SaveBinary(CStream& stream) { return WriteForm(stream, *this, TransferBinary); }

i32 CMesh::Render(CMesh*, CGeneric*, i32, i32, i32) { return 0; }
CTexture* CMesh::GetTexture() { return nullptr; }
// The four outputs keep whatever the caller put in them.
void CMesh::GetFrameTexCoords(CGeneric*, float&, float&, float&, float&) {}
void CMesh::ProjectOmniLights(CGeneric*) {}
void CMesh::DrawOmniFlares(CGeneric*) {}
void CMesh::ProjectHeadLights(CGeneric*) {}
void CMesh::DrawHeadLightCones(CGeneric*) {}
void CMesh::ReloadTextures() {}
i32 CMesh::GetSeatPosition(u16, u16, u16, u16, i32, i16*) { return 0; }

// The result of the slot query is dropped, so an undefined point shows only as x = -32768. A
// negative point number becomes a huge unsigned one and is answered as out of range.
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
  // Height does not change with direction, and it is set before the test so that an undefined slot
  // also returns its raw z.
  out[2] = s.z;
  if (s.x == kUndefinedSlot) {
    out[0] = s.x, out[1] = s.y;
    return 0;
  }
  const float x = float(s.x);
  const float y = float(s.y);
  // The stored position is the one for direction 64, where sine is 1 and cosine 0. A slot at (256,
  // 0) turns to (0, -256) for direction 0 and to (0, 256) for 128. Fractions are cut toward zero.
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
  // Quarter turns only swap and negate the stored integers, so no rounding enters, unlike in
  // GetSlotPosition.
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
    // Nothing is rounded to the nearest quarter: direction 65 is answered as 192, not as 64.
    default:
      out[0] = Negate(s.x), out[1] = Negate(s.y);
      break;
  }
  return true;
}
