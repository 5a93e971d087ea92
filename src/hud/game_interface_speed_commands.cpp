// The three game-speed commands: locally within the tick-rate bounds with their messages, in a
// network game as orders every peer carries out at one step, which only the host may send.
#include "core/trace_log.h"
#include "core/translation.h"
#include "hud/game_interface_command_dispatcher.h"
#include "hud/game_interface.h"
#include "hud/game_speed.h"
#include "hud/interface_manager.h"
#include "hud/interface_settings.h"
#include "objects/order.h"

namespace {

// What sets one speed command apart: the order sent in a network game, the message and the
// function for a local change, and the test of the current rate that both ways share.
struct CSpeedCommand {
  u16 order;
  const char* messageKey;
  u32 (*change)();
  bool (*allowed)(u32 rate);
};

// The bound itself is excluded: at the fastest rate the command does nothing and shows no message.
const CSpeedCommand kFaster{161, "translateMessageSpeedUp", IncreaseGameSpeed,
                            [](u32 rate) { return rate < kFastestGameSpeed; }};
const CSpeedCommand kSlower{162, "translateMessageSpeedDown", DecreaseGameSpeed,
                            [](u32 rate) { return rate > kSlowestGameSpeed; }};
const CSpeedCommand kDefault{163, "translateMessageSpeedDefault", DefaultGameSpeed,
                             [](u32 rate) { return rate != kDefaultGameSpeed; }};

// The rate test comes first, so a command without effect neither shows a message nor sends an
// order to the peers.
void RunSpeedCommand(CGameInterface& ui, const CSpeedCommand& command) {
  if (!command.allowed(interfaceShell->TickRate())) return;
  if (!IsSessionControlled()) {
    // The speed changes inside this argument: change() does the work and returns the rate to
    // trace. Removing the trace line would remove the speed change with it.
    WriteTraceLog("Tick rate %u\n", command.change());
    if (SpeedChangeMessages) ShowGameMessage(Translate(command.messageKey).Text());
    return;
  }
  // The other players' commands end here silently. Even the host changes nothing directly; its own
  // rate waits for the order like everyone else's, which keeps the peers in step.
  if (!(orderSession->SessionFlags() & kSessionHostingFlag)) return;
  CObjectRef<COrder> order;
  order.Attach(new COrder(command.order));
  if (order) ui.IssueOrder(order.Get(), nullptr);
}

}  // namespace

void CGameInterface::IncreaseSpeedCommand() { RunSpeedCommand(*this, kFaster); }
void CGameInterface::DecreaseSpeedCommand() { RunSpeedCommand(*this, kSlower); }
void CGameInterface::DefaultSpeedCommand() { RunSpeedCommand(*this, kDefault); }
