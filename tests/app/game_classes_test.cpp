// The game classes that exist so far can be re-created from their class ids.
#include "app/game_classes.h"

#include <gtest/gtest.h>

#include "core/class_registry.h"
#include "gamedata/level.h"

TEST(GameClassesTest, LevelIsCreatedByItsClassId) {
  RegisterGameClasses();
  CSerializable* object = CreateObjectByClassId(kClassLevel);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetClassId(), kClassLevel);
  EXPECT_NE(dynamic_cast<CLevel*>(object), nullptr);
  delete object;
  EXPECT_EQ(CreateObjectByClassId(0x3), nullptr);
}

TEST(GameClassesTest, ScriptCodeIsCreatedByItsClassId) {
  RegisterGameClasses();
  CSerializable* object = CreateObjectByClassId(0x20004);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetClassId(), 0x20004u);
  delete object;
}
