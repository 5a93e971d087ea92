// The sound section of saved games.
#include "audio/sound_state.h"

#include "core/archive_stream.h"
#include "gamedata/class_ids.h"
#include "objects/generic.h"

namespace {

constexpr u64 kEntryBytes = 8;  // two null references at the least

// The voices' holds are left out of the saved counts, so a reference an older save holds here
// takes none.
void DropReference(CArchiveStream& archive) { ReadObjectAs<CGeneric>(archive, kClassGeneric); }

bool ReadVoices(CArchiveStream& archive) {
  u32 count = 0;
  archive.ReadU32(count);
  if (!archive.IsGood()) return false;
  if (count > kMaxSavedVoices || u64(count) * kEntryBytes > archive.BytesLeftBound()) {
    archive.SetState(kStreamFailed);
    return false;
  }
  for (u32 k = 0; k < count && archive.IsGood(); ++k) {
    DropReference(archive);
    DropReference(archive);
  }
  return archive.IsGood();
}

}  // namespace

bool SaveSoundState(CStream& stream) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return false;
  }
  archive->WriteU32(0);
  archive->WriteU32(0);
  return archive->IsGood();
}

bool LoadSoundState(CStream& stream) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return false;
  }
  return ReadVoices(*archive) && ReadVoices(*archive);
}
