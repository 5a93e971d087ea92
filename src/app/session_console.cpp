// Console entries of the game session; the names are stored scrambled like the shell's.
#include "app/session_console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/front_end_clock.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/game_start.h"
#include "app/game_summary.h"
#include "app/game_tick.h"
#include "app/logic_thread.h"
#include "app/put_off_lines.h"
#include "app/save_game.h"
#include "audio/sound_trace.h"
#include "core/console_variables.h"
#include "core/file_system.h"
#include "core/random.h"
#include "core/resource_strings.h"
#include "core/trace_log.h"
#include "gamedata/mission_file.h"
#include "gamedata/race_table.h"
#include "gamedata/session_state.h"
#include "hud/interface_manager.h"
#include "net/online_lobby.h"
#include "mesh/camera.h"
#include "editor/editor_command_record.h"
#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "frontend_screens/setup_build.h"
#include "objects/battle_statistics.h"
#include "objects/order.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"

namespace {

constexpr u32 kMissionFileResource = 0x1302;  // "Levels", "%s.mis"
constexpr u32 kSingleGameTypeResource = 0x1804;  // "Scripts", "GameTypes\\Single\\%s.ubx"
// The content tag of a mission-script class, the only class a game type may be.
constexpr u32 kMissionScriptClassTag = 15;
// What the setup screen does to a game type it picks, and asks it before the start.
constexpr u32 kGameTypeFunctionPrepare = 2;
constexpr u32 kGameTypeEventOption27 = 8;
constexpr u32 kGameTypeEventChosenRaces = 9;
constexpr u32 kGameTypeEventOption28 = 10;
constexpr i32 kMaxTicksPerCommand = 100000;
// The bank is left out of a save, so reproducible runs start it from this value.
constexpr u32 kFixedRandomSeed = 0x4F52;

void SeedForFixedStamps() {
  if (fixedSaveStamps) SeedRandomBank(kFixedRandomSeed);
}

// A start or a load resumes the logic thread; a pause asked before it outlasts it, so that no
// pass runs between the command and the script's next one and RunTicks stay exact.
class CKeptPause {
 public:
  CKeptPause() : paused(IsGamePaused()) {}
  ~CKeptPause() {
    if (paused) SetLogicPaused(true);
  }
  CKeptPause(const CKeptPause&) = delete;
  CKeptPause& operator=(const CKeptPause&) = delete;

 private:
  bool paused = false;
};

// Race 0, where the data defines it, is nobody's (the neutral player's): a player of the
// console start plays the first race from 1 on that has a record, or race 0 when none has.
i32 FirstPlayerRace() {
  for (i32 race = 1; race < GetRaceTableSize(); ++race)
    if (GetRaceRecord(race)) return race;
  return 0;
}

// Each command below takes the frame. Typed where its own thread holds the frame already (the
// console entry in a running game, a line scheduled for a tick), it waits for the next frame's
// start instead: there the frame is free, and a start, load or end does not pull the game from
// under the window or the tick that is running.
i32 StartGameCommand(const char* argument) {
  if (HoldsFrame()) return PutOffUntilFrameFree(argument);
  return StartGameOnMissionName(argument);
}

i32 StartEditorCommand(const char* argument) {
  if (HoldsFrame()) return PutOffUntilFrameFree(argument);
  return StartEditorOnLevelName(argument);
}

// "<campaign> [difficulty]": the campaign's name below "Scripts\Campaigns\", as the campaign
// selection starts it.
i32 StartCampaignCommand(const char* argument) {
  if (HoldsFrame()) return PutOffUntilFrameFree(argument);
  if (!argument) return 0;
  while (*argument == ' ') ++argument;
  const char* blank = std::strchr(argument, ' ');
  const CNarrowString name(argument, blank ? i32(blank - argument) : i32(std::strlen(argument)));
  const i32 difficulty = blank ? std::atoi(blank + 1) : 0;
  CFrameHold hold;
  CKeptPause pause;
  SeedForFixedStamps();
  const i32 started = StartCampaign(name.Text(), difficulty);
  WriteTraceLog("Campaign %s started: %d\n", name.Text(), started);
  return started;
}

i32 EditorCommandCommand(const char* argument) {
  if (HoldsFrame()) return PutOffUntilFrameFree(argument);
  return PostEditorCommandLine(argument);
}

// The editor menu's command of that id, as its keys give it (Alt+F1 40324 saves).
i32 EditorMenuCommand(i32 id) {
  if (HoldsFrame()) return PutOffUntilFrameFree(id);
  CFrameHold hold;
  CEditorInterface* editor = LocalEditor();
  return editor ? editor->OnMenuCommand(u32(id)) : 0;
}

i32 RunTicksCommand(i32 count) {
  if (HoldsFrame()) return PutOffUntilFrameFree(count);
  return RunGameTicks(count);
}

// In a game the console's pause is a person's: the status line says the game is paused, as a
// line built while the logic is held (after a load) does; else the text came only with a load,
// and with it the interface's record of whether the line's console rows show. Before a start
// only the logic is held.
i32 PauseGameCommand(i32 pause) {
  if (HoldsFrame()) return PutOffUntilFrameFree(pause);
  CFrameHold hold;
  if (PlayerPauseGame(pause)) return 1;
  return SetLogicPaused(pause != 0);
}

// "<file name> <description>": the description is the rest of the line.
i32 SaveGameCommand(const char* argument) {
  if (HoldsFrame()) return PutOffUntilFrameFree(argument);
  if (!argument) return 0;
  while (*argument == ' ') ++argument;
  const char* blank = std::strchr(argument, ' ');
  const CNarrowString fileName(argument, blank ? i32(blank - argument) : i32(std::strlen(argument)));
  const CWideString description = CNarrowString(blank ? blank + 1 : "").ToWide();
  CFrameHold hold;
  const i32 saved = SaveGame(fileName.Text(), &description, 1);
  if (saved)
    WriteTraceLog("Saved %s: %d\n", fileName.Text(), saved);
  else
    WriteTraceLog("Saved %s: %d (%s)\n", fileName.Text(), saved, LastSaveFailure().Text());
  return saved;
}

i32 LoadGameCommand(const char* argument) {
  if (HoldsFrame()) return PutOffUntilFrameFree(argument);
  if (!argument) return 0;
  while (*argument == ' ') ++argument;
  CFrameHold hold;
  CKeptPause pause;
  const i32 loaded = LoadSavedGame(argument, 1);
  if (loaded) {
    SeedForFixedStamps();
    ResetBattleStatistics();
    WriteTraceLog("Loaded %s: %d\n", argument, loaded);
  } else {
    WriteTraceLog("Loaded %s: %d (%s)\n", argument, loaded, LastLoadFailure().Text());
  }
  return loaded;
}

// The mission's other players with a start point or objects of their own play as computer
// players of the race the mission gives them, so a two-sided mission has its enemy.
void OpenMissionSlots(const u8 missionId[16], CGameSetup& setup) {
  CLevelListEntry entry;
  if (!ReadLevelInfo(missionId, entry, 0)) return;
  for (i32 i = 1; i < 16; ++i) {
    const u32 flags = entry.record.players[i].flags;
    if ((flags & (kEntryStartSet | kEntryOwnsObjects)) == 0) continue;
    u32 race = (flags & kEntryRaceMask) >> kEntryRaceShift;
    if (race == 0 || !GetRaceRecord(i32(race))) race = u32(FirstPlayerRace());
    setup.SetPlayerSlot(i, kSlotKindComputer, race, false, nullptr, 0);
  }
}

// The console start stands in for the setup screen with the mission's own game type chosen:
// the single-player game type of the mission's name, when there is one, prepared and asked
// as the screen does, becomes the world's mission script.
void PrepareMissionGameType(const char* name, CGameSetup& setup, const u8 id[16]) {
  CNarrowString path;
  MakeResourcePath(path, kSingleGameTypeResource, nullptr, name);
  CFileEntry entry;
  CScriptCode* code = nullptr;
  if (IsConfinedName(path.Text()) && FileSystem().Lookup(path.Text(), &entry) &&
      entry.tag == kMissionScriptClassTag)
    code = GetScriptCodeByName(path.Text());
  CScriptInstance* script = code ? CScriptInstance::Create(code, 0) : nullptr;
  if (code) code->Release();
  if (!script) return;
  script->CallFunction(kGameTypeFunctionPrepare);
  const u32 option28 = script->QueryEvent(kGameTypeEventOption28);
  const u32 chosenRaces = script->QueryEvent(kGameTypeEventChosenRaces);
  const u32 option27 = script->QueryEvent(kGameTypeEventOption27);
  setup.SetLevel(id, script, i32(option27 != 0), i32(chosenRaces != 0), i32(option28 != 0), 0,
                 0);
}

i32 GameSummaryCommand() {
  if (HoldsFrame()) return PutOffUntilFrameFree(nullptr);
  CFrameHold hold;
  return WriteGameSummary();
}

i32 EndGameCommand() {
  if (HoldsFrame()) return PutOffUntilFrameFree(nullptr);
  CFrameHold hold;
  SetGameMode(kGameModeFrontEnd);
  return 1;
}

// The lobby's server selection screen, as the provider page will open it once it offers the
// online service. From the start-up script (or a game) the front end comes first: entering it
// later would close the screen again.
i32 OpenOnlineLobbyCommand() {
  if (HoldsFrame()) return PutOffUntilFrameFree(nullptr);
  CFrameHold hold;
  if (GameSession().gameMode.load() != kGameModeFrontEnd) SetGameMode(kGameModeFrontEnd);
  return onlineLobby->OpenOnlineLobby();
}

i32 FrontEndClockScaleCommand(i32 scale) { return SetFrontEndClockScale(u32(scale)) ? 1 : 0; }

}  // namespace

bool FindMissionFileId(const char* name, u8 id[16]) {
  CNarrowString path;
  // A name with its folder ("Editor\Levels\EdTest") names the mission where it lies, so a
  // console script can play a level the editor saved.
  if (std::strchr(name, '\\')) path = JoinTextNarrow(name, CNarrowString(".mis"));
  else MakeResourcePath(path, kMissionFileResource, nullptr, name);
  CFileEntry entry;
  if (!IsConfinedName(path.Text()) || !FileSystem().Lookup(path.Text(), &entry) ||
      !entry.hasGuid) {
    WriteTraceLog("No mission %s\n", path.Text());
    return false;
  }
  entry.guid.ToBytes(id);
  return true;
}

i32 StartGameOnMissionName(const char* argument) {
  if (!argument) return 0;
  while (*argument == ' ') ++argument;
  const char* blank = std::strchr(argument, ' ');
  const CNarrowString mission(argument, blank ? i32(blank - argument) : i32(std::strlen(argument)));
  while (blank && *blank == ' ') ++blank;
  const bool withoutScripts = blank && std::strcmp(blank, "-") == 0;
  const char* name = mission.Text();
  u8 id[16];
  if (!FindMissionFileId(name, id)) return 0;
  CNarrowString path;
  MakeResourcePath(path, kMissionFileResource, nullptr, name);
  CGameSetup setup;
  for (i32 i = 0; i < 16; ++i) setup.SetPlayerSlot(i, kSlotKindClosed, 0, false, nullptr, 0);
  const CWideString player(u"Player");
  setup.SetPlayerSlot(0, 0, u32(FirstPlayerRace()), true, &player, 0);
  setup.SetLevel(id, nullptr, 0, 0, 0, 0, 0);
  CFrameHold hold;
  CKeptPause pause;
  PrepareMissionGameType(name, setup, id);
  OpenMissionSlots(id, setup);
  // The setup screen's computer players play with its first computer player's script; so do
  // the console's, or they would classify no unit types and form no groups. "-" leaves them
  // without one, as a computer player whose script is missing: only their units' own scripts
  // move them, so a scripted run finds the enemy's units where the mission put them.
  if (!withoutScripts) GiveComputerSlotsFirstScript(setup);
  SeedForFixedStamps();
  ResetBattleStatistics();
  const i32 started = StartGameFromSetup(setup);
  WriteTraceLog("Started %s: %d\n", path.Text(), started);
  return started;
}

i32 RunGameTicks(i32 count) {
  if (count < 1) return 0;
  if (count > kMaxTicksPerCommand) count = kMaxTicksPerCommand;
  CFrameHold hold;
  // As a logic pass runs its tick: a camera flight takes its step with each one.
  for (i32 i = 0; i < count; ++i) {
    cameraSystem->StepCameras();
    GameTick(0);
  }
  return count;
}

i32 StartEditorOnLevelName(const char* name) {
  while (name && *name == ' ') ++name;
  CFrameHold hold;
  const i32 started = StartEditor();
  // The editor's scatter and tunnel variants draw from the bank: reproducible runs fix it too.
  SeedForFixedStamps();
  WriteTraceLog("Editor started: %d\n", started);
  if (!started || !name || !*name) return started;
  const CNarrowString path = JoinTextNarrow("Levels\\", CNarrowString(name));
  if (!IsConfinedName(path.Text())) {
    WriteTraceLog("No level %s\n", path.Text());
    return 0;
  }
  CEditorInterface* editor = LocalEditor();
  if (!editor) return 0;
  // A level that does not open leaves the editor only at its next tick.
  if (!editor->OpenLevel(path.Text())) return 0;
  return GameSession().gameMode.load() == kGameModeEditor ? 1 : 0;
}

i32 PostEditorCommandLine(const char* line) {
  i32 id = 0, parameter = 0;
  if (!line || std::sscanf(line, " %d , %d", &id, &parameter) < 1 || id < 0 || id > 0xFFFF) return 0;
  CFrameHold hold;
  if (!LocalEditor()) return 0;
  COrder* order = MakeEditorOrder(u16(id), u32(parameter));
  if (order && PostEditorCommand(order)) return 1;
  if (order) order->Release();
  return 0;
}

namespace {

constexpr CConsoleVariableRow kSessionEntries[] = {
    {"StartGame", StartGameCommand,
     "starts a single-player game on the named mission; a following - leaves its computer players without their script"},
    {"RunTicks", RunTicksCommand, "runs that many game ticks at once, 1 to 100000", 1,
     kMaxTicksPerCommand},
    {"PauseGame", PauseGameCommand, "1 pauses the logic thread's ticks, 0 resumes them", 0, 1},
    {"SaveGame", SaveGameCommand, "saves the session: file name, blank, description"},
    {"LoadGame", LoadGameCommand, "replaces the session by the named save"},
    {"EndGame", EndGameCommand, "ends the game and goes back to the front end"},
    {"FixedSaveStamps", fixedSaveStamps,
     "1 gives saves a zero time, a fixed GUID and a fixed random seed", 0, 1},
    {"GameSummary", GameSummaryCommand,
     "writes every world's objects, entered cells and losses to the trace log"},
    {"StartEditor", StartEditorCommand,
     "opens the level editor on a new map, or on the named level", ""},
    {"EditorCommand", EditorCommandCommand,
     "queues an editor command as the tool panel does: id[, value]"},
    {"EditorMenu", EditorMenuCommand, "runs an editor menu command by its id, as its keys do", 1,
     0xFFFF},
    {"OpenOnlineLobby", OpenOnlineLobbyCommand, "opens the online lobby's server selection"},
    {"StartCampaign", StartCampaignCommand, "starts the named campaign: name [difficulty]"},
    // A line in the trace for each sound started, for the tests that listen to the game's mix.
    {"TraceSounds", traceSoundStarts, "1 writes a trace line for each sound started", 0, 1},
    {"FrontEndClockScale", FrontEndClockScaleCommand,
     "runs the front end's clock that many times faster, for tests", 1,
     i32(kMaxFrontEndClockScale)},
};

}  // namespace

i32 RegisterSessionConsoleEntries() { return RegisterConsoleVariables(kSessionEntries); }
