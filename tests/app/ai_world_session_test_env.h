// The session with the computer players' fixture world written into it, set up as the start-up
// does: the services (computer players, units, weapons, meshes) first, whose registrations add
// the natives of the libraries above the runtime, then the natives and the circles that sight
// and target searches walk. The games that the computer players play start from it.
#pragma once

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include "app/service_directory.h"
#include "demo_data/counted_guids.h"
#include "gamedata/circle_spans.h"
#include "script/script_code.h"
#include "script/script_runtime.h"
#include "session_test_env.h"
#include "support/ai_game_world.h"

namespace session_test {

class AIWorldSessionTest : public SessionTest {
 protected:
  void SetUp() override {
    RegisterServices();
    SessionTest::SetUp();
    registeredBefore = AreNativesRegistered();
    scriptRuntime->RegisterScriptNatives();
    ASSERT_TRUE(BindScriptNatives());
    BuildCircleSpanTable();
    world = ai_game::WriteAIGameWorld();
    ASSERT_TRUE(world.ok) << world.error;
  }
  void TearDown() override {
    SessionTest::TearDown();
    if (!registeredBefore) scriptRuntime->ReleaseScriptTypes();
    BindScriptNatives();
  }

  demo_data::CCountedGuids guids{ai_game::kGuidStem};
  ai_game::WrittenWorld world;
  bool registeredBefore = false;
};

}  // namespace session_test
