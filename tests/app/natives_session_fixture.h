// A game session with the natives of start-up installed and bound, as a script in the game
// reaches them.
#pragma once

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include <gtest/gtest.h>

#include "natives/native_bodies.h"
#include "script/builtin_natives.h"
#include "script/player_values.h"
#include "script/script_class_fixture.h"
#include "script/script_stream.h"
#include "session_test_env.h"

namespace session_test {

class NativesSessionTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    script_testing::EnsureScriptRuntime();
    ASSERT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
    RegisterNativeBodies();
    ASSERT_TRUE(InstallNativeBodies());
    ASSERT_TRUE(BindScriptNatives());
  }
  void TearDown() override {
    SessionTest::TearDown();
    scriptPlayerValues.Install(nullptr);
    UninstallNativeBodies();
    UninstallBuiltinNatives();
    BindScriptNatives();
  }
};

}  // namespace session_test
