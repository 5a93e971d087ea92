// The game starts and the game end.
#include "app/game_start.h"

namespace {
CMissionScreenRequest missionScreenRequest;
CCutsceneRequest cutsceneRequest;
}  // namespace

void CGameSetup::SetPlayerSlot(i32 index, u32 kind, u32 race, bool local,
                               const CWideString* name, u32 value) {
  if (index < 0 || index >= 16) return;
  slotWords[index] = kind | race << kSlotRaceShift | (local ? kSlotLocalFlag : 0);
  slotValues[index] = value;
  slotNames[index] = name ? *name : CWideString();
}

void CGameSetup::SetLevel(const u8 missionId[16], CObjectBase* gameType, i32 s1, i32 s2,
                          i32 s3, i32 s4, i32 s5) {
  for (int i = 0; i < 16; ++i) levelId[i] = missionId[i];
  gameTypeInstance = gameType;
  flags = (s1 ? kSetupOption27 : 0) | (s2 ? kSetupOption30 : 0) | (s3 ? kSetupOption28 : 0) |
          (s4 ? kSetupNetworkGame : 0) | (s5 ? kSetupRandomPositions : 0);
}

void DrawStartPositions(const CGameSetup&, u32&, i32 positions[16]) {
  for (i32 i = 0; i < 16; ++i) positions[i] = i;
}

i32 StartCampaign(const char*, i32) { return 1; }
i32 StartGameFromSetup(const CGameSetup&) { return 0; }
i32 StartGameOnLevel(const u8[16], CObjectBase*, u32, i32, i32) { return 0; }
i32 StartEditor() { return 1; }
i32 OpenLevelInEditor(const u8[16], u32) { return 0; }
CLevel* CreateEditorLevel(i32, i32) { return nullptr; }
i32 SaveEditorMission(const char*, const u8[16], u32) { return 0; }
void FinishMissionPlayers(u32, i32) {}

void RequestMissionScreen(const CWideString& title, const CWideString& text,
                          const CWideString& secondText, const char* picture,
                          const char* secondPicture, i32 value, i32 secondValue) {
  missionScreenRequest.pending = true;
  missionScreenRequest.title = title;
  missionScreenRequest.text = text;
  missionScreenRequest.secondText = secondText;
  missionScreenRequest.picture = CNarrowString(picture ? picture : "");
  missionScreenRequest.secondPicture = CNarrowString(secondPicture ? secondPicture : "");
  missionScreenRequest.value = value;
  missionScreenRequest.secondValue = secondValue;
}

void RequestCutscene(const char* name, const CWideString& text, i32 value) {
  cutsceneRequest.pending = true;
  cutsceneRequest.name = CNarrowString(name ? name : "");
  cutsceneRequest.text = text;
  cutsceneRequest.value = value;
}

const CMissionScreenRequest& PendingMissionScreen() { return missionScreenRequest; }
const CCutsceneRequest& PendingCutscene() { return cutsceneRequest; }
void ClearScreenRequests() {
  missionScreenRequest = CMissionScreenRequest();
  cutsceneRequest = CCutsceneRequest();
}
