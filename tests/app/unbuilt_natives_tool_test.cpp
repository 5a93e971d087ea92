// tools/unbuilt_natives runs the natives' installation of start-up and lists only the natives
// that still have no body of their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/installation_fixture.h"
#include "app/service_directory.h"
#include "script/native_slots.h"
#include "script/script_runtime.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace {

TEST(UnbuiltNativesTool, ListsWhatStartUpLeavesWithoutABody) {
  testing_support::TempFolder folder;
  const testing_support::ChildRun run =
      testing_support::RunChild(testing_support::BuildTreePath(ORVANTA_UNBUILT_NATIVES), {}, {}, folder.Host("out.txt"));
  ASSERT_TRUE(run.exited);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  // The same installation in this process gives the count the tool reports: the services
  // first, whose registrations add the natives of the libraries above the runtime.
  RegisterServices();
  const bool registeredBefore = AreNativesRegistered();
  scriptRuntime->RegisterScriptNatives();
  ASSERT_TRUE(AreNativesRegistered());
  const i32 unbuilt = CountUnbuiltNatives();
  if (!registeredBefore) scriptRuntime->ReleaseScriptTypes();
  EXPECT_LT(unbuilt, 2878);
  EXPECT_NE(run.output.find(std::to_string(unbuilt) + " of 2878 natives have no body of their own"),
            std::string::npos)
      << run.output.substr(run.output.size() > 200 ? run.output.size() - 200 : 0);

  // The runtime's own natives are not listed: Sqrt, Rand, SerializeInt, DoNothing1, the
  // reference natives and the array natives.
  for (const char* name : {"::Sqrt(", "::Rand(", "::SerializeInt(", "::DoNothing1(",
                           "::AddReference(", "::ReleaseReference(", "::SerializeReference("}) {
    EXPECT_EQ(run.output.find(name), std::string::npos) << name;
  }
  // Nor the campaign's screens: the mission screen's 131 members and the two video natives.
  for (const char* name : {"::ShowMissionScreen(", "::ShowCutscene(", "::PlayVideo("})
    EXPECT_EQ(run.output.find(name), std::string::npos) << name;
  EXPECT_EQ(run.output.find("\n   0 "), std::string::npos);
  EXPECT_EQ(run.output.rfind("   0 ", 0), std::string::npos);

  // Nor are the scripts' camera, view and interface natives, nor DebugTrace, now built.
  for (u32 index : {9u, 514u, 515u, 528u, 531u, 533u, 534u, 535u, 536u, 537u, 538u, 539u, 540u, 541u, 542u}) {
    char line[16];
    std::snprintf(line, sizeof line, "%4u ", index);
    EXPECT_EQ(run.output.find("\n" + std::string(line)), std::string::npos) << index;
    EXPECT_EQ(run.output.rfind(line, 0), std::string::npos) << index;
  }
}

}  // namespace
