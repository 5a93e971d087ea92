// The player operations the order dispatch and the registers hand on to, served from the
// slot's diplomacy, spying, research and gift flags, the unit scripts' standing orders and
// the player's stores of money.
#include "players/player_operations.h"

#include "objects/generic.h"
#include "players/diplomacy.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/record_objects.h"

namespace {

// Serves the operations interface by handing each call on to the diplomacy functions, the slot
// (CGlobalPlayer) or the player itself. It has no state of its own, so one static instance serves
// all players, and RegisterPlayerOperations puts it into the service slot. Purchase orders come
// back through here from CPlayer::ExecuteOrder to CPlayer::ExecuteEconomyOrder.
class CPlayerOperations final : public IPlayerOperations {
 public:
  // The leading :: is needed: without it the name finds this member and the call would recurse
  // without end.
  void DeclareEnemy(i32 i, i32 j) override { ::DeclareEnemy(i, j); }
  void DeclareNeutral(i32 i, i32 j) override { ::DeclareNeutral(i, j); }
  void ProposeAlliance(i32 i, i32 j) override { ::ProposeAlliance(i, j); }
  void AnswerAllianceProposal(i32 i, i32 j, i32 accept) override {
    ::AnswerAllianceProposal(i, j, accept);
  }
  void ExecutePurchaseOrder(CPlayer& player, const COrder& order) override {
    player.ExecuteEconomyOrder(order);
  }
  void SpyOn(CGlobalPlayer& slot, i32 target, CPlayer& payer) override {
    slot.SpyOn(target, &payer);
  }
  i32 IsResearchInvented(const CGlobalPlayer& slot, i32 researchIndex) override {
    // A slot without a technology object has nothing invented.
    return slot.technology && slot.technology->IsResearchInvented(researchIndex) ? 1 : 0;
  }
  i32 AllowsGiving(const CGlobalPlayer& slot, i32 what) override {
    // Any value of what other than 0 reads the money flag.
    return (what == 0 ? slot.allowGiveUnits : slot.allowGiveMoney) != 0 ? 1 : 0;
  }
  i32 HasRoomForUnit(CPlayer& receiver, CGeneric& unit) override {
    return receiver.HasRoomForUnit(unit) ? 1 : 0;
  }
  void CountUnitInLimits(CPlayer& player, CGeneric& unit, i32 sign) override {
    // The limit values and the type count must move together, with the same sign on joining and
    // leaving, or the limits drift from what the player owns. Joining counts by record id, while
    // leaving hands over the unit itself.
    player.CountUnitValue(unit, sign);
    if (sign > 0)
      player.AddTypeCount(unit.recordId);
    else
      player.RemoveTypeCountOf(unit);
  }
  i32 LaunchStrike(CPlayer& player, const CMapPos& from, const CMapPos& to, i32 carrier, i32 strike,
                   i32 count, i32 a, i32 b, i32 c, i32 pay, i32 warning) override {
    return player.LaunchStrikeFrom(from, to, carrier, strike, count, a, b, c, pay, warning);
  }
  u32 ScriptCommandOffers(CPlayer& player, i32 recordId) override {
    return RecordScriptCommandOffers(recordId, &player);
  }
  // Passing 0 for bankFirst spreads the amount over bank and buildings by the rotation.
  i32 StoreMoney(CPlayer& player, i32 amount) override { return player.AddMoney(amount, 0); }
  i32 GetMoney(const CPlayer& player) override { return player.money; }
  i32 SpendMoney(CPlayer& player, i32 amount) override { return player.SpendMoney(amount, 0); }
};

CPlayerOperations servedOperations;

}  // namespace

// Has to run before orders are dispatched; until then the interface's default bodies answer, and
// most of them do nothing. The slot gets a pointer to a static object, so nobody has to free it.
void RegisterPlayerOperations() { playerOperations.Install(&servedOperations); }

IPlayerOperations& ServedPlayerOperations() { return servedOperations; }
