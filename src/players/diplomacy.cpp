// Relations between slots: the mask setters, alliances, proposals and spying.
#include "players/diplomacy.h"

#include "players/global_player.h"
#include "players/player.h"
#include "players/player_interface.h"
#include "players/player_slots.h"

namespace {

// Moves player slots between allied, neutral and enemy, carries alliance proposals from offer to
// answer, and runs bought or scripted spying. Orders enter through ExecuteDiplomacyOrder, which
// checks in whose name they act; the function it picks looks up both slots, changes their masks
// through the CGlobalPlayer setters and announces the result. An alliance is stored on both slots,
// while enemy and neutral bits may differ between the two sides. An open proposal lives in the
// proposer's proposalsSent and in the receiver's requestsReceived and requestQueue, which have to
// change together.
constexpr i32 kSpyPrice = 5000;
constexpr i32 kSpyTicks = 400;

// A number out of range and an empty slot both give null, so callers need a single test.
CGlobalPlayer* Slot(i32 n) { return n >= 0 && n < kPlayerSlotCount ? globalPlayers[n] : nullptr; }
u16 Bit(i32 n) { return u16(1u << n); }

void MakeAllies(CGlobalPlayer& a, CGlobalPlayer& b) {
  b.AddAllyBits(a.playerBit);
  a.AddAllyBits(b.playerBit);
  playerSession->RequestMapRepaint();
}

void Declare(i32 i, i32 j, bool enemy) {
  CGlobalPlayer* si = Slot(i);
  CGlobalPlayer* sj = Slot(j);
  if (!si || !sj) return;
  const u16 b = Bit(j);
  const i32 code = enemy ? kDiplomacyEnemies : kDiplomacyNeutral;
  // Declaring withdraws i's own open proposal to j on both sides. A later acceptance then fails
  // the test in AnswerAllianceProposal and cannot turn the declared relation back into an
  // alliance.
  si->proposalsSent = u16(si->proposalsSent & ~b);
  if (sj->requestsReceived & si->playerBit) sj->UpdateAllianceRequest(i, 0);
  if (b == si->playerBit) {
    playerInterfaces->AnnounceDiplomacyChange(i, j, code);
    return;
  }
  // Must be read before si's own setter runs, since that clears the ally bit. A broken alliance
  // ends on both sides: when 2, allied with 5, declares war, 5 gets 0x04 in its enemyMask and 2
  // gets 0x20. Without an alliance only si's masks change.
  if (si->allyMask & b) {
    if (enemy)
      sj->SetEnemyBits(si->playerBit);
    else
      sj->SetNeutralBits(si->playerBit);
  }
  if (enemy)
    si->SetEnemyBits(b);
  else
    si->SetNeutralBits(b);
  playerInterfaces->AnnounceDiplomacyChange(i, j, code);
}

}  // namespace

void CGlobalPlayer::CopyFriendsToWorldPlayers() {
  // The own bit is part of the friends: slot 2 allied with 5 has 0x24 here and 0xFFDB in the
  // complement.
  friendMask = u16(allyMask | playerBit);
  notFriendMask = u16(~friendMask);
  for (CPlayer* player : worldPlayers)
    if (player) player->friendMask = friendMask;
}

void CGlobalPlayer::MoveToRelation(u16 mask, u16& into, u16& other, u16& third) {
  // One own bit makes the whole mask void, so a caller naming several players has to take its own
  // bit out first.
  if (mask & playerBit) return;
  into = u16(into | mask);
  other = u16(other & ~mask);
  third = u16(third & ~mask);
  CopyFriendsToWorldPlayers();
}

void CGlobalPlayer::AddAllyBits(u16 mask) { MoveToRelation(mask, allyMask, neutralMask, enemyMask); }
void CGlobalPlayer::SetNeutralBits(u16 mask) {
  MoveToRelation(mask, neutralMask, allyMask, enemyMask);
}
void CGlobalPlayer::SetEnemyBits(u16 mask) { MoveToRelation(mask, enemyMask, allyMask, neutralMask); }

void CGlobalPlayer::AllyWith(u16 mask) {
  if (mask & playerBit) return;
  for (i32 k = 0; k < kPlayerSlotCount; ++k)
    if ((mask & Bit(k)) && globalPlayers[k]) globalPlayers[k]->AddAllyBits(playerBit);
  AddAllyBits(mask);
  playerSession->RequestMapRepaint();
}

void CGlobalPlayer::UpdateAllianceRequest(i32 proposer, i32 add) {
  if (proposer < 0 || proposer >= kPlayerSlotCount) return;
  if (add)
    requestsReceived = u16(requestsReceived | Bit(proposer));
  else
    requestsReceived = u16(requestsReceived & ~Bit(proposer));
  // The mask tells whether a request is open, the queue keeps the order of arrival. Because of
  // this search a repeated proposal keeps its old place instead of queuing twice.
  i32 at = -1;
  for (i32 k = 0; k < requestQueue.GetSize() && at < 0; ++k)
    if (i32(requestQueue[k]) == proposer) at = k;
  if (add && at < 0) requestQueue.Add(u32(proposer));
  if (!add && at >= 0) requestQueue.RemoveAt(at);
}

i32 CGlobalPlayer::GetFirstAllianceRequester() const {
  return requestQueue.IsEmpty() ? -1 : i32(requestQueue[0]);
}

void CGlobalPlayer::SetSpiedBy(u16 mask) {
  spiedByMask = mask;
  notSpiedByMask = u16(~mask);
  for (CPlayer* player : worldPlayers)
    if (player) player->spiedByMask = spiedByMask;
}

void CGlobalPlayer::SpyOn(i32 target, CPlayer* payer) {
  CGlobalPlayer* spied = Slot(target);
  if (!spied || !payer || (spied->spiedByMask & playerBit) || payer->money < kSpyPrice) return;
  // Spending across storage buildings comes with the money rules; the bank pays here.
  payer->money -= kSpyPrice;
  payer->statistics.counters[kStatisticMoneySpent] += kSpyPrice;
  payer->statistics.counters[kStatisticSpyingCost] += kSpyPrice;
  // The purchase serves the whole team. Each friend's countdown restarts at the full time, even if
  // that friend was already spying.
  spied->SetSpiedBy(u16(spied->spiedByMask | friendMask));
  for (i32 p = 0; p < 16; ++p)
    if (friendMask & Bit(p)) spied->spyCountdowns[p] = kSpyTicks;
  playerSession->RequestMapRepaint();
}

void CGlobalPlayer::SetSpying(i32 target, i32 on, i32 duration) {
  CGlobalPlayer* spied = Slot(target);
  if (!spied) return;
  const u16 team = friendMask;
  spied->SetSpiedBy(on ? u16(spied->spiedByMask | team) : u16(spied->spiedByMask & ~team));
  // TickCountdowns passes over values of 0 or less, which is how such a duration lasts. Switching
  // off also zeroes the timers, so no old one can cut short a later spying.
  for (i32 p = 0; p < 16; ++p)
    if (team & Bit(p)) spied->spyCountdowns[p] = on ? duration : 0;
  if (on) playerSession->RequestMapRepaint();
}

void DeclareEnemy(i32 i, i32 j) { Declare(i, j, true); }
void DeclareNeutral(i32 i, i32 j) { Declare(i, j, false); }

void ProposeAlliance(i32 i, i32 j) {
  CGlobalPlayer* si = Slot(i);
  CGlobalPlayer* sj = Slot(j);
  if (!si || !sj) return;
  const u16 bi = Bit(i), bj = Bit(j);
  if (!sj->IsComputer()) {
    si->proposalMarks = u16(si->proposalMarks | bj);
    sj->proposalMarks = u16(sj->proposalMarks & ~bi);
    si->proposalsSent = u16(si->proposalsSent | bj);
    sj->UpdateAllianceRequest(i, 1);
    playerInterfaces->AnnounceDiplomacyChange(i, j, kDiplomacyRequest);
    return;
  }
  const CPlayerCatalog* catalog = sj->GetCatalog();
  // A computer slot answers at once, and one without a catalog accepts.
  if (catalog && !catalog->AcceptsAlliance(i)) {
    si->proposalMarks = u16(si->proposalMarks | bj);
    sj->proposalMarks = u16(sj->proposalMarks & ~bi);
    playerInterfaces->AnnounceDiplomacyChange(i, j, kDiplomacyRefused);
    return;
  }
  if (i != j) MakeAllies(*si, *sj);
  si->proposalMarks = u16(si->proposalMarks & ~bj);
  sj->proposalMarks = u16(sj->proposalMarks & ~bi);
  playerInterfaces->AnnounceDiplomacyChange(i, j, kDiplomacyAllies);
}

void AnswerAllianceProposal(i32 i, i32 j, i32 accept) {
  CGlobalPlayer* si = Slot(i);
  CGlobalPlayer* sj = Slot(j);
  if (!si || !sj) return;
  const u16 bi = Bit(i), bj = Bit(j);
  // Both sides must still hold the proposal. If it was withdrawn meanwhile, an acceptance only
  // clears the leftovers below and announces nothing.
  if (accept && (si->proposalsSent & bj) && (sj->requestsReceived & bi)) {
    si->proposalMarks = u16(si->proposalMarks & ~bj);
    sj->proposalMarks = u16(sj->proposalMarks & ~bi);
    si->proposalsSent = u16(si->proposalsSent & ~bj);
    sj->UpdateAllianceRequest(i, 0);
    if (i != j) MakeAllies(*si, *sj);
    playerInterfaces->AnnounceDiplomacyChange(i, j, kDiplomacyAllies);
    return;
  }
  si->proposalsSent = u16(si->proposalsSent & ~bj);
  if (sj->requestsReceived & bi) sj->UpdateAllianceRequest(i, 0);
  if (!accept) playerInterfaces->AnnounceDiplomacyChange(i, j, kDiplomacyRefused);
}

bool ExecuteDiplomacyOrder(i32 queuingSlot, i32 orderId, i32 i, i32 j, i32 accept) {
  // In an answer i is the proposer, so j acts. From slot 3, an answer with i = 1 and j = 3 runs,
  // but a declaration with i = 1 is refused.
  const i32 actor = orderId == kOrderAnswerAlliance ? j : i;
  if (actor != queuingSlot) return false;
  switch (orderId) {
    case kOrderDeclareEnemy: DeclareEnemy(i, j); return true;
    case kOrderDeclareNeutral: DeclareNeutral(i, j); return true;
    case kOrderProposeAlliance: ProposeAlliance(i, j); return true;
    case kOrderAnswerAlliance: AnswerAllianceProposal(i, j, accept); return true;
    default: return false;
  }
}
