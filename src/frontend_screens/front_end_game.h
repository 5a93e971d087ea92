// What the front end's screens ask of the game shell above them: the tick rates and the
// autosave settings, and whether an in-game interface exists. While no one serves the slot it
// keeps the values itself.
#pragma once

#include <string>

#include "core/grow_array.h"
#include "core/service.h"
#include "core/string_arrays.h"
#include "core/strings.h"
#include "frontend/statistics.h"
#include "gamedata/game_setup.h"
#include "platform/types.h"

class IFrontEndGame {
 public:
  virtual ~IFrontEndGame() = default;
  virtual u32 TickRate() { return tickRate_; }
  // The rate the user chose outside multiplayer games.
  virtual u32 UserTickRate() { return userTickRate_; }
  // Makes rate the current and the user's rate (callers keep it within 5..50).
  virtual void SetUserTickRate(u32 rate) { tickRate_ = userTickRate_ = rate; }
  virtual i32 UseAutosave() { return useAutosave_; }
  virtual void SetUseAutosave(i32 value) { useAutosave_ = value; }
  virtual i32 AutosaveTime() { return autosaveTime_; }
  virtual void SetAutosaveTime(i32 minutes) { autosaveTime_ = minutes; }
  virtual bool HasGameInterface() { return false; }

  // The campaigns below "Scripts\Campaigns\" whose names begin with prefix, in five parallel
  // lists (names keep their subfolder); nothing is listed while no one serves the slot.
  virtual void ListCampaigns(const char* prefix, CNarrowStringArray& names, CWideStringArray& titles,
                             CWideStringArray& enabledTexts, CWideStringArray& disabledTexts, CIntArray& disabled);
  // The profile's enabled and disabled lists override the campaigns' own states.
  virtual void MarkCampaignStates(const CNarrowStringArray& names, CIntArray& disabled) { (void)names, (void)disabled; }
  // A campaign's difficulty names and its default one; none while no one serves the slot.
  virtual void ListCampaignMissions(const char* name, CWideStringArray& names, i32* current);
  // 1 when the campaign, or the editor, started; the front end stays otherwise.
  virtual i32 StartCampaign(const char* name, i32 difficulty) {
    (void)name, (void)difficulty;
    return 0;
  }
  virtual i32 StartEditor() { return 0; }
  // The program's version as "1.2.3"; 0 without version information.
  virtual i32 GetVersionText(std::string* text) {
    (void)text;
    return 0;
  }
  // A game from the setup screen; the game owns the setup's instances from here on. While no
  // one serves the slot nothing starts and the instances are deleted.
  virtual i32 StartGameFromSetup(CGameSetup& setup);
  // A campaign game is torn down and the front end comes back.
  virtual void ReturnToFrontEnd() {}
  // A menu command handed to the local interface's window-command slot before the front end
  // acts on it: 0 when the interface keeps it (the editor asking about unsaved changes), 1 to
  // go on. With no interface to hand it to, it goes on.
  virtual i32 PassWindowCommand(u32 id) {
    (void)id;
    return 1;
  }
  // The editor ends through its end request, carried out by the frame loop: the window whose
  // message asked for it is still at work.
  virtual void RequestEditorEnd() {}
  // Records the end of a skirmish or network game: its result and the player whose statistics
  // are collected (-1 none). Nothing is recorded while no one serves the slot.
  virtual void FinishMissionPlayers(i32 result, i32 player) { (void)result, (void)player; }
  // The last mission's end as the statistics screen takes it, after which the session forgets
  // it: the records in the order the session collected them, the local player's number and the
  // result value. Nothing ended while no one serves the slot.
  virtual void TakeMissionEnd(CStatisticsRecordArray& records, i32* localPlayer, i32* result) {
    records.RemoveAll();
    *localPlayer = -1;
    *result = 0;
  }
  // True while the last mission's statistics wait for the front end to show them.
  virtual bool HasMissionEndStatistics() { return false; }

  // The saved games, for the save and load dialogs. While no one serves the slot no header
  // can be read and no name is a number.
  // 1 with the save's 16-byte local time and its description; 0 when its header is unreadable.
  virtual i32 ReadSaveDescription(const char* fileName, u8 time[16], CWideString& description) {
    (void)fileName, (void)time, (void)description;
    return 0;
  }
  // The number between the last backslash and the last '.'; -1 when there is none.
  virtual i32 ParseSaveNumber(const char* fileName) {
    (void)fileName;
    return -1;
  }
  // 1 when the running game was written to fileName; nothing is written while no one serves.
  virtual i32 SaveGame(const char* fileName, const CWideString& description) {
    (void)fileName, (void)description;
    return 0;
  }
  // Why the last save failed, for the trace log.
  virtual CNarrowString LastSaveFailure() { return CNarrowString(); }
  // The header check's code (0 to 4), with the name of what is missing for 3 and 4.
  virtual i32 CheckSaveFile(const char* fileName, CNarrowString& missingName) {
    missingName = CNarrowString(fileName ? fileName : "");
    return 3;
  }
  // 1 when the save replaced the running session (or started one from the front end).
  virtual i32 LoadSavedGame(const char* fileName) {
    (void)fileName;
    return 0;
  }
  // Deletes the save and, for numbers below 100000, its restart companion; 1 when the save went.
  virtual i32 DeleteSaveFile(const char* fileName) {
    (void)fileName;
    return 0;
  }
  // The proposal for a new save: the mission title, a blank and the play time.
  virtual CWideString FormatPlayTimeTitle() { return CWideString(); }

 private:
  u32 tickRate_ = 20;
  u32 userTickRate_ = 20;
  i32 useAutosave_ = 1;
  i32 autosaveTime_ = 5;
};
extern CServiceSlot<IFrontEndGame> frontEndGame;

// The rate the options and the speed keys allow.
inline constexpr i32 kSlowestUserRate = 5;
inline constexpr i32 kFastestUserRate = 50;
// SetUserGameRate: outside multiplayer games the rate, held to 5..50, becomes the user's.
void SetUserGameRate(i32 rate);
