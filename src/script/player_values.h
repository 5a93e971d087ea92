// What a script's player variable may hold, so that SerializePlayerValue writes the value and
// reads back only such a value. Players live above the runtime; their library serves this.
#pragma once

#include "core/service.h"

class CSerializable;

class IScriptPlayerValues {
 public:
  virtual ~IScriptPlayerValues() = default;
  // Without the players: any counted object that is not a script array.
  virtual bool IsPlayerValue(const CSerializable* value);
};

extern CServiceSlot<IScriptPlayerValues> scriptPlayerValues;
