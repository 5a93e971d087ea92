// The stream's requests, the pass and the ring service. The lock has a count of one: what
// runs inside the pass stops a track through StopTrackLocked, which expects the lock held,
// so nothing releases it twice and no request made at the end of a track is lost.
#include "audio/music_stream.h"

#include <algorithm>
#include <cstring>

#include "audio/mpeg_audio_stream.h"
#include "audio/music_requests.h"
#include "audio/playing_sounds.h"
#include "audio/sound_engine.h"
#include "audio/sound_trace.h"
#include "audio/sound_volumes.h"
#include "core/virtual_file.h"

namespace {

using namespace platform::audio;

constexpr u32 kReadChunk = 512;
constexpr float kFileFadeStep = 0.005f;    // 200 passes, at least a second
constexpr float kMemoryFadeStep = 0.01f;   // 100 passes

// Requests and the stream pass both work on this one record under the sound lock; only its atomic
// members are touched without it.
MusicStreamState state;

// Gives the lock back only if the constructor got it, so a failed take is not followed by a stray
// release. Code that already runs under the lock, such as the pass and what it calls, must not
// create one.
class CSoundLockHold {
 public:
  CSoundLockHold() : held(TakeSoundLock()) {}
  ~CSoundLockHold() {
    if (held) ReleaseSoundLock();
  }
  CSoundLockHold(const CSoundLockHold&) = delete;
  CSoundLockHold& operator=(const CSoundLockHold&) = delete;

 private:
  bool held;
};

CSoundBuffer* Ring() { return SoundEngine().streamRing; }

void RestoreIfLost(Buffer* buffer) {
  u32 status = 0;
  if (buffer->GetStatus(&status) == kOk && (status & kStatusBufferLost)) buffer->Restore();
}

// The movie flag wins when both are set. Game music leaves `allowed` alone, because there the
// music switch decides. Clearing closeOnStop means ReleaseMusicStreamOnStop has to come after the
// play request it belongs to, or it is forgotten.
void SelectContext(i32 movie, i32 interface) {
  state.closeOnStop = 0;
  if (movie) {
    state.categoryVolume = soundVolumes[kSoundTrackMovie];
    soundTrackContext = kTrackMovie;
    state.allowed = 1;
  } else if (interface) {
    state.categoryVolume = soundVolumes[kSoundTrackInterface];
    soundTrackContext = kTrackFrontEnd;
    state.allowed = 1;
  } else {
    state.categoryVolume = soundVolumes[kSoundTrack];
    soundTrackContext = kTrackGame;
  }
}

// A playing track is not cut off: the pass fades it to zero, StopTrackLocked leaves startPending
// set, and the next pass opens the new track. From volume 255 the file step is 1.275 a pass, so
// 200 passes reach zero. With nothing playing there is no fade, and StartTrackLocked clears the
// flag.
void RequestTrack(float step) {
  state.fadeVolume = float(state.trackVolume);
  state.startPending = 1;
  state.fading = 1;
  state.fadeStep = float(state.trackVolume) * step;
}

// Only game music is scaled by the general volume here: a general volume of 128 and a track volume
// of 200 give 25600 >> 8 = 100.
i32 RingVolumeIndex() {
  i32 index = state.trackVolume;
  if (soundTrackContext == kTrackGame) index = (GeneralVolume() * state.trackVolume) >> 8;
  return std::clamp(index, 0, 255);
}

void DetachTrack() {
  if (CSoundBuffer* ring = Ring()) ring->DetachSound();
}

// Leaves startPending set, so whatever trackName or pendingMemory still holds is started by the
// next pass. The volume goes to zero before ResetStreamRing, which hands it to the ring that then
// loops silence.
void StopTrackLocked() {
  CSoundBuffer* ring = Ring();
  if (!ring) return;
  state.fading = 0;
  state.startPending = 1;
  state.trackVolume = 0;
  state.fadeVolume = 0.0f;
  state.fadeStep = 0.0f;
  state.playing = 0;
  if (ring->buffer) RestoreIfLost(ring->buffer);
  ring->Stop();
  ResetStreamRing();
  // Here a switch-off through SetStreamEnabled takes hold for game music; the other contexts stay
  // allowed.
  state.allowed = soundTrackContext == kTrackGame ? state.enabled.load() : 1u;
  // The close request serves one stop. Without it the file name is kept, which lets repeat open
  // the track again.
  if (state.closeOnStop) {
    state.trackName = "";
    state.pendingMemory.reset();
    state.closeOnStop = 0;
    DetachTrack();
  }
}

// Copies the track's blocks into one locked region; false once the track has ended.
bool FillRegion(CSound* track, u8* region, u32 bytes) {
  u32 filled = 0;
  bool going = true;
  while (filled < bytes) {
    // readOffset counts bytes and GetSamples takes a sample index, at four bytes a sample: offset
    // 400 asks for sample 100. The offset lives in the state, so a block split between two regions
    // or two passes goes on where it broke off.
    const u32 blockBytes = track->GetSampleCount() * 4;
    if (state.readOffset < blockBytes) {
      const u32 n = std::min(blockBytes - state.readOffset, bytes - filled);
      std::memcpy(region + filled, track->GetSamples(state.readOffset / 4), n);
      state.readOffset += n;
      filled += n;
      continue;
    }
    u32 start = 0;
    if (!track->NextBlock(start)) {
      going = false;
      break;
    }
    state.readOffset = 0;
  }
  // What the track no longer fills becomes silence; otherwise the ring would play the old bytes
  // there.
  if (filled < bytes) std::memset(region + filled, 0, bytes - filled);
  return going;
}

// A file name goes before a memory track. The memory is moved into the new track and so serves one
// start, while a name can be opened again.
CMpegAudioStream* CreateTrack() {
  if (!state.trackName.IsEmpty()) return CMpegAudioStream::CreateFromFile(state.trackName.Text());
  if (state.pendingMemory) return CMpegAudioStream::CreateFromStream(std::move(state.pendingMemory));
  return nullptr;
}

void StartTrackLocked() {
  state.fading = 0;
  if (!state.repeat && !state.startPending) return;
  CMpegAudioStream* track = CreateTrack();
  if (!track) return;
  // A track that fails to load loses its name and its repeat, so the passes that follow do not try
  // it over and over.
  if (!track->IsLoaded() && !track->Load(1, 0)) {
    state.startPending = 0;
    state.repeat = 0;
    state.playing = 0;
    state.pendingMemory.reset();
    state.trackName = "";
    track->Release();
    return;
  }
  CSoundBuffer* ring = CreateStreamRing();
  if (!ring) {
    track->Release();
    return;
  }
  DetachTrack();
  // The ring gets a reference of its own; the Release near the end gives up only the one from
  // creation.
  track->AddRef();
  ++track->useCount;
  ring->sound = track;
  state.startPending = 0;
  state.pendingMemory.reset();
  state.playing = 1;
  // The stop left the track volume at zero. It must be set before ResetStreamRing, which passes it
  // on to the ring.
  state.trackVolume = state.categoryVolume;
  // The ring's bytes are the track's samples as decoded, so it plays at the track's rate
  // whatever rate the output runs at.
  if (ring->buffer) ring->buffer->SetFrequency(track->Decoder().SamplingRate());
  ResetStreamRing();
  TraceSoundStart("music", state.requestedName.Text());
  track->Release();
  if (state.playing && ring->sound) ServiceStream();
}

// Hands the slot's virtual calls to the free functions. The leading :: is needed: without it each
// name would find the member itself and recurse.
class CMusicStreamService final : public IMusicStream {
 public:
  u32 PlayMusicStream(const char* name, i32 inMemory, i32 movie, i32 interface) override {
    return ::PlayMusicStream(name, inMemory, movie, interface);
  }
  bool IsMusicPlaying() override { return ::IsMusicPlaying() != 0; }
  bool IsMusicFading() override { return ::IsMusicFading() != 0; }
  void FadeOutMusic() override { ::FadeOutMusic(); }
  void SetMusicRepeat(i32 repeat) override { ::SetMusicRepeat(u32(repeat)); }
  i32 GetMusicRepeat() override { return i32(::GetMusicRepeat()); }
  void ReleaseMusicStreamOnStop() override { ::ReleaseMusicStreamOnStop(); }
  void StopMusicStream() override { ::StopMusicStream(); }
};

CMusicStreamService service;

}  // namespace

MusicStreamState& MusicStream() { return state; }

u32 PlayMusicStream(const char* name, i32 inMemory, i32 movie, i32 interface) {
  if (!IsSoundRunning()) return 0;
  // For a file only the name is noted here, and the sound thread opens it later. A null name fades
  // the current track out with nothing to follow.
  if (!inMemory) {
    CSoundLockHold hold;
    state.trackName = name ? name : "";
    state.requestedName = state.trackName;
    RequestTrack(kFileFadeStep);
    state.pendingMemory.reset();
    SelectContext(movie, interface);
    return 1;
  }
  // The file is read before the lock is taken, so the sound thread never waits on a disk. A
  // file that cannot be read whole requests nothing, as one that cannot be opened.
  CVirtualFile file;
  const bool opened = name && file.Open(name, kModeRead);
  const u32 size = opened ? file.GetDataSize() : 0;
  std::unique_ptr<CMusicMemoryStream> memory;
  if (size >= 1) {
    memory = std::make_unique<CMusicMemoryStream>(size);
    // size + 1 marks failure, since it ends the loop yet differs from size. A file of 1000 bytes
    // is read as 512 and 488; a short chunk sets done to 1001 and the memory is dropped.
    u32 done = memory->Size() == size ? 0 : size + 1;
    while (done < size) {
      const u32 chunk = std::min(kReadChunk, size - done);
      u32 got = 0;
      file.ReadCounted(memory->Bytes() + done, chunk, &got);
      done = got == chunk ? done + chunk : size + 1;
    }
    if (done != size) memory.reset();
  }
  file.Close();
  CSoundLockHold hold;
  if (memory) {
    state.trackName = "";
    state.requestedName = name;
    state.pendingMemory = std::move(memory);
    RequestTrack(kMemoryFadeStep);
  }
  // The context and its volume change even when the file could not be read, though the current
  // track then goes on.
  SelectContext(movie, interface);
  return 1;
}

// The track's name is kept, so after the fade the next pass starts the same file from its
// beginning, unless another track was requested or ReleaseMusicStreamOnStop was called.
u32 FadeOutMusic() {
  if (!IsSoundRunning()) return 0;
  CSoundLockHold hold;
  state.fading = 1;
  state.startPending = 1;
  state.fadeVolume = float(state.trackVolume);
  state.fadeStep = float(state.trackVolume) * kFileFadeStep;
  return 1;
}

u32 StopMusicStream() {
  if (!IsSoundRunning()) return 0;
  CSoundLockHold hold;
  StopTrackLocked();
  return 1;
}

void ReleaseMusicStreamOnStop() {
  CSoundLockHold hold;
  state.closeOnStop = 1;
}

void SetMusicRepeat(u32 repeat) { state.repeat = repeat; }

void SetStreamEnabled(u32 enabled) {
  state.enabled = enabled;
  if (enabled) state.allowed = 1;
}

u32 IsMusicPlaying() { return state.playing.load(); }
u32 IsMusicFading() { return state.fading.load(); }
u32 GetMusicRepeat() { return state.repeat.load(); }

// Takes the sound lock, so it must not be called with the lock held. A running fade goes on from
// the new value with its old step: at 1.275 a pass, a volume set to 100 reaches zero in 78 passes.
void OnTrackCategoryVolume(i32 category, i32 value) {
  const i32 current = soundTrackContext == kTrackMovie      ? kSoundTrackMovie
                      : soundTrackContext == kTrackFrontEnd ? kSoundTrackInterface
                                                            : kSoundTrack;
  if (category != current) return;
  CSoundLockHold hold;
  state.categoryVolume = value;
  state.trackVolume = value;
  state.fadeVolume = float(value);
}

u32 ResetStreamRing() {
  CSoundBuffer* ring = Ring();
  const u32 size = SoundEngine().streamRingBytes;
  if (!ring || !ring->buffer || size == 0) return 0;
  Buffer* buffer = ring->buffer;
  RestoreIfLost(buffer);
  buffer->Stop();
  buffer->SetCurrentPosition(0);
  void* first = nullptr;
  void* second = nullptr;
  u32 firstBytes = 0, secondBytes = 0;
  Result locked = buffer->Lock(0, size, &first, &firstBytes, &second, &secondBytes, 0);
  if (locked != kOk) {
    buffer->Stop();
    locked = buffer->Lock(0, size, &first, &firstBytes, &second, &secondBytes, 0);
  }
  if (locked == kOk) {
    if (first) std::memset(first, 0, firstBytes);
    if (second) std::memset(second, 0, secondBytes);
    buffer->Unlock(first, firstBytes, second, secondBytes);
  }
  // -1 makes the next ServiceStream place its first write from the play cursor instead of going on
  // from the old track's position.
  state.writePosition = -1;
  state.readOffset = 0;
  state.lastPlayCursor = 0;
  ring->SetVolumeIndex(RingVolumeIndex());
  buffer->SetCurrentPosition(0);
  ring->paused = 0;
  buffer->Play(0, 0, kPlayLooping);
  return 1;
}

u32 ServiceStream() {
  CSoundBuffer* ring = Ring();
  if (!ring || !ring->buffer || !ring->sound) return 0;
  Buffer* buffer = ring->buffer;
  const u32 size = SoundEngine().streamRingBytes;
  if (size == 0) return 0;
  RestoreIfLost(buffer);
  u32 play = 0, write = 0;
  buffer->GetCurrentPosition(&play, &write);
  state.lastPlayCursor = play;
  u32 position = 0;
  u32 amount = 0;
  // The first write starts kStreamLead past the cursor: with play at 0 it covers bytes 8820 to
  // 26,459.
  if (state.writePosition < 0) {
    amount = kStreamRefill;
    position = (play + kStreamLead) % size;
  } else {
    position = u32(state.writePosition);
    // Later writes fill up to 26,460 bytes past the cursor, across the ring's end if need be. In a
    // ring of 100,000 bytes with play at 90,000 the goal is 16,460; from position 95,000 that is
    // -78,540, plus 100,000 makes 21,460 bytes.
    i64 ahead = i64((play + kStreamLead + kStreamRefill) % size) - i64(position);
    if (ahead < 0) ahead += size;
    amount = u32(ahead) % size;
  }
  if (amount == 0) return 1;
  void* first = nullptr;
  void* second = nullptr;
  u32 firstBytes = 0, secondBytes = 0;
  if (buffer->Lock(position, amount, &first, &firstBytes, &second, &secondBytes, 0) != kOk) return 0;
  CSound* track = ring->sound;
  bool going = FillRegion(track, static_cast<u8*>(first), firstBytes);
  // A second region comes back when the write wraps past the ring's end. It follows the first in
  // playing order and gets silence if the track ended there.
  if (second) {
    if (going)
      going = FillRegion(track, static_cast<u8*>(second), secondBytes);
    else
      std::memset(second, 0, secondBytes);
  }
  if (buffer->Unlock(first, firstBytes, second, secondBytes) != kOk) return 0;
  if (!going) {
    StopTrackLocked();
    // Undoes the pending start that StopTrackLocked sets, so a track that has run out is opened
    // again only by repeat.
    state.startPending = 0;
    return 1;
  }
  state.writePosition = i32((position + amount) % size);
  ring->SetVolumeIndex(RingVolumeIndex());
  return 1;
}

void RunMusicStreamPass() {
  // While game music is switched off its requests are dropped, so none waits to start when the
  // switch comes back on.
  if (!state.allowed && soundTrackContext == kTrackGame) {
    state.trackName = "";
    state.pendingMemory.reset();
    return;
  }
  CSoundBuffer* ring = Ring();
  if (ring && state.playing) {
    if (state.fading) {
      // Tested before the volume is lowered, so the pass that reaches zero still services the ring
      // and the stop comes one pass later.
      if (state.trackVolume <= 0) {
        StopTrackLocked();
        return;
      }
      state.fadeVolume -= state.fadeStep;
      state.trackVolume = i32(state.fadeVolume);
    }
    if (ring->sound) ServiceStream();
    return;
  }
  StartTrackLocked();
}

void ShutdownMusicStream() {
  DetachTrack();
  state.trackName = "";
  state.pendingMemory.reset();
  state.startPending = 0;
  state.fading = 0;
  state.playing = 0;
  state.closeOnStop = 0;
  state.trackVolume = 0;
  state.writePosition = -1;
  state.readOffset = 0;
}

void RegisterMusicStreamService() {
  if (!musicStream.IsServed()) musicStream.Install(&service);
}
