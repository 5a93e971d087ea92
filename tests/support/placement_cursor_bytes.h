// The placement cursor's stream form laid out from its field table, with its entries and their
// marks; objects are given as the archive stream's reference bytes (object_form_writer.h).
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace testing_support {

struct CursorCell {
  u16 x = 0, y = 0, z = 0;
};

struct CursorMarkForm {
  u32 kind = 0;
  u32 stage = 0;
  std::vector<u8> order;  // empty: a null reference
  std::vector<u8> ghost;
  i32 x = 0, y = 0, layer = 0, facing = 0, validity = 0, markerA = 0, markerB = 0;
  std::vector<CursorCell> cells;
  u32 cellsGrowBy = 0;
  u32 ruleKind = 0;
  u8 ruleFlags = 0;
  CursorCell cornerA, cornerB, progressCell;
  i32 progressIndex = -1;
  CursorCell point;
  std::vector<u8> target;
};

struct CursorEntryForm {
  u32 kind = 0;
  u32 flags = 0;
  std::vector<u8> object;
  i32 queueIndex = -1;
  i32 queueCount = -1;
  u32 repeat = 0;
  std::vector<CursorMarkForm> marks;
  u32 marksGrowBy = 0;
};

// A freshly constructed cursor's values.
struct CursorForm {
  i32 tickCountdown = 0;
  u8 mode = 0;
  u8 layerMask = 0;
  u32 objectMarker = 0;
  u32 ruleKind = 0;
  u8 ruleFlags = 1;
  u32 validMarker = 1;
  u32 invalidMarker = 1;
  std::vector<u8> player;  // not counted
  u8 state = 0;
  std::vector<CursorCell> cells;
  u32 cellsGrowBy = 0;
  CursorCell position, secondPoint;
  u8 result = 0;
  std::string record;  // empty: -1
  u32 spareWord = 0;
  std::vector<u8> ghost;
  i32 facing = 0;
  u64 footprintMask = 0, footprintSecondMask = 0;
  i32 footprintX = 0, footprintY = 0;
  std::vector<u8> secondReference;
  i32 visibleRect[4] = {};
  u32 overlaysOn = 1;
  u32 orderOverlaysOn = 1;
  std::vector<CursorEntryForm> entries;
  u32 entriesGrowBy = 0;
  i32 plannedCount = 0;
};

// boundaries, when given, receives the offset of every field.
void PutCursorForm(std::vector<u8>& out, const CursorForm& form, std::vector<size_t>* boundaries = nullptr);

}  // namespace testing_support
