// The mesh base: construction defaults, the binary form of the base part against its byte
// layout, its refusals, and the turned and snapped slot positions.
#include "mesh/mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/memory_stream.h"
#include "core/random.h"
#include "mesh_bytes.h"
#include "data_writers/le_bytes.h"
#include "support/stream_buffers.h"

namespace {

using testing_support::OwnedBuffer;
using testing_support::PutU16;
using testing_support::PutU32;

// The size adds up from the offsets checked below: 592 bytes ahead of the slots, 60 slots of 44
// bytes (2640) and four 16-bit extents (8) make 3240. Widening a field or adding one moves this
// number and the offsets after it.
constexpr u32 kBasePartSize = 3240;

// Floats are compared by bit pattern because the binary form is checked byte by byte; memcpy reads
// the bits without breaking the aliasing rules.
u32 FloatBits(float value) {
  u32 bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// Every field gets a value of its own, so a field written at the wrong place shows.
void FillDistinct(CMesh& mesh) {
  // One counter runs through the whole mesh, so neighbouring elements differ and a shifted or
  // swapped one changes the bytes. Narrow fields keep the low bits only and can repeat: 300 is
  // stored in a u8 as 44.
  u32 counter = 1;
  auto next = [&counter] { return counter++; };
  mesh.kind = kMeshKindEffect;
  mesh.variant = -7;
  mesh.footprintMask = 0x0000F00Fu;
  for (u16& v : mesh.frameCounts) v = u16(next());
  for (u16& v : mesh.currentFrames) v = u16(next());
  // The saved bytes have no place for formatVersion. It is set here so that a load, which must
  // leave 0 in its target, can be told from one that copies it.
  mesh.formatVersion = 133;
  for (auto& point : mesh.slotPointsA)
    for (float& v : point) v = float(next()) * 0.5f;
  for (auto& point : mesh.slotPointsB)
    for (float& v : point) v = -float(next());
  for (auto& light : mesh.headLights)
    for (float& v : light) v = float(next()) / 8.0f;
  for (auto& light : mesh.omniLights)
    for (float& v : light) v = float(next()) * 3.0f;
  // The factors here and on the rotated masks spread a small counter over the full width of the
  // field, so a save that drops the upper bytes shows: 124 * 257 is 0x7C7C.
  for (u16& v : mesh.cellHeights) v = u16(next() * 257);
  for (u8& v : mesh.cellSides) v = u8(next() & 0xF);
  for (u32& v : mesh.rotatedMasks) v = next() * 0x01010101u;
  for (u64& v : mesh.rotatedSides) v = u64(next()) * 0x0123456789ABCDEFull;
  for (CMeshSlot& slot : mesh.slots) {
    slot.x = i16(next());
    slot.y = i16(-i32(next()));
    slot.z = i16(next());
    slot.direction = u8(next());
    slot.elevation = u8(next());
    // The language does not fix which next() runs first, so the halves may get their numbers
    // either way round. The tests compare against the field itself and accept both.
    slot.offsetPair = next() << 16 | next();
    slot.kindFlags = next() << 8;
    slot.x2 = i16(next());
    slot.y2 = i16(next());
    slot.z2 = i16(-i32(next()));
    slot.spare1 = u16(next());
    for (float& v : slot.parameters) v = float(next()) + 0.25f;
    slot.parameterCount = u8(next());
    slot.angle2 = u8(next());
    slot.spare2 = u16(next());
  }
  for (u16& v : mesh.extents) v = u16(next());
}

// Puts the value together low byte first, whatever the byte order of the host. Nothing checks the
// range, so the caller must know that offset + 3 lies inside the vector.
u32 U32At(const std::vector<u8>& bytes, size_t offset) {
  return u32(bytes[offset]) | u32(bytes[offset + 1]) << 8 | u32(bytes[offset + 2]) << 16 |
         u32(bytes[offset + 3]) << 24;
}
u16 U16At(const std::vector<u8>& bytes, size_t offset) {
  return u16(bytes[offset] | bytes[offset + 1] << 8);
}

TEST(MeshTest, AFreshMeshSavesAsZerosWithEveryPositionUndefined) {
  CMesh mesh;
  EXPECT_EQ(mesh.GetRefCount(), 1u);
  EXPECT_EQ(mesh.variant, -1);
  EXPECT_TRUE(mesh.name.HasSharedEmptyBody());
  EXPECT_EQ(mesh.formatVersion, 0);

  std::vector<u8> expected;
  // Low byte first, this word reads as the letters MESH; the 1 after it is the version of the
  // binary form.
  PutU32(expected, 0x4853454Du);
  PutU32(expected, 1);
  PutU32(expected, 0);           // kind
  PutU32(expected, 0xFFFFFFFFu);  // variant
  // Sixteen bytes are written so far; padding to the absolute size 592 zeroes everything from the
  // footprint mask up to the first slot.
  expected.resize(592, 0);
  for (int s = 0; s < kMeshSlotCount; ++s) {
    // 0x8000 is -32768 as an i16, the mark of an undefined position. Three of them take 6 bytes
    // and the 38 zeros below complete the 44 bytes of a slot.
    for (int i = 0; i < 3; ++i) PutU16(expected, 0x8000);
    expected.resize(expected.size() + 38, 0);
  }
  expected.resize(kBasePartSize, 0);
  EXPECT_EQ(SaveMeshBytes(mesh), expected);
}

TEST(MeshTest, BinaryFormPlacesEachFieldAtItsOffset) {
  CMesh mesh;
  FillDistinct(mesh);
  const std::vector<u8> bytes = SaveMeshBytes(mesh);
  // The offsets below index the vector directly, so a wrong size has to end the test here.
  ASSERT_EQ(bytes.size(), kBasePartSize);
  EXPECT_EQ(std::memcmp(bytes.data(), "MESH", 4), 0);
  EXPECT_EQ(U32At(bytes, 4), 1u);
  EXPECT_EQ(U32At(bytes, 8), mesh.kind);
  EXPECT_EQ(U32At(bytes, 12), u32(mesh.variant));
  EXPECT_EQ(U32At(bytes, 16), mesh.footprintMask);
  EXPECT_EQ(U16At(bytes, 20), mesh.frameCounts[0]);
  EXPECT_EQ(U16At(bytes, 26), mesh.frameCounts[3]);
  EXPECT_EQ(U16At(bytes, 28), mesh.currentFrames[0]);
  EXPECT_EQ(U32At(bytes, 36), FloatBits(mesh.slotPointsA[0][0]));
  EXPECT_EQ(U32At(bytes, 80), FloatBits(mesh.slotPointsA[3][2]));
  EXPECT_EQ(U32At(bytes, 84), FloatBits(mesh.slotPointsB[0][0]));
  EXPECT_EQ(U32At(bytes, 188), FloatBits(mesh.slotPointsB[8][2]));
  EXPECT_EQ(U32At(bytes, 192), FloatBits(mesh.headLights[0][0]));
  // An element of the second row checks the row length too: float 13 is [1][1] only if a head
  // light has 12 floats, and float 8 further down only if an omni light has 7.
  EXPECT_EQ(U32At(bytes, 192 + 4 * 13), FloatBits(mesh.headLights[1][1]));
  EXPECT_EQ(U32At(bytes, 384), FloatBits(mesh.omniLights[0][0]));
  EXPECT_EQ(U32At(bytes, 384 + 4 * 8), FloatBits(mesh.omniLights[1][1]));
  EXPECT_EQ(U16At(bytes, 496), mesh.cellHeights[0]);
  EXPECT_EQ(bytes[528], mesh.cellSides[0]);
  EXPECT_EQ(bytes[543], mesh.cellSides[15]);
  EXPECT_EQ(U32At(bytes, 544), mesh.rotatedMasks[0]);
  // A 64-bit side mask is stored with its low half first.
  EXPECT_EQ(U32At(bytes, 560), u32(mesh.rotatedSides[0]));
  EXPECT_EQ(U32At(bytes, 564), u32(mesh.rotatedSides[0] >> 32));
  EXPECT_EQ(U16At(bytes, 3232), mesh.extents[0]);
  EXPECT_EQ(U16At(bytes, 3238), mesh.extents[3]);

  const CMeshSlot& slot = mesh.slots[1];
  // Slot 1 rather than slot 0, so that the 44-byte stride is checked along with the offsets inside
  // a slot.
  const size_t at = 592 + 44;
  EXPECT_EQ(U16At(bytes, at + 0), u16(slot.x));
  EXPECT_EQ(U16At(bytes, at + 2), u16(slot.y));
  EXPECT_EQ(U16At(bytes, at + 4), u16(slot.z));
  EXPECT_EQ(bytes[at + 6], slot.direction);
  EXPECT_EQ(bytes[at + 7], slot.elevation);
  EXPECT_EQ(U32At(bytes, at + 8), slot.offsetPair);
  EXPECT_EQ(U32At(bytes, at + 12), slot.kindFlags);
  EXPECT_EQ(U16At(bytes, at + 16), u16(slot.x2));
  EXPECT_EQ(U16At(bytes, at + 20), u16(slot.z2));
  EXPECT_EQ(U16At(bytes, at + 22), slot.spare1);
  EXPECT_EQ(U32At(bytes, at + 24), FloatBits(slot.parameters[0]));
  EXPECT_EQ(U32At(bytes, at + 36), FloatBits(slot.parameters[3]));
  EXPECT_EQ(bytes[at + 40], slot.parameterCount);
  EXPECT_EQ(bytes[at + 41], slot.angle2);
  EXPECT_EQ(U16At(bytes, at + 42), slot.spare2);
}

TEST(MeshTest, BinaryFormRoundTripsByteExactAndLeavesTheRestOfTheStream) {
  CMesh original;
  FillDistinct(original);
  std::vector<u8> bytes = SaveMeshBytes(original);
  const std::vector<u8> basePart = bytes;
  bytes.push_back(0xAB);  // a derived kind's part follows

  OwnedBuffer buffer(bytes);
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  CMesh copy;
  // A version other than 0 to start with, so the 0 expected after the load proves a reset and not
  // an untouched default.
  copy.formatVersion = 140;
  ASSERT_TRUE(copy.LoadBinary(in));
  // The load must stop exactly behind the base part. One byte too many would swallow the 0xAB that
  // the next reader needs.
  EXPECT_EQ(in.GetPosition(), i32(kBasePartSize));
  u8 next = 0;
  in.ReadU8(next);
  EXPECT_EQ(next, 0xAB);
  EXPECT_EQ(copy.formatVersion, 0);
  EXPECT_EQ(copy.GetRefCount(), 1u);
  // Saving the copy again compares the whole form at once, including fields that the offset test
  // does not name.
  EXPECT_EQ(SaveMeshBytes(copy), basePart);
}

TEST(MeshTest, LoadBinaryRefusesWrongHeadersAndShortStreams) {
  CMesh source;
  FillDistinct(source);
  const std::vector<u8> good = SaveMeshBytes(source);
  // Each case shortens the good form or replaces one header word. A length of 1000 ends inside
  // slot 9, which covers bytes 988 to 1031; version 0x100 has a zero low byte, so it catches a
  // check of too few bytes.
  struct Case {
    const char* what;
    size_t length;     // bytes kept of the good form
    u32 magic;         // replaces the first word when not 0
    u32 version;       // replaces the second word when not 0
    bool loads;
  } cases[] = {
      {"complete", kBasePartSize, 0, 0, true},
      {"empty", 0, 0, 0, false},
      {"cut in the magic", 3, 0, 0, false},
      {"magic only", 4, 0, 0, false},
      {"header only", 8, 0, 0, false},
      {"cut in the slots", 1000, 0, 0, false},
      {"one byte short", kBasePartSize - 1, 0, 0, false},
      {"wrong magic", kBasePartSize, 0x4853454Eu, 0, false},
      {"lower-case magic", kBasePartSize, 0x6873656Du, 0, false},
      {"version 2", kBasePartSize, 0, 2, false},
      {"version 0x100", kBasePartSize, 0, 0x100, false},
  };
  for (const Case& c : cases) {
    std::vector<u8> bytes(good.begin(), good.begin() + long(c.length));
    if (c.magic) {
      // Makes room for the four magic bytes even if a case keeps fewer. The version branch has no
      // such step, so a case with a version must keep at least 8 bytes.
      bytes.resize(std::max<size_t>(bytes.size(), 4));
      for (int i = 0; i < 4; ++i) bytes[i] = u8(c.magic >> (8 * i));
    }
    if (c.version)
      for (int i = 0; i < 4; ++i) bytes[4 + i] = u8(c.version >> (8 * i));
    CMesh mesh;
    EXPECT_EQ(LoadMeshBytes(mesh, bytes), c.loads) << c.what;
  }
}

TEST(MeshTest, AFailedLoadKeepsTheFieldsReadBeforeTheFailure) {
  CMesh source;
  FillDistinct(source);
  std::vector<u8> bytes = SaveMeshBytes(source);
  // The two mask bytes that remain are 0F F0, not zeros, so a half-read mask stored in the field
  // would fail the last check.
  bytes.resize(18);  // kind and variant whole, the footprint mask cut
  CMesh mesh;
  EXPECT_FALSE(LoadMeshBytes(mesh, bytes));
  EXPECT_EQ(mesh.kind, source.kind);
  EXPECT_EQ(mesh.variant, source.variant);
  EXPECT_EQ(mesh.footprintMask, 0u);
}

TEST(MeshTest, BinaryFormNeedsAStreamOpenInItsDirection) {
  CMesh mesh;
  // The buffer has the full length, so a refusal comes from the direction of the stream and not
  // from a lack of bytes.
  OwnedBuffer readable(std::vector<u8>(kBasePartSize, 0));
  CMemoryStream reading(&readable.data, &readable.size, kModeRead);
  EXPECT_FALSE(mesh.SaveBinary(reading));

  OwnedBuffer writable;
  CMemoryStream writing(&writable.data, &writable.size, kModeWrite);
  EXPECT_FALSE(mesh.LoadBinary(writing));

  CMemoryStream closed;
  EXPECT_FALSE(mesh.LoadBinary(closed));
  EXPECT_FALSE(mesh.SaveBinary(closed));
}

class SlotPositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The turned positions come from the angle tables, which must be built before the first
    // lookup.
    BuildMathTables();
    mesh.slots[3].x = 256, mesh.slots[3].y = 0, mesh.slots[3].z = 100;
    mesh.slots[7].x = -100, mesh.slots[7].y = 300, mesh.slots[7].z = -7;
    // Slots 9 and 11 both hold -32768, but only in x does it mean undefined: slot 9 still gives a
    // position, while slot 11 gives none in spite of its valid y and z.
    mesh.slots[9].x = 0, mesh.slots[9].y = -32768, mesh.slots[9].z = 5;
    mesh.slots[11].x = -32768, mesh.slots[11].y = 12, mesh.slots[11].z = 34;
  }
  CMesh mesh;
};

struct SlotCase {
  u32 slot;
  u8 direction;
  i32 result;
  i16 x, y, z;
};

// Directions count 256 to a full turn and 64 leaves the position as it is. With s and c the sine
// and cosine of the direction, x becomes x*s + y*c and y becomes y*s - x*c: slot 7 (-100, 300) at
// 32 gives 141.4 and 282.8, cut to 141 and 282.
TEST_F(SlotPositionTest, TurnedByTheAngleTablesWithTruncationTowardZero) {
  const SlotCase cases[] = {
      {3, 0, 1, 0, -256, 100},     {3, 64, 1, 256, 0, 100},    {3, 128, 1, 0, 256, 100},
      {3, 192, 1, -256, 0, 100},   {3, 32, 1, 181, -181, 100},  // 181.02 and -181.02
      {7, 32, 1, 141, 282, -7},    {7, 0, 1, 300, 100, -7},     {7, 128, 1, -300, -100, -7},
      {11, 0, 0, -32768, 12, 34},  {11, 77, 0, -32768, 12, 34}, {0, 5, 0, -32768, -32768, -32768},
      {60, 0, 0, -32768, 0, 0},    {1000, 64, 0, -32768, 0, 0},
  };
  for (const SlotCase& c : cases) {
    // The output starts with values no case expects, because it is written on failure too: an
    // undefined slot hands out its stored numbers, and an index of 60 or more gives -32768, 0, 0.
    i16 out[3] = {1, 2, 3};
    EXPECT_EQ(mesh.GetSlotPosition(c.slot, c.direction, out), c.result)
        << c.slot << " " << int(c.direction);
    EXPECT_EQ(out[0], c.x) << c.slot << " " << int(c.direction);
    EXPECT_EQ(out[1], c.y) << c.slot << " " << int(c.direction);
    EXPECT_EQ(out[2], c.z) << c.slot << " " << int(c.direction);
  }
}

// Snapping does not pick the nearest quarter: 1, 32 and 255 all give the result of 192. In slot 9
// at 128, x becomes -(-32768), which does not fit 16 bits and stays -32768, yet the call still
// succeeds.
TEST_F(SlotPositionTest, SnappedToExactQuarterTurns) {
  const SlotCase cases[] = {
      {3, 0, 1, 0, -256, 100},      {3, 64, 1, 256, 0, 100},     {3, 128, 1, 0, 256, 100},
      {3, 192, 1, -256, 0, 100},    {3, 32, 1, -256, 0, 100},    {3, 255, 1, -256, 0, 100},
      {7, 0, 1, 300, 100, -7},      {7, 128, 1, -300, -100, -7}, {7, 1, 1, 100, -300, -7},
      {9, 128, 1, -32768, 0, 5},    {9, 0, 1, -32768, 0, 5},     // 16-bit negation wraps
      {11, 64, 0, -32768, 12, 34},  {11, 200, 0, -32768, 12, 34},
      {59, 64, 0, -32768, -32768, -32768},  {60, 64, 0, -32768, 0, 0},
  };
  for (const SlotCase& c : cases) {
    i16 out[3] = {1, 2, 3};
    EXPECT_EQ(mesh.GetSlotPositionSnapped(c.slot, c.direction, out), c.result != 0)
        << c.slot << " " << int(c.direction);
    EXPECT_EQ(out[0], c.x) << c.slot << " " << int(c.direction);
    EXPECT_EQ(out[1], c.y) << c.slot << " " << int(c.direction);
    EXPECT_EQ(out[2], c.z) << c.slot << " " << int(c.direction);
  }
}

}  // namespace
