// What the players' tests share: worlds that save only their rectangle, the player classes in
// the class registry, and a clean slot and world table around each test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "core/stream.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "players/global_player.h"
#include "players/hidden_blocks.h"
#include "players/player.h"
#include "players/player_classes.h"
#include "players/player_slots.h"
#include "support/stream_buffers.h"

namespace players_testing {

// A world whose saved form is its rectangle only.
class CStubLevel : public CLevel {
 public:
  bool Save(CStream& stream) override {
    CFlagObject::Save(stream);
    stream.WriteI32(rect.x0).WriteI32(rect.y0).WriteI32(rect.x1).WriteI32(rect.y1);
    return true;
  }
  bool Load(CStream& stream) override {
    CFlagObject::Load(stream);
    stream.ReadI32(rect.x0).ReadI32(rect.y0).ReadI32(rect.x1).ReadI32(rect.y1);
    return true;
  }
};

class PlayersTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterPlayerClasses();
    FillClassRecord<CStubLevel>(levelClass, kClassLevel);
    RegisterClass(levelClass);
    for (auto& layer : hiddenBlockMap)
      for (auto& row : layer)
        for (u16& mask : row) mask = 0;
  }
  void TearDown() override {
    ClearSlots();
    ClearWorlds();
    UnregisterClass(levelClass);
    UnregisterPlayerClasses();
  }

  static void ClearSlots() {
    for (CGlobalPlayer*& slot : globalPlayers) {
      delete slot;
      slot = nullptr;
    }
  }
  static void ClearWorlds() {
    for (CLevel*& world : worlds) {
      delete world;
      world = nullptr;
    }
    currentWorld = nullptr;
  }
  // World index w covering cells [x0, x1) x [y0, y1).
  static CLevel* AddWorld(i32 w, i32 x0, i32 y0, i32 x1, i32 y1) {
    auto* level = new CStubLevel;
    level->SetRectangle(x0, y0, x1, y1);
    worlds[w] = level;
    return level;
  }
  // Slot n with its players in every world of the table.
  static CGlobalPlayer* AddSlot(i32 n, u32 kind = kPlayerHuman) {
    auto* slot = new CGlobalPlayer;
    slot->Init(u16(1u << n), n, 0, kind, 0, u"");
    globalPlayers[n] = slot;
    return slot;
  }

  CClassRecord levelClass;
};

// Everything written by write, through an archive stream.
template <class Write>
std::vector<u8> ArchiveBytes(Write&& write) {
  testing_support::OwnedBuffer buffer;
  {
    CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    write(out);
    EXPECT_TRUE(out.IsGood());
    out.Close();
  }
  return buffer.Bytes();
}

// The player read back from bytes ArchiveBytes gave; null when it fails, the stream checked.
inline CPlayer* ReadPlayerBack(const std::vector<u8>& bytes) {
  testing_support::OwnedBuffer buffer(bytes);
  CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  CPlayer* loaded = ReadObjectAs<CPlayer>(in, kClassPlayer);
  EXPECT_TRUE(in.IsGood());
  return loaded;
}

}  // namespace players_testing
