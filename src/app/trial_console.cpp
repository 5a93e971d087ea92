// The trial entries and their work around each tick; the names are stored scrambled like the
// shell's.
#include "app/trial_console.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "app/net_robot.h"
#include "app/state_dump.h"
#include "app/tick_log.h"
#include "core/console_entry.h"
#include "core/console_variables.h"
#include "core/trace_log.h"
#include "net/step_record.h"
#include "platform/files.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

namespace {

constexpr u32 kMaxPeriod = 1000000;

// Shared by the console commands, which set it, and the tick functions, which read it; every
// access to a field holds the lock.
struct CTrialState {
  std::mutex lock;
  platform::File dump;
  u32 dumpPeriod = 0;
  u32 desyncTick = 0;  // 0: none asked
  i32 desyncPlayer = -1;
};

CTrialState& Trial() {
  static CTrialState state;
  return state;
}

// Two numbers and, in *rest, the text after them without its leading blanks.
bool ReadNumbers(const char* text, u32& first, u32& second, const char** rest) {
  if (!text) return false;
  char* end = nullptr;
  const unsigned long a = std::strtoul(text, &end, 10);
  // strtoul leaves end at the start of its input when it finds no digits, which is how a missing
  // number is told from a zero.
  if (end == text) return false;
  const char* next = end;
  const unsigned long b = std::strtoul(next, &end, 10);
  // Where unsigned long has 64 bits, the bound keeps 4294967296 from narrowing to 0.
  if (end == next || a > 0xFFFFFFFFul || b > 0xFFFFFFFFul) return false;
  first = u32(a);
  second = u32(b);
  while (*end == ' ' || *end == '\t') ++end;
  *rest = end;
  return true;
}

i32 NetRobotCommand(const char* argument) {
  u32 seed = 0, period = 0;
  const char* rest = nullptr;
  // ReadNumbers has to come first: rest is still null when it fails. Text left after the second
  // number refuses the command.
  if (!ReadNumbers(argument, seed, period, &rest) || *rest || period > kMaxPeriod) {
    WriteTraceLog("NetRobot wants: seed period (ticks, 0 stops it)\n");
    return 0;
  }
  StartNetRobot(seed, period);
  return 1;
}

i32 NetStepLogCommand(const char* argument) {
  CNarrowString path;
  // OutputLogPath fills path, so it must succeed before the record is opened.
  if (!OutputLogPath(argument, path) || !OpenStepRecord(path.Text())) {
    WriteTraceLog("NetStepLog: cannot write %s\n", argument ? argument : "");
    return 0;
  }
  return 1;
}

i32 StateDumpCommand(const char* argument) {
  char* end = nullptr;
  const unsigned long period = argument ? std::strtoul(argument, &end, 10) : 0;
  // The name is what follows the number: "500 dump.txt" gives period 500 and " dump.txt", whose
  // leading blank OutputLogPath skips. A null argument gives period 0 and is refused before the
  // name is used.
  const char* name = end ? end : "";
  CNarrowString path;
  CTrialState& trial = Trial();
  std::lock_guard hold(trial.lock);
  // Cleared before the checks, so a refused command, such as one with period 0, also ends a dump
  // in progress.
  trial.dumpPeriod = 0;
  if (period == 0 || period > kMaxPeriod || !OutputLogPath(name, path) ||
      !trial.dump.Open(path.Text(), platform::FileAccess::WriteCreate)) {
    WriteTraceLog("StateDump wants: period (ticks) file\n");
    return 0;
  }
  trial.dumpPeriod = u32(period);
  return 1;
}

i32 DesyncAtTickCommand(const char* argument) {
  u32 tick = 0, player = 0;
  const char* rest = nullptr;
  // Tick 0 is refused because it marks that no change is asked. The player number later indexes
  // globalPlayers, hence its bound.
  if (!ReadNumbers(argument, tick, player, &rest) || *rest || tick == 0 || player >= u32(kPlayerSlotCount)) {
    WriteTraceLog("DesyncAtTick wants: tick player\n");
    return 0;
  }
  CTrialState& trial = Trial();
  std::lock_guard hold(trial.lock);
  trial.desyncTick = tick;
  trial.desyncPlayer = i32(player);
  WriteTraceLog("DesyncAtTick: player %u's money gains 1 at tick %u\n", player, tick);
  return 1;
}

// The entries, in their registration order.
constexpr CConsoleVariableRow kTrialEntries[] = {
    {"NetRobot", NetRobotCommand,
     "gives one of the local player's units a drawn move order every period: seed period"},
    {"NetStepLog", NetStepLogCommand, "writes every delivered lock-step step to the named file"},
    {"StateDump", StateDumpCommand,
     "appends every object's fields to a file every period ticks: period file"},
    {"DesyncAtTick", DesyncAtTickCommand,
     "at that tick adds 1 to that player's money on this peer only: tick player"},
};

}  // namespace

i32 RegisterTrialConsoleEntries() {
  return RegisterConsoleVariables(kTrialEntries);
}

void ChangeStateForTrial(u32 tick) {
  CTrialState& trial = Trial();
  std::lock_guard hold(trial.lock);
  // Tested for equality, so asking for a tick that has already passed changes nothing unless the
  // count reaches it again.
  if (trial.desyncTick == 0 || tick != trial.desyncTick) return;
  CGlobalPlayer* slot = globalPlayers[trial.desyncPlayer];
  if (CPlayer* player = slot ? slot->GetWorldPlayer(0) : nullptr) player->money += 1;
}

void ProbeTickForTrial(u32 tick) {
  {
    CTrialState& trial = Trial();
    std::lock_guard hold(trial.lock);
    // A period of 300 dumps at ticks 300, 600, 900 and so on. The lock is held through the write,
    // so a command cannot swap the file in the middle of a dump.
    if (trial.dumpPeriod != 0 && tick % trial.dumpPeriod == 0 && trial.dump.IsOpen()) {
      const std::string text = state_report::StateDumpText(state_report::CaptureGameState());
      u32 moved = 0;
      trial.dump.Write(text.data(), u32(text.size()), &moved);
    }
  }
  // Called on every tick, whether or not a dump was due, and after the trial lock is released.
  NetRobotTick(tick);
}
