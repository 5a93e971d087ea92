// The is-a test on class ids and creation by class id through the registry.
#include "gamedata/class_ids.h"

#include <gtest/gtest.h>

#include "core/class_registry.h"
#include "object_fixture.h"
#include "objects/generic.h"
#include "objects/order.h"

namespace {

using namespace testing_support;

// The test runs one way, from an id up to its bases: a bomber is an aircraft, but an aircraft is
// no bomber. Names are no guide to the result, since kClassHuman counts as a weapon and
// kClassGlobalPlayer does not count as kClassPlayer.
TEST(ClassIds, IsOfClassFollowsTheDerivationPath) {
  struct Case {
    u32 id;
    u32 classX;
    bool expected;
  } cases[] = {
      {kClassBuildRobot, kClassUnit, true},
      {kClassBuildRobot, kClassCommandableObject, true},
      {kClassBuildRobot, kClassOwnedObject, true},
      {kClassBuildRobot, kClassMapObject, true},
      {kClassBuildRobot, kClassGeneric, true},
      {kClassBuildRobot, kClassAircraft, false},
      {kClassBuildRobot, kClassMiner, false},
      {kClassBomber, kClassAircraft, true},
      {kClassAircraft, kClassBomber, false},
      {kClassBoundEffect, kClassEffect, true},
      {kClassBoundEffect, kClassEffectObject, true},
      {kClassProjectile, kClassEffect, false},
      {kClassHuman, kClassWeapon, true},
      {kClassHuman, kClassMapObject, false},
      {kClassOrder, kClassPlayer, false},
      {kClassGlobalPlayer, kClassPlayer, false},
      {kClassObjectAttachment, kClassMapObject, false},
      {kClassOrder, kClassGeneric, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsOfClass(c.id, c.classX), c.expected) << std::hex << c.id << " " << c.classX;
}

TEST(ClassIds, TheRegistryCreatesTheClassOfAnId) {
  ScopedClasses classes;
  // Orders are registered with a creator of their own, while CGeneric is registered by type alone.
  classes.Add<CGeneric>(kClassGeneric).Add<COrder>(kClassOrder, &CreatePooledOrder);
  CSerializable* order = CreateObjectByClassId(kClassOrder);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetClassId(), kClassOrder);
  // The id alone would not prove the C++ type, so the cast is checked before the fields are read
  // through it.
  EXPECT_NE(dynamic_cast<COrder*>(order), nullptr);
  EXPECT_EQ(static_cast<COrder*>(order)->commandId, kCommandDefault);
  // Creation hands over a reference, and the caller has to give it back.
  static_cast<COrder*>(order)->Release();

  CSerializable* generic = CreateObjectByClassId(kClassGeneric);
  ASSERT_NE(dynamic_cast<CGeneric*>(generic), nullptr);
  static_cast<CGeneric*>(generic)->Release();

  // The id is a known one in the test above, but it was not added to the registry here, so
  // creation answers null.
  EXPECT_EQ(CreateObjectByClassId(kClassBuildRobot), nullptr);
}

}  // namespace
