// The player operations that the orders and registers hand on to and that other modules of
// the players build: diplomacy, purchases, points, standing orders and strikes, the slot's
// research and gift flags, limits, money. Each body is what happens while nobody serves it.
#pragma once

#include "core/object_ref_array.h"
#include "core/service.h"
#include "platform/types.h"

class CGeneric;
class CGlobalPlayer;
class COrder;
class CPlayer;
struct CMapPos;

class IPlayerOperations {
 public:
  virtual ~IPlayerOperations() = default;
  // Slot numbers i and j; j answers i's proposal for the answer.
  virtual void DeclareEnemy(i32 i, i32 j) { (void)i, (void)j; }
  virtual void DeclareNeutral(i32 i, i32 j) { (void)i, (void)j; }
  virtual void ProposeAlliance(i32 i, i32 j) { (void)i, (void)j; }
  virtual void AnswerAllianceProposal(i32 i, i32 j, i32 accept) { (void)i, (void)j, (void)accept; }
  // Orders 288 to 297, with the order's fields as they stand: purchases, cancellations,
  // points, standing orders and strikes.
  virtual void ExecutePurchaseOrder(CPlayer& player, const COrder& order) {
    (void)player, (void)order;
  }
  // The slot's bought spying on the target player, paid by payer.
  virtual void SpyOn(CGlobalPlayer& slot, i32 target, CPlayer& payer) {
    (void)slot, (void)target, (void)payer;
  }
  virtual i32 IsResearchInvented(const CGlobalPlayer& slot, i32 researchIndex) {
    (void)slot, (void)researchIndex;
    return 0;
  }
  // The slot's allow-give flags: what 0 units, 1 money.
  virtual i32 AllowsGiving(const CGlobalPlayer& slot, i32 what) {
    (void)slot, (void)what;
    return 0;
  }
  // The receiver's unit limits and type counts admit the unit.
  virtual i32 HasRoomForUnit(CPlayer& receiver, CGeneric& unit) {
    (void)receiver, (void)unit;
    return 1;
  }
  // sign +1 when the unit joins the player, -1 when it leaves: its limit values and type count.
  virtual void CountUnitInLimits(CPlayer& player, CGeneric& unit, i32 sign) {
    (void)player, (void)unit, (void)sign;
  }
  // A carrier is sent for the object (a crate or a frame waiting to be taken away).
  virtual i32 DeliverObject(CPlayer& player, CGeneric& object) {
    (void)player, (void)object;
    return 0;
  }
  // A strike from one position at another: carrier and strike records, count and the three
  // strike values, pay flag and warning talk event; 1 launched, 0 refused.
  virtual i32 LaunchStrike(CPlayer& player, const CMapPos& from, const CMapPos& to, i32 carrier,
                           i32 strike, i32 count, i32 a, i32 b, i32 c, i32 pay, i32 warning) {
    (void)player, (void)from, (void)to, (void)carrier, (void)strike, (void)count, (void)a;
    (void)b, (void)c, (void)pay, (void)warning;
    return 0;
  }
  // What the record's unit script offers as standing orders: bit 0 command 13, bit 1 command 54.
  virtual u32 ScriptCommandOffers(CPlayer& player, i32 recordId) {
    (void)player, (void)recordId;
    return 0;
  }
  // The amount actually stored, bank not first.
  virtual i32 StoreMoney(CPlayer& player, i32 amount);
  virtual i32 GetMoney(const CPlayer& player) { (void)player; return 0; }
  // The amount actually taken; bank not first.
  virtual i32 SpendMoney(CPlayer& player, i32 amount) { (void)player, (void)amount; return 0; }
};
extern CServiceSlot<IPlayerOperations> playerOperations;
// Serves the slot from the players' own diplomacy, research, gift flags and purse.
void RegisterPlayerOperations();
// The server RegisterPlayerOperations installs.
IPlayerOperations& ServedPlayerOperations();
