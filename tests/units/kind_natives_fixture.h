// A unit kind's natives called by a compiled script: the home player in world 0, the builtin
// and unit-method natives with the kind's own installed and bound, and units that run the
// script's code.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include "objects/unit_method_natives.h"
#include "script/builtin_natives.h"
#include "script/native_slots.h"
#include "script/native_table.h"
#include "script/script_class_fixture.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"
#include "script/script_stream.h"
#include "unit_script_fixture.h"

namespace testing_support {

class KindNativesFixture : public UnitTest {
 protected:
  KindNativesFixture() {
    owners.players[home.iffNumber] = &home;
    worlds[0] = &level;
  }
  ~KindNativesFixture() override { worlds[0] = nullptr; }

  // The natives (the kind's after the common ones) bound, and the script's text as the file at
  // path, its code id 1.
  void StartScript(const char* path, const std::string& text, std::initializer_list<bool (*)()> kindInstalls) {
    script_testing::EnsureScriptRuntime();
    ASSERT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
    ASSERT_TRUE(InstallUnitMethodNatives());
    for (bool (*install)() : kindInstalls) ASSERT_TRUE(install());
    ASSERT_TRUE(BindScriptNatives());
    archive = std::make_unique<script_testing::ScriptArchive>(
        std::vector<script_testing::ScriptFile>{{path, script_testing::Assemble(text), 7, 1, ""}});
  }
  void StopScript(std::initializer_list<void (*)()> kindUninstalls) {
    for (CUnit* unit : made) unit->AttachScript(nullptr);
    archive.reset();
    for (void (*uninstall)() : kindUninstalls) uninstall();
    UninstallUnitMethodNatives();
    UninstallBuiltinNatives();
    BindScriptNatives();
  }
  // A unit of the home player running the script.
  CUnit* Scripted(const char* record) {
    CUnit* unit = Make(record, &home);
    CScriptCode* code = GetScriptCodeById(script_testing::IdOf(1));
    EXPECT_NE(code, nullptr);
    unit->AttachScript(code);
    if (code) code->Release();
    return unit;
  }
  static u32 HandleOf(CObjectBase* object) { return ScriptObjectHandle(ScriptMachine(), object); }

  WorldOwner home{6, 0};
  std::unique_ptr<script_testing::ScriptArchive> archive;
};

}  // namespace testing_support
