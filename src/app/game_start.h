// The doors into a game: a campaign, a game set up on the setup screen or by a network
// session, the level editor; the mission and level start they share, the saving of an edited
// level, and the results recorded when a game ends. Each start tears the previous game down
// and leaves the program in the front end when it fails.
#pragma once

#include "core/strings.h"
#include "platform/types.h"
#include "app/session_records.h"
#include "gamedata/game_setup.h"

class CLevel;
class CScriptInstance;

// Start positions for the open slots: identity, or drawn from the shared generator state
// (advanced) when the setup asks for random positions; every peer draws the same.
void DrawStartPositions(const CGameSetup& setup, u32& generatorState, i32 positions[16]);

// 1; a campaign whose script fails to start leaves the program in the front end.
i32 StartCampaign(const char* name, i32 startArgument);
// 1 on success; 0 leaves the program in the front end.
i32 StartGameFromSetup(const CGameSetup& setup);
// One mission and its level into world worldIndex (0..3); 1 on success. script (may be null)
// becomes the world's mission script, or is destroyed when the start fails. A level that
// cannot be created or loaded tears the game down to the front end; other failures only fail.
i32 StartGameOnLevel(const u8 missionFileId[16], CScriptInstance* script, u32 loadFlags,
                     i32 worldIndex, i32 playerArgument);
// A new empty 96 x 96 map in the editor; 1.
i32 StartEditor();
i32 OpenLevelInEditor(const u8 levelFileId[16], u32 loadFlags);
// The editor's world replaced by an empty level; null (and the front end) on failure.
CLevel* CreateEditorLevel(i32 width, i32 height);
// The edited level of currentWorld as Levels\<name>.mis; 0 on failure.
i32 SaveEditorMission(const char* name, const u8 missionId[16], u32 flags);

// The results of a finished game, kept for the statistics screen; eliminatedPlayer -1 for none.
void FinishMissionPlayers(u32 resultValue, i32 eliminatedPlayer);

// Screen requests a campaign's start-up leaves for StartCampaign to carry out.
struct CMissionScreenRequest {
  bool pending = false;
  CWideString startText{};
  i32 startInactive = 0;
  CWideString quitText{};
  i32 quitInactive = 0;
  CNarrowString picture{};
  CNarrowString sound{};
  CWideString text{};
};
struct CCutsceneRequest {
  bool pending = false;
  CNarrowString name{};
  CWideString text{};
  i32 value = 0;
};
void RequestMissionScreen(const CWideString& startText, i32 startInactive,
                          const CWideString& quitText, i32 quitInactive, const char* picture,
                          const char* sound, const CWideString& text);
void RequestCutscene(const char* name, const CWideString& text, i32 value);
const CMissionScreenRequest& PendingMissionScreen();
const CCutsceneRequest& PendingCutscene();
void ClearScreenRequests();
