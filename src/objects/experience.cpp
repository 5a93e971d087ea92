// The experience table and the crew's experience level.
#include "objects/owned_object.h"

// Keeps the experience table, from which SetLevel takes a human's experience.
CExperienceLevel experienceTable[kMaxExperienceLevel + 1];

void COwnedObject::LoadExperienceTable() {}
u16 COwnedObject::GetExperience() { return 0; }
void COwnedObject::SetExperienceLevel(i32) {}

i32 CObjectHuman::AddExperience(i32, bool* promoted) {
  *promoted = false;
  return 0;
}

void CObjectHuman::SetLevel(i32 level) {
  // The table has kMaxExperienceLevel + 1 entries, so the highest level itself is valid.
  if (level < 0 || level > kMaxExperienceLevel) return;
  experienceLevel = u8(level);
  experience = u16(experienceTable[level].required);
}
