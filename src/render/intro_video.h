// The intro video: one video at a time shown full width in a letterbox, its sound track
// played as the music stream, the pictures kept in step with the clock (skipping pictures by
// their headers when late, waiting when early) and drawn as three overlapping strips of one
// 256 x 256 texture whose images fill themselves from the decoder when the texture system
// binds them. It draws its own frames. Main thread only; the caller pairs every start with a
// stop.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class CMpegVideoDecoder;
class CTexture;
class CVirtualFile;
struct CTextureImage;

// The sound track goes through the music stream of the sound library above; without it the
// video plays silent.
class IVideoSoundTrack {
 public:
  virtual ~IVideoSoundTrack() = default;
  // Reads the track whole into memory and plays it as a movie's track.
  virtual void PlaySoundTrack(const char* /*name*/) {}
  // Stops the track and lets its stream go.
  virtual void StopSoundTrack() {}
};
extern CServiceSlot<IVideoSoundTrack> videoSoundTrack;

// The clock the pictures follow; tests put a test clock in.
struct IntroVideoClock {
  u64 (*readCounter)() = nullptr;   // the time-stamp counter
  u32 (*ticksPerMs)() = nullptr;    // its rate, measured once
  void (*yield)() = nullptr;        // one wait while early
};
extern IntroVideoClock introVideoClock;
IntroVideoClock DefaultIntroVideoClock();

// The strips address 632 columns and 256 rows; larger pictures end the video.
inline constexpr u32 kIntroMaxWidth = 640;
inline constexpr u32 kIntroMaxHeight = 256;
inline constexpr u32 kIntroStripCount = 3;

// The stream is owned by the decoder once attached.
extern CVirtualFile* IntroVideoStream;
extern CMpegVideoDecoder* IntroVideoDecoder;
// Made at each start (the previous one released), kept until the next start or the end of
// the intro.
extern CTexture* IntroVideoTexture;
extern u64 IntroVideoStart;
// Pictures consumed (decoded or skipped) since the start.
extern u64 IntroVideoFrames;

// 1 when a decoder exists afterwards. The sound track starts even when the video is missing.
i32 StartIntroVideo(const char* videoName, const char* soundName);
// 0 when the video ended (or has no frame rate, or too large a picture), else 1.
i32 RenderIntroVideoFrame();
// Always 1.
i32 StopIntroVideo();
// The texture system's fill for a strip image: rows 0, 1 and 2.. from the strip's first
// column; unknown strips and formats fill nothing.
void FillVideoStripImage(CTextureImage* image, u32 formatCode, void* pixels, i32 pitch);
// At the end of the intro.
void ReleaseIntroVideoTexture();
