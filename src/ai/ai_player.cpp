// CAIPlayer in its least form: its script-driven groups come with the computer players.
#include "ai/ai_player.h"

void CAIPlayer::Tick(u32) { ++tickCount; }
