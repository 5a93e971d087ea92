// The native rows in index order, gathered from one file per group of classes.
#include "script/native_table.h"

namespace {

using enum ScriptTypeId;

// The includes must stay in index order, since a row's position in this array has to equal its
// index field.
constexpr NativeRow kRows[] = {
#include "script/native_table_units.inc"
#include "script/native_table_platoon.inc"
#include "script/native_table_game.inc"
#include "script/native_table_player.inc"
#include "script/native_table_mission.inc"
#include "script/native_table_campaign.inc"
#include "script/native_table_handles.inc"
#include "script/native_table_arrays.inc"
};

// A missing or surplus row stops the build here.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kNativeCount);

constexpr bool RowsInOrder() {
  for (i32 i = 0; i < kNativeCount; ++i) {
    if (kRows[i].index != i) return false;
  }
  return true;
}

static_assert(RowsInOrder());

// Indexed by the value of ScriptTypeId, so entry 5 names kCommandableScript. The assertion below
// checks only the number of names; a new type needs its name at the matching position.
constexpr const char* kTypeNames[] = {
    "",
    "int",
    "string",
    "void",
    "object",
    "CommandableScript",
    "PlatoonScript",
    "CampaignScript",
    "MissionScript",
    "PlayerScript",
    "GameScriptBase",
    "ObjectScriptBase",
    "CampaignScript2",
    "UnitHandle",
    "UnitCommandScript",
    "MinelayerScript",
    "UnitD00101Script",
    "PlainUnitScript",
    "UnitScript",
    "Unit4500101Script",
    "Unit1500101Script",
    "Unit8500101Script",
    "Unit10500101Script",
    "HumanSquadScript",
    "Unit40500101Script",
    "HumanHandle",
    "IntArray",
    "CommandableArray",
    "UnitHandleArray",
    "UnitCommandArray",
    "PlatoonArray",
    "HumanHandleArray",
};

static_assert(sizeof(kTypeNames) / sizeof(kTypeNames[0]) == std::size_t(kCount));

}  // namespace

// kCount and anything above it give an empty name instead of reading past the array.
const char* ScriptTypeName(ScriptTypeId type) {
  return type < kCount ? kTypeNames[std::size_t(type)] : "";
}

// The list ends at the first kNoType, so arguments behind a gap are not counted. A row that uses
// all 17 has no end mark, which is why the bound is tested before the entry is read.
i32 NativeRow::ArgumentCount() const {
  i32 count = 0;
  while (count < kMaxNativeArguments && arguments[count] != kNoType) ++count;
  return count;
}

std::span<const NativeRow> NativeRows() { return kRows; }
