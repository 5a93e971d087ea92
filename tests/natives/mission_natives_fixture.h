// The mission natives on a world with objects: every body of start-up installed and bound, a
// mission script host of world 0 on the whole map with one-cell pieces of any class and owner,
// the error lines collected, and the natives' bodies called with the words a compiled script
// passes.
#pragma once

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "script/sandbox/machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/worlds.h"
#include "natives/native_bodies.h"
#include "objects/crew_fixture.h"
#include "objects/map_object_fixture.h"
#include "script/builtin_natives.h"
#include "script/native_descriptor.h"
#include "script/native_slots.h"
#include "script/script_class_fixture.h"
#include "script/script_stream.h"

namespace mission_testing {

inline constexpr u32 kUnit = 0x500101;
inline constexpr u32 kBuilding = 0x10101;
inline constexpr u32 kPassive = 0x201;

// A one-cell map object that claims the class and owner it is given and counts the hits.
class TMissionPiece : public CMapObject {
 public:
  u32 GetClassId() const override { return classId; }
  CObjectOwner* GetPlayer() override { return owner; }
  bool CanBeHit() override { return true; }
  i32 TakeDamage(const CMapPos& at, const CByte3& shot, i32 point, i32 damage, i32 crewDamage,
                 i32 penetration, i32 ignoreArmour, i32 side) override {
    ++hits;
    return CMapObject::TakeDamage(at, shot, point, damage, crewDamage, penetration,
                                  ignoreArmour, side);
  }
  u32 classId = kClassMapObject;
  CObjectOwner* owner = nullptr;
  i32 hits = 0;
};

class MissionNativesTest : public testing_support::MapObjectTest {
 protected:
  void SetUp() override {
    script_testing::EnsureScriptRuntime();
    ASSERT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
    ASSERT_TRUE(InstallNativeBodies());
    ASSERT_TRUE(BindScriptNatives());
    ScriptMachine().SetReportHook(&Collect);
    Lines().clear();
    level.SetRectangle(0, 0, kMapSize, kMapSize);
    worlds[0] = &level;
    host = new CMissionScriptHost(&level, nullptr);
  }
  void TearDown() override {
    ReleasePieces();
    host->Release();
    worlds[0] = nullptr;
    ScriptMachine().SetReportHook(nullptr);
    UninstallNativeBodies();
    UninstallBuiltinNatives();
    BindScriptNatives();
  }

  // Placed on its cell and layer with 10 hit points.
  TMissionPiece* Put(u32 classId, CObjectOwner* owner, i32 x, i32 y, i32 layer = 0) {
    auto* piece = new TMissionPiece;
    piece->classId = classId;
    piece->owner = owner;
    EXPECT_TRUE(piece->InitFromRecord(-1));
    piece->mapFlags = kMapOneCell;
    piece->PlaceAtCell(x, y, layer, 0, 1);
    piece->position.z = u16(layer << 13);
    piece->hitPoints = piece->maxHitPoints = 10;
    pieces.push_back(piece);
    return piece;
  }
  void ReleasePieces() {
    for (TMissionPiece* piece : pieces) {
      if (piece->IsActive()) piece->Remove(0, nullptr);
      piece->Release();
    }
    pieces.clear();
  }
  // Player n's owner, which outlives the pieces.
  testing_support::TOwner& Owner(u32 n) {
    if (!owners[n]) owners[n] = std::make_unique<testing_support::TOwner>(n, u16(0));
    return *owners[n];
  }

  static u32 Call(i32 index, std::vector<u32> words) {
    return NativeTable[index](ScriptMachine(), words);
  }
  u32 Host() { return host->ScriptHandle(); }
  static u32 Text(const char* text) { return ScriptMachine().NewText(text); }
  static CGeneric* Object(u32 handle) {
    return AsGenericOrNull(ResolveScriptObject(ScriptMachine(), handle));
  }
  static std::string Line(u32 object, const std::string& rest) {
    char line[64];
    std::snprintf(line, sizeof line, "\nError in script -> (%08X)->", object);
    return line + rest;
  }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Collect(const char* line) { Lines().push_back(line); }

  CMissionScriptHost* host = nullptr;
  std::vector<TMissionPiece*> pieces;
  std::unique_ptr<testing_support::TOwner> owners[16];
};

}  // namespace mission_testing
