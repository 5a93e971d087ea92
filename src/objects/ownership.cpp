// Ownership, abandonment, capture, platoons, colour and selection of owned objects.
#include "objects/owned_object.h"

// Ownership changes go straight to SetPlayer, while platoon, colour and selection are plain writes
// to the object's own fields; selecting touches only the kFlagSelected bit, so the other flags
// survive.
void COwnedObject::ChangePlayer(CObjectOwner* newPlayer, i32) { SetPlayer(newPlayer); }
void COwnedObject::AbandonToNeutral() {}
void COwnedObject::TakeOverBy(CObjectOwner*) {}

i32 COwnedObject::SetPlatoon(COwnedObject* newPlatoon, i32) {
  platoon = newPlatoon;
  return 1;
}

u8 COwnedObject::GetColour() { return colour; }
void COwnedObject::Repaint(u8 newColour) { colour = newColour; }

void COwnedObject::SetSelected(bool on, bool) {
  if (on)
    flags |= kFlagSelected;
  else
    flags &= ~kFlagSelected;
}
