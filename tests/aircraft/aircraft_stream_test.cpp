// The stream forms of bombers mid-circle and mid-drop and of a paratrooper mid-descent: each
// ends in the class's own fields, record ids as names, and loads back to the same bytes.
#include "aircraft_fixture.h"

#include "support/aircraft_form_writer.h"

namespace testing_support {
namespace {

// The expected bytes are built from the live object, so the form and the saved bytes must belong
// to the same tick: a Tick between FormOf and ExpectOwnFields would make them differ.
class AircraftStreamTest : public AircraftTest {
 protected:
  AircraftStreamTest() { LoadFleet(); }
  static MapPosForm At(const CMapPos& p) { return {p.x, p.y, p.z}; }
  // Record ids go into the stream as names, so projectile and troops stay unset here and each test
  // fills in the one it used. Signed fields keep their bits in the cast: a releaseInterval of -1,
  // the value before the timing is fixed, becomes 0xFFFFFFFF.
  static BomberForm FormOf(const CBomber& b) {
    BomberForm form;
    form.bombsLeft = u32(b.bombsLeft);
    form.target = At(b.target);
    form.flightState = u32(b.flightState);
    form.runWidth = u32(b.runWidth);
    form.releaseCountdown = u32(b.releaseCountdown);
    form.releaseInterval = u32(b.releaseInterval);
    form.echelonOffset = u32(b.echelonOffset);
    form.fixed[0] = u32(b.fixedX), form.fixed[1] = u32(b.fixedY), form.fixed[2] = u32(b.fixedZ);
    form.velocity[0] = u32(b.velocityX), form.velocity[1] = u32(b.velocityY);
    form.velocity[2] = u32(b.velocityZ);
    form.circleEntry = At(b.circleEntry);
    form.approachTicks = u32(b.approachTicks);
    form.circleHeading = b.circleHeading;
    form.turnRate = u32(b.turnRate);
    form.turnDone = u32(b.turnDone);
    form.turnTotal = u32(b.turnTotal);
    form.paradrop = b.paradrop;
    form.troopCount = u32(b.troopCount);
    form.nextTroop = u32(b.nextTroop);
    form.paradropGroup = u32(b.paradropGroup);
    form.purchaseFlag = b.purchaseFlag;
    return form;
  }
};

TEST_F(AircraftStreamTest, ABomberMidCircleKeepsItsTurn) {
  CBomber* bomber = Fly<CBomber>("Bomber");
  bomber->StartBombingRun(Fine(10, 32, 1500), Fine(33, 32, 0), GetRecordIdByName("Bomb"), 0, 5, 2, 0);
  // TickUntil also answers 0 or more when it runs into its limit of 2000 ticks, so the flightState
  // check further down is what shows that the bomber really is circling.
  ASSERT_GE(TickUntil(bomber, [&] { return bomber->flightState == kFlightCircling && bomber->turnDone > 0; }), 0);
  BomberForm form = FormOf(*bomber);
  form.projectile = "Bomb";
  EXPECT_EQ(form.flightState, u32(kFlightCircling));
  CBomber* loaded = ExpectOwnFields(bomber, kClassBomber, BuildBomberFields(form));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->projectileRecord, GetRecordIdByName("Bomb"));
  EXPECT_EQ(loaded->turnDone, bomber->turnDone);
}

TEST_F(AircraftStreamTest, ACarrierMidDropAndAParatrooperMidDescentKeepTheirState) {
  CBomber* carrier = Fly<CBomber>("Bomber");
  carrier->StartParadrop(Fine(5, 30, 1500), Fine(40, 30, 0), GetRecordIdByName("Five"), 1);
  ASSERT_GE(TickUntil(carrier, [&] { return carrier->nextTroop == 2; }), 0);
  BomberForm form = FormOf(*carrier);
  form.troops = "Five";
  EXPECT_EQ(form.releaseInterval, 4u);
  CBomber* loaded = ExpectOwnFields(carrier, kClassBomber, BuildBomberFields(form));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->troopRecord, GetRecordIdByName("Five"));

  // The list holds uncounted pointers in the order of the AddJobObject calls, so this is the first
  // trooper out. Five ticks take it past the opening poses 1 to 3, which the assertion confirms
  // before the form is built.
  auto* trooper = static_cast<CParatrooper*>(pilots.jumpers[0]);
  for (i32 n = 0; n < 5; ++n) trooper->Tick(0);
  ASSERT_EQ(trooper->descentState, kDescending);
  ParatrooperForm own;
  own.carried = "Jumper";
  own.poseStep = u32(trooper->poseStep);
  own.endPose = u32(trooper->endPose);
  own.driftX = u32(trooper->driftX);
  own.driftY = u32(trooper->driftY);
  own.descentRate = u32(trooper->descentRate);
  // In cells, not fine units: the drop target's x of 40 * 256 + 128 = 10368 lies in cell 40.
  own.targetCell = {40, 30, 0};
  // TDropOwner hands out 7 as its first group, when AddJobObject comes with a negative one.
  own.paradropGroup = 7;
  CParatrooper* copy = ExpectOwnFields(trooper, kClassParatrooper, BuildParatrooperFields(own));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->carriedRecord, GetRecordIdByName("Jumper"));
  EXPECT_EQ(copy->landingCell.z, kNoLandingLevel);
}

}  // namespace
}  // namespace testing_support
