// The session's file offers: each data file id known in the room, the players who hold it (or
// are being sent it) and the one the host asked for it. The host gathers every offered file
// from one holder and passes it to every player who lacks it.
#pragma once

#include <vector>

#include "gamedata/game_setup.h"
#include "net/net_results.h"
#include "platform/types.h"

class CNetSession;

inline constexpr u32 kRoomFileRequest = 7;
inline constexpr u32 kFileRequestSize = 20;
// Peers grow the list with their hellos; past this many files they are refused.
inline constexpr u32 kMaxFileOffers = 4096;

struct CFileOffer {
  CFileId id;
  u32 holders = 0;  // bit p: session player slot p holds the file or is being sent it
  u32 source = 0;   // the session player slot asked for the file
};

class CFileOfferList {
 public:
  void Clear() { offers_.clear(); }
  u32 Count() const { return u32(offers_.size()); }
  const CFileOffer* Find(const CFileId& id) const;

  // The slot holds the file. A file new to the list is asked of that slot, so that the host
  // gets a copy; kTableFull once the list holds kMaxFileOffers and the file is new.
  CNetResult AddHolder(const CFileId& id, u32 slot, CNetSession& net);
  // The slot holds nothing any more: a file it was the source of is asked of the lowest
  // holder left, and a file nobody holds is forgotten.
  void RemovePlayer(u32 slot, CNetSession& net);
  // Sends each present player the files it lacks, and marks it a holder once the send started
  // or waits in its queue; the count of such sends.
  u32 PushToPlayers(CNetSession& net);

 private:
  std::vector<CFileOffer> offers_;
};

// The file request the host sends a holder (u32 header, the 16-byte id); the file that answers
// it may be kept.
bool SendFileRequest(const CFileId& id, u32 slot, CNetSession& net);
// A file request to this peer: the file when this peer offers it, is the room's game type, or
// is the room's map (and then the map's level file too); anything else is not answered and
// counted as kNotExpected.
CNetResult OnFileRequestMessage(CNetSession& net, u32 slot, const u8* message, u32 size);
