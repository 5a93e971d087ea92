// The research item's stream form, deep copy and value choice.
#include "gamedata/research_item.h"

#include <cstring>

#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/parameter_strings.h"
#include "gamedata/session_state.h"

namespace {

// The session's campaign tells the items which values apply.
bool IsTaggedCampaign() { return sessionState->IsResearchCampaign(); }

}  // namespace

// The item owns its three texts and both prerequisite arrays.
CResearchItem::~CResearchItem() {
  FreeParameterString(name);
  FreeParameterString(videoName);
  FreeParameterString(auxText);
  ReleasePrerequisites();
}

// Leaves the count and the indices alone, so GetPrerequisiteIndex keeps its range while
// GetPrerequisiteName answers null. A second call finds a null array and does nothing.
void CResearchItem::ReleasePrerequisiteNames() {
  // The count stays positive after the names have gone, so it cannot stand in for this test.
  if (prerequisiteNames)
    for (i32 i = 0; i < prerequisiteCount; ++i) FreeParameterString(prerequisiteNames[i]);
  delete[] prerequisiteNames;
  prerequisiteNames = nullptr;
}

void CResearchItem::ReleasePrerequisites() {
  // Has to run before the count is cleared, since it frees as many texts as the count says.
  ReleasePrerequisiteNames();
  delete[] prerequisiteIndices;
  prerequisiteIndices = nullptr;
  prerequisiteCount = 0;
}

// Chosen anew at each call, so both pairs are kept and a change of campaign needs no reload.
u32 CResearchItem::GetValueA() const { return IsTaggedCampaign() ? valueATagged : valueAUntagged; }
u32 CResearchItem::GetValueB() const { return IsTaggedCampaign() ? valueBTagged : valueBUntagged; }

const char* CResearchItem::GetPrerequisiteName(i32 index) const {
  return prerequisiteNames && index >= 0 && index < prerequisiteCount ? prerequisiteNames[index]
                                                                       : nullptr;
}

// An index of -1 means either unresolved or out of range.
i32 CResearchItem::GetPrerequisiteIndex(i32 index) const {
  return prerequisiteIndices && index >= 0 && index < prerequisiteCount
             ? prerequisiteIndices[index]
             : -1;
}

void CResearchItem::SetPrerequisiteIndex(i32 index, i32 research) {
  if (prerequisiteIndices && index >= 0 && index < prerequisiteCount)
    prerequisiteIndices[index] = research;
}

void CResearchItem::SetPrerequisites(i32 count, const char* const* names) {
  // The old names are freed before the new ones are read, so names must not point into this item's
  // own list.
  ReleasePrerequisites();
  if (count <= 0) return;
  prerequisiteCount = count;
  prerequisiteNames = new char*[count]();
  prerequisiteIndices = new i32[count];
  for (i32 i = 0; i < count; ++i) {
    // A null or empty name still takes its slot, which keeps positions equal to those in the
    // caller's list.
    prerequisiteNames[i] = names && names[i] && *names[i] ? CopyParameterString(names[i]) : nullptr;
    prerequisiteIndices[i] = -1;
  }
}

namespace {

// Reading overwrites the pointer without freeing it, so Load releases the old texts first.
void TransferText(CTransfer& t, char*& text) {
  if (t.IsReading())
    text = ReadParameterString(t.Stream());
  else
    WriteParameterString(t.Stream(), text);
}

// The fields before the prerequisites, whose count a load caps.
void TransferResearchItem(CTransfer& t, CResearchItem& item) {
  // Load and Save share this sequence, so the order of the calls is the stream layout.
  t.U32(item.race).U32(item.valueATagged).U32(item.valueAUntagged);
  t.U32(item.valueBTagged).U32(item.valueBUntagged);
  TransferText(t, item.name);
  TransferText(t, item.videoName);
  t.U32(item.auxValue1);
  TransferText(t, item.auxText);
  t.U32(item.auxValue2);
}

}  // namespace

bool CResearchItem::Load(CStream& stream) {
  FreeParameterString(name);
  FreeParameterString(videoName);
  FreeParameterString(auxText);
  ReleasePrerequisites();
  ReadForm(stream, *this, TransferResearchItem);
  const i32 accepted = ReadParameterListCount(stream, 4, kMaxResearchPrerequisites);
  if (accepted > 0) {
    prerequisiteCount = accepted;
    prerequisiteNames = new char*[accepted]();
    prerequisiteIndices = new i32[accepted];
    for (i32 i = 0; i < accepted; ++i) {
      prerequisiteNames[i] = ReadParameterString(stream);
      // Indices are not part of the stream; each stays -1 until SetPrerequisiteIndex fills it.
      prerequisiteIndices[i] = -1;
    }
  }
  return true;
}

bool CResearchItem::Save(CStream& stream) {
  WriteForm(stream, *this, TransferResearchItem);
  stream.WriteU32(u32(prerequisiteCount > 0 ? prerequisiteCount : 0));
  // Once the names are released the getter gives null for each entry: an item with three
  // prerequisites still writes a count of 3, then three texts without a name.
  for (i32 i = 0; i < prerequisiteCount; ++i) WriteParameterString(stream, GetPrerequisiteName(i));
  return true;
}

CResearchItem& CResearchItem::Assign(const CResearchItem& source) {
  // Without this test, self-assignment would free each text before copying it.
  if (&source == this) return *this;
  race = source.race;
  valueATagged = source.valueATagged;
  valueAUntagged = source.valueAUntagged;
  valueBTagged = source.valueBTagged;
  valueBUntagged = source.valueBUntagged;
  FreeParameterString(name);
  name = CopyParameterString(source.name);
  FreeParameterString(videoName);
  videoName = CopyParameterString(source.videoName);
  auxValue1 = source.auxValue1;
  FreeParameterString(auxText);
  auxText = CopyParameterString(source.auxText);
  auxValue2 = source.auxValue2;
  // Must come before the count is replaced: it frees by the old count, then sets it to 0.
  ReleasePrerequisites();
  prerequisiteCount = source.prerequisiteCount;
  if (prerequisiteCount > 0) {
    prerequisiteNames = new char*[prerequisiteCount]();
    for (i32 i = 0; i < prerequisiteCount; ++i)
      prerequisiteNames[i] = CopyParameterString(source.GetPrerequisiteName(i));
    // If the source has no index array, this one stays null and the getter answers -1 for every
    // entry.
    if (source.prerequisiteIndices) {
      prerequisiteIndices = new i32[prerequisiteCount];
      std::memcpy(prerequisiteIndices, source.prerequisiteIndices,
                  sizeof(i32) * prerequisiteCount);
    }
  }
  return *this;
}
