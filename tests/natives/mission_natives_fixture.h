// The mission natives on a world with objects: every body of start-up installed and bound, a
// mission script host of world 0 on the whole map with one-cell pieces of any class and owner,
// the error lines collected, and the natives' bodies called with the words a compiled script
// passes.
#pragma once

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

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
#include "players/area_pieces.h"
#include "script/builtin_natives.h"
#include "script/native_descriptor.h"
#include "script/native_slots.h"
#include "start_up_natives.h"
#include "script/script_class_fixture.h"
#include "script/script_stream.h"

namespace mission_testing {

using TMissionPiece = testing_support::TPiece;

class MissionNativesTest : public testing_support::MapObjectTest {
 protected:
  void SetUp() override {
    natives_testing::InstallStartUpNatives();
    level.SetRectangle(0, 0, kMapSize, kMapSize);
    worlds[0] = &level;
    host = new CMissionScriptHost(&level, nullptr);
  }
  void TearDown() override {
    ReleasePieces();
    host->Release();
    worlds[0] = nullptr;
    natives_testing::UninstallStartUpNatives();
  }

  TMissionPiece* Put(u32 classId, CObjectOwner* owner, i32 x, i32 y, i32 layer = 0) {
    pieces.push_back(testing_support::PlacePiece(classId, owner, x, y, layer));
    return pieces.back();
  }
  void ReleasePieces() { testing_support::ReleasePieceList(pieces); }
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
  static std::vector<std::string>& Lines() { return natives_testing::ReportedLines(); }

  CMissionScriptHost* host = nullptr;
  std::vector<TMissionPiece*> pieces;
  std::unique_ptr<testing_support::TOwner> owners[16];
};

}  // namespace mission_testing
