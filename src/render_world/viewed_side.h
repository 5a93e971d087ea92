// Which side a viewer sees an object on: whether it is a foe of the local player, and the
// colour and race of its alternate player (the former owner of a captured vehicle), which a
// friend of that player keeps seeing it in. The object pass and the selection markers share
// this one reading, so that a model and its frame never disagree on a colour.
#pragma once

#include "platform/types.h"

class CGeneric;
class CObjectOwner;

inline constexpr i32 kNeutralPlayerNumber = 14;

struct CViewedSide {
  i32 foe = 0;         // owned by a player outside the viewer's friends, not the neutral one
  i32 disguised = 0;   // a foe whose alternate player is a friend of the viewer
  i32 altColour = -1;  // the alternate player's side colour, -1 when it has none usable
  i32 altRace = -1;
};

// viewerFriends: the friend mask of the local player (own bit and allies), 0 without one.
CViewedSide ResolveViewedSide(CGeneric& object, u16 viewerFriends);
// The friend mask of the player the local interface shows, 0 without one.
u16 LocalViewerFriends();
// The side colour the object's model and frame are drawn in.
u32 ViewedSideColour(CGeneric& object, const CViewedSide& side);
