// The train natives' dispatch to either kind of train and their refusals, and the two
// questions about the order a commandable object's script executes.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "natives_fixture.h"
#include "projectiles/train.h"

namespace {

using namespace natives_testing;

// A train of either kind whose controller answers what the test sets and notes its calls.
template <class Base>
class TTrain : public Base {
 public:
  // The natives refuse an inactive train, so the flag is set from the start. The member is reached
  // through this because the base depends on the template parameter.
  TTrain() { this->flags |= kFlagActive; }
  i32 Start(i32 stopX, i32 stopY, i32 stopA, i32 stopB) override {
    starts.push_back({stopX, stopY, stopA, stopB});
    return answer;
  }
  // Each method adds a different ten, so the result tells which one was reached: with answer 1,
  // Stop gives 11, IsMoving 21 and IsFinished 31.
  i32 Stop() override { return answer + 10; }
  i32 IsMoving() override { return answer + 20; }
  i32 IsFinished() override { return answer + 30; }
  std::vector<std::array<i32, 4>> starts;
  i32 answer = 1;
};

using TrainNativesTest = NativesTest;

TEST_F(TrainNativesTest, EachKindOfTrainAnswersThroughItsOwnController) {
  TTrain<CTrain>* train = new TTrain<CTrain>;
  TTrain<CPassiveTrain>* passive = new TTrain<CPassiveTrain>;
  // Differs from the other train's 1, so a 12 from native 2613 can only be the passive train's
  // Stop.
  passive->answer = 2;
  for (auto [object, answer] : {std::pair<CGeneric*, u32>{train, 1}, {passive, 2}}) {
    const u32 handle = HandleOf(object);
    // The -1 travels as an unsigned word and has to reach Start as -1 again.
    EXPECT_EQ(CallNative(2614, handle, {7, 9, u32(-1), 3}), answer);
    EXPECT_EQ(CallNative(2613, handle), answer + 10);
    EXPECT_EQ(CallNative(2612, handle), answer + 20);
    EXPECT_EQ(CallNative(2611, handle), answer + 30);
  }
  const std::vector<std::array<i32, 4>> route = {{7, 9, -1, 3}};
  // A single entry also shows that the other three natives did not call Start.
  EXPECT_EQ(train->starts, route);
  EXPECT_EQ(passive->starts, route);
  EXPECT_TRUE(Lines().empty());
  train->Release();
  passive->Release();
}

// These trains are active and so are accepted as objects; having no controller makes the natives
// answer 0 without reporting a line.
TEST_F(TrainNativesTest, TrainsWithoutTheirControllerNeitherStartNorMove) {
  CTrain* train = new CTrain;
  CPassiveTrain* passive = new CPassiveTrain;
  for (CGeneric* object : {static_cast<CGeneric*>(train), static_cast<CGeneric*>(passive)}) {
    object->flags |= kFlagActive;
    for (int native : {2614, 2613, 2612, 2611}) {
      EXPECT_EQ(CallNative(native, HandleOf(object), {1, 1, 0, 0}), 0u) << native;
    }
  }
  EXPECT_TRUE(Lines().empty());
  train->Release();
  passive->Release();
}

// Tries a train whose flag was taken away again, a building and the null handle. Each native must
// answer 0 and print one line under the name in its own row, with empty brackets even for 2614.
TEST_F(TrainNativesTest, InactiveTrainsAndOtherObjectsGetTheLine) {
  TTrain<CTrain>* train = new TTrain<CTrain>;
  train->flags &= ~kFlagActive;
  TOrderSink* building = new TOrderSink(kClassBuilding);
  for (u32 object : {HandleOf(train), HandleOf(building), 0u}) {
    for (int native : {2614, 2613, 2612, 2611}) {
      Lines().clear();
      EXPECT_EQ(CallNative(native, object, {1, 2, 3, 4}), 0u);
      ASSERT_EQ(Lines().size(), 1u) << native;
      EXPECT_EQ(Lines()[0], Line(NativeRows()[std::size_t(native)].name, object, "()"));
    }
  }
  EXPECT_TRUE(train->starts.empty());
  train->Release();
  building->Release();
}

// Each question has two natives, which must agree. After CommandMove the order being executed is
// 7, so asking for 7 gives 1 and asking for 10 gives 0.
TEST_F(TrainNativesTest, TheCommandQuestionsReadTheOrderTheScriptExecutes) {
  CUnit* unit = Scripted(4, 5);
  const u32 self = HandleOf(unit);
  for (int any : {2609, 2759}) EXPECT_EQ(CallNative(any, self), 0u) << "an idle unit";
  CallRow(0, RowOf("CommandMove"), self, {12, 5, 0});
  for (int command : {2610, 2760}) {
    EXPECT_EQ(CallNative(command, self, {7}), 1u) << command;
    EXPECT_EQ(CallNative(command, self, {10}), 0u) << command;
  }
  for (int any : {2609, 2759}) EXPECT_EQ(CallNative(any, self), 1u);
  EXPECT_TRUE(Lines().empty());

  TOrderSink* building = new TOrderSink(kClassBuilding);
  const u32 handle = HandleOf(building);
  // An object of the wrong kind also answers 0, like an idle unit, but with a line; only the first
  // native prints a command in its brackets.
  EXPECT_EQ(CallNative(2610, handle, {7}), 0u);
  EXPECT_EQ(CallNative(2759, handle), 0u);
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Lines()[0], Line("IsExecutingCommand", handle, "(7)"));
  EXPECT_EQ(Lines()[1], Line("IsExecutingAnyCommand", handle, "()"));
  building->Release();
}

}  // namespace
