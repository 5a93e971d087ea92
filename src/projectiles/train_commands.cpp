// A player's wagon under orders: Move, Stop, Attack, supply, crew exit and the fire mode,
// the panel's command list and the cursor table. Orders to the head locomotive reach the
// whole train.
#include "projectiles/train.h"

#include "core/translation.h"
#include "objects/command_entries.h"
#include "objects/command_ids.h"
#include "objects/order.h"
#include "objects/target_command_table.h"
#include "objects/unit_commands.h"
#include "players/player.h"
#include "subobjects/weapon.h"

namespace {

// Carries out the orders given to a player's wagon and tells the panel which orders it accepts.
// BeginOrder receives an order, checks the driver rule, then acts on this wagon alone or, when it
// is the head locomotive, on the player's wagons of its chain too. Movement goes through
// MoveToCell to the controller at either end of the train, while weapon, supply and fire mode
// orders are applied wagon by wagon. The chain walk leaves from one side of the starting wagon, so
// it covers a whole train only when it starts at an end. CollectCommands builds the panel entries
// from the same head, armed and manned tests that BeginOrder uses.
constexpr u32 kObjectFlagFireChanged = 0x80;
constexpr u32 kObjectFlagCrewExit = 0x100;

// Looks at four slots and, in each weapon found there, at the weapon mounted in its slot 0, so a
// weapon carried by another gets the same order. The nesting is followed one level deep only.
template <class F>
void ForEachWagonWeapon(CTrain& wagon, F&& visit) {
  for (i32 slot = 0; slot < 4; ++slot) {
    CGeneric* part = wagon.GetWeapon(slot);
    if (!part || !IsOfClass(part->GetClassId(), kClassWeapon)) continue;
    if (CWeapon* weapon = dynamic_cast<CWeapon*>(part)) visit(*weapon);
    CGeneric* mounted = part->GetWeapon(0);
    if (mounted && IsOfClass(mounted->GetClassId(), kClassWeapon))
      if (CWeapon* weapon = dynamic_cast<CWeapon*>(mounted)) visit(*weapon);
  }
}

// The player's wagons of the chain from a wagon, the wagon itself first.
template <class F>
void ForEachOwnedWagon(CTrain& from, F&& visit) {
  visit(from);
  ForEachChainWagon(&from, [&](CTrainController& c) {
    if (CTrain* train = AsTrain(c.owner)) visit(*train);
    return true;
  });
}

bool ChainHasArmedWagon(CTrain& from) {
  bool armed = false;
  ForEachOwnedWagon(from, [&](CTrain& w) { armed = armed || w.HasArmedWeapon(); });
  return armed;
}

// 1 hold fire, 0 fire at will, -1 mixed; 1 when none is armed.
i32 GetChainFireState(CTrain& from) {
  i32 state = -2;
  ForEachOwnedWagon(from, [&](CTrain& w) {
    if (!w.HasArmedWeapon()) return;
    const i32 own = (w.crewFlags & kCrewHoldFire) ? 1 : 0;
    if (state == -2) state = own;
    else if (state != own) state = -1;
  });
  return state == -2 ? 1 : state;
}

// Mode -1 flips the wagon's present setting, 0 clears hold fire and any other value sets it.
void ApplyFireMode(CTrain& w, i32 mode) {
  if (mode == -1)
    w.crewFlags ^= kCrewHoldFire;
  else if (mode == 0)
    w.crewFlags &= ~kCrewHoldFire;
  else
    w.crewFlags |= kCrewHoldFire;
  w.flags |= kObjectFlagFireChanged;
}

void SetChainFireState(CTrain& from, i32 mode) {
  ForEachOwnedWagon(from, [&](CTrain& w) {
    if (w.HasArmedWeapon()) ApplyFireMode(w, mode);
  });
  // The head is flagged even when it carries no armed weapon itself, since its panel entry shows
  // the state of the chain.
  from.flags |= kObjectFlagFireChanged;
}

void RequestWagonSupply(CTrain& w) {
  if (!w.UsesSupply()) return;
  if (CPlayer* player = dynamic_cast<CPlayer*>(w.player)) player->RequestSupply(&w, 1);
}

// The engine may be at either end, as MoveToCell starts the end that faces the target. The far end
// is therefore asked when this one's Stop returns 0.
void StopTrainOf(CTrain& head) {
  if (head.controller.Stop()) return;
  if (CTrainControls* end = AsTrainControls(head.controller.GetChainEnd())) end->Stop();
}

void StopWeapons(CTrain& w) {
  ForEachWagonWeapon(w, [](CWeapon& weapon) { weapon.CeaseFire(); });
}

bool IsOnMap(CTrain& w) { return w.IsInBlockGrid(); }

}  // namespace

// Returns 0 only for a null order or one that needs a driver the crew lacks. An accepted command
// whose conditions fail, or one not handled here, still returns 1.
i32 CTrain::BeginOrder(COrder* order) {
  if (!order) return 0;
  const i32 command = order->commandId;
  // Without a driver, a command must be in the unit command table and not marked as needing one; a
  // command missing from the table is refused as well.
  if (!(crewFlags & kCrewCanDrive)) {
    CUnitCommandEntry entry;
    if (!FindUnitCommand(command, entry) || entry.driverRequired) return 0;
  }
  // An accepted order cancels a crew exit that is still waiting. The exit commands below set their
  // own mark again after this.
  exitCrewPending = exitSingleCrewPending = 0;
  const bool armed = HasArmedWeapon();
  const bool head = IsHeadLocomotive();
  const i32 x = order->firstPoint[0], y = order->firstPoint[1], level = order->firstPoint[2];
  switch (command) {
    case kCommandStop:
      if (!IsOnMap(*this)) break;
      if (head) {
        // The cell that MoveToCell put aside for a reversal is dropped too, so Stop also cancels a
        // move that has not begun.
        deferredMoveX = deferredMoveY = -1;
        StopTrainOf(*this);
        if (ChainHasArmedWagon(*this)) ForEachOwnedWagon(*this, StopWeapons);
      } else if (armed) {
        StopWeapons(*this);
      }
      break;
    case kCommandMove:
      if (IsOnMap(*this) && level == position.Layer()) MoveToCell(x, y);
      break;
    case kCommandAttack: {
      CGeneric* target = order->GetTarget();
      if (!IsOnMap(*this) || !target) break;
      auto attack = [&](CTrain& w) {
        ForEachWagonWeapon(w, [&](CWeapon& weapon) { weapon.SetTarget(target, -1, 1); });
      };
      if (armed) attack(*this);
      if (head && ChainHasArmedWagon(*this)) ForEachOwnedWagon(*this, attack);
      break;
    }
    case kCommandAttackPoint: {
      if (!IsOnMap(*this)) break;
      auto attack = [&](CTrain& w) {
        // The level is compared for each wagon, because part of a train can be on another level
        // than the point.
        if (level != w.position.Layer()) return;
        ForEachWagonWeapon(w, [&](CWeapon& weapon) { weapon.AttackPoint(x, y, level, 1, 1); });
      };
      if (armed) attack(*this);
      if (head && ChainHasArmedWagon(*this)) ForEachOwnedWagon(*this, attack);
      break;
    }
    case kCommandSupplyRequest:
      if (!IsOnMap(*this)) break;
      if (armed) RequestWagonSupply(*this);
      if (head && ChainHasArmedWagon(*this)) ForEachOwnedWagon(*this, RequestWagonSupply);
      break;
    case kCommandExitCrew:
    case kCommandExitSingleCrew:
      if (!IsManned()) break;
      // The exit is marked as pending only when MakeRoomAtExit answers 1, but the crew exit flag
      // is raised in either case.
      if (MakeRoomAtExit(command == kCommandExitSingleCrew ? 1 : 0) == 1)
        (command == kCommandExitSingleCrew ? exitSingleCrewPending : exitCrewPending) = 1;
      flags |= kObjectFlagCrewExit;
      break;
    // A mixed train is set to hold fire whatever mode was asked for, since a toggle would only
    // swap which wagons hold. A uniform train takes the mode as given.
    case kCommandFireMode: {
      if (!IsOnMap(*this)) break;
      // For this command the first coordinate carries the mode in its low byte, read as signed:
      // 255 becomes -1, the toggle.
      const i32 mode = i8(order->firstPoint[0]);
      // The head is one of its chain's wagons: changed on its own first, a toggle would be
      // judged against its new state and undone, and the train could never leave hold fire.
      if (head && ChainHasArmedWagon(*this))
        SetChainFireState(*this, GetChainFireState(*this) == -1 ? 1 : mode);
      else if (armed)
        ApplyFireMode(*this, mode);
      break;
    }
    default: break;
  }
  return 1;
}

void CTrain::MoveToCell(i32 x, i32 y) {
  deferredMoveX = deferredMoveY = -1;
  exitCrewPending = exitSingleCrewPending = 0;
  if (!IsHeadLocomotive() || controller.state == kTrainDerailed) return;
  // The top two bits of the direction give the quadrant: 0 and 2 lie along y, 1 and 3 along x.
  // Direction 128 gives 2.
  const i32 q = angles.values[0] >> 6;
  const bool alongY = q == 0 || q == 2;
  const i32 lateral = alongY ? x - position.CellX() : y - position.CellY();
  // A target more than 4 cells to the side of the track axis is ignored, and the train carries on
  // as it was.
  if (lateral > 4 || lateral < -4) return;
  const CCellRect r = controller.GetTrainRect();
  // A target level with the train's own extent means stop: for a train on rows 10 to 15, any y
  // from 10 to 15 does.
  if (alongY ? (r.y0 <= y && y <= r.y1) : (r.x0 <= x && x <= r.x1)) {
    StopTrainOf(*this);
    return;
  }
  if (controller.state == kTrainIdle) {
    // Quadrant 0 faces falling y. With the train on rows 10 to 15, a target at y 4 starts this
    // wagon and one at y 20 starts the chain end, so the train is always pulled towards the
    // target.
    const bool ahead = q == 0 ? y < r.y0 : q == 1 ? x > r.x1 : q == 2 ? y > r.y1 : x < r.x0;
    CGeneric* starter = ahead ? this : controller.GetChainEnd();
    if (CTrain* train = AsTrain(starter)) {
      train->Start(x, y, kRouteToTarget, 0);
    } else if (CPassiveTrain* passive = AsPassiveTrain(starter)) {
      passive->Start(x, y, kRouteToTarget, 0);
    }
    return;
  }
  // When this wagon is not itself running or braking, the engine can be the far end. A player's
  // wagon there counts only if it is a head locomotive.
  CTrainController* engine = nullptr;
  if (controller.state == kTrainRunning || controller.state == kTrainBraking) {
    engine = &controller;
  } else {
    CMapObject* end = controller.GetChainEnd();
    CTrainController* c = TrainControllerOf(end);
    CTrain* endTrain = AsTrain(end);
    if (c && c->IsLocomotive() && (!endTrain || endTrain->IsHeadLocomotive()) &&
        (c->state == kTrainRunning || c->state == kTrainBraking))
      engine = c;
  }
  if (!engine) return;
  const i32 h = engine->heading;
  // The target is compared with the rear edge for the heading, so it fails only when it lies
  // behind the train. With heading 0 and rows 10 to 15, y 4 passes and y 20 does not.
  const bool ahead = (h == 0 && y <= r.y1) || (h == 1 && x >= r.x0) || (h == 2 && y >= r.y0) ||
                     (h == 3 && x <= r.x1);
  if (ahead) {
    // The route is changed while the train moves, and setting the running state also ends a
    // braking phase.
    engine->routeMode = kRouteToTarget;
    engine->routeParam = 0;
    engine->targetX = x;
    engine->targetY = y;
    engine->state = kTrainRunning;
    return;
  }
  // A target behind needs a reversal, so the train is stopped first and the cell is kept in the
  // deferred fields.
  StopTrainOf(*this);
  deferredMoveX = x;
  deferredMoveY = y;
}

void CTrain::FillTargetCursors(CTargetCommandTable& table) {
  // The defaults go in first and the loops then replace single entries. The two index sets do not
  // overlap, so their order does not matter.
  table.SetInterfaceDefault();
  const bool head = IsHeadLocomotive();
  if (head)
    for (i32 i : {0, 2, 5, 39}) table.commandCodes[i] = 4;
  if (HasArmedWeapon() || (head && ChainHasArmedWagon(*this)))
    for (i32 i : {14, 15, 22, 23, 30, 35}) table.commandCodes[i] = 8;
}

namespace {

// Holds translation keys, not texts, so the looks can be constants while Translate runs each time
// an entry is offered.
struct CTrainCommandLook {
  u32 command;
  const char* name;
  const char* description;
  u32 word1, word5, word6, word10;
  i32 word13, word14;
};

// The one place where a train's command words become a panel entry; words 2, 3, 4 and 8
// stay 0 and the second and fourth texts empty.
void OfferTrainCommand(CCommandEntryList& list, const CTrainCommandLook& look) {
  CCommandEntry entry;
  entry.command = look.command;
  entry.hasOptions = look.word1;
  entry.hidden = look.word5;
  entry.available = look.word6;
  entry.optionText = Translate(look.name);
  entry.sortKey = i32(look.word10);
  entry.optionDescription = Translate(look.description);
  entry.optionSkin = look.word13;
  entry.titleSkin = look.word14;
  list.Update(entry);
}

constexpr CTrainCommandLook kMoveLook{7, "translateCommandMove", "translateCommandMoveDescription", 0, 1, 1, 21, 102, -1};
constexpr CTrainCommandLook kStopLook{5, "translateCommandStop", "translateCommandStopDescription", 0, 0, 1, 30, 123, -1};
constexpr CTrainCommandLook kAttackLook{10, "translateCommandAttack", "translateCommandAttackDescription", 0, 0, 1, 22, 124, -1};
// The three fire mode looks share command 55, sort key and title skin, so they are faces of one
// button and only one is offered at a time.
constexpr CTrainCommandLook kHoldFireLook{55, "translateCommandStateHoldFire", "translateCommandStateHoldFireDescription", 1, 0, 1, 1, 106, 152};
constexpr CTrainCommandLook kFireAtWillLook{55, "translateCommandStateFireAtWill", "translateCommandStateFireAtWillDescription", 1, 0, 1, 1, 104, 152};
constexpr CTrainCommandLook kFireModeLook{55, "translateCommandStateFireMode", "translateCommandStateFireModeDescription", 1, 0, 1, 1, 152, 152};
constexpr CTrainCommandLook kSupplyLook{22, "translateCommandSendSupplyRequest", "translateCommandSendSupplyRequestDescription", 0, 0, 1, 35, 127, -1};

}  // namespace

void CTrain::CollectCommands(CCommandEntryList* list) {
  if (!list) return;
  const bool head = IsHeadLocomotive();
  if (head) {
    OfferTrainCommand(*list, kMoveLook);
    OfferTrainCommand(*list, kStopLook);
  }
  if (HasArmedWeapon()) {
    OfferTrainCommand(*list, kAttackLook);
    // The button names the change it brings: a wagon holding fire offers fire at will.
    OfferTrainCommand(*list, (crewFlags & kCrewHoldFire) ? kFireAtWillLook : kHoldFireLook);
    // An armed wagon that is not the head needs Stop as well, because BeginOrder then ceases its
    // fire.
    OfferTrainCommand(*list, kStopLook);
    OfferTrainCommand(*list, kSupplyLook);
  } else if (head && ChainHasArmedWagon(*this)) {
    OfferTrainCommand(*list, kAttackLook);
    const i32 state = GetChainFireState(*this);
    // A chain state of 0 offers hold fire, 1 offers fire at will and -1, mixed, offers the neutral
    // fire mode entry.
    OfferTrainCommand(*list, state == 0 ? kHoldFireLook : state > 0 ? kFireAtWillLook : kFireModeLook);
    OfferTrainCommand(*list, kSupplyLook);
  }
  if (IsManned()) {
    // These two are built on each call because their sort keys come from CommandSlotIndex.
    const CTrainCommandLook exitAll{26, "translateCommandExitCrew", "translateCommandExitCrew", 0, 0, 1,
                                    CommandSlotIndex(26), 118, -1};
    const CTrainCommandLook exitOne{27, "translateCommandExitCrew", "translateCommandExitCrew", 0, 1, 1,
                                    CommandSlotIndex(27), 118, -1};
    OfferTrainCommand(*list, exitAll);
    OfferTrainCommand(*list, exitOne);
  }
}

// Builds the full list and searches it, so the answer follows the same conditions as the panel.
i32 CTrain::IsCommandAvailable(i32 command) {
  CCommandEntryList list;
  CollectCommands(&list);
  const i32 found = list.Contains(u32(command));
  list.RemoveAll();
  return found;
}
