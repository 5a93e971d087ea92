// The setup pages drawn with the demo data's interface on the GL device (software rendering):
// the provider page with its rows, the session page listing two sessions (one still starting),
// the host's room with the demo's game type, maps and chosen map's details, the host in slot 0,
// a joiner of this process in slot 1 and the demo's computer player in slot 2, the other slots
// open, and a chat line from each in the chat list; the same room counting down at "3"; and
// the joining room after the snapshot of the host's choices, with the same computer player,
// the players' races and the ping to the host, beside a host of the room model alone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/file_system.h"
#include "core/translation.h"
#include "demo_data/demo_interface.h"
#include "gamedata/parameter_database.h"
#include "net/net_addresses.h"
#include "net/net_game_messages.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "net_setup/game_room.h"
#include "net_setup/hello_message.h"
#include "net_setup/room_choice_build.h"
#include "net_setup/room_download.h"
#include "net_setup/room_game_type.h"
#include "net_setup/room_slot_handlers.h"
#include "net_setup/room_slot_requests.h"
#include "net_setup/settings_change.h"
#include "net_setup/setup_state.h"
#include "net_setup/start_countdown.h"
#include "net_setup_screens/provider_page.h"
#include "net_setup_screens/room_screen_view.h"
#include "net_setup_screens/room_screens.h"
#include "net_setup_screens/session_page.h"
#include "net_setup_screens/setup_pages.h"
#include "platform/clock.h"
#include "platform/peer_faults.h"
#include "platform/peer_hub.h"
#include "platform/threads.h"
#include "script/script_class_fixture.h"
#include "support/demo_data_install.h"
#include "support/demo_interface_view.h"
#include "support/golden_image.h"
#include "support/interface_fonts.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "ui/combo_box.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/resource_table.h"
#include "ui_view/ui_view_scene.h"

namespace setup_goldens_test {
namespace {

constexpr u32 kPort = 2303;

i32 HostRoomPage(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (HostRoomProc(dialog, message, wParam, lParam) == 0) return 0;
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

i32 JoinRoomPage(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (JoinRoomProc(dialog, message, wParam, lParam) == 0) return 0;
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

i32 ProviderPage(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (ProviderPageProc(dialog, message, wParam, lParam) == 0) return 0;
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

i32 SessionPage(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (SessionPageProc(dialog, message, wParam, lParam) == 0) return 0;
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

std::string Golden(const char* name) {
  return testing_support::SourceTreePath("tests/net_setup_screens/goldens/") + name;
}

CRefPtr<CNetHostRecord> Session(const char16_t* name, u32 latency, u32 players, const std::u16string& map) {
  CRefPtr<CNetHostRecord> record;
  record.Attach(new CNetHostRecord);
  record->sessionName = CWideString(name);
  record->latencyMs = latency;
  record->desc.currentPlayers = players;
  record->desc.maxPlayers = 8;
  if (!map.empty()) {
    record->desc.reservedData.push_back(0);
    for (char16_t c : map) {
      record->desc.reservedData.push_back(u8(c));
      record->desc.reservedData.push_back(u8(c >> 8));
    }
    record->desc.reservedData.insert(record->desc.reservedData.end(), {0, 0});
  }
  return record;
}

class SetupGoldensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ORVANTA_NET", "loop", 1);
    // The process writes the demo data once; each test gets a copy of its own.
    ASSERT_TRUE(testing_support::StartDemoInterface(view, data.Host()));
    // The computer players' scripts that the rooms offer and name, and the game types and maps
    // they choose from, with what a map's details are read from.
    script_testing::EnsureScriptRuntime();
    for (const char* pattern : {"Scripts\\AIPlayers\\*.*", "Scripts\\GameTypes\\*.*", "Levels\\*.*", "Parameters\\*.*",
                                "Terrains\\*.*"})
      FileSystem().AddPath(data.Game().c_str(), pattern);
    RegisterProgramResources();
  }
  void TearDown() override {
    if (page) page->EndDialog(0);
    DropRoomGameType(SetupRoom().choices);
    DropRoomGameType(otherRoom.choices);
    page.Release();
    CloseRoom(other);
    other.Close();
    CloseNetSession();
    SetupRoomView().ReleaseSlotControls();
    SetCurrentSetupPage(nullptr);
    SetupState = 0;
    ClearTranslationTable();
    SetRoomLevelReader(nullptr);
    ClearParameterDatabase();
    platform::PeerHub::Process().SetFaults(platform::PeerFaults{});
    ResetVirtualFileSystem();
    unsetenv("ORVANTA_NET");
  }
  template <class Condition>
  bool Step(Condition done) {
    const u32 end = platform::GetTickCountMs() + 8000;
    while (!done()) {
      if (platform::GetTickCountMs() > end) return false;
      NetworkFrameStep();
      NetworkFrameStep(other);
      if (page) page->SendMessage(kDialogTimer, 0, 0);
      platform::Sleep(10);
    }
    return true;
  }

  // Ann hosts on this process's screens with the demo's choices; Bob joins from the second
  // session, the demo's computer player takes slot 2, and each says a line in the chat.
  void HostRoomWithBobAndAComputerPlayer() {
    ASSERT_TRUE(StartNetSession(1, 0));
    ASSERT_EQ(SelectServiceProvider(0), platform::kPeerOk);
    InstallSessionCallbacks(false);
    ASSERT_TRUE(HostSession(u"Game", u"Ann", u"", kPort));
    SetSetupStep(kSetupToRoom);
    page.Attach(new CDialog);
    ASSERT_NE(page->LoadFromResource("DialogFF06", nullptr), 0u);
    ASSERT_EQ(page->Run(&HostRoomPage, 0, 0, 0), 1);
    ASSERT_TRUE(Step([] { return SetupRoom().slots.roomSlots[0].state == SLOT_HUMAN; }));
    // The host's opening change has come back: the first game type and map are chosen.
    ASSERT_TRUE(Step([] { return SetupRoom().choices.selectedMap != CInt4{}; }))
        << SetupRoom().choices.gameTypes.size() << " game types, " << SetupRoom().choices.maps.size() << " maps";

    ASSERT_TRUE(other.Start(1, 0));
    ASSERT_EQ(SelectServiceProvider(0, other), platform::kPeerOk);
    {
      CNetSessionLockHold hold(other);
      ASSERT_TRUE(SetJoinAddress(u"127.0.0.1", kPort, u"Bob", u"", 0, other));
      ASSERT_TRUE(StartHostEnumeration(other));
    }
    ASSERT_TRUE(Step([&] {
      return other.HasFlags(NET_CONNECTED) && other.netHostPlayerId != 0 &&
             PresentSlotOfPlayer(other, other.netHostPlayerId) >= 0;
    }));
    {
      CNetSessionLockHold hold(other);
      ASSERT_EQ(OpenRoom(otherRoom, other), 1u);
      SendHello(otherRoom, other);
    }
    ASSERT_TRUE(Step([] { return SetupRoom().slots.roomSlots[1].state == SLOT_HUMAN; }));
    // The host's choice of the demo's computer players' script for slot 2.
    CComboBox* third = dynamic_cast<CComboBox*>(page->GetItem(i32(kRoomPlayerChoice + 2)));
    ASSERT_NE(third, nullptr);
    ASSERT_NE(third->GetList(), nullptr);
    ASSERT_EQ(third->GetList()->GetCount(), 5) << "open, closed, the host and the two computer players";
    third->GetList()->SetCurSel(3);
    page->SendMessage(kComboChanged, kRoomPlayerChoice + 2, 3);
    EXPECT_EQ(SetupRoom().slots.roomSlots[2].state, SLOT_COMPUTER);
    EXPECT_EQ(std::u16string(third->GetTextChars().Text()), u"Demo AI");
    {
      CNetSessionLockHold hold(other);
      ASSERT_TRUE(SendChatText(-1, u"hello", other));
    }
    CListBox* chat = dynamic_cast<CListBox*>(page->GetItem(kRoomChatList));
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(Step([&] { return chat->GetCount() >= 1; })) << "Bob's line first, so the rows keep one order";
    CControl* input = dynamic_cast<CControl*>(page->GetItem(kRoomChatInput));
    ASSERT_NE(input, nullptr);
    input->SetText(CWideString(u"hi Bob"));
    page->SendMessage(kEditNotification, kRoomChatInput, 1);
    ASSERT_TRUE(Step([&] { return chat->GetCount() >= 2; }));
    // Every row as the slot table says once the messages have settled.
    auto row = [&](u32 slot) {
      CControl* field = dynamic_cast<CControl*>(page->GetItem(i32(kRoomPlayerChoice + slot)));
      return field != nullptr ? std::u16string(field->GetTextChars().Text()) : std::u16string();
    };
    ASSERT_TRUE(Step([&] { return row(1) == u"Bob" && row(3) != u"Bob"; }));
  }

  // Bob hosts with the room model alone and sits in slot 0, a computer player in slot 2; this
  // process joins as Ann and takes the snapshot of Bob's choices.
  void JoinBobsRoom() {
    ASSERT_TRUE(other.Start(1, 0));
    ASSERT_EQ(SelectServiceProvider(0, other), platform::kPeerOk);
    ASSERT_TRUE(HostSession(u"Bob's", u"Bob", u"", kPort + 1, other));
    const u8 published[] = {0, 0, 0};
    ASSERT_TRUE(SetSessionReservedData(published, sizeof published, other));
    {
      CNetSessionLockHold hold(other);
      ASSERT_EQ(OpenRoom(otherRoom, other), 1u);
      // Bob's choices, which reach this peer in the snapshot of his room.
      CSettingsChange opening;
      ASSERT_EQ(BuildRoomChoices(otherRoom.choices, true, opening), 1);
      ASSERT_TRUE(SendSettingsChange(opening, other));
    }
    bool seated = false;
    auto seat = [&] {
      CNetSessionLockHold hold(other);
      if (seated || PresentSlotOfPlayer(other, other.netHostPlayerId) < 0) return;
      seated = true;
      const CSlotSetList sets = HostArrivalSlotSets(otherRoom.slots, other);
      for (u32 i = 0; i < sets.count; ++i) SendHostSlotSet(otherRoom, sets.messages[i], other);
      // A computer player in slot 2: the first script of the host's player choices, which this
      // peer names from its own file system.
      CSlotSetMessage computer;
      computer.slot = 2;
      computer.state = SLOT_COMPUTER;
      computer.player = kFirstComputerChoice;
      SendHostSlotSet(otherRoom, computer, other);
    };
    ASSERT_TRUE(StartNetSession(1, 0));
    ASSERT_EQ(SelectServiceProvider(0), platform::kPeerOk);
    InstallSessionCallbacks(false);
    {
      CNetSessionLockHold hold(NetSession());
      ASSERT_TRUE(SetJoinAddress(u"127.0.0.1", kPort + 1, u"Ann", u"", 0));
      ASSERT_TRUE(StartHostEnumeration());
    }
    ASSERT_TRUE(Step([&] {
      seat();
      return NetSession().HasFlags(NET_CONNECTED) && PresentSlotOfPlayer(NetSession(), NetSession().netHostPlayerId) >= 0;
    }));
    SetSetupStep(kSetupToRoom);
    page.Attach(new CDialog);
    ASSERT_NE(page->LoadFromResource("DialogFF07", nullptr), 0u);
    ASSERT_EQ(page->Run(&JoinRoomPage, 0, 0, 0), 1);
    ASSERT_TRUE(Step([&] {
      seat();
      return NameOf(0) == u"Bob" && NameOf(1) == u"Ann" && NameOf(2) == u"Demo AI";
    })) << testing::PrintToString(NameOf(2));
    ASSERT_TRUE(Step([&] {
      seat();
      return SetupRoom().choices.selectedMap != CInt4{} && SetupRoom().choices.gameTypeInstance != nullptr;
    }));
  }
  std::u16string NameOf(u32 slot) {
    CControl* field = dynamic_cast<CControl*>(page->GetItem(i32(kRoomPlayerChoice + slot)));
    return field != nullptr ? std::u16string(field->GetTextChars().Text()) : std::u16string();
  }

  testing_support::TempFolder data;
  ui_view::CUIView view;
  CRefPtr<CDialog> page;
  CNetSession other;
  CGameRoom otherRoom;
};

TEST_F(SetupGoldensTest, TheHostsRoomWithTwoHumansAComputerPlayerAndTheirChat) {
  ASSERT_NO_FATAL_FAILURE(HostRoomWithBobAndAComputerPlayer());
  view.DrawFrame(false);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(
      testing_support::SourceTreePath("tests/net_setup_screens/goldens/host_room.png"), view.Capture()));
}

// The host's own steps as the countdown sends them, up to the one that shows "3".
TEST_F(SetupGoldensTest, TheHostsRoomCountingDownAtThree) {
  ASSERT_NO_FATAL_FAILURE(HostRoomWithBobAndAComputerPlayer());
  CNetSession& net = NetSession();
  const u32 host = u32(SlotOfPlayer(net.netHostPlayerId, net));
  for (u32 step = 1; step <= 3; ++step) {
    const u8 bytes[kCountdownMessageSize] = {0x10, 0, u8(kRoomCountdown), 0, u8(step), 0, 0, 0};
    ASSERT_EQ(TakeCountdownStep(SetupRoom(), net, host, bytes, sizeof bytes), CNetResult::kOk) << step;
  }
  view.DrawFrame(false);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(Golden("host_room_countdown.png"), view.Capture()));
}

TEST_F(SetupGoldensTest, TheJoiningRoomWithTheHostThisPlayerAComputerPlayerTheirRacesAndPing) {
  // The demo's two races, which the skirmish's start points give each player; and every
  // datagram 24 ms on its way, so the ping to the host keeps one number however loaded the
  // machine.
  ASSERT_EQ(parameterLoader->LoadParameters(), 1);
  platform::PeerFaults slow;
  slow.delayMinMs = 24;
  slow.delayMaxMs = 24;
  platform::PeerHub::Process().SetFaults(slow);
  ASSERT_NO_FATAL_FAILURE(JoinBobsRoom());
  EXPECT_EQ(NameOf(3), std::u16string(Translate("translateInterfacePlayerNone").Text()));
  auto textOf = [&](u32 id) {
    CControl* field = dynamic_cast<CControl*>(page->GetItem(i32(id)));
    return field != nullptr ? std::u16string(field->GetTextChars().Text()) : std::u16string();
  };
  // The room refreshes the pings every second.
  ASSERT_TRUE(Step([&] { return textOf(kRoomPingField) == u"48"; })) << testing::PrintToString(textOf(kRoomPingField));
  EXPECT_EQ(textOf(kRoomPingField + 1), u"0") << "this player's own";
  // The duel's two start points are the North's and the South's; slot 2 has none on this map.
  const std::u16string races[] = {u"North", u"South", Translate("translateChooseRaceRandom").Text()};
  for (u32 slot = 0; slot < 3; ++slot) EXPECT_EQ(textOf(kRoomRaceList + slot), races[slot]) << slot;
  // The skirmish fixes them: shown as enabled lists, locked, that no one can open.
  for (u32 slot = 0; slot < 2; ++slot) {
    CComboBox* race = dynamic_cast<CComboBox*>(page->GetItem(i32(kRoomRaceList + slot)));
    ASSERT_NE(race, nullptr) << slot;
    EXPECT_TRUE(race->IsLocked()) << slot;
  }
  view.DrawFrame(false);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(Golden("join_room.png"), view.Capture()));
}

i32 UnreadableLevel(const u8*, CLevelListEntry&, u32) { return 0; }

// This process lacks Bob's map until it has come: its entry is the downloading placeholder,
// and the map cannot be read. Then the file arrives under Download\ and the entry takes the
// blue star. Both peers of this process share one file system, so the arrival is the file's
// copy under Download\ and the session's file-arrival callback.
TEST_F(SetupGoldensTest, TheJoiningRoomDownloadingBobsMapAndAfterItHasCome) {
  ASSERT_NO_FATAL_FAILURE(JoinBobsRoom());
  CGameRoom& room = SetupRoom();
  const CInt4 map = room.choices.selectedMap;
  u8 mapBytes[16];
  map.ToBytes(mapBytes);
  const std::string name = FileSystem().GetNameByGuid(mapBytes).Text();
  ASSERT_FALSE(name.empty());
  {
    CNetSessionLockHold hold(NetSession());
    SetRoomLevelReader(&UnreadableLevel);
    room.fileOffers.Clear();
    room.choices.maps.erase(room.choices.maps.begin() + FindRoomChoice(room.choices.maps, map));
  }
  {
    CNetSessionLockHold hold(other);
    CSettingsChange change;
    change.bits = kChangeMap;
    change.map = map;
    ASSERT_TRUE(SendSettingsChange(change, other));
  }
  const auto entry = [&]() -> const CRoomChoiceEntry* {
    const i32 at = FindRoomChoice(room.choices.maps, map);
    return at >= 0 ? &room.choices.maps[size_t(at)] : nullptr;
  };
  ASSERT_TRUE(Step([&] { return entry() != nullptr; }));
  EXPECT_EQ(entry()->missing, 1);
  CControl* shown = dynamic_cast<CControl*>(page->GetItem(kRoomMapChoice));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::u16string(shown->GetTextChars().Text()), std::u16string(Translate("translateDownloadingFile").Text()));
  view.DrawFrame(false);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(Golden("join_room_downloading.png"), view.Capture()));

  std::string host = name;
  for (char& c : host)
    if (c == '\\') c = '/';
  std::filesystem::create_directories(std::filesystem::path(data.Host() + "/Download/" + host).parent_path());
  std::filesystem::copy_file(data.Host() + "/" + host, data.Host() + "/Download/" + host);
  {
    CNetSessionLockHold hold(NetSession());
    FileSystem().AddFile((data.Game() + "\\").c_str(), ("Download\\" + name).c_str());
    ASSERT_EQ(std::string(FileSystem().GetNameByGuid(mapBytes).Text()), "Download\\" + name);
    SetRoomLevelReader(nullptr);
    RoomFileArrived(SlotOfPlayer(NetSession().netHostPlayerId, NetSession()), mapBytes, &room);
  }
  ASSERT_TRUE(Step([&] { return entry()->missing == 0; }));
  EXPECT_EQ(std::u16string(entry()->display.Text()).rfind(u"<0xFF0000FF>*<*> ", 0), 0u)
      << testing::PrintToString(std::u16string(entry()->display.Text()));
  view.DrawFrame(false);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(Golden("join_room_downloaded.png"), view.Capture()));
}

TEST_F(SetupGoldensTest, TheProviderPageWithTcpIpChosen) {
  page.Attach(new CDialog);
  ASSERT_NE(page->LoadFromResource("DialogFF04", nullptr), 0u);
  ASSERT_EQ(page->Run(&ProviderPage, 0, 0, 0), 1);
  CListBox* rows = dynamic_cast<CListBox*>(page->GetItem(kProviderList));
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->GetCount(), 2);
  rows->SetCurSel(0);
  page->SendMessage(kListMessageChosen, kProviderList, 0);
  view.DrawFrame(false);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(Golden("provider_page.png"), view.Capture()));
}

TEST_F(SetupGoldensTest, TheSessionPageListingTwoSessions) {
  ASSERT_TRUE(StartNetSession(1, 0));
  page.Attach(new CDialog);
  ASSERT_NE(page->LoadFromResource("DialogFF05", nullptr), 0u);
  ASSERT_EQ(page->Run(&SessionPage, 0, 0, 0), 1);
  SessionListCallback(nullptr, kSessionList);
  SessionListCallback(Session(u"Ann's game", 12, 2, u"Duel").Get(), kSessionList);
  SessionListCallback(Session(u"Bob's game", 40, 1, u"").Get(), kSessionList);
  if (CControl* name = dynamic_cast<CControl*>(page->GetItem(kSessionName))) name->SetText(CWideString(u"Game:2300"));
  view.DrawFrame(false);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(Golden("session_page.png"), view.Capture()));
}

}  // namespace
}  // namespace setup_goldens_test
