// Ammunition, supply and firepower of owned objects.
#include "objects/owned_object.h"

// Answers each question about ammunition, supply and firepower with a constant: no ammunition, no
// need for supply, firepower -1.
u16 COwnedObject::GetAmmo() { return 0; }
u16 COwnedObject::GetMaxAmmo() { return 0; }
bool COwnedObject::NeedsResupply() { return false; }
i32 COwnedObject::RequestSupply() { return 0; }
i32 COwnedObject::GetFirepowerA() { return -1; }
i32 COwnedObject::GetFirepowerB() { return -1; }
i32 COwnedObject::GetMaxFiringHeight() { return 0; }
