// The orders a building carries out and its target-command table.
#include "buildings/building.h"

#include "buildings/building_player_links.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/command_ids.h"
#include "objects/target_command_table.h"
#include "objects/unit_commands.h"
#include "players/computer_player.h"
#include "players/player.h"
#include "players/player_interface.h"
#include "subobjects/weapon.h"

namespace {

// Carries out the orders given to a building. BeginOrder first demands an active building in the
// block grid and a driver, unless the command needs none, then dispatches by command; 0 means
// refused or unknown. Attack orders reach weapons and gunners through AimWeapons, while selling
// and self-destruction only start or cancel a countdown kept in removalMode and countdown. Cells
// named by an order pass IsOrderCellValid before they are used as a target or order point.
constexpr u8 kGateModes = 3;
constexpr u8 kToggle = 0xFF;
constexpr i32 kPlayerSlots = 16;
constexpr i32 kHighestLayer = 1;

// Gives five times the tick rate: 100 for a rate of 20. A rate of 0 counts as 1, so a countdown
// starts at 5 and not at 0.
u32 RemovalTicks() {
  const u32 rate = playerSession->TickRate();
  return 5 * (rate ? rate : 1);
}

// Calls aim on a weapon or a human, which share the weapon's body.
template <class Aim>
void AimPart(CGeneric* part, Aim aim) {
  if (auto* weapon = dynamic_cast<CWeaponOf<CObjectWeapon>*>(part))
    aim(*weapon);
  else if (auto* human = dynamic_cast<CWeaponOf<CObjectHuman>*>(part))
    aim(*human);
}

// A cell and layer from a peer: the layer must exist and the cell lie inside the world.
bool IsOrderCellValid(const COrder& order) {
  const i32 layer = order.firstPoint[2];
  if (layer > kHighestLayer) return false;
  const i32 x = order.firstPoint[0];
  const i32 y = order.firstPoint[1];
  return currentWorld ? currentWorld->ContainsCell(x, y) : IsCellOnMap(x, y);
}

// A command without a table entry counts as needing a driver.
bool NeedsNoDriver(u16 command) {
  CUnitCommandEntry entry{};
  return FindUnitCommand(command, entry) && !entry.driverRequired;
}

}  // namespace

// Applies aim to the weapon in each slot, to a weapon mounted on it, one level deep, and to the
// crew in state 2 or 3 when a gunner is seated.
template <class Aim>
void CBuilding::AimWeapons(Aim aim) {
  for (i32 w = 0; w < kWeaponSlots; ++w) {
    CGeneric* weapon = GetWeapon(w);
    if (!weapon || !IsOfClass(weapon->GetClassId(), kClassWeapon)) continue;
    AimPart(weapon, aim);
    if (CGeneric* mounted = weapon->GetWeapon(0))
      if (IsOfClass(mounted->GetClassId(), kClassWeapon)) AimPart(mounted, aim);
  }
  if (!(crewFlags & kCrewGunnerSeated)) return;
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CObjectHuman* human = GetCrewHuman(s); human && human->IsState2Or3()) AimPart(human, aim);
}

void CBuilding::StopWeapons() {
  // Putting a weapon at rest ceases its fire first.
  AimWeapons([](auto& weapon) { weapon.SnapToRest(); });
}

// Selling and self-destruction exclude each other: starting one clears the other's bit and
// restarts the shared countdown.
void CBuilding::StartCountdown(u8 bit) {
  removalMode = u8((removalMode | bit) & ~(bit == kRemovalSelling ? kRemovalSelfDestruct : kRemovalSelling));
  countdown = u16(RemovalTicks());
  RemoveWeaponEffects();
  flags |= kFlagTextsChanged;
}

// The same order given twice cancels itself; an order for the other removal replaces the running
// one.
void CBuilding::ToggleCountdown(u8 bit) {
  if (removalMode & bit) {
    countdown = kNoCountdown;
    removalMode &= u8(~bit);
    flags |= kFlagTextsChanged;
    return;
  }
  StartCountdown(bit);
}

// Every check comes before the launch, so a refused action changes nothing here.
i32 CBuilding::RunSpecialAction(const COrder& order, bool tellComputer) {
  if (kind != kBuildingStrike || state != kStrikeReady) return 0;
  if (GetMoney(player) < GetActionCost() || !IsRecordOfOwnRace(recordId)) return 0;
  if (!IsOrderCellValid(order)) return 0;
  LaunchSpecialAction(order.firstPoint[0], order.firstPoint[1], order.firstPoint[2]);
  // The computer players of the world get out of the way.
  auto* owner = dynamic_cast<CPlayer*>(player);
  if (tellComputer && owner && owner->GetAIPlayer())
    owner->GetAIPlayer()->OnStrikeAnnounced(this, order.firstPoint[0], order.firstPoint[1]);
  return 1;
}

i32 CBuilding::BeginOrder(COrder* order) {
  // Comparing with the whole mask demands both flags; a plain bit test would accept either one.
  if (!order || (flags & (kFlagActive | kFlagInBlockGrid)) != (kFlagActive | kFlagInBlockGrid))
    return 0;
  const u16 command = order->commandId;
  if (!(crewFlags & kCrewCanDrive) && !NeedsNoDriver(command)) return 0;
  // Any accepted order drops a pending wish to clear an exit; the exit commands set theirs again
  // below.
  clearExit[0] = clearExit[1] = 0;
  switch (command) {
    case kCommandAttack: {
      CGeneric* target = order->GetTarget();
      AimWeapons([&](auto& weapon) { weapon.SetTarget(target, -1, 1); });
      return 1;
    }
    case kCommandAttackPoint:
      // An invalid cell is still answered with 1, but no weapon is aimed.
      if (!IsOrderCellValid(*order)) return 1;
      AimWeapons([&](auto& weapon) {
        weapon.AttackPoint(order->firstPoint[0], order->firstPoint[1], order->firstPoint[2], 1, 1);
      });
      return 1;
    case kCommandSupplyRequest:
      RequestSupplyIfNeeded();
      return 1;
    case kCommandExitCrew:
    case kCommandExitSingleCrew: {
      // The two exit commands must keep consecutive ids, since their difference, 0 or 1, indexes
      // clearExit.
      const i32 exit = command - kCommandExitCrew;
      if (IsManned() && MakeRoomAtExit(exit) == 1) clearExit[exit] = 1;
      flags |= kFlagCommandsChanged;
      return 1;
    }
    case kCommandFireMode:
      SetAttackMode(order->firstPoint[0]);
      flags |= kFlagTextsChanged;
      return 1;
    case kCommandOrderPoint:
      if (kind == kBuildingSupplyDepot && IsOrderCellValid(*order))
        orderPoint = {u16(order->firstPoint[0]), u16(order->firstPoint[1]),
                      u16(order->firstPoint[2])};
      return 1;
    case kCommandStrike:
      // A strike passes on whether it was launched; a spy flight answers 1 either way.
      return RunSpecialAction(*order, true);
    case kCommandSpyFlight:
      RunSpecialAction(*order, false);
      return 1;
    case kCommandSwitch: {
      const u8 wanted = order->firstPoint[0];
      // 0xFF flips the present state, 0 switches off and other values switch on.
      const u32 next = wanted == kToggle ? (enabled ? 0 : 1) : (wanted ? 1 : 0);
      if (next != enabled) {
        enabled = next;
        if (kind != kBuildingInFrame) SetActive(i32(next));
      }
      flags |= kFlagCommandsChanged;
      return 1;
    }
    case kCommandSelfDestruct:
      if (!IsCollapsing()) ToggleCountdown(kRemovalSelfDestruct);
      return 1;
    case kCommandSell:
      if (!IsCollapsing() && !(RecordValue(*this, kValueBuildingFlags) & kBuildingCannotBeSold))
        ToggleCountdown(kRemovalSelling);
      return 1;
    case kCommandToMobile:
      PackToMobile();
      return 1;
    case kCommandGateMode: {
      const u8 wanted = order->firstPoint[0];
      // The toggle steps 0, 1, 2 and back to 0; a direct value of 3 to 254 leaves the mode alone.
      if (wanted == kToggle)
        gateMode = u8((gateMode + 1) % kGateModes);
      else if (wanted < kGateModes)
        gateMode = wanted;
      flags |= kFlagTextsChanged;
      return 1;
    }
    default:
      break;
  }
  if (command >= kFirstSpyCommand && command <= kLastSpyCommand) {
    const i32 slot = command - kFirstSpyCommand;
    // The command range may be wider than the player slots, so the slot is checked before the
    // player is asked to spy.
    if (kind == kBuildingSpyCentre && slot < kPlayerSlots)
      if (CPlayer* owner = AsPlayer(player)) owner->SpyOnPlayer(slot);
    flags |= kFlagCommandsChanged;
    return 1;
  }
  return 0;
}

void CBuilding::FillTargetCommands(CTargetCommandTable& table) {
  for (i32 i = 0; i < kTargetKinds; ++i)
    table.commandCodes[i] = (i >= 6 && i <= 27) || (i >= 31 && i <= 36) ? 2 : 0;
  if (!HasArmedWeapon()) return;
  // Overrides the codes set above for an armed building; kind 30 is the one here that had 0
  // before, the others had 2.
  for (i32 i : {14, 15, 22, 23, 30, 35}) table.commandCodes[i] = 8;
}
