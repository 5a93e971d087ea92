// The entries that reach the loops: the tick rate (5..50, since the intervals divide by it),
// the frame rates (1..160), quitting at once or after a number of frames. Names are stored
// scrambled like the other debug commands'.
#include "app/shell_console.h"

#include "app/autosave.h"
#include "app/campaign_manager.h"
#include "app/debug_commands.h"
#include "app/frame_loop.h"
#include "app/loop_timing.h"
#include "app/main_window.h"
#include "app/input_console.h"
#include "app/net_console.h"
#include "app/scripted_pointer.h"
#include "app/session_console.h"
#include "app/text_check_console.h"
#include "app/trial_console.h"
#include "audio/wave_pack.h"
#include "core/console_entry.h"
#include "core/console_help.h"
#include "frontend_screens/screens_services.h"
#include "gamedata/level_console.h"
#include "hud/briefing_dialog.h"
#include "hud/frame_update.h"
#include "mesh/camera_console.h"
#include "mesh/mesh_console.h"
#include "mesh/mesh_statistics.h"
#include "mesh/rigid_batch_console.h"
#include "render/debug_text.h"
#include "render/engine_console.h"
#include "render/shader_effects.h"
#include "render_world/engine_core_console.h"
#include "render/texture_cache.h"
#include "hud/interface_settings.h"
#include "editor/editor_console.h"
#include "render/texture_residency.h"
#include "terrain/surface_console.h"
#include "terrain/terrain_console.h"

namespace {

constexpr CScrambledConsoleName kApplyTickRateName("ApplyTickRate");
constexpr CScrambledConsoleName kTickRateName("TickRate");
constexpr CScrambledConsoleName kMaxFrameRateName("MaxFrameRate");
constexpr CScrambledConsoleName kMinFrameRateName("MinFrameRate");
constexpr CScrambledConsoleName kQuitName("Quit");
constexpr CScrambledConsoleName kQuitAfterFramesName("QuitAfterFrames");

void ApplyTickRateAgain() { SetTickRate(loopTiming.tickRate.load(), 0); }

i32 ChangeTickRate(i32 rate) {
  SetTickRate(u32(rate), 0);
  return 1;
}

i32 ChangeMaxFrameRate(i32 rate) {
  SetFramePacing(u32(rate), loopTiming.minFrameRate.load());
  return 1;
}

i32 ChangeMinFrameRate(i32 rate) {
  SetFramePacing(loopTiming.maxFrameRate.load(), u32(rate));
  return 1;
}

}  // namespace

void InitLoopRateEntries(CConsoleEntry entries[4]) {
  entries[0].InitCommand(kApplyTickRateName.text, ApplyTickRateAgain)
      .SetDescription("applies the current tick rate again");
  entries[1]
      .InitIntFunction(kTickRateName.text, ChangeTickRate)
      .SetRange(i32(kMinTickRate), i32(kMaxTickRate))
      .SetDescription("sets the game's ticks a second, 5 to 50");
  entries[2]
      .InitIntFunction(kMaxFrameRateName.text, ChangeMaxFrameRate)
      .SetRange(1, i32(kMaxFrameRateLimit))
      .SetDescription("the most frames a second the loop draws, 1 to 160");
  entries[3]
      .InitIntFunction(kMinFrameRateName.text, ChangeMinFrameRate)
      .SetRange(1, i32(kMaxFrameRateLimit))
      .SetDescription("the fewest frames a second the loop draws, 1 to 160");
}

void InitQuitEntry(CConsoleEntry& entry) {
  entry.InitCommand(kQuitName.text, RequestQuit).SetDescription("quits the program");
}

i32 RegisterQuitAfterFramesEntry() {
  CConsoleEntry entry;
  entry.InitDwordVariable(kQuitAfterFramesName.text, quitAfterFrames)
      .SetDescription("quits once that many frames are drawn; 0 never");
  return RegisterConsoleEntries(&entry, 1);
}

i32 RegisterShellConsoleEntries() {
  CConsoleEntry entries[5];
  InitLoopRateEntries(entries);
  InitQuitEntry(entries[4]);
  i32 count = RegisterConsoleEntries(entries, 5);
  return count == 5 ? count + RegisterQuitAfterFramesEntry() : count;
}

i32 RegisterAllConsoleEntries() {
  i32 count = RegisterConsoleHelp();
  count += RegisterSaveConsoleEntries();
  count += RegisterDebugConsoleEntries();
  count += RegisterQuitAfterFramesEntry();
  count += RegisterLevelConsoleEntries();
  count += RegisterMeshConsoleEntries();
  count += RegisterMeshStatisticsConsoleEntries();
  count += RegisterCameraConsoleEntries();
  count += RegisterFrameUpdateConsoleEntries();
  count += RegisterEngineConsoleEntries();
  count += RegisterEngineCoreConsoleEntries();
  count += RegisterTextureCommands();
  count += RegisterTextureVariables();
  count += RegisterShaderCommand();
  count += RegisterRigidBatchConsoleEntries();
  count += RegisterDebugTextConsoleEntries();
  count += RegisterSurfaceConsoleEntries();
  count += RegisterTerrainConsoleEntries();
  count += RegisterCampaignConsoleEntries();
  count += RegisterSessionConsoleEntries();
  count += RegisterInputConsoleEntries();
  count += RegisterEditorConsoleEntries();
  count += RegisterNetConsoleEntries();
  count += RegisterTrialConsoleEntries();
  count += RegisterTextCheckConsoleEntries();
  count += RegisterSoundConsoleEntries();
  count += RegisterInterfaceConsoleEntries();
  count += RegisterBriefingConsoleEntries();
  count += RegisterFrontEndConsoleEntries();
  count += RegisterScriptedPointerEntries();
  return count;
}
