/*
 * Runs the host's countdown as a session timer and shows its steps on every peer. StartCountdown
 * checks the room, resets the timer and sets kSetupCountdown; Fire then sends a step each time the
 * interval has passed and finally sets startRequested on the room. TakeCountdownStep handles the
 * messages and only shows them, so the start depends on the host's timer alone. The flag in
 * SetupState is shared: it makes the timer due, blocks a second start and tells a peer that step 1
 * has been seen.
 */
#include "net_setup/start_countdown.h"

#include <atomic>

#include "core/cpu_clock.h"
#include "net/net_game_messages.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "net_setup/game_room.h"
#include "net_setup/network_game_start.h"
#include "net_setup/room_bytes.h"
#include "net_setup/room_map.h"
#include "net_setup/setup_state.h"

namespace {

u64 Clock(const CStartCountdown& countdown) {
  return countdown.readClock ? countdown.readClock() : ReadTimeStampCounter();
}

std::atomic<u32> clockScale{1};

// Widened to 64 bits before multiplying so the product does not wrap. At scale 10, 1500 ms gives
// the ticks of 150 ms.
u64 TicksOf(u32 ms) { return u64(GetCpuClock()) * ms / clockScale.load(); }

bool SendStep(u32 step, CNetSession& net) {
  u8 bytes[kCountdownMessageSize];
  PutRoomU32(bytes, RoomHeaderWord(kRoomCountdown));
  PutRoomU32(bytes + 4, step);
  return SendGameMessage(bytes, sizeof bytes, 0, net);
}

}  // namespace

u32 CStartCountdown::IsDue() { return (SetupState & kSetupCountdown) ? 1 : 0; }

u32 CStartCountdown::Fire() {
  if (!room || !net) return 0;
  const u64 now = Clock(*this);
  // Returning 1 keeps the timer listed while it waits.
  if (lastStep != 0 && now - lastStep < interval) return 1;
  lastStep = now;
  // Reached one interval after the sixth step went out. At scale 1 the steps go at about 0, 1500,
  // up to 7500 ms, and the start is requested at about 7600 ms.
  if (steps == kCountdownSteps) {
    // Returning 0 takes the timer off the list, so StopCountdown must not remove it again.
    listed = false;
    room->startRequested = true;
    return 0;
  }
  ++steps;
  SendStep(steps, *net);
  if (steps == kCountdownSteps) interval = TicksOf(kCountdownLastMs);
  return 1;
}

void SetCountdownClockScale(u32 scale) { clockScale = scale == 0 ? 1 : scale; }

bool CountdownAllowed(const CGameRoom& room, CNetSession& net) {
  if ((SetupState & kSetupCountdown) || !room.choices.gameTypeInstance) return false;
  CLevelListEntry map;
  if (!ReadRoomMap(room.choices, map)) return false;
  const i32 host = SlotOfPlayer(net.netHostPlayerId, net);
  u32 humans = 0;
  for (u32 i = 0; i < room.slots.roomSlotCount && i < kRoomSlotTotal; ++i) {
    const CRoomSlot& slot = room.slots.roomSlots[i];
    if (slot.state != SLOT_HUMAN) continue;
    ++humans;
    // The host needs no ready bit; for the others bit i belongs to the slot, not to the player
    // number.
    if (slot.player != host && !(room.slots.readyMask & (1u << i))) return false;
  }
  return humans >= 2;
}

bool StartCountdown(CGameRoom& room, CNetSession& net) {
  if (!net.HasFlags(NET_HOSTING) || !CountdownAllowed(room, net)) return false;
  // Takes a timer still listed from an earlier countdown off the list before its fields are reset
  // and it is added again.
  StopCountdown(room, net);
  CStartCountdown& countdown = room.countdown;
  countdown.room = &room;
  countdown.net = &net;
  countdown.lastStep = 0;
  countdown.interval = TicksOf(kCountdownStepMs);
  countdown.steps = 0;
  SetupState |= kSetupCountdown;
  if (AddSessionTimer(&countdown, net)) countdown.listed = true;
  net.SetFlags(NET_JOINS_CLOSED);
  PublishSessionTitle(kSessionStartedMark, SelectedMapTitle(room.choices), net);
  return true;
}

void StopCountdown(CGameRoom& room, CNetSession& net) {
  if (room.countdown.listed) RemoveSessionTimer(&room.countdown, net);
  room.countdown.listed = false;
}

CNetResult TakeCountdownStep(CGameRoom& room, CNetSession& net, u32 sender, const u8* data, u32 size) {
  if (!data || size != kCountdownMessageSize || RoomU32At(data) != RoomHeaderWord(kRoomCountdown))
    return CNetResult::kBadSize;
  if (!IsFromHost(sender, net)) return CNetResult::kNotFromHost;
  const u32 step = RoomU32At(data + 4);
  if (step < 1 || step > kCountdownSteps) return CNetResult::kBadRange;
  if (!(SetupState & kSetupCountdown)) {
    // A late step without a first one is dropped quietly as kOk, not reported as an error.
    if (step != 1) return CNetResult::kOk;
    SetupState |= kSetupCountdown;
  }
  room.View().ShowCountdownStep(step);
  return CNetResult::kOk;
}
