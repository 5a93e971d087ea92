// The name the command panel shows for a construction frame: the building it holds, else its own.
#include <gtest/gtest.h>

#include "building_fixture.h"
#include "hud/panel/object_names.h"

namespace {

using namespace testing_support;

class FrameNameTest : public BuildingTest {
 protected:
  FrameNameTest() {
    level.rect = {0, 0, kMapSize, kMapSize};
    LoadBuildings({BuildingRecord("Frame", kBuildingFrame), BuildingRecord("Hall", kBuildingMoneySource)});
  }
};

// The same frame is asked twice. While contained is null, its own record supplies the name; after
// StartConstruction the building it holds does.
TEST_F(FrameNameTest, AFrameWithoutItsBuildingUsesItsOwnRecord) {
  CBuilding* frame = Placed("Frame", &player, 20, 20);
  ASSERT_NE(frame, nullptr);
  ASSERT_FALSE(frame->contained);
  CWideString shown;
  GetObjectDisplayName(frame, shown);
  EXPECT_FALSE(shown.IsEmpty());
  EXPECT_TRUE(shown == RecordDisplayName(GetRecordIdByName("Frame")));

  // The string still holds the frame's name when the hall is handed over, so the second call has
  // to replace the text and not append to it.
  CBuilding* hall = Make("Hall", &player);
  frame->StartConstruction(hall, {u16(20), u16(20), 0}, 0, 1);
  GetObjectDisplayName(frame, shown);
  EXPECT_TRUE(shown == RecordDisplayName(GetRecordIdByName("Hall"))) << "the held building's name";
}

}  // namespace
