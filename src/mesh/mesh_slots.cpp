/*
 * Reads the attachment slots of a mesh text, where a code on each line picks the slot to fill and
 * what else its point is copied to. ParseMeshSlots checks the block's frame and hands each line to
 * one of two parsers by the mesh's format version; both share the fixed-point, angle and copy
 * helpers. Besides its slot, a line may fill one of the mesh's two float point tables or flag a
 * seat on the node passed in. The first bad line ends the reading, and what earlier lines stored
 * stays in the mesh.
 */
#include "mesh/mesh_slots.h"

#include <cmath>
#include <cstring>

#include "mesh/mesh.h"
#include "mesh/mesh_number.h"
#include "mesh/mesh_text.h"
#include "mesh/mesh_object_node.h"

namespace {

// These are bit groups, tested by masking and comparing with the whole group: kind 1 has one
// point, kind 3 adds the second, and kind 7 has the second point and an elevation.
constexpr u32 kSecondPoint = 3;
constexpr u32 kElevationGiven = 7;
constexpr i32 kOffsetPairSlot = 59;

enum SlotCopy : u8 { kCopyNone, kCopyA, kCopyB, kSeat };

// A two-letter code leaves code[2] zero, which the parser uses to keep three-character line codes
// off such rows. extra is the number of parameters that follow the points and the elevation.
struct CSlotCode {
  char code[4];
  u8 slot;
  SlotCopy copy;
  u8 kind;
  u8 extra;
};

// Searched in this order; the first row whose code starts with a two-character line code
// answers it.
constexpr CSlotCode kSlotCodes[] = {
    {"PR", 56, kCopyNone, 3, 0},  {"MV", 57, kCopyNone, 3, 0},  {"LN", 58, kCopyNone, 3, 0},
    {"BC1", 0, kCopyA, 7, 0},     {"BC2", 1, kCopyA, 7, 0},     {"BC3", 2, kCopyA, 7, 0},
    {"BC4", 3, kCopyA, 7, 0},     {"SC1", 0, kCopyA, 7, 0},     {"SC2", 1, kCopyA, 7, 0},
    {"SC3", 2, kCopyA, 7, 0},     {"SC4", 3, kCopyA, 7, 0},     {"MI1", 4, kSeat, 3, 0},
    {"MI2", 5, kSeat, 3, 0},      {"MI3", 6, kSeat, 3, 0},      {"MI4", 7, kSeat, 3, 0},
    {"MI5", 8, kSeat, 3, 0},      {"MI6", 9, kSeat, 3, 0},      {"MI7", 10, kSeat, 3, 0},
    {"MI8", 11, kSeat, 3, 0},     {"MI9", 12, kSeat, 3, 0},     {"SS1", 13, kCopyB, 3, 0},
    {"SS2", 14, kCopyB, 3, 0},    {"SS3", 15, kCopyB, 3, 0},    {"SS4", 16, kCopyB, 3, 0},
    {"SS5", 17, kCopyB, 3, 0},    {"SS6", 18, kCopyB, 3, 0},    {"SS7", 19, kCopyB, 3, 0},
    {"SS8", 20, kCopyB, 3, 0},    {"SS9", 21, kCopyB, 3, 0},    {"TR1", 30, kCopyNone, 3, 0},
    {"TR2", 31, kCopyNone, 3, 0}, {"TR3", 32, kCopyNone, 3, 0}, {"TR4", 33, kCopyNone, 3, 0},
    {"WT1", 42, kCopyNone, 1, 0}, {"WT2", 43, kCopyNone, 1, 0}, {"WT3", 44, kCopyNone, 1, 0},
    {"WT4", 45, kCopyNone, 1, 0}, {"HT1", 34, kCopyNone, 1, 1}, {"HT2", 35, kCopyNone, 1, 1},
    {"HT3", 36, kCopyNone, 1, 1}, {"HT4", 37, kCopyNone, 1, 1}, {"SM1", 38, kCopyNone, 1, 0},
    {"SM2", 39, kCopyNone, 1, 0}, {"SM3", 40, kCopyNone, 1, 0}, {"SM4", 41, kCopyNone, 1, 0},
    {"CH1", 46, kCopyNone, 1, 0}, {"CH2", 47, kCopyNone, 1, 0}, {"ST1", 48, kCopyNone, 1, 0},
    {"ST2", 49, kCopyNone, 1, 0}, {"SE1", 50, kCopyNone, 1, 0}, {"SE2", 51, kCopyNone, 1, 0},
    {"SK1", 52, kCopyNone, 1, 0}, {"SK2", 53, kCopyNone, 1, 0}, {"IN", 54, kCopyNone, 1, 0},
    {"CE", 55, kCopyNone, 1, 0},  {"SL", 59, kCopyNone, 1, 2},
};

// One row covers a run of slots: index n of a code goes to firstSlot + n - 1, with n at most
// highest.
struct COldSlotCode {
  char code[3];
  u8 highest;
  u8 firstSlot;
  SlotCopy copy;
};

// A highest of 1 lets index 0 stand for 1; the highest of 0 on FR refuses every index.
constexpr COldSlotCode kOldSlotCodes[] = {
    {"PR", 1, 56, kCopyNone}, {"MV", 1, 57, kCopyNone}, {"LN", 1, 58, kCopyNone},
    {"BC", 4, 0, kCopyA},     {"SC", 4, 0, kCopyA},     {"MI", 9, 4, kSeat},
    {"SS", 9, 13, kCopyB},    {"TR", 4, 30, kCopyNone}, {"WT", 4, 42, kCopyNone},
    {"HT", 4, 34, kCopyNone}, {"SM", 4, 38, kCopyNone}, {"CH", 2, 46, kCopyNone},
    {"FR", 0, 46, kCopyNone}, {"ST", 2, 48, kCopyNone}, {"SE", 2, 50, kCopyNone},
    {"SK", 2, 52, kCopyNone}, {"IN", 1, 54, kCopyNone}, {"CE", 1, 55, kCopyNone},
    {"SL", 1, 59, kCopyNone},
};

// Out-of-range floats have no integer; they become 0 rather than undefined behaviour.
i64 Truncate(double value) { return std::fabs(value) < 9.0e18 ? i64(value) : 0; }

// Packs a into the low half and b into the high half, both in 1/256: a 1.5 and b 2 give 384 + 512
// * 65536 = 0x02000180. A negative a borrows one from the high half.
u32 OffsetPair(float a, float b) {
  return u32(Truncate(256.0 * double(a))) - u32(Truncate(-256.0 * double(b))) * 65536u;
}

// The text's y is mirrored here, so callers pass it as read.
void SetPosition(CMeshSlot& slot, float x, float y, float z) {
  slot.x = ToSlotFixed(x);
  slot.y = ToSlotFixed(-y);
  slot.z = ToSlotFixed(z);
}

// n counts from 1 within its code.
void CopyPoint(CMesh& mesh, CMeshNode& node, SlotCopy copy, i32 n, const float* w) {
  const float point[3] = {w[0], -w[1], w[2]};
  // Numbers 1..9 become seats 0..8, the bits that the seat lookup of a mesh object tests.
  if (copy == kSeat) node.flags |= kNodeFirstSeat << (n - 1);
  if (copy == kCopyA) std::memcpy(mesh.slotPointsA[n - 1], point, sizeof point);
  if (copy == kCopyB) std::memcpy(mesh.slotPointsB[n - 1], point, sizeof point);
}

bool ParseCurrentSlotLine(CMesh& mesh, CMeshTextReader& reader, CMeshNode& node) {
  const char* code = reader.ValueAt(5);
  if (std::strlen(code) < 3) return reader.Fail("slot code expected");
  // A two-character code takes the first row with the same two letters, so "BC," means BC1 and
  // goes to slot 0.
  const bool shortCode = code[2] == ',' || code[2] == ' ';
  const CSlotCode* row = nullptr;
  for (const CSlotCode& candidate : kSlotCodes) {
    const bool match = shortCode ? std::strncmp(candidate.code, code, 2) == 0
                                 : std::strncmp(candidate.code, code, 3) == 0 &&
                                       candidate.code[2] != 0;
    if (match) {
      row = &candidate;
      break;
    }
  }
  if (!row) return reader.Fail("unknown slot code");
  // Cannot leave the code's range: a three-character match has already tied the digit to a table
  // row.
  const i32 n = shortCode ? 1 : code[2] - '0';
  // Kind 1 reads 3 numbers, kind 3 reads 6 and kind 7 reads 7, plus the extras. The longest row
  // needs 7, so w has room; a new row must keep the sum within 9.
  i32 count = (row->kind & kSecondPoint) == kSecondPoint ? 6 : 3;
  if ((row->kind & kElevationGiven) == kElevationGiven) ++count;
  count += row->extra;
  float w[9] = {};
  ScanMeshFloats(reader.ValueAt(shortCode ? 8 : 9), w, count);
  CMeshSlot& slot = mesh.slots[row->slot];
  // Cleared first, so that a code given twice leaves nothing of its earlier line behind.
  slot = CMeshSlot{};
  slot.kindFlags = row->kind;
  slot.parameterCount = row->extra;
  slot.elevation = 128;
  SetPosition(slot, w[0], w[1], w[2]);
  if ((row->kind & kSecondPoint) == kSecondPoint) {
    slot.x2 = ToSlotFixed(w[3]);
    slot.y2 = ToSlotFixed(-w[4]);
    slot.z2 = ToSlotFixed(w[5]);
    slot.direction = DirectionByte(w[4] - w[1], w[3] - w[0], -128.0 / 3.14159);
  }
  // Walks on from the last point in the order the numbers were counted above. The elevation is cut
  // to whole degrees before scaling, so 45.9 becomes 45 and then 32.
  i32 next = (row->kind & kSecondPoint) == kSecondPoint ? 6 : 3;
  if ((row->kind & kElevationGiven) == kElevationGiven)
    slot.elevation = u8(Truncate(double(Truncate(w[next++])) * 128.0 / 180.0));
  for (i32 i = 0; i < row->extra; ++i) slot.parameters[i] = w[next + i];
  if (row->slot == kOffsetPairSlot) slot.offsetPair = OffsetPair(slot.parameters[0], slot.parameters[1]);
  CopyPoint(mesh, node, row->copy, n, w);
  return true;
}

// Here the index is a field of its own after the code. The slot is built aside and stored only
// once code and index are accepted, so a refused line changes nothing in the mesh.
bool ParseOldSlotLine(CMesh& mesh, CMeshTextReader& reader, CMeshNode& node) {
  const char* code = reader.ValueAt(5);
  if (std::strlen(code) < 2) return reader.Fail("slot code expected");
  i32 index = 0;
  float w[8] = {};
  i32 floats = 0;
  if (code[2] == ',') {
    const char* after = ReadMeshInt(code + 3, index);
    if (after && *after == ',') floats = ScanMeshFloats(after + 1, w, 8);
  }
  CMeshSlot slot;
  slot.elevation = 128;
  SetPosition(slot, w[0], w[1], w[2]);
  slot.direction = DirectionByte(w[4] - w[1], w[3] - w[0], -128.0 / 3.14159);
  // The number of floats decides their meaning: eight end in an offset pair, seven in an
  // elevation. That elevation is in radians, unlike the current layout's degrees: 0.8 gives 32.
  if (floats == 8) {
    slot.offsetPair = OffsetPair(w[6], w[7]);
  } else if (floats == 7) {
    slot.elevation = u8(Truncate(double(w[6]) * 128.0 / 3.1415927));
  }
  for (const COldSlotCode& row : kOldSlotCodes) {
    if (std::strncmp(row.code, code, 2) != 0) continue;
    if (index == 0 && row.highest == 1) index = 1;
    if (index < 1 || index > row.highest) break;
    mesh.slots[row.firstSlot + index - 1] = slot;
    CopyPoint(mesh, node, row.copy, index, w);
    return true;
  }
  return reader.Fail("unknown slot code or index");
}

}  // namespace

// Going through u64 makes large values wrap instead of saturating: 1.5 cells give 384, while 200
// cells give 51200, which reads back as -14336.
short ToSlotFixed(float c) { return i16(u16(u64(Truncate(256.0 * double(c))))); }

// With a factor of -128 / pi a full turn is 256 steps, counted backwards: dy 1 and dx 0 give -64,
// whose low byte is 192.
unsigned char DirectionByte(float dy, float dx, double factor) {
  return u8(u64(Truncate(std::atan2(double(dy), double(dx)) * factor)));
}

bool ParseMeshSlots(CMesh& mesh, CMeshTextReader& reader, CMeshNode& node) {
  // Stays 0 when no number is read; both braces are still required then, with nothing between
  // them.
  i32 count = 0;
  ReadMeshInt(reader.ValueAt(6), count);
  if (!reader.NextIs("{")) return reader.Fail("\"{\" expected");
  const bool current = mesh.formatVersion >= kCurrentSlotFormat;
  for (i32 i = 0; i < count; ++i) {
    reader.Next();
    if (!reader.Starts("Slot")) return reader.Fail("\"Slot\" expected");
    if (!(current ? ParseCurrentSlotLine(mesh, reader, node) : ParseOldSlotLine(mesh, reader, node)))
      return false;
  }
  if (!reader.NextIs("}")) return reader.Fail("\"}\" expected");
  return true;
}
