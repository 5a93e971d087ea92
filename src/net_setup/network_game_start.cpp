/*
 * Takes a peer from the room into the running game. The room calls StartNetworkGame twice: the
 * first call arms the start, the second does the work. On the host that work begins with
 * HostStart, which settles the slot table and the seed and sends both out. From there all peers
 * follow the same path: seed the generator, fill the setup under the session's lock and hand it to
 * networkGameStart. If the fill or the shell fails, AbandonStart closes the session.
 */
#include "net_setup/network_game_start.h"

#include <algorithm>
#include <string>

#include "core/random.h"
#include "core/registry_settings.h"
#include "net/net_game_messages.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "net/online_lobby.h"
#include "net_setup/game_room.h"
#include "net_setup/game_setup_fill.h"
#include "net_setup/game_start_message.h"
#include "net_setup/room_map.h"
#include "net_setup/setup_state.h"
#include "net_setup/start_positions.h"
#include "net_setup/start_random.h"
#include "platform/clock.h"
#include "platform/peer_session.h"
#include "script/script_instance.h"

CServiceSlot<INetworkGameStart> networkGameStart("network game start");

i32 INetworkGameStart::StartGameFromSetup(const CGameSetup& setup) {
  for (CScriptInstance* script : setup.slotScripts) delete script;
  delete setup.gameTypeInstance;
  return 0;
}

namespace {

constexpr u32 kNoOption = 0xFF;
constexpr u32 kDefaultOptions = 0xFFFF;

// High digit first, so 0x3A gives "3A". Sixteen bytes make 32 digits, the only length the reader
// of remembered ids accepts.
std::string HexOf(const u8 (&bytes)[16]) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (u8 b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}


// The host's half: the seed, the shuffle and the table sent to each joining human.
bool HostStart(CGameRoom& room, CNetSession& net) {
  CLevelListEntry map;
  // Checked before anything is published or sent, so an unreadable map leaves the session open and
  // the other peers untold.
  if (!ReadRoomMap(room.choices, map)) return false;
  // Searching players see the title the room lists, as while the room was open.
  PublishSessionTitle(kSessionStartedMark, SelectedMapTitle(room.choices), net);
  const u32 seed = platform::GetTickCountMs();
  // This seeding serves the shuffle alone. StartNetworkGame seeds the generator again with the
  // shared seed, so the host's extra draws do not put it out of step with the joiners.
  StartRandom().Seed(platform::GetTickCountMs());
  if (room.choices.randomPositions) RandomizeStartPositions(room.slots, CountRoomStartPoints(map.record), StartRandom());
  u8 bytes[kGameStartMessageSize];
  // Built after the shuffle, because joiners take the positions from this table and do not shuffle
  // themselves.
  WriteGameStart(GameStartFromTable(room.slots, seed, net), bytes);
  const i32 local = SlotOfPlayer(net.netLocalPlayerId, net);
  for (const CRoomSlot& slot : room.slots.roomSlots) {
    if (slot.state != SLOT_HUMAN || slot.player < 0 || u32(slot.player) >= kNetMaxPlayers || slot.player == local)
      continue;
    SendGameMessage(bytes, sizeof bytes, net.netPlayerTable[slot.player].id, net);
  }
  networkGameStart->ResetObjectIds();
  // The host fills its own setup from the same seed it has just sent.
  room.gameStartSeed = seed;
  WriteStartChoices(room);
  return true;
}

// Without its game the session ends here and the user goes back.
i32 AbandonStart(CGameRoom& room, CNetSession& net) {
  net.Close();
  delete room.choices.gameTypeInstance;
  room.choices.gameTypeInstance = nullptr;
  room.View().EndSetupPage(kProviderPageEnding);
  networkGameStart->ReturnToFrontEnd();
  return 0;
}

}  // namespace

void PublishSessionTitle(u8 flag, const CWideString& title, CNetSession& net) {
  // A title longer than the session's data holds is cut, and still ends in its zero.
  constexpr i32 kMostCharacters = i32((platform::kPeerMaxReservedBytes - 3) / 2);
  // The flag byte and the terminator take 3 bytes and each character 2, so a title of 5 characters
  // needs 13.
  const i32 length = std::min(title.Length(), kMostCharacters);
  std::string bytes(1, char(flag));
  // Runs one step past the last character to write the terminator, low byte first like the rest.
  for (i32 i = 0; i <= length; ++i) {
    const char16_t c = i < length ? title.Text()[i] : u'\0';
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  SetSessionReservedData(reinterpret_cast<const u8*>(bytes.data()), u32(bytes.size()), net);
}

void WriteStartChoices(const CGameRoom& room) {
  const CRegistryKeyPair wizard(kNetworkWizardKey);
  u8 id[16];
  room.choices.selectedGameType.ToBytes(id);
  wizard.WriteString("DefaultType", HexOf(id).c_str());
  // The buffer can be used again because the game type's digits are already written.
  room.choices.selectedMap.ToBytes(id);
  wizard.WriteString("DefaultMission", HexOf(id).c_str());
  if (!wizard.HasValue("DefOptions")) wizard.WriteDword("DefOptions", kDefaultOptions);
  // Only the first four bytes carry options. Without a game type the text is eight F digits and
  // then 24 zeros.
  u8 customs[16] = {};
  for (u32 k = 0; k < 4; ++k) customs[k] = room.choices.gameTypeInstance ? room.choices.options[k] : u8(kNoOption);
  wizard.WriteString("DefCustoms", HexOf(customs).c_str());
  wizard.WriteDword("RandomPos", room.choices.randomPositions);
}

i32 StartNetworkGame(CGameRoom& room, CNetSession& net) {
  if (room.deferredStart == 0) {
    room.deferredStart = 1;
    return 1;
  }
  room.deferredStart = 0;
  room.startRequested = false;
  // Only a game hosted or joined through the lobby has anything to announce.
  onlineLobby->AnnounceHostedGame();
  if (net.HasFlags(NET_HOSTING) && !HostStart(room, net)) return 0;
  // Must follow HostStart, which has drawn from this generator when positions are random, and
  // precede the fill, which draws from it on every peer.
  StartRandom().Seed(room.gameStartSeed);
  ResetRandomBank();
  // Held from here until the game has started; each way out below unlocks, and the failing ones do
  // so before AbandonStart closes the session.
  net.Lock();
  net.lockStep.stepReadyMask = net.HasFlags(NET_CONNECTED) ? 0xFFFFFFFFu : 0u;
  CGameSetup setup;
  if (!FillGameSetup(room, net, StartRandom(), setup)) {
    net.Unlock();
    return AbandonStart(room, net);
  }
  const i32 started = networkGameStart->StartGameFromSetup(setup);
  if (!started) {
    net.Unlock();
    return AbandonStart(room, net);
  }
  MarkGameStarted(net);
  if (SetupState & kSetupLobbyGame) onlineLobby->StartHostedGameReport();
  // A host change during the game is the lock-step's, not the room's.
  net.callbacks.hostChanged = nullptr;
  net.callbacks.hostChangedContext = nullptr;
  net.Unlock();
  return started;
}
