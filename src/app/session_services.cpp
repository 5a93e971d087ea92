// What the libraries below ask of the running session, answered from the session's state.
#include "app/session_services.h"

#include <atomic>

#include "app/app_helpers.h"
#include "app/autosave.h"
#include "app/campaign_script_list.h"
#include "app/game_start.h"
#include "app/campaign_manager.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/interface_natives.h"
#include "app/logic_clock.h"
#include "app/logic_thread.h"
#include "app/loop_timing.h"
#include "app/main_window.h"
#include "app/mission_results.h"
#include "app/save_game.h"
#include "app/world_map_service.h"
#include "app/network_game_services.h"
#include "frontend_screens/front_end_game.h"
#include "gamedata/session_state.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "mesh/camera.h"
#include "hud/interface_manager.h"
#include "net/net_session.h"
#include "net/online_lobby.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_interface.h"
#include "players/player_slots.h"
#include "render/main_window_shape.h"
#include "render/render_engine.h"
#include "render_world/visible_objects.h"
#include "app/debug_commands.h"
#include "editor/editor_interface.h"
#include "editor/editor_shell.h"

namespace {

// Holds no fields: each answer is fetched from the session or its helpers at the moment of the
// call, so nothing here can grow stale when a game starts or ends.
class CShellSessionState final : public ISessionState {
 public:
  i32 GameMode() override { return GameSession().gameMode.load(); }
  // Read by the interface's frame while the logic thread steps it.
  u32 GameTick() override { return std::atomic_ref<u32>(GameSession().tickCounter).load(std::memory_order_relaxed); }
  // Either of the two campaign script classes counts as a research campaign.
  bool IsResearchCampaign() override {
    return GameSession().RunsCampaignScriptClass() || GameSession().RunsCampaignScript2Class();
  }
  // Answered from the network session, not from gameMode, so it follows the connection and not the
  // mode number.
  bool IsMultiplayerGame() override { return IsNetSessionActive(); }
  // The leading :: matters here and in the classes below: without it the name would find this
  // member again and the call would recurse without end.
  bool IsGamePaused() override { return ::IsGamePaused(); }
  u32 WorldSwitchMask() override { return GetWorldSwitchMask(); }
  u32 CampaignInterfaceMask() override { return campaignInterfaceLockMask; }
  // A number outside the slots and an empty slot both give 0, which a caller cannot tell from a
  // filled slot whose race is 0.
  i32 PlayerSlotRace(i32 n) override {
    const CGlobalPlayer* slot = n >= 0 && n < kPlayerSlotCount ? globalPlayers[n] : nullptr;
    return slot ? slot->race : 0;
  }
  void RequestMissionEnd() override { ::RequestMissionEnd(); }
  void SendMissionMessage(u32 a, u32 b) override { ::SendMissionMessage(a, b); }
  void SendOnlineGameResult(i32 result) override { onlineLobby->SendOnlineGameResult(result); }
};

// Forwards the interface's requests to the shell's free functions and keeps nothing itself, so the
// interface library needs no knowledge of the loops behind them.
class CShellInterface final : public IInterfaceShell {
 public:
  void RequestQuit() override { ::RequestQuit(); }
  bool SetLogicPaused(bool pause) override { return ::SetLogicPaused(pause) != 0; }
  u32 TickRate() override { return loopTiming.tickRate.load(); }
  void SetTickRate(u32 rate, i32 sessionChange) override { ::SetTickRate(rate, sessionChange); }
  i32 QuickSave() override { return ::QuickSave(); }
  i32 RestartMission() override { return ::RestartMission(); }
  bool IsCampaignTag17() override { return ::IsCampaignTag17(); }
  // Asks which class of script the campaign runs, whereas IsCampaignTag17 compares the stored
  // campaignScriptTag.
  bool IsCampaignTag13() override { return GameSession().RunsCampaignScriptClass(); }
};

class CShellFrameEvents final : public IFrameEvents {
 public:
  void OnSceneBegun() override { ::OnSceneBegun(); }
  void SetCatchUpDisabled(bool disabled) override { ::SetCatchUpDisabled(disabled); }
};

class CShellPlayerSession final : public IPlayerSession {
 public:
  void RequestMapRepaint() override { GameSession().RequestMapRepaint(); }
  u32 TickRate() override { return loopTiming.tickRate.load(); }
};

// The front end's options read and set the shell's rates and autosave.
class CShellFrontEndGame final : public IFrontEndGame {
 public:
  u32 TickRate() override { return loopTiming.tickRate.load(); }
  u32 UserTickRate() override { return loopTiming.userTickRate.load(); }
  // Goes through SetTickRate with 0 for the session change instead of storing into userTickRate
  // here, so the change passes the same way as the console's.
  void SetUserTickRate(u32 rate) override { ::SetTickRate(rate, 0); }
  i32 UseAutosave() override { return useAutosave; }
  void SetUseAutosave(i32 value) override { useAutosave = value; }
  i32 AutosaveTime() override { return autosaveTime; }
  void SetAutosaveTime(i32 minutes) override { autosaveTime = minutes; }
  // The front end learns only whether an interface exists; the pointer itself stays with the
  // session.
  bool HasGameInterface() override { return GameSession().localGameInterface != nullptr; }
  void ListCampaigns(const char* prefix, CNarrowStringArray& names, CWideStringArray& titles,
                     CWideStringArray& enabledTexts, CWideStringArray& disabledTexts, CIntArray& disabled) override {
    ::ListCampaigns(prefix, names, titles, enabledTexts, disabledTexts, disabled);
  }
  void MarkCampaignStates(const CNarrowStringArray& names, CIntArray& disabled) override {
    ::MarkCampaignStates(names, disabled);
  }
  void ListCampaignMissions(const char* name, CWideStringArray& names, i32* current) override {
    ::ListCampaignMissions(name, names, current);
  }
  i32 StartCampaign(const char* name, i32 difficulty) override { return ::StartCampaign(name, difficulty); }
  i32 StartEditor() override { return ::StartEditor(); }
  i32 StartGameFromSetup(CGameSetup& setup) override { return ::StartGameFromSetup(setup); }
  i32 GetVersionText(std::string* text) override { return GetModuleVersionText(text); }
  void ReturnToFrontEnd() override { SetGameMode(kGameModeFrontEnd); }
  // Without a local editor the command goes nowhere and the answer is 1; otherwise the editor's
  // own answer is returned.
  i32 PassWindowCommand(u32 id) override {
    CEditorInterface* editor = LocalEditor();
    return editor ? editor->OnMenuCommand(id) : 1;
  }
  void RequestEditorEnd() override { editorShell->RequestEnd(6); }
  i32 ReadSaveDescription(const char* fileName, u8 time[16], CWideString& description) override {
    return ::ReadSaveDescription(fileName, time, description);
  }
  i32 ParseSaveNumber(const char* fileName) override { return ::ParseSaveNumber(fileName); }
  // The players are finished first and only then is the end picture handed to the statistics.
  void FinishMissionPlayers(i32 result, i32 player) override {
    ::FinishMissionPlayers(u32(result), player);
    HandEndPictureToStatistics();
  }
  void TakeMissionEnd(CStatisticsRecordArray& records, i32* localPlayer, i32* result) override {
    // A reference into the session, not a copy, so the records and both words must be taken out
    // before EndMissionResults runs at the end.
    const CMissionResults& ended = GameSession().lastMission;
    // Sized to the source first, so that each index in the loop exists and a longer list from an
    // earlier call leaves no tail.
    records.SetSize(ended.missionResults.GetSize());
    for (i32 i = 0; i < ended.missionResults.GetSize(); ++i) records[i] = ended.missionResults[i];
    *localPlayer = i32(ended.missionResultWords[0]);
    *result = i32(ended.missionResultWords[1]);
    // Comes last because it ends the results that the lines above still read; a caller therefore
    // gets them through its arguments and should not expect to take them again.
    EndMissionResults(1);
  }
  bool HasMissionEndStatistics() override { return HasNonCampaignResults(); }
  i32 SaveGame(const char* fileName, const CWideString& description) override {
    return ::SaveGame(fileName, &description, 1);
  }
  CNarrowString LastSaveFailure() override { return ::LastSaveFailure(); }
  i32 CheckSaveFile(const char* fileName, CNarrowString& missingName) override {
    return ::CheckSaveFile(fileName, missingName);
  }
  i32 LoadSavedGame(const char* fileName) override { return ::LoadSavedGame(fileName, 1); }
  i32 DeleteSaveFile(const char* fileName) override { return ::DeleteSaveFile(fileName); }
  CWideString FormatPlayTimeTitle() override {
    CWideString text;
    ::FormatPlayTimeTitle(text);
    return text;
  }
};

class CShellMainWindowShape final : public IMainWindowShape {
 public:
  void SetMainWindowPosition(i32 x, i32 y) override { ::SetMainWindowPosition(x, y); }
  i32 ResizeMainWindowClient(i32 width, i32 height) override { return ::ResizeMainWindowClient(width, height); }
  i32 RemoveMainWindowCaption() override { return ::RemoveMainWindowCaption(); }
  i32 MakeMainWindowWindowed() override { return ::MakeMainWindowWindowed(); }
  void PumpMessages() override { ::PumpMessages(); }
};

// The local interface's player and selection, for following and the follow commands.
class CShellCameraPlayer final : public ICameraPlayer {
 public:
  // With no local interface, or one without a player, the mask is 0, so no player's bit is set.
  u16 LocalVisionMask() override {
    const CGameInterface* local = GameSession().localGameInterface;
    return local && local->player ? local->player->GetVisionMask() : 0;
  }
  // Finds the object to follow and tidies the selection on the way: entries at the front that are
  // gone or not initialized are released until a usable one leads. With two such entries before a
  // unit, both are removed and the unit is returned, staying selected.
  CGeneric* TakeSelectionLead() override {
    CGameInterface* local = GameSession().localGameInterface;
    if (!local) return nullptr;
    // Bound as a reference to the interface's own pointer, so that the loop sees when a release
    // changes it. The loop reads entry 0 unasked, which relies on a selection that is not null
    // holding at least one entry.
    CObjectRefArray*& selection = local->GetCurrentSelection();
    while (selection) {
      CObjectBase* first = (*selection)[0].Get();
      // The first initialized object ends the search even when it is no CGeneric; the result is
      // then null, and later entries are not tried.
      if (first && first->IsInitialized()) return AsGenericOrNull(first);
      ReleaseSelectionAt(selection, 0);
    }
    return nullptr;
  }
};

// The player the local interface shows, for the objects a view draws.
class CShellObjectPassViewer final : public IObjectPassViewer {
 public:
  // Gives 0 when no player is shown, which matches no player's bit.
  u16 LocalPlayerBit() override {
    const CGameInterface* local = GameSession().localGameInterface;
    return local && local->player ? local->player->playerBit : 0;
  }
  i32 RevealsAllObjects() override { return showAllObjects ? 1 : 0; }
};

// These are static objects because RegisterSessionServices hands out their addresses; a local one
// would leave the libraries with a dangling pointer.
CShellCameraPlayer shellCameraPlayer;
CShellObjectPassViewer shellObjectPassViewer;
CShellSessionState shellSessionState;
CShellMainWindowShape shellMainWindowShape;
CShellPlayerSession shellPlayerSession;
CShellFrontEndGame shellFrontEndGame;
CShellInterface shellInterface;
CShellFrameEvents shellFrameEvents;

// The lock-step counts the logic thread's passes.
class CShellLockStepClock final : public ILockStepClock {
 public:
  // Counts passes of the logic loop and not tickCounter, which SetTimeOfDay can move ahead by up
  // to a day at once.
  u32 LogicClock() override { return u32(loopTiming.logicPassesDone.load()); }
  void AdjustTickInterval(i32 amount, i32 band) override { ::AdjustTickInterval(amount, band); }
  // The clock is read afresh at each call, so the ticks behind are measured against the present
  // moment.
  u32 LogicTicksBehind() override { return ::LogicTicksBehind(loopTiming, LogicClockNow()); }
};
CShellLockStepClock shellLockStepClock;

}  // namespace

// Must run before a library asks the session for something through these slots. Each of the nine
// slots gets the matching object above; a new service needs its class, its static object and its
// Install line here.
void RegisterSessionServices() {
  sessionState.Install(&shellSessionState);
  interfaceShell.Install(&shellInterface);
  frameEvents.Install(&shellFrameEvents);
  playerSession.Install(&shellPlayerSession);
  frontEndGame.Install(&shellFrontEndGame);
  mainWindowShape.Install(&shellMainWindowShape);
  cameraPlayer.Install(&shellCameraPlayer);
  objectPassViewer.Install(&shellObjectPassViewer);
  lockStepClock.Install(&shellLockStepClock);
  // These three register services that are defined in their own modules, not by the classes above.
  RegisterNetworkGameServices();
  RegisterGameViewServices();
  RegisterWorldMapService();
}
