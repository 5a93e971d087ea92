// Player natives called on world players of the natives' test world: three slots (0 the local
// user's, 1 its ally, 2 a computer player) whose players in world 0 have computer players,
// fakes for the local interface and the lobby, and script texts on the text heap.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "gamedata/session_state.h"
#include "natives/script_interface.h"
#include "natives_fixture.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "support/scoped_service.h"

namespace natives_testing {

class TPlayerNativesComputers final : public IComputerPlayers {
 public:
  CComputerPlayer* Create(CPlayer* player) override {
    return player ? new CAIPlayer(player) : new CAIPlayer;
  }
};

// What reaches the local interface.
class TPlayerScreens final : public IScriptInterface {
 public:
  void ShowMissionResultMessage(const CWideString& text) override {
    resultBoxes.emplace_back(text.Text());
  }
  void ShowMessageBox(const CWideString& text) override { messageBoxes.emplace_back(text.Text()); }
  void SetCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world) override {
    cameras.push_back({x, y, z, heading, angle, display, world});
  }
  void MoveCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world, i32 ticks,
                  i32 turn) override {
    cameras.push_back({x, y, z, heading, angle, display, world, ticks, turn});
  }
  std::vector<std::u16string> resultBoxes;
  std::vector<std::u16string> messageBoxes;
  std::vector<std::vector<i32>> cameras;
};

// What reaches the lobby and the statistics screen.
class TPlayerSession final : public ISessionState {
 public:
  void SendOnlineGameResult(i32 result) override { results.push_back(result); }
  void SetStatisticBitmap(const char* name) override { bitmaps.emplace_back(name); }
  std::vector<i32> results;
  std::vector<std::string> bitmaps;
};

class PlayerNativesTest : public NativesTest {
 protected:
  static constexpr i32 kLocal = 0, kAlly = 1, kComputer = 2;

  void SetUp() override {
    NativesTest::SetUp();
    level.borderWidth = 0;  // the test world is small
    const char16_t* names[] = {u"Local", u"Ally", u"Robot"};
    for (i32 n : {kLocal, kAlly, kComputer}) {
      slots[n] = new CGlobalPlayer;
      slots[n]->Init(u16(1u << n), n, n, n == kComputer ? kPlayerComputer : kPlayerHuman,
                     n == kLocal ? kPlayerLocal : 0, names[n]);
      globalPlayers[n] = slots[n];
    }
    slots[kLocal]->AllyWith(1u << kAlly);
  }
  void TearDown() override {
    missionResultShown = false;
    for (u32 text : texts) ScriptMachine().FreeText(text);
    NativesTest::TearDown();
    ReleaseUnits();
    for (i32 n : {kLocal, kAlly, kComputer}) {
      globalPlayers[n] = nullptr;
      delete slots[n];
    }
  }
  // Units the natives made are the players'; they and the test's own go before the players.
  void ReleaseUnits() {
    for (i32 n : {kLocal, kAlly, kComputer}) {
      CObjectList list = PlayerOf(n).units;
      std::vector<CRefPtr<CGeneric>> owned;
      for (i32 i = 0; list && i < list->GetSize(); ++i)
        if (CGeneric* unit = AsGenericOrNull((*list)[i].Get())) owned.emplace_back(unit);
      for (CRefPtr<CGeneric>& unit : owned)
        if (std::find(made.begin(), made.end(), unit.Get()) == made.end()) unit->Uninitialize();
    }
    for (CUnit* unit : made) {
      unit->Uninitialize();
      unit->Release();
    }
    made.clear();
  }

  CPlayer& PlayerOf(i32 n) { return *slots[n]->GetWorldPlayer(0); }
  CAIPlayer& AI(i32 n) { return *static_cast<CAIPlayer*>(PlayerOf(n).GetAIPlayer()); }
  u32 Handle(i32 n) { return PlayerHandle(ScriptMachine(), &PlayerOf(n)); }
  u32 Call(i32 native, std::vector<u32> words) {
    return NativeTable[native](ScriptMachine(), std::span<const u32>(words));
  }
  // A text the script could hand over: its guest address.
  u32 Text(const char* text) {
    texts.push_back(ScriptMachine().NewText(text));
    return texts.back();
  }

  TPlayerNativesComputers factory;
  testing_support::ScopedService<IComputerPlayers> computers{computerPlayers, factory};
  TPlayerScreens screens;
  testing_support::ScopedService<IScriptInterface> screenService{scriptInterface, screens};
  TPlayerSession session;
  testing_support::ScopedService<ISessionState> sessionService{sessionState, session};
  CGlobalPlayer* slots[kPlayerSlotCount] = {};
  std::vector<u32> texts;
};

}  // namespace natives_testing
