// The handlers behind the debug console entries, shared between the modules that hold them.
#pragma once

#include "platform/types.h"

class CGameInterface;
class CLevel;
class CPlayer;

// The local interface when the game-changing commands may run: outside multiplayer, with the
// debug switch on and a local in-game interface; else null.
CGameInterface* DebugInterface();
// The local interface's player part, or null.
CPlayer* DebugLocalPlayer();

i32 HealSelected();
i32 LayMines();
i32 AddLocalMoney(i32 amount);
i32 KillEnemiesNearCamera();
i32 KillAllNearCamera();
i32 KillSelected();
i32 KillVisibleEnemies();
i32 DamageEnemiesNearCamera();
i32 PlayAsPlayer(i32 slot);
i32 CreateObjectForPlayer(const char* text);
i32 AddPlayerMoney(const char* text);
i32 StartCursorTrain(const char* text);
i32 StopCursorTrain();
i32 KillCursorObject();
i32 DamageSelected(i32 damage);
i32 DamageCursorObject(i32 damage);
i32 CrewDamageSelected(i32 damage);
i32 CrewDamageCursorObject(i32 damage);
i32 SetSelectedExperience(i32 level);

i32 DebugRain(const char* text);
i32 DebugSnow(const char* text);
i32 DebugClouds(const char* text);
i32 DebugStorm(const char* text);
i32 DebugMeteorRain(const char* text);
i32 DebugWind(const char* text);
i32 DebugRemoveCloud(const char* text);
i32 DebugSetWind(const char* text);
i32 DebugShiftWind(const char* text);
i32 DebugMeteor(const char* text);
i32 DebugAcceptNumber(const char* text);
