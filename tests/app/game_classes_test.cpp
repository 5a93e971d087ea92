// The game classes that exist so far can be re-created from their class ids.
#include "app/game_classes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "hud/game_interface.h"
#include "players/global_player.h"
#include "players/player.h"
#include "support/base_object_bytes.h"
#include "support/stream_buffers.h"

using testing_support::OwnedBuffer;

// The class id check alone only shows what the object reports about itself, so the dynamic_cast
// also confirms its real type.
TEST(GameClassesTest, LevelIsCreatedByItsClassId) {
  RegisterGameClasses();
  CSerializable* object = CreateObjectByClassId(kClassLevel);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetClassId(), kClassLevel);
  EXPECT_NE(dynamic_cast<CLevel*>(object), nullptr);
  delete object;
  // An id that no class is registered under gives null, so a caller has to test the result before
  // using it.
  EXPECT_EQ(CreateObjectByClassId(0x3), nullptr);
}

TEST(GameClassesTest, ScriptCodeIsCreatedByItsClassId) {
  RegisterGameClasses();
  CSerializable* object = CreateObjectByClassId(0x20004);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetClassId(), 0x20004u);
  delete object;
}

TEST(GameClassesTest, CrewAndWeaponClassesAreCreatedByTheirClassIds) {
  RegisterGameClasses();
  // The id is streamed into the null check because the loop shares one assertion. A failed ASSERT
  // leaves the test at once, so the ids after the failing one are not tried.
  for (u32 id : {kClassWeapon, kClassHuman, kClassHumanSquad, kClassMiner}) {
    CSerializable* object = CreateObjectByClassId(id);
    ASSERT_NE(object, nullptr) << id;
    EXPECT_EQ(object->GetClassId(), id);
    delete object;
  }
}

TEST(GameClassesTest, PassiveBuildingMineAndTrainClassesAreCreatedByTheirClassIds) {
  RegisterGameClasses();
  for (u32 id : {kClassPassive, kClassBuilding, kClassMine, kClassTrain, kClassPassiveTrain}) {
    CSerializable* object = CreateObjectByClassId(id);
    ASSERT_NE(object, nullptr) << id;
    EXPECT_EQ(object->GetClassId(), id);
    delete object;
  }
}

TEST(GameClassesTest, AircraftMarkerAndTurningPartClassesAreCreatedByTheirClassIds) {
  RegisterGameClasses();
  for (u32 id : {kClassAircraft, kClassBomber, kClassParatrooper, kClassPlayerStructure,
                 kClassRotatingSubObject, kClassTool}) {
    CSerializable* object = CreateObjectByClassId(id);
    ASSERT_NE(object, nullptr) << id;
    EXPECT_EQ(object->GetClassId(), id);
    delete object;
  }
}

TEST(GameClassesTest, ALevelHoldingAMissionHostIsSavedAndLoadedWithIt) {
  RegisterGameClasses();
  CSerializable* created = CreateObjectByClassId(kClassMissionScriptHost);
  // dynamic_cast of a null pointer is null, so this one check catches both an id that creates
  // nothing and one that creates another type.
  ASSERT_NE(dynamic_cast<CMissionScriptHost*>(created), nullptr);
  delete created;

  // Declared outside the block so that the saved bytes outlive the level and the archive that
  // wrote them. The read stream below takes the same data and size.
  OwnedBuffer buffer;
  {
    CLevel level;
    level.weather.level = nullptr;  // the whole level would travel with its weather
    auto* host = new CMissionScriptHost;
    level.SetMissionHost(host);
    // Gives up the test's own reference. The level keeps the host from here on, and the host must
    // still be there when SaveMembers writes it.
    host->Release();
    CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    ASSERT_TRUE(level.SaveMembers(out));
    ASSERT_TRUE(out.Close());
  }
  CLevel loaded;
  CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  ASSERT_TRUE(loaded.LoadMembers(in));
  ASSERT_NE(loaded.missionHost, nullptr);
  // A count of 1 means the loaded level is the only holder. A reference left over from loading
  // would show here as 2 and keep the host alive after its level.
  EXPECT_EQ(loaded.missionHost->GetRefCount(), 1u);
}
