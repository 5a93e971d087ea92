// The experience table and the crew's experience level.
#include "objects/owned_object.h"

#include "gamedata/parameter_database.h"
#include "objects/object_parts.h"

// Holds the experience each level requires and moves humans and whole crews up through it. The
// table is refilled when a parameter set loads. A human rises by his own experience, while an
// object rises by crewExperience averaged over its crew.
CExperienceLevel experienceTable[kMaxExperienceLevel + 1];

namespace {

constexpr i32 kExperienceTableLink = 3;

// Every parameter set brings its own experience levels: the table follows each load.
class CExperienceTableRefill final : public IParameterSetListener {
 public:
  void OnParameterSetLoaded() override { COwnedObject::LoadExperienceTable(); }
};

// Raises level while experience reaches the next level's requirement; answers whether it rose.
bool RaiseLevel(u8& level, u32 experience) {
  bool raised = false;
  // One call can climb several levels: with 10 and 30 required for levels 1 and 2, experience 35
  // lifts level 0 to 2. The level bound keeps level + 1 inside the table.
  while (level < kMaxExperienceLevel && experience >= experienceTable[level + 1].required) {
    ++level;
    raised = true;
  }
  return raised;
}

}  // namespace

void COwnedObject::LoadExperienceTable() {
  // Cleared first, so that a missing link or a short group leaves no rows of the previous set.
  for (CExperienceLevel& entry : experienceTable) entry = CExperienceLevel{};
  const i32 first = GetSpecialUpdateLink(kExperienceTableLink);
  if (first < 0) return;
  for (i32 level = 0; level <= kMaxExperienceLevel; ++level) {
    const i32 id = first + level;
    // The levels are consecutive records of one group; a short group leaves the rest at 0.
    if ((id >> 16) != (first >> 16)) break;
    const u32* values = GetRecord(id);
    if (!values) break;
    experienceTable[level].required = values[0];
    for (i32 n = 0; n < 3; ++n) experienceTable[level].abilities[n] = values[1 + n];
  }
}

void RegisterExperienceTableRefill() {
  static CExperienceTableRefill refill;
  parameterSetListener.Install(&refill);
}

u16 COwnedObject::GetExperience() {
  if (!(crewFlags & kCrewPresent)) return 0;
  u16 sum = 0;
  for (CRefPtr<CGeneric>& member : crew)
    if (CObjectHuman* human = AsHuman(member.Get())) sum = u16(sum + human->GetExperience());
  return sum;
}

void COwnedObject::SetExperienceLevel(i32 level) {
  if (level < 0 || level > kMaxExperienceLevel || crewCount == 0) return;
  experienceLevel = u8(level);
  crewExperience = 0;
  for (CRefPtr<CGeneric>& member : crew) {
    CObjectHuman* human = AsHuman(member.Get());
    if (!human) continue;
    human->SetLevel(level);
    // Gives the crew the level's requirement once per human, so the average in
    // RaiseExperienceLevel matches it: three humans at 20 make 60, and 60 / 3 = 20.
    crewExperience = u16(crewExperience + experienceTable[level].required);
  }
}

void COwnedObject::RaiseExperienceLevel() {
  if (crewCount == 0) return;
  RaiseLevel(experienceLevel, crewExperience / crewCount);
}

i32 CObjectHuman::AddExperience(i32 damageResult, bool* promoted) {
  // A destroyed victim is worth 3 and each human killed 1, so 0x202 gives 3 + 2 = 5.
  const i32 gain = ((damageResult & 2) ? 3 : 0) + ((damageResult >> 8) & 0xFF);
  experience = u16(experience + gain);
  *promoted = RaiseLevel(experienceLevel, experience);
  return gain;
}

void CObjectHuman::SetLevel(i32 level) {
  if (level < 0 || level > kMaxExperienceLevel) return;
  experienceLevel = u8(level);
  experience = u16(experienceTable[level].required);
}
