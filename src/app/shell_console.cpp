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
#include "core/console_variables.h"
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

// Gives SetTickRate the rate it already has: the rate stays the same, but the tick timing starts
// anew.
void ApplyTickRateAgain() { SetTickRate(loopTiming.tickRate.load(), 0); }

// Does not check the rate itself; the limits stand in the TickRate row below. A caller going round
// that row must keep to 5 to 50, as the cast would turn -1 into 4294967295.
i32 ChangeTickRate(i32 rate) {
  SetTickRate(u32(rate), 0);
  return 1;
}

i32 ChangeMaxFrameRate(i32 rate) {
  // SetFramePacing takes both limits together, so the one not being changed is read back and
  // passed along: with a minimum of 20, entering 60 calls it with 60 and 20.
  SetFramePacing(u32(rate), loopTiming.minFrameRate.load());
  return 1;
}

i32 ChangeMinFrameRate(i32 rate) {
  SetFramePacing(loopTiming.maxFrameRate.load(), u32(rate));
  return 1;
}

// The loop's rates and quitting, in their registration order; the debug commands' list holds
// them too, in its own order.
constexpr CConsoleVariableRow kLoopRateEntries[] = {
    {"ApplyTickRate", ApplyTickRateAgain, "applies the current tick rate again"},
    {"TickRate", ChangeTickRate, "sets the game's ticks a second, 5 to 50", i32(kMinTickRate),
     i32(kMaxTickRate)},
    {"MaxFrameRate", ChangeMaxFrameRate, "the most frames a second the loop draws, 1 to 160", 1,
     i32(kMaxFrameRateLimit)},
    {"MinFrameRate", ChangeMinFrameRate, "the fewest frames a second the loop draws, 1 to 160", 1,
     i32(kMaxFrameRateLimit)},
};
constexpr CConsoleVariableRow kQuitEntry[] = {{"Quit", RequestQuit, "quits the program"}};
// This row and the jitter row name a variable where the rows above name a function, so entering a
// number sets the value directly.
constexpr CConsoleVariableRow kQuitAfterFramesEntry[] = {
    {"QuitAfterFrames", quitAfterFrames, "quits once that many frames are drawn; 0 never"}};
constexpr CConsoleVariableRow kFrameJitterEntry[] = {
    {"FrameJitter", frameJitterMs,
     "each frame lasts up to that many milliseconds longer, a random amount; 0 never"}};

}  // namespace

// The span points at a table that lives as long as the program, so callers may keep it.
std::span<const CConsoleVariableRow> LoopRateRows() { return kLoopRateEntries; }

std::span<const CConsoleVariableRow> QuitRows() { return kQuitEntry; }

i32 RegisterQuitAfterFramesEntry() { return RegisterConsoleVariables(kQuitAfterFramesEntry); }

// Registers in stages and stops at the first that falls short: the four rate entries, then quit,
// then the frame count. If only three rates register, the result is 3 and the rest is not tried;
// after five in the first two stages, the last adds its own count.
i32 RegisterShellConsoleEntries() {
  constexpr i32 kLoopAndQuit = i32(std::size(kLoopRateEntries) + std::size(kQuitEntry));
  i32 count = RegisterConsoleVariables(kLoopRateEntries);
  if (count == i32(std::size(kLoopRateEntries))) count += RegisterConsoleVariables(kQuitEntry);
  return count == kLoopAndQuit ? count + RegisterQuitAfterFramesEntry() : count;
}

// Does not call RegisterShellConsoleEntries: the rate and quit rows come in with the debug
// commands, which place them among their own, and calling both would register those names twice.
// QuitAfterFrames is not among those rows and so has its own call. No count is tested here, so a
// module that registers fewer entries lowers the sum but does not keep the later modules from
// registering.
i32 RegisterAllConsoleEntries() {
  i32 count = RegisterConsoleHelp();
  count += RegisterSaveConsoleEntries();
  count += RegisterDebugConsoleEntries();
  count += RegisterQuitAfterFramesEntry();
  count += RegisterConsoleVariables(kFrameJitterEntry);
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
