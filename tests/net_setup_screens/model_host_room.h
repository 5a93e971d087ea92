// Bob's room as the room model alone on a second session of this process, for tests in which
// this process joins on screen: he hosts, sits in slot 0 once the session lists him, and sends
// the slot sets a host sends on its own arrival. JoiningBobsRoom adds him to a fixture of the setup
// pages, with the steps that join his room from the provider page.
#pragma once

#include <gtest/gtest.h>

#include "net/net_addresses.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "net_setup/game_room.h"
#include "net_setup/room_choice_build.h"
#include "net_setup/room_game_type.h"
#include "net_setup/room_slot_handlers.h"
#include "net_setup/room_slot_requests.h"
#include "net_setup/settings_change.h"
#include "net_setup/setup_state.h"
#include "net_setup_screens/provider_page.h"
#include "setup_pages_fixture.h"

namespace setup_pages_test {

struct ModelHostRoom {
  ModelHostRoom() = default;
  ModelHostRoom(const ModelHostRoom&) = delete;
  ModelHostRoom& operator=(const ModelHostRoom&) = delete;
  ~ModelHostRoom() {
    DropRoomGameType(room.choices);
    CloseRoom(net);
    net.Close();
  }
  // Published as not started; with choices, the host's lists are built from this process's
  // data and their opening change sent.
  void Host(u32 port, bool withChoices) {
    ASSERT_TRUE(net.Start(1, 0));
    ASSERT_EQ(SelectServiceProvider(0, net), platform::kPeerOk);
    ASSERT_TRUE(HostSession(u"Bob's", u"Bob", u"", port, net));
    const u8 published[] = {0, 0, 0};
    ASSERT_TRUE(SetSessionReservedData(published, sizeof published, net));
    CNetSessionLockHold hold(net);
    ASSERT_EQ(OpenRoom(room, net), 1u);
    if (!withChoices) return;
    CSettingsChange opening;
    ASSERT_EQ(BuildRoomChoices(room.choices, true, opening), 1);
    ASSERT_TRUE(SendSettingsChange(opening, net));
  }
  // One frame of the host's session.
  void Step() {
    NetworkFrameStep(net);
    CNetSessionLockHold hold(net);
    if (seated || PresentSlotOfPlayer(net, net.netHostPlayerId) < 0) return;
    seated = true;
    const CSlotSetList sets = HostArrivalSlotSets(room.slots, net);
    for (u32 i = 0; i < sets.count; ++i) SendHostSlotSet(room, sets.messages[i], net);
  }

  CNetSession net;
  CGameRoom room;
  bool seated = false;
};

template <class Base>
class JoiningBobsRoom : public Base {
 protected:
  // The frame step of both sessions and the screen until the condition holds or 8 s are up.
  template <class Condition>
  bool Step(Condition done) {
    return Base::StepUntil(
        [&] {
          bob.Step();
          if (Base::Screen() != nullptr) Base::Send(kDialogTimer, 0);
          return done();
        },
        8000);
  }
  void JoinOnScreen(const char16_t* address) {
    Base::ShowProviderPage();
    Base::template Item<CListBox>(kProviderList)->SetCurSel(0);
    Base::Send(kListMessageChosen, kProviderList, 0);
    Base::SetItemText(kProviderAddress, address);
    Base::Send(kDialogCommand, kProviderInitialize);
    ASSERT_TRUE(Step([] { return Base::ScreenCode() == 0xFF07u; }));
    EXPECT_EQ(GetSetupStep(), u32(kSetupJoinRoom));
  }

  ModelHostRoom bob;
};

}  // namespace setup_pages_test
