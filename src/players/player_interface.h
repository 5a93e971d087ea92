// What the players ask of the in-game interface and of the game shell, both above them: the
// interface of a local player derives from CPlayerInterface; the two service slots answer
// what a game without an interface or shell answers until hud and app install their own.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

class CGeneric;
class CPlayer;

// Diplomacy notices shown to the local user.
inline constexpr i32 kDiplomacyAllies = 0;
inline constexpr i32 kDiplomacyNeutral = 1;
inline constexpr i32 kDiplomacyEnemies = 2;
inline constexpr i32 kDiplomacyRequest = 3;
inline constexpr i32 kDiplomacyRefused = 4;

// The in-game interface of the local player, as the player that it shows sees it.
class CPlayerInterface : public CFlagObject {
 public:
  CPlayerInterface() = default;
  CPlayerInterface(const CPlayerInterface&) = delete;
  CPlayerInterface& operator=(const CPlayerInterface&) = delete;

  virtual void OnUnitAdded(CGeneric* unit, i32 reason, i32 argument) {
    (void)unit, (void)reason, (void)argument;
  }
  virtual void OnUnitRemoved(CGeneric* unit) { (void)unit; }
  virtual void OnBuildingsChanged(CGeneric* building) { (void)building; }
  virtual void OnResearchAdded(i32 researchIndex, i32 flag) { (void)researchIndex, (void)flag; }
  // Until the interface shows alerts itself it keeps the last one.
  virtual void OnAttackAlert(u32 tick) {
    attackAlerted = 1;
    attackAlertTick = tick;
  }
  virtual void MarkPanelsDirty() {}
  // A line in the message log; an empty text shows nothing.
  virtual void ShowPlayerMessage(const CWideString& text) { (void)text; }
  // The object left the player: it is no longer selected.
  virtual void DropFromSelection(CGeneric* object) { (void)object; }
  // The player names this interface as its own (SetInterface, a load): the interface tells
  // it when it goes, so the player never keeps a freed one.
  virtual void OnNamedBy(CPlayer* player) { (void)player; }

  u32 attackAlerted = 0;
  u32 attackAlertTick = 0;
};

class IPlayerInterfaces {
 public:
  virtual ~IPlayerInterfaces() = default;
  // Shows the diplomacy message of code between player numbers i and j.
  virtual void AnnounceDiplomacyChange(i32 i, i32 j, i32 code) { (void)i, (void)j, (void)code; }
  virtual void RedrawMapCell(u32 flags, i32 x, i32 y, i32 layer) {
    (void)flags, (void)x, (void)y, (void)layer;
  }
  // The player mask of the player whose view the mini-map shows.
  virtual u16 MiniMapViewerMask() { return 0; }
  // The player is being destroyed: no interface may keep pointing to it.
  virtual void OnPlayerDestroyed(const CPlayer* player) { (void)player; }
  // A message box over the game for the user to close; nothing waits for it, so the game
  // (and the tick or end of game that asked) goes on. Any thread.
  virtual void ShowMessageBox(const CWideString& text) { (void)text; }
};
extern CServiceSlot<IPlayerInterfaces> playerInterfaces;

// The option "NoProductionSpeech" (start 0).
extern i32 NoProductionSpeech;

class IPlayerSession {
 public:
  virtual ~IPlayerSession() = default;
  // The whole mini-map of the viewed world is repainted on the next game tick.
  virtual void RequestMapRepaint() {}
  // Whether the saved game being read is of version major.minor or later.
  virtual bool SaveVersionAtLeast(i32 major, i32 minor) { (void)major, (void)minor; return true; }
  virtual u32 TickRate() { return 20; }
  // The user option "NoProductionSpeech": units leaving production are not announced.
  virtual bool NoProductionSpeech() { return ::NoProductionSpeech != 0; }
};

// The sound output of talk events and object voices.
class IPlayerSounds {
 public:
  virtual ~IPlayerSounds() = default;
  // Entry of the pack at the buildings volume.
  virtual void PlayBuildingSound(CRefCounted* pack, i32 entry) { (void)pack, (void)entry; }
  // Entry of the pack at the units volume; soundArg passes through unchanged.
  virtual void PlayUnitSound(CGeneric* object, CRefCounted* pack, i32 entry, i32 soundArg) {
    (void)object, (void)pack, (void)entry, (void)soundArg;
  }
};
extern CServiceSlot<IPlayerSounds> playerSounds;
extern CServiceSlot<IPlayerSession> playerSession;
