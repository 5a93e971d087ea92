// The network game's start on every peer: the host publishes it, shuffles start positions when
// asked, sends each joining human the final table and the seed and remembers its choices; then
// every peer seeds the start's generator, fills the game setup and starts the game through the
// shell, which serves networkGameStart.
#pragma once

#include "core/service.h"
#include "core/strings.h"
#include "gamedata/game_setup.h"
#include "platform/types.h"

class CGameRoom;
class CNetSession;

// The shell's part of a network start. Unserved, no game can start: the scripts the setup
// hands over are deleted and 0 answered.
class INetworkGameStart {
 public:
  virtual ~INetworkGameStart() = default;
  // 1 when the game runs in the network game mode; the start takes the setup's scripts.
  virtual i32 StartGameFromSetup(const CGameSetup& setup);
  // Object ids count from the start again and the id table is empty, as on every peer.
  virtual void ResetObjectIds() {}
  // A start that could not run has closed the session: the user is back in the front end.
  virtual void ReturnToFrontEnd() {}
  // The data files this peer offers the others (its valid unit scripts); none unserved.
  virtual void CollectLocalFileIds(CFileIdArray& out) { (void)out; }
};
extern CServiceSlot<INetworkGameStart> networkGameStart;

// The settings key the host's choices are remembered under.
inline constexpr const char* kNetworkWizardKey = "Network\\Wizard";

// 1 for a call that only armed the start (the first of each start; the room's next step calls
// again), else the shell's start result: 0 when the map cannot be read, the local player has
// no start point (the session is closed then) or the game did not start.
i32 StartNetworkGame(CGameRoom& room, CNetSession& net);

// What searching players see of the session: the flag byte (0 while the room is open, 0xFF
// once the game starts), then the map's title in UTF-16 with its terminator, cut to what the
// peer layer publishes.
inline constexpr u8 kSessionOpenMark = 0;
inline constexpr u8 kSessionStartedMark = 0xFF;
void PublishSessionTitle(u8 flag, const CWideString& title, CNetSession& net);

// The host's choices under kNetworkWizardKey: the game type and map (32 hex digits each), the
// first four option values as "DefCustoms" and the random-positions flag; "DefOptions" only
// when neither scope has it.
void WriteStartChoices(const CGameRoom& room);
