// Ends of flight: a direct hit with its damage call, credit and impact; ground impacts with
// their variants and the mine beside them; the blast wave; damage over time.
#include <gtest/gtest.h>

#include <utility>

#include "effects/mine.h"
#include "gamedata/cell_word.h"
#include "objects/owned_object.h"
#include "projectile_fixture.h"

namespace {

using namespace testing_support;

struct DamageCall {
  i32 tick = 0;
  i32 hull = 0;
  i32 part = 0;
};

// Records each damage call with the tick it came in and returns a preset answer. Nothing reaches
// the crate's own damage code, so the victim survives any number of hits.
class TVictim : public TCrate {
 public:
  i32 TakeDamageFrom(CGeneric*, const CMapPos&, const CByte3&, i32 part, i32 hull, i32, i32, i32,
                     i32) override {
    calls.push_back({*clock, hull, part});
    return answer;
  }
  CObjectOwner* GetPlayer() override { return owner; }
  std::vector<DamageCall> calls;
  // Points at the fixture's tick counter. TakeDamageFrom reads it unchecked, so it must be set
  // before the first hit, which PlaceVictim does.
  const i32* clock = nullptr;
  i32 answer = 0;
  CObjectOwner* owner = nullptr;
};

class TCreditedPlayer : public CObjectOwner {
 public:
  // The victim index is used unchecked and must stay below 16.
  void CountHumansKilled(i32 victim, i32 count) override { killed[victim] += count; }
  i32 killed[16] = {};
};

class ProjectileHitsTest : public ProjectileTest {
 protected:
  ProjectileHitsTest() {
    std::vector<ParRecord> records;
    // These six must stay first and in this order: ImpactVariant reads the low 16 bits of a record
    // id as the variant number, which works only while Impact0 to Impact5 have indices 0 to 5.
    for (i32 v = 0; v < 6; ++v)
      records.push_back(SequenceRecord("Impact" + std::to_string(v), {{"Puff", 100}}));
    records.push_back(ShotRecord("Puff", {.type = 1}));
    records.push_back(ShotRecord("Shell", {.type = 2, .speed = 64, .range = 20, .hull = 70,
                                           .impact = "Impact0"}));
    records.push_back(ShotRecord("Blast", {.type = 2, .area = 1, .blastRadius = 2, .hull = 512}));
    records.push_back(ShotRecord("Flame", {.type = 10, .duration = 20, .hull = 100}));
    records.push_back(CrateRecord());
    records.push_back(Armoured("BigCrate", "Big", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 1000));
    // Crates whose building flag word shows the large impact (bit 15), or another bit.
    for (auto [name, bit] : {std::pair{"Marked", 15u}, std::pair{"Plain", 14u}}) {
      ParRecord flagged = CrateRecord();
      flagged.name = name;
      // Grows the crate's field list with zeros so that index 88 exists before it is written.
      flagged.fields.resize(100, Num(0));
      flagged.fields[88] = Num(1u << bit);
      records.push_back(flagged);
    }
    LoadRecords(0x201, records);
  }
  ~ProjectileHitsTest() override {
    // Impacts spawned by the tests stay in the level's list, so they are emptied out here.
    level.effectSequences.RemoveAll();
    ClearBlockGrid();
  }
  TVictim* PlaceVictim(i32 x, i32 y, const char* record = "Crate") {
    TVictim* victim = Make<TVictim>(record);
    // A larger object must lose its one-cell flag before PlaceAtCell, because placement decides
    // which blocks list it.
    if (std::string(record) != "Crate") victim->mapFlags &= u8(~kMapOneCell);
    victim->clock = &tick;
    victim->PlaceAtCell(x, y, 0, 0, 1);
    return victim;
  }
  // The variant and point of the impact the last ground hit left.
  i32 ImpactVariant() const {
    // Looks at the newest sequence, so it describes the last impact; -1 means there has been none.
    const i32 n = level.effectSequences.GetSize();
    if (n == 0) return -1;
    return static_cast<CEffectSequencer*>(level.effectSequences[n - 1].Get())->recordId & 0xFFFF;
  }
  CMapPos ImpactPoint() const {
    // Needs at least one impact, since an empty list would give index -1. Check ImpactVariant
    // first.
    const i32 n = level.effectSequences.GetSize();
    return static_cast<CEffectSequencer*>(level.effectSequences[n - 1].Get())->position;
  }
  // Shared clock: the tests use it as their loop variable, and victims placed by PlaceVictim stamp
  // their calls with it.
  i32 tick = 0;
};

TEST_F(ProjectileHitsTest, AShellHitsTheVehicleOnceCreditsItAndFreesItsSlot) {
  TVictim* vehicle = PlaceVictim(10, 5);
  CObjectOwner victimPlayer;
  victimPlayer.iffNumber = 3;
  vehicle->owner = &victimPlayer;
  // The bits from 8 up carry the number of humans killed, here 2. It is credited under the
  // iffNumber of the victim's player, which is why killed[3] must become 2.
  vehicle->answer = 1 | 2 | (2 << 8);
  cellMaps.floor[0][CellIndex(10, 5)] = 100;
  cellMaps.squadPresence[0][CellIndex(10, 5)] = 1;
  TCreditedPlayer credited;
  CProjectile* shot = NewShot("Shell");
  shot->SetPlayer(&credited);
  // No shooter is given, so the credit falls to the player set on the shot itself.
  shot->Aim(0, 0, 0, nullptr, kNoWeaponCode, 0);
  shot->SetPosition(CMapPos{5 * 256 + 128, 5 * 256 + 128, 600}, CByte3{}, 1);
  shot->Launch(vehicle->position);
  for (tick = 1; tick < 100 && shot->IsActive(); ++tick) shot->Tick(0);
  ASSERT_EQ(vehicle->calls.size(), 1u);
  EXPECT_EQ(vehicle->calls[0].hull, 70);
  EXPECT_EQ(credited.killed[3], 2);
  EXPECT_EQ(ImpactVariant(), 3);
  EXPECT_FALSE(shot->IsInBlockGrid());
  shot->Release();
  // Release must hand the projectile's slot back, which brings the live count down to zero.
  EXPECT_EQ(LiveProjectileCount(), 0u);
  vehicle->Remove(0, nullptr);
  vehicle->Release();
}

TEST_F(ProjectileHitsTest, GroundImpactsPickTheirVariantAndRiseAboveTheGround) {
  const i32 cell = CellIndex(20, 20);
  cellMaps.altitude[cell] = 1000;
  struct Case {
    const char* what;
    u32 kind;
    i32 height;
    i32 wantVariant;
    // The ground is at 1000. A burst 40 above it counts as in the air, while 20 above water still
    // counts as on the water. A point 100 below is raised to 1012, just above the ground, but one
    // 400 below is left where it is.
    i32 wantHeight;
  } cases[] = {
      {"air burst", 0, 1040, 2, 1040},
      {"on water", 8, 1020, 1, 1020},
      {"on land", 0, 1000, 0, 1000},
      {"below the ground", 0, 900, 0, 1012},
      {"deep below", 0, 600, 0, 600},
  };
  for (const Case& c : cases) {
    cellMaps.cellWords[cell] = c.kind;
    CProjectile* shot = NewShot("Shell");
    shot->HitGround(CMapPos{20 * 256 + 128, 20 * 256 + 128, u16(c.height)});
    EXPECT_EQ(ImpactVariant(), c.wantVariant) << c.what;
    EXPECT_EQ(ImpactPoint().z, c.wantHeight) << c.what;
    shot->Release();
  }
}

TEST_F(ProjectileHitsTest, AGroundHitDamagesAMineWithin128) {
  CMine* mine = new CMine;
  ASSERT_TRUE(mine->InitFromRecord(GetRecordIdByName("Crate")));
  mine->PlaceAtCell(12, 12, 0, 0, 1);
  cellMaps.cellFlags[CellIndex(12, 12)] |= 0x04;
  const u16 full = mine->GetHitPoints();
  // The order matters: 130 must leave the mine at full strength, because the second round compares
  // with the same starting value and 127 is meant to lower it.
  for (i32 dz : {130, 127}) {
    CProjectile* shot = NewShot("Shell");
    shot->Aim(0, 0, 0, nullptr, kNoWeaponCode, 0);
    shot->HitGround(CMapPos{mine->position.x, mine->position.y, u16(mine->position.z + dz)});
    shot->Release();
    EXPECT_EQ(mine->GetHitPoints() < full, dz < 128) << dz;
  }
  mine->Remove(0, nullptr);
  mine->Release();
}

TEST_F(ProjectileHitsTest, TheBlastWaveReachesEachObjectOnceAsItGrows) {
  TVictim* victim = PlaceVictim(9, 10);
  TVictim* near = PlaceVictim(10, 10);
  // The object is moved to exactly 300 units from the centre so that its tick and damage can be
  // worked out below.
  near->SetPosition(CMapPos{u16(victim->position.x + 300), victim->position.y, 0}, CByte3{}, 3);
  TVictim* wide = PlaceVictim(8, 10, "BigCrate");  // in blocks 1 and 2
  TVictim* far = PlaceVictim(14, 10);
  // Without a second listing the test would not show that an object found through two blocks is
  // damaged once.
  ASSERT_EQ(ListSize(1, 2), 1) << "the wide object is listed in a second block";
  CProjectile* blast = NewShot("Blast");
  blast->Aim(0, 0, 0, nullptr, kNoWeaponCode, 0);
  blast->SetPosition(victim->position, CByte3{}, 1);
  EXPECT_EQ(blast->Explode(victim, victim->position, CByte3{}), 1);
  EXPECT_EQ(blast->flightType, kFlightBlast);
  // A radius of 2 cells is 512 units, and 8 ticks make the wave grow by 64 units a tick.
  EXPECT_EQ(blast->GetLifetime(), 8);
  // Eight ticks of growth are followed by a ninth that takes the blast out of the grid, so it must
  // still be there when the ninth begins.
  for (tick = 1; tick <= 9; ++tick) {
    EXPECT_TRUE(blast->IsInBlockGrid()) << tick;
    blast->Tick(0);
  }
  EXPECT_FALSE(blast->IsInBlockGrid());
  ASSERT_EQ(victim->calls.size(), 1u);
  EXPECT_EQ(victim->calls[0].tick, 1);
  EXPECT_EQ(victim->calls[0].hull, 512);
  ASSERT_EQ(near->calls.size(), 1u);
  // After 4 ticks the wave is at 256, short of 300; after 5 it is at 320. The damage falls by one
  // per unit of distance, so 512 - 300 leaves 212.
  EXPECT_EQ(near->calls[0].tick, 5);
  EXPECT_EQ(near->calls[0].hull, 212);
  EXPECT_EQ(wide->calls.size(), 1u);
  // Five cells away is 1280 units, well beyond the radius of 512.
  EXPECT_TRUE(far->calls.empty());
  blast->Release();
  for (TVictim* object : {victim, near, wide, far}) {
    object->Remove(0, nullptr);
    object->Release();
  }
}

TEST_F(ProjectileHitsTest, DamageOverTimeStepsEveryFifthTickAndTheRestAtTheEnd) {
  for (bool targetLost : {false, true}) {
    TVictim* target = PlaceVictim(10, 10);
    CProjectile* flame = NewShot("Flame");
    flame->Aim(0, 0, 0, nullptr, kNoWeaponCode, 0);
    flame->SetPosition(CMapPos{0x0A80, 0x0980, 0}, CByte3{}, 1);
    flame->LaunchAt(target, 0);
    EXPECT_EQ(flame->GetTrackedTarget(), target);
    for (tick = 1; tick <= 20; ++tick) {
      flame->Tick(0);
      // Removing the target after the first tick lets the first step land; the flame must then let
      // go of it and deal nothing more.
      if (targetLost && tick == 1) target->Remove(0, nullptr);
    }
    std::vector<i32> ticks;
    for (const DamageCall& call : target->calls) {
      ticks.push_back(call.tick);
      EXPECT_EQ(call.hull, 20);
    }
    if (targetLost) {
      EXPECT_EQ(ticks, std::vector<i32>({1}));
      EXPECT_EQ(flame->GetTrackedTarget(), nullptr);
    } else {
      // Steps at 1, 6, 11 and 16 deal 20 each, and the last 20 come at tick 20, where the flight
      // ends. Together they make the record's 100.
      EXPECT_EQ(ticks, std::vector<i32>({1, 6, 11, 16, 20}));
    }
    EXPECT_FALSE(flame->IsInBlockGrid());
    flame->Release();
    target->Remove(0, nullptr);
    target->Release();
  }
}

}  // namespace

namespace {

using namespace testing_support;

// A soldier of a squad as the impact sees it: where it stands.
class TStandingSoldier : public CGeneric {
 public:
  void GetWorldPosition(CMapPos* out) override { *out = at; }
  CMapPos at;
};

// A victim of any class; as a squad it has one soldier in seat 3.
class TClassedVictim : public TCrate {
 public:
  u32 GetClassId() const override { return classId; }
  // Seats other than 3 are empty and answer null, which the impact code must cope with. The
  // soldier is a member of the victim and lives only as long as it does.
  CGeneric* GetCrewMember(i32 seat) override { return seat == 3 ? &soldier : nullptr; }
  u32 classId = kClassPassive;
  TStandingSoldier soldier;
};

// A shooter that keeps what it hears of shots that met another object.
class TListeningShooter : public COwnedObject {
 public:
  void NotifyShotHitOther(i32 code, CGeneric* meant, CGeneric* met) override {
    heard.push_back({code, meant, met});
  }
  struct Heard {
    i32 code;
    CGeneric* meant;
    CGeneric* met;
    // Lets the test compare whole lists of notices with one expectation.
    bool operator==(const Heard&) const = default;
  };
  std::vector<Heard> heard;
};


TEST_F(ProjectileHitsTest, VictimsPickTheirImpactVariantAndASquadShowsTheSoldierHit) {
  struct Case {
    const char* record;
    u32 classId;
    i32 member;
    i32 variant;
    // Bit 15 selects variant 5 for a building but is ignored for a unit. A squad gets variant 4
    // and shows the impact at the soldier in the seat hit; with member -1 or the empty seat 2 it
    // stays at the hit point. A member number does not move a unit's impact.
    u16 x, y;  // where the impact shows
  } cases[] = {
      {"Marked", kClassBuilding, -1, 5, 1000, 1200},
      {"Plain", kClassBuilding, -1, 3, 1000, 1200},
      {"Marked", kClassUnit, -1, 3, 1000, 1200},
      {"Plain", kClassHumanSquad, -1, 4, 1000, 1200},
      {"Plain", kClassHumanSquad, 3, 4, 2222, 3333},
      {"Plain", kClassHumanSquad, 2, 4, 1000, 1200},
      {"Plain", kClassUnit, 3, 3, 1000, 1200},
  };
  for (const Case& c : cases) {
    CObjectRef<TClassedVictim> victim;
    // Attach takes over the reference Make returned, so the loop needs no Release for the victim.
    victim.Attach(Make<TClassedVictim>(c.record));
    victim->classId = c.classId;
    victim->soldier.at = CMapPos{2222, 3333, 700};
    CProjectile* shot = ShotAt("Shell", CMapPos{900, 900, 600});
    shot->SpawnImpactEffect(victim.Get(), CMapPos{1000, 1200, 600}, c.member, 0);
    // Stops the test on a wrong variant, because the two position checks would then read some
    // other impact or none.
    ASSERT_EQ(ImpactVariant(), c.variant) << c.record << " " << std::hex << c.classId;
    EXPECT_EQ(ImpactPoint().x, c.x) << c.record << " " << c.member;
    EXPECT_EQ(ImpactPoint().y, c.y) << c.record << " " << c.member;
    shot->Release();
  }
}

TEST_F(ProjectileHitsTest, AHitOnAnotherObjectThanTheTrackedOneTellsTheShooter) {
  TVictim* meant = PlaceVictim(10, 5);
  TVictim* other = PlaceVictim(12, 5);
  CObjectRef<TListeningShooter> shooter;
  shooter.Attach(new TListeningShooter);
  // Both objects are hit by shots tracking the same target. Only the hit on the other one may be
  // reported, so exactly one notice is expected, carrying the code 3 given to Aim.
  for (TVictim* hit : {other, meant}) {
    CProjectile* shot = NewShot("Shell");
    shot->Aim(0, 0, 0, shooter.Get(), 3, 0);
    shot->SetPosition(CMapPos{5 * 256 + 128, 5 * 256 + 128, 600}, CByte3{}, 1);
    shot->LaunchAt(meant, 0);
    shot->HitObject(hit, hit->position, CByte3{});
    shot->Release();
  }
  using Heard = TListeningShooter::Heard;
  EXPECT_EQ(shooter->heard, (std::vector<Heard>{{3, meant, other}}));
  for (TVictim* victim : {meant, other}) {
    victim->Remove(0, nullptr);
    victim->Release();
  }
}

}  // namespace
