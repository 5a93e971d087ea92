// The game setup screen (front-end screen 3, template DIALOG0003): the user picks a game type,
// a map, the participants of its start positions with their races, the game type's options
// and random positions; Start stores the choices as the last setup, builds the game setup and
// ends the page, whose closing hands the setup to the game. Everything the page knows lives
// in one screen object, filled when the page opens and emptied when it closes.
#pragma once

#include "core/string_arrays.h"
#include "frontend_screens/setup_lists.h"
#include "frontend_screens/setup_maps.h"
#include "frontend_screens/setup_rows.h"
#include "gamedata/game_setup.h"
#include "platform/types.h"

class CDialog;
class CScriptCode;
class CScriptInstance;

enum GameSetupItem : i32 {
  kSetupGameTypeCombo = 1316,
  kSetupMapList = 1297,
  kSetupFirstOptionCombo = 1118,
  kSetupFirstOptionTitle = 1357,
  kSetupFirstParticipantCombo = 1325,
  kSetupFirstRaceCombo = 1342,
  kSetupRandomBox = 1363,
  kSetupStart = 26,
  kSetupLoad = 16,
  kSetupBack = 1,
};

// Why the page cannot open: the language key of what the player is told, and the reason as the
// trace gives it.
struct CSetupListsFailure {
  const char* textKey;
  const char* traceText;
};

class CGameSetupScreen {
 public:
  CGameSetupScreen() = default;
  ~CGameSetupScreen();
  CGameSetupScreen(const CGameSetupScreen&) = delete;
  CGameSetupScreen& operator=(const CGameSetupScreen&) = delete;

  // The page opens: the game setup is cleared.
  void Open();
  // Null when the lists are built; else why the page cannot open: no game-type file at all, no
  // mission in "Levels", or none of them readable with two start positions.
  const CSetupListsFailure* InitLists(CDialog* dialog);
  i32 OnLevelSelected(CDialog* dialog, i32 row);
  void OnPlayerChanged(CDialog* dialog, i32 row, i32 choice);
  void OnOptionChanged(CDialog* dialog, i32 option, i32 choice);
  void OnGameTypeChanged(CDialog* dialog, i32 entry);
  void OnRandomPositionsToggled(CDialog* dialog);
  void SaveLastSetup(CDialog* dialog);
  void RestoreLastSetup(CDialog* dialog);
  // 1 when the setup was filled and the page may end.
  i32 BuildGameSetup(CDialog* dialog, const CWideStringArray& names);
  // Back: the game type goes, so that closing starts nothing.
  void DropGameType();
  // The page ended: a built setup goes to the game; everything else is emptied.
  void Close();

  // The page could not open: it goes back to the main menu once it is shown, and a box there
  // tells the player why.
  const CSetupListsFailure* GoingBack() const { return goingBack; }
  void SetGoingBack(const CSetupListsFailure* why) { goingBack = why; }

  // What the page holds, for its tests.
  const CSetupRowState& Rows() const { return rows; }
  CScriptInstance* GameTypeInstance() const { return gameTypeInstance; }
  const CGameSetup& Setup() const { return setup; }
  const CLevelInfoCache& Cache() const { return cache; }
  void SetLevelReader(LevelInfoReader reader) { levelReader = reader, cache.SetReader(reader); }

 private:
  void LoadSelectedGameType(i32 entry);
  void ShowOptions(CDialog* dialog, bool empty);
  void ShowRows(CDialog* dialog);
  void ReadRaceCombos(CDialog* dialog);
  bool RandomTicked(CDialog* dialog) const;
  bool MapSelected(CDialog* dialog) const;

  LevelInfoReader levelReader = ReadLevelInfo;
  CLevelInfoCache cache{ReadLevelInfo};
  CLevelListEntry currentLevel{};
  CScriptCode* gameTypeCode = nullptr;
  CScriptInstance* gameTypeInstance = nullptr;
  CFileIdArray mapIds{};
  CFileIdArray gameTypeIds{};
  CFileIdArray builtinIds{};
  CFileIdArray computerIds{};
  CGameSetup setup{};
  CWideStringArray participants{};
  CWideStringArray raceEntries{};
  CPlayableRaces races{};
  CGameTypeOptions options{};
  CSetupRowState rows{};
  const CSetupListsFailure* goingBack = nullptr;
};

extern CGameSetupScreen gameSetupScreen;

i32 GameSetupDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
