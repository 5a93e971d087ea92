// The viewer's side of an object from its owner and its alternate player.
#include "render_world/viewed_side.h"

#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "render_world/frame_interface.h"

CViewedSide ResolveViewedSide(CGeneric& object, u16 viewerFriends) {
  CViewedSide side;
  const CObjectOwner* owner = object.GetPlayer();
  const i32 number = owner ? owner->GetIffNumber() : -1;
  side.foe = owner && number != kNeutralPlayerNumber && !(viewerFriends & owner->GetPlayerBit()) ? 1 : 0;
  // By its type, not its class id: a class id is what the object says of itself.
  const auto* owned = dynamic_cast<const COwnedObject*>(&object);
  if (!owned) return side;
  const i32 alternate = owned->capturedFrom;
  if (alternate < 0 || alternate >= kPlayerSlotCount || number == kNeutralPlayerNumber) return side;
  const CGlobalPlayer* slot = globalPlayers[alternate];
  if (!slot || !slot->GetWorldPlayer(owner ? owner->GetWorldIndex() : -1)) return side;
  side.altColour = slot->position;
  side.altRace = slot->race;
  side.disguised = side.foe && (viewerFriends & (1u << alternate)) ? 1 : 0;
  return side;
}

u16 LocalViewerFriends() {
  const CPlayer* local = frameInterface->GetLocalPlayer();
  return local ? local->friendMask : 0;
}

u32 ViewedSideColour(CGeneric& object, const CViewedSide& side) {
  return side.disguised && side.altColour >= 0 ? u32(side.altColour) : u32(object.GetSideColor());
}
