// The built-in command definitions and the panels' slot index.
#include "objects/command_definitions.h"

#include "core/stream.h"

namespace {

// Expands a compact list of id ranges into a sorted table of command definitions, and turns the
// panels' fixed command list into an array that gives a command's position directly. Both live in
// one object built on first use, so code running during static initialisation can already ask for
// them. A refill rewrites that object in place: references to the table stay good, but pointers to
// single definitions must not be kept across it. The stream form covers the table alone, not the
// position array.
struct CDefinitionRange {
  u16 first;
  u16 last;
  u8 targetingKind;
  u8 allowedLayers;
  u8 parameterKind;
  u8 cursorId;
  u8 placementValue;
};

// Commands without a row have no definition.
constexpr CDefinitionRange kDefaultDefinitions[] = {
    {5, 6, 0, 3, 0, 0, 0},       {7, 7, 2, 3, 4, 4, 0},       {8, 8, 0, 3, 2, 0, 0},
    {9, 9, 0, 3, 4, 0, 0},       {10, 10, 2, 3, 3, 8, 0},     {11, 11, 2, 3, 4, 8, 0},
    {12, 12, 1, 3, 3, 3, 0},     {13, 13, 0, 3, 0, 0, 0},     {14, 14, 2, 3, 4, 7, 0},
    {15, 15, 1, 3, 3, 6, 0},     {16, 20, 0, 3, 1, 0, 0},     {21, 21, 1, 3, 3, 4, 0},
    {22, 23, 0, 3, 0, 0, 0},     {24, 24, 0, 3, 1, 0, 0},     {25, 25, 1, 3, 3, 16, 0},
    {26, 27, 0, 3, 0, 0, 0},     {28, 28, 0, 3, 6, 0, 0},     {29, 29, 4, 1, 7, 26, 0},
    {30, 30, 4, 1, 7, 27, 0},    {31, 31, 4, 1, 7, 28, 0},    {32, 32, 5, 1, 7, 29, 0},
    {33, 33, 8, 1, 7, 30, 0},    {34, 34, 9, 1, 7, 30, 0},    {35, 37, 7, 3, 7, 31, 0},
    {38, 38, 4, 3, 7, 31, 0},    {39, 39, 0, 3, 3, 0, 0},     {40, 40, 0, 3, 0, 0, 0},
    {41, 41, 1, 3, 3, 17, 0},    {42, 42, 1, 3, 3, 18, 0},    {43, 43, 1, 3, 3, 21, 0},
    {44, 44, 0, 3, 3, 0, 0},     {45, 47, 0, 3, 0, 0, 0},     {48, 48, 0, 3, 2, 0, 0},
    {49, 51, 0, 3, 0, 0, 0},     {52, 52, 0, 3, 5, 0, 0},     {53, 53, 0, 3, 3, 0, 0},
    {54, 56, 0, 3, 1, 0, 0},     {57, 57, 0, 3, 0, 0, 0},     {60, 71, 0, 3, 0, 0, 0},
    {72, 81, 0, 3, 1, 0, 0},     {82, 91, 1, 3, 3, 33, 0},    {92, 101, 2, 3, 4, 34, 0},
    {102, 111, 4, 3, 7, 35, 0},  {112, 121, 5, 3, 7, 36, 0},  {122, 131, 7, 3, 7, 37, 0},
    {132, 134, 0, 3, 0, 0, 0},   {135, 135, 0, 3, 1, 0, 0},   {146, 160, 0, 3, 0, 0, 0},
    {169, 210, 0, 3, 0, 0, 0},   {216, 224, 0, 3, 0, 0, 0},   {226, 247, 0, 3, 0, 0, 0},
    {248, 248, 0, 1, 0, 0, 15},  {249, 249, 0, 3, 0, 0, 0},   {256, 256, 3, 3, 4, 32, 15},
    {257, 257, 1, 1, 4, 9, 0},   {258, 258, 1, 1, 4, 10, 0},  {259, 259, 0, 3, 1, 0, 0},
    {260, 262, 0, 3, 0, 0, 0},   {263, 263, 0, 3, 1, 0, 0},   {264, 279, 0, 3, 0, 0, 0},
    {289, 289, 0, 1, 6, 15, 0},  {291, 291, 0, 1, 6, 0, 0},   {292, 292, 0, 1, 0, 0, 0},
    {293, 293, 0, 3, 4, 14, 0},  {294, 294, 0, 1, 4, 13, 15}, {296, 296, 0, 1, 4, 11, 0},
    {297, 297, 0, 1, 4, 12, 0},
};

// The place in this list is the answer CommandSlotIndex gives: 259 is at 0, 54 at 1 and 260 at 28.
// Each id must stay below kCommandSlotIds, since Fill uses it as an array index without a check.
constexpr u16 kSlotCommands[] = {259, 54,  10,  257, 258, 22,  264, 265, 266, 267,
                                 268, 269, 270, 271, 272, 273, 274, 275, 276, 277,
                                 278, 279, 256, 152, 26,  262, 263, 261, 260};

// Compares the ids alone, so a key with just commandId set finds its definition whatever the other
// fields hold.
bool DefinitionBefore(const CommandDefinition& a, const CommandDefinition& b) {
  return a.commandId < b.commandId;
}

struct CDefaultTables {
  CCommandTable table;
  u16 slots[kCommandSlotIds] = {};
  CDefaultTables() { Fill(); }
  void Fill() {
    // 255 marks an id without a slot. It has to be written before the list is applied, or it would
    // wipe the positions.
    for (u16& slot : slots) slot = 255;
    for (u16 p = 0; p < sizeof kSlotCommands / sizeof kSlotCommands[0]; ++p)
      slots[kSlotCommands[p]] = p;
    // Without emptying first, definitions that were added or loaded but are not among the defaults
    // would survive a refill.
    table.RemoveAll();
    for (const CDefinitionRange& range : kDefaultDefinitions) {
      // Both ends belong to the range: the row {16, 20, ...} yields five definitions, 16 to 20,
      // alike except for the id.
      for (u32 id = range.first; id <= range.last; ++id) {
        CommandDefinition definition;
        definition.commandId = id;
        definition.targetingKind = range.targetingKind;
        definition.allowedLayers = range.allowedLayers;
        definition.parameterKind = range.parameterKind;
        definition.cursorId = range.cursorId;
        definition.placementValue = range.placementValue;
        table.Add(definition);
      }
    }
  }
};

// A function-local static is constructed on the first call, which makes the tables independent of
// the order in which source files are initialised.
CDefaultTables& Tables() {
  static CDefaultTables tables;
  return tables;
}

}  // namespace

CCommandTable::CCommandTable() : definitions_(DefinitionBefore) {}

i32 CCommandTable::FindIndex(u32 commandId) const {
  CommandDefinition key;
  key.commandId = commandId;
  return definitions_.Find(key);
}

// Overwriting in place keeps the array sorted, because the order depends on the id alone and the
// id is the same.
i32 CCommandTable::Add(const CommandDefinition& definition) {
  const i32 present = definitions_.Find(definition);
  if (present >= 0) {
    definitions_[present] = definition;
    return present;
  }
  return definitions_.Insert(definition);
}

bool CCommandTable::Save(CStream& stream) {
  stream.WriteU32(u32(definitions_.GetSize()));
  stream.WriteU32(u32(definitions_.GetGrowBy()));
  for (const CommandDefinition& d : definitions_) {
    stream.WriteU32(d.commandId);
    stream.WriteU8(d.targetingKind);
    stream.WriteU8(d.allowedLayers);
    stream.WriteU8(d.parameterKind);
    stream.WriteU8(d.reserved);
    stream.WriteU32(d.cursorId);
    // Only the low byte is kept: 15 comes back as 15, but 300 would come back as 44.
    stream.WriteU8(u8(d.placementValue));
  }
  return stream.IsGood();
}

bool CCommandTable::Load(CStream& stream) {
  // Must match what Save writes per definition: id 4, four single bytes, cursor 4, placement 1.
  constexpr u32 kDefinitionBytes = 13;
  u32 count = 0;
  u32 growBy = 0;
  stream.ReadU32(count);
  stream.ReadU32(growBy);
  // Checked before the table is emptied, so a rejected header leaves the present definitions
  // alone. The 64-bit product cannot overflow; 250 definitions need 3250 bytes.
  if (!stream.IsGood() || count > kMaxArrayLoadCount ||
      u64(count) * kDefinitionBytes > stream.BytesLeftBound()) {
    stream.SetState(kStreamFailed);
    return false;
  }
  definitions_.RemoveAll();
  for (u32 i = 0; i < count && stream.IsGood(); ++i) {
    CommandDefinition d;
    u8 placement = 0;
    stream.ReadU32(d.commandId);
    stream.ReadU8(d.targetingKind);
    stream.ReadU8(d.allowedLayers);
    stream.ReadU8(d.parameterKind);
    stream.ReadU8(d.reserved);
    stream.ReadU32(d.cursorId);
    stream.ReadU8(placement);
    d.placementValue = placement;
    // A record cut off by the end of the stream is not added. Add also sorts the input and lets
    // the later of two records with the same id win.
    if (stream.IsGood()) Add(d);
  }
  return stream.IsGood();
}

CCommandTable& CommandTable() { return Tables().table; }

void BuildDefaultCommandDefinitions() { Tables().Fill(); }

// Negative ids are turned away before the cast, which would make -1 the id 4294967295. The pointer
// leads into the table's own array, so use it before the table changes again.
const CommandDefinition* FindShortcut(i32 commandId) {
  if (commandId < 0) return nullptr;
  const CCommandTable& table = CommandTable();
  const i32 at = table.FindIndex(u32(commandId));
  return at >= 0 ? &table[at] : nullptr;
}

// The range test guards the array access: 54 gives 1, 5 gives 255 from the array, and 298 gives
// 255 without touching it.
u32 CommandSlotIndex(i32 commandId) {
  return commandId >= 0 && commandId < kCommandSlotIds ? Tables().slots[commandId] : 255;
}
