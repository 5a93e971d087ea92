// CPlayerRecord: the fixed record of per-player numbers, a name and an identifier that
// players, the game session and the load screen keep; its users give the fields meaning.
#pragma once

#include "core/base_objects.h"
#include "core/strings.h"
#include "platform/types.h"

struct CPlayerRecord {
  u32 values14[14] = {};
  u32 groups3x3[9] = {};
  u32 values2[2] = {};
  u32 groups3x16[3][16] = {};
  u32 values9[9] = {};
  u32 values4[4] = {};
  CWideString name;
  u32 values7[7] = {};
  CInt4 identifier;

  // Fields in order, all u32 except the name (wide stream form) and the identifier.
  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};
