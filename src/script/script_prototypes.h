// The signatures of the numbered functions and events that the engine calls in scripts, per
// class that declares them, in list order: a class's list continues its base chain's numbering.
#pragma once

#include "platform/types.h"
#include "script/native_table.h"

enum class PrototypeList : u8 { kFunctions, kEvents };

inline constexpr i32 kMaxPrototypeArguments = 6;

struct PrototypeSignature {
  ScriptTypeId result{};
  ScriptTypeId arguments[kMaxPrototypeArguments]{};

  i32 ArgumentCount() const;
};

// Number of prototypes that owner itself declares in the list; 0 for the other classes.
i32 PrototypeCount(ScriptTypeId owner, PrototypeList list);
// Position 0 is the first entry that owner adds to its base chain's numbering.
const PrototypeSignature& PrototypeAt(ScriptTypeId owner, PrototypeList list, i32 position);
