// The mini-map's saved record laid out from its field table: the view rectangle (4 x i32), the
// shown-player mask and the viewer bit (u16 each), the world rectangle (4 x i32), then the
// viewer and the world as object references (token 0 null; a first reference writes the
// class id and the object's form: here a test unit's flags, count and value).
#pragma once

#include <vector>

#include "platform/types.h"
#include "data_writers/le_bytes.h"

namespace testing_support {

struct MiniMapObjectReference {
  u32 token = 0;
  u32 classId = 0;
  std::vector<u8> form;
};

struct MiniMapRecord {
  i32 viewRect[4] = {};
  u16 shownPlayerMask = 0;
  u16 viewerBit = 0;
  i32 worldRect[4] = {};
  MiniMapObjectReference viewer;
  MiniMapObjectReference world;
};

inline std::vector<u8> MiniMapRecordBytes(const MiniMapRecord& r) {
  std::vector<u8> out;
  for (i32 v : r.viewRect) PutU32(out, u32(v));
  PutU16(out, r.shownPlayerMask);
  PutU16(out, r.viewerBit);
  for (i32 v : r.worldRect) PutU32(out, u32(v));
  for (const MiniMapObjectReference* ref : {&r.viewer, &r.world}) {
    PutU32(out, ref->token);
    if (ref->token == 0 || ref->form.empty()) continue;
    PutU32(out, ref->classId);
    PutBytes(out, ref->form);
  }
  return out;
}

}  // namespace testing_support
