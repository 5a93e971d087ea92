// The command definitions: for each command id, how the interface starts it (at once, with an
// object or point target, with a placement cursor), on which height layers, with which kind of
// parameter and cursor; and the command's place in the panels' fixed list of 29 commands.
// Both tables are built from the built-in defaults at start-up (and on first use), never saved.
#pragma once

#include "core/base_objects.h"
#include "core/sorted_array.h"
#include "platform/types.h"

// TargetingKind values.
inline constexpr u8 kTargetImmediate = 0;
inline constexpr u8 kTargetObject = 1;
inline constexpr u8 kTargetPoint = 2;
inline constexpr u8 kTargetNothing = 6;

struct CommandDefinition {
  u32 commandId = 0;
  u8 targetingKind = kTargetImmediate;  // 0..9
  u8 allowedLayers = 3;                 // 3 both, 1 layer 0 only, 2 layer 1 only
  u8 parameterKind = 4;
  u8 reserved = 0;                      // set: the command needs a driver (none does)
  u32 cursorId = 0;
  u32 placementValue = 0;
};

// Sorted by command id, at most one definition per id. Stream form: u32 count, u32 grow-by,
// per definition the id, the four bytes, the cursor and the low byte of the placement value.
class CCommandTable : public CSerializable {
 public:
  CCommandTable();
  u32 GetClassId() const override { return 0; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  // The index of the command's definition, or -1.
  i32 FindIndex(u32 commandId) const;
  // A copy at its sorted place (replacing one of the same id); its index.
  i32 Add(const CommandDefinition& definition);
  void RemoveAll() { definitions_.RemoveAll(); }
  i32 GetSize() const { return definitions_.GetSize(); }
  const CommandDefinition& operator[](i32 i) const { return definitions_[i]; }

 private:
  CSortedArray<CommandDefinition, CUnsavedRecordTraits<CommandDefinition>> definitions_;
};

// The process's table, holding the defaults from its first use on.
CCommandTable& CommandTable();
// Refills the table and the slot index with the built-in defaults (250 definitions).
void BuildDefaultCommandDefinitions();
// The command's definition, or null for a command without one.
const CommandDefinition* FindShortcut(i32 commandId);

inline constexpr i32 kCommandSlotIds = 298;
// The command's position 0..28 in the panels' fixed list, 255 for any other id (and outside
// 0..297).
u32 CommandSlotIndex(i32 commandId);
