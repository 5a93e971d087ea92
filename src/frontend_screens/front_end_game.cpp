// The shell's slot and the user's game rate.
#include "frontend_screens/front_end_game.h"

#include "gamedata/session_state.h"
#include "script/script_instance.h"

// Holds the slot through which the screens reach the game shell, and the defaults used while
// nobody serves it. SetUserGameRate limits a rate before passing it through the slot.
CServiceSlot<IFrontEndGame> frontEndGame("front-end game");

void SetUserGameRate(i32 rate) {
  if (sessionState->GameMode() == kGameModeMultiplayer) return;
  // The tick interval divides by the rate: a damaged or typed 0 must never reach it.
  if (rate < kSlowestUserRate) rate = kSlowestUserRate;
  if (rate > kFastestUserRate) rate = kFastestUserRate;
  // Negative rates were already raised to 5, so the cast can't wrap.
  frontEndGame->SetUserTickRate(u32(rate));
}

void IFrontEndGame::ListCampaigns(const char* prefix, CNarrowStringArray& names, CWideStringArray& titles,
                                  CWideStringArray& enabledTexts, CWideStringArray& disabledTexts,
                                  CIntArray& disabled) {
  (void)prefix;
  // All five lists are emptied together, so they stay parallel and keep no old rows.
  names.RemoveAll();
  titles.RemoveAll();
  enabledTexts.RemoveAll();
  disabledTexts.RemoveAll();
  disabled.RemoveAll();
}

void IFrontEndGame::ListCampaignMissions(const char* name, CWideStringArray& names, i32* current) {
  (void)name;
  names.RemoveAll();
  *current = 0;
}

i32 IFrontEndGame::StartGameFromSetup(CGameSetup& setup) {
  // This call takes over the instances even when nothing starts; clearing the pointers prevents a
  // second delete.
  delete setup.gameTypeInstance;
  setup.gameTypeInstance = nullptr;
  for (CScriptInstance*& script : setup.slotScripts) {
    delete script;
    script = nullptr;
  }
  return 0;
}
