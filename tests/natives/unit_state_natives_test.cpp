// The unit-handle state natives through the script bridge: hit points and ammunition, scripted
// kills, damage and removal, the world, owner and paint player, the unit script and the crew's
// experience level, and the lines of the objects they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buildings/building.h"
#include "natives_fixture.h"
#include "players/player.h"

namespace {

using namespace natives_testing;

// A unit that notes the scripted hits it takes and what its death or removal spawns.
class TDamageProbe : public CUnit {
 public:
  struct Hit {
    i32 damage = 0;
    i32 crewDamage = 0;
    i32 ignoreArmour = 0;
    i32 side = 0;
  };
  // The hit is noted before the base class handles it, and the base call still runs, so the unit
  // really loses hit points and can die.
  i32 TakeDamage(const CMapPos& at, const CByte3& shot, i32 point, i32 damage, i32 crewDamage,
                 i32 penetration, i32 ignoreArmour, i32 side) override {
    hits.push_back({damage, crewDamage, ignoreArmour, side});
    return CUnit::TakeDamage(at, shot, point, damage, crewDamage, penetration, ignoreArmour, side);
  }
  // Answers the number a test sets, so the crew's share of a hit can be checked without setting up
  // real crew members.
  u16 GetCrewHitPoints() override { return crewHitPoints; }
  void SpawnDestructionEffects() override { ++spawned; }
  // Counts into the same number as the destruction effects and returns null, so no wreck object is
  // made.
  CGeneric* SpawnRemains(i32) override {
    ++spawned;
    return nullptr;
  }
  void PlayVoice(i32) override { ++voices; }
  void PlayVoiceAt(i32, const CMapPos&) override { ++voices; }
  std::vector<Hit> hits;
  u16 crewHitPoints = 0;
  i32 spawned = 0;
  i32 voices = 0;
};

class StateNativesTest : public NativesTest {
 protected:
  // From here on objects of the unit class are created as probes. Probe() relies on it when it
  // casts the result of Driven().
  StateNativesTest() { probes.Add<TDamageProbe>(kClassUnit); }
  TDamageProbe* Probe(u16 hitPoints) {
    auto* probe = static_cast<TDamageProbe*>(Driven("Runner", 6, 6));
    probe->hitPoints = hitPoints;
    // The maximum is at least 101, so a probe made with 40 or 90 hit points starts damaged, while
    // one made with 101 is whole.
    probe->maxHitPoints = std::max<u16>(hitPoints, 101);
    return probe;
  }
  // The caller owns the player and deletes it at the end of the test.
  static CPlayer* WorldPlayer(u32 number) {
    auto* player = new CPlayer;
    player->iffNumber = number;
    return player;
  }
  ScopedClasses probes;
};

TEST_F(StateNativesTest, ValuesComeFromAnyObjectAndANullOnePrintsTheLine) {
  CGeneric* depot = CreateObjectFromRecord(GetRecordIdByName("Depot"), &home, 1);
  ASSERT_NE(depot, nullptr);
  auto* building = static_cast<CMapObject*>(depot);
  // Two different numbers, so that the natives for current and maximum hit points cannot be
  // mistaken for each other.
  building->hitPoints = 377;
  building->maxHitPoints = 400;
  TKind bare(kClassPassive);
  EXPECT_EQ(CallNative(2636, HandleOf(depot)), 377u) << "GetHP on a building";
  EXPECT_EQ(CallNative(2635, HandleOf(depot)), 400u);
  EXPECT_EQ(CallNative(2636, HandleOf(&bare)), 0u);
  EXPECT_EQ(CallNative(2633, HandleOf(&bare)), 0u);
  EXPECT_TRUE(Lines().empty()) << "an object without the value answers 0 quietly";
  for (int native : {2636, 2635, 2633, 2632}) {
    Lines().clear();
    EXPECT_EQ(CallNative(native, 0), 0u);
    ASSERT_EQ(Lines().size(), 1u) << native;
    EXPECT_EQ(Lines()[0], Line(NativeRows()[std::size_t(native)].name, 0, "()"));
  }
  depot->Release();
}

TEST_F(StateNativesTest, DamageIsAShareOfTheHitPointsNeverBelowNoneOrAboveAll) {
  struct Case {
    i32 percent;
    u16 left;
    bool alive;
  };
  // Half of 101 leaves 51, so 50 points are taken and the odd one stays. A negative share counts
  // as none, and a huge one as all; 101 times 0x7FFFFFFF would not fit 32 bits.
  const Case cases[] = {{50, 51, true}, {0, 101, true}, {-20, 101, true},
                        {100, 0, false}, {0x7FFFFFFF, 0, false}};
  for (const Case& c : cases) {
    TDamageProbe* probe = Probe(101);
    probe->crewHitPoints = 60;
    CallNative(2627, HandleOf(probe), {u32(c.percent)});
    // A share of zero still reaches the unit as one hit, with no loss of hit points.
    ASSERT_EQ(probe->hits.size(), 1u) << c.percent;
    EXPECT_EQ(probe->hits[0].ignoreArmour, 1) << "a scripted hit";
    EXPECT_EQ(probe->hits[0].side, -1);
    EXPECT_LE(probe->hits[0].crewDamage, 60) << c.percent;
    EXPECT_GE(probe->hits[0].crewDamage, 0) << c.percent;
    // For a dead unit only its inactive state is checked, not the hit points left.
    if (c.alive) {
      EXPECT_EQ(probe->GetHitPoints(), c.left) << c.percent;
    }
    EXPECT_EQ(probe->IsActive(), c.alive) << c.percent;
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_F(StateNativesTest, AKillDealsTheCrewsTotalAndASecondKillIsRefused) {
  TDamageProbe* probe = Probe(90);
  probe->crewHitPoints = 45;
  const u32 handle = HandleOf(probe);
  CallNative(2629, handle);
  ASSERT_EQ(probe->hits.size(), 1u);
  // The probe's maximum is 101, so 90 shows that a kill deals the current hit points and not the
  // maximum.
  EXPECT_EQ(probe->hits[0].damage, 90);
  EXPECT_EQ(probe->hits[0].crewDamage, 45);
  EXPECT_FALSE(probe->IsActive());
  EXPECT_TRUE(Lines().empty());
  // The handle still names the dead unit, yet kill, removal and damage each refuse it. All three
  // get the word 50, and the expected line has empty brackets even for the damage native.
  for (int native : {2629, 2628, 2627}) {
    Lines().clear();
    CallNative(native, handle, {50});
    ASSERT_EQ(Lines().size(), 1u) << native;
    EXPECT_EQ(Lines()[0], Line(NativeRows()[std::size_t(native)].name, handle, "()"))
        << "DamageUnit prints no percentage";
  }
  EXPECT_EQ(probe->hits.size(), 1u);
}

// Removal takes another path than a kill: TakeDamage is never called, so the unit goes inactive
// without a hit, an effect, a voice or an entry among the player's losses.
TEST_F(StateNativesTest, ARemovedUnitLeavesNoRemainsAndNoVoice) {
  TDamageProbe* probe = Probe(90);
  const i32 before = effects;
  CallNative(2628, HandleOf(probe));
  EXPECT_FALSE(probe->IsActive());
  EXPECT_EQ(probe->spawned, 0);
  EXPECT_EQ(probe->voices, 0);
  EXPECT_EQ(effects, before);
  EXPECT_TRUE(home.destroyed.empty()) << "no loss counted";
  EXPECT_TRUE(probe->hits.empty());
}

TEST_F(StateNativesTest, HitPointsAmmunitionAndExperienceGoToTheObject) {
  TDamageProbe* probe = Probe(40);
  const u32 handle = HandleOf(probe);
  CallNative(2634, handle);
  // The probe starts at 40 of 101, so equality means that the native really raised the value.
  EXPECT_EQ(probe->GetHitPoints(), probe->GetMaxHitPoints());
  probe->crewCount = 1;
  CallNative(2615, handle, {3});
  EXPECT_EQ(CallNative(2616, handle), 3u);
  // A level out of range is ignored and not cut down to 8: the earlier 3 stays.
  CallNative(2615, handle, {9});
  EXPECT_EQ(CallNative(2616, handle), 3u) << "no level above 8";
  // For these two natives the test asks just that an accepted object prints no refusal line.
  CallNative(2630, handle, {u32(-7)});
  CallNative(2631, handle);
  EXPECT_TRUE(Lines().empty());
}

// Each refusal in its native's format; the experience natives and ChangeUnitScript are quiet.
TEST_F(StateNativesTest, RefusedObjectsPrintTheirNativesLine) {
  TKind passive(kClassPassive);
  const u32 handle = HandleOf(&passive);
  struct Case {
    int native;
    u32 object;
    std::vector<u32> words;
    std::string rest;  // empty: no line
  };
  // Native 2626 tells two cases apart: a null object prints its line, while an object of another
  // class answers 0 quietly. The argument of 2630 prints as signed, so u32(-1) reads -1.
  const Case cases[] = {
      {2634, handle, {}, "()"},         {2631, handle, {}, "()"},
      {2630, handle, {55}, "(55)"},     {2630, 0, {u32(-1)}, "(-1)"},
      {2629, 0, {}, "()"},              {2626, 0, {0}, "()"},
      {2626, handle, {0}, ""},          {2616, handle, {}, ""},
      {2615, 0, {2}, ""},               {2617, handle, {0}, ""},
  };
  for (const Case& c : cases) {
    Lines().clear();
    EXPECT_EQ(CallNative(c.native, c.object, c.words), 0u) << c.native;
    if (c.rest.empty()) {
      EXPECT_TRUE(Lines().empty()) << c.native;
      continue;
    }
    ASSERT_EQ(Lines().size(), 1u) << c.native;
    EXPECT_EQ(Lines()[0], Line(NativeRows()[std::size_t(c.native)].name, c.object, c.rest));
  }
}

TEST_F(StateNativesTest, TheWorldOwnerAndPaintPlayerComeFromScriptPlayers) {
  TOrderSink* sink = new TOrderSink;
  CPlayer* painter = WorldPlayer(2);
  CPlayer* owner = WorldPlayer(5);
  // Only the owner is put into a world, with number 0. The world native then answers 1 for 0 and 0
  // for 1.
  owner->SetWorld(&level, 0);
  const u32 object = HandleOf(sink);
  CallNative(2625, object, {PlayerHandle(ScriptMachine(), owner)});
  EXPECT_EQ(sink->GetPlayer(), owner);
  EXPECT_EQ(CallNative(2626, object, {0}), 1u);
  EXPECT_EQ(CallNative(2626, object, {1}), 0u);

  // Painting stores the player's number 2 as the object's colour and leaves its owner as it was.
  CallNative(2624, object, {PlayerHandle(ScriptMachine(), painter)});
  EXPECT_EQ(sink->GetColour(), 2);
  EXPECT_EQ(sink->GetPlayer(), owner) << "repainting keeps the owner";
  CallNative(2625, object, {PlayerHandle(ScriptMachine(), painter)});
  EXPECT_EQ(sink->GetPlayer(), painter);
  // 0xFF means no colour of its own: GetColour then answers with the owner's colour index.
  // Changing the owner therefore wipes the earlier paint.
  EXPECT_EQ(sink->colour, 0xFF) << "drawn in the new owner's colours";
  EXPECT_EQ(sink->GetColour(), painter->GetColourIndex());
  EXPECT_TRUE(Lines().empty());

  // Three refusals for each native, in the order of the lines below: no player, no object, and an
  // object's handle where a player's belongs.
  for (int native : {2625, 2624}) {
    Lines().clear();
    CallNative(native, object, {0});
    CallNative(native, 0, {PlayerHandle(ScriptMachine(), owner)});
    CallNative(native, object, {object});
    ASSERT_EQ(Lines().size(), 3u) << native;
    const char* name = NativeRows()[std::size_t(native)].name;
    EXPECT_EQ(Lines()[0], Line(name, object, Hex(0)));
    EXPECT_EQ(Lines()[1], Line(name, 0, Hex(PlayerHandle(ScriptMachine(), owner))));
    EXPECT_EQ(Lines()[2], Line(name, object, Hex(object))) << "a unit is no player";
  }
  EXPECT_EQ(sink->GetPlayer(), painter);
  // The sink is detached from its player before its release, and the two players are deleted last.
  sink->player = nullptr;
  sink->Release();
  delete painter;
  delete owner;
}

TEST_F(StateNativesTest, AUnitScriptIsChangedOnlyFromAFileInsideTheScriptsFolder) {
  CUnit* unit = Driven("Runner", 4, 4);
  CGeneric* depot = CreateObjectFromRecord(GetRecordIdByName("Depot"), &home, 1);
  ASSERT_EQ(unit->GetScriptInstance(), nullptr);
  const std::string longName(3000, 'N');
  // A file that does not exist, a parent folder, a root path, a drive and an overlong name. Each
  // must leave the unit without a script, and none prints a line.
  for (const char* name : {"Missing", "..\\Natives", "\\Natives", "C:Natives", longName.c_str()}) {
    const u32 text = ScriptMachine().NewText(name);
    CallNative(2617, HandleOf(unit), {text});
    CallNative(2617, HandleOf(depot), {text});
    EXPECT_EQ(unit->GetScriptInstance(), nullptr) << name;
    ScriptMachine().FreeText(text);
  }
  CallNative(2617, HandleOf(unit), {0x10});
  EXPECT_EQ(unit->GetScriptInstance(), nullptr) << "unreadable text";
  EXPECT_TRUE(Lines().empty());
  // The one good name is tried on the building first, where it must do no harm, and then on the
  // unit. The text is freed before the checks, so the script instance must not depend on it.
  const u32 text = ScriptMachine().NewText("Natives");
  CallNative(2617, HandleOf(depot), {text});
  CallNative(2617, HandleOf(unit), {text});
  ScriptMachine().FreeText(text);
  ASSERT_NE(unit->GetScriptInstance(), nullptr);
  EXPECT_EQ(unit->GetScriptId(), script_testing::IdOf(1));
  depot->Release();
}

}  // namespace
