// The sound section of saved games.
#include "audio/sound_state.h"

#include "audio/voice_player.h"
#include "core/archive_stream.h"
#include "gamedata/class_ids.h"
#include "objects/generic.h"

namespace {

constexpr u64 kEntryBytes = 8;  // two null references at the least

// An object that only voices still hold is no part of the game: its saved count would be 0,
// which no reader could settle, so its entry is null.
CSerializable* SavedObject(CObjectBase* object) {
  return object && object->GetRefCount() > UnsavedHoldsOf(object) ? object : nullptr;
}

void WriteVoices(CArchiveStream& archive, CVoiceList& voices) {
  archive.WriteU32(u32(voices.GetSize()));
  for (CRefPtr<CSoundBuffer>& voice : voices) {
    archive.WriteObjectPtr(SavedObject(voice->object.Get()));
    archive.WriteObjectPtr(SavedObject(voice->owner.Get()));
  }
}

// The voices' holds are left out of the saved counts, so a reference read here takes none.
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
  WriteVoices(*archive, OneShotVoices());
  WriteVoices(*archive, LoopVoices());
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
