// CVideo: a ".kvq" video of the "Video" folder played inside a dialog: a picture control whose
// texture tiles fill themselves from the decoder's newest picture when the renderer binds them,
// paced by the video clock, with the video's sound (".ksq", or a file given) on the music stream
// and message 0x13 (wParam the control id) to the top-level dialog when it has ended, on every
// frame after that. A looping video reopens itself; a damaged or missing video reports 0 and,
// when it was playing, the message.
//
// - A decoder that answers a picture rate of 0 is refused at OpenFile: the rate divides.
// - Names from templates and screens are confined to the data: one that leaves it opens nothing.
#pragma once

#include <vector>

#include "video/mpeg_video_decoder.h"
#include "core/strings.h"
#include "platform/types.h"
#include "ui/tex_image.h"

struct CTextureImage;

inline constexpr u32 kVideoLoopStyle = 0x10000;  // item style: the video loops
inline constexpr u32 kVideoLoops = 0x20000;      // its state bit
inline constexpr u32 kMessageVideoEnded = 0x13;
inline constexpr u32 kVideoTileSide = 256;
// The source advances this much per tile: two texels of each side are the neighbours' gutter.
inline constexpr u32 kVideoTileStep = 252;
inline constexpr i32 kMaxVideoNameLength = 259;

// The clock pictures follow: the performance counter, whose rate gives the ticks per
// millisecond; tests put a clock of their own in.
struct CVideoClock {
  u64 (*now)() = nullptr;
  u64 ticksPerSecond = 0;
};
extern CVideoClock VideoClock;
CVideoClock DefaultVideoClock();

// What a tile image's fill needs: the picture's source and where the tile stands in it.
struct CVideoTile {
  const CMpegVideoDecoder* decoder = nullptr;
  u32 multiple = 0;  // the picture has more than one tile
  i32 column = 0, row = 0;
  i32 width = i32(kVideoTileSide), height = i32(kVideoTileSide);
};

class CVideo : public CTexImage {
 public:
  CVideo() = default;
  ~CVideo() override;

  using CTexImage::Create;
  // A null or empty name makes the control with the empty first texture; a name is opened and
  // started, and 0 answers when it cannot be.
  i32 Create(const CWideString* name, const char* soundFile, u32 itemStyle, u32 exStyle, const UIRect& rect,
             CDialog* parent, i32 id);
  i32 CreateNarrow(const char* name, const char* soundFile, u32 itemStyle, u32 exStyle, const UIRect& rect,
                   CDialog* parent, i32 id);
  // "Video\NAME.kvq" attached to the decoder and the texture sized to its tiles; the sound the
  // file given, else "Video\NAME.ksq". 0 when the video cannot be opened or has no rate.
  i32 OpenFile(const char* name, const char* soundFile);
  // Starts the clock and the sound (or fades the music, when asked and there is no sound).
  i32 Start();
  void SetFadeMusic(u32 fade) { fadeMusic = fade; }
  void SetSoundRepeat(u32 repeat) { soundRepeat = repeat; }
  // A video that leaves the music alone: its own sound is not started, the music not faded.
  void SetKeepsMusic(u32 keeps) { keepsMusic = keeps; }

  void Render(u32 renderFlags) override;

  const CMpegVideoDecoder& GetDecoder() const { return decoder; }
  u32 GetPicturesShown() const { return picturesShown; }
  u32 SoundStarted() const { return soundStarted; }
  const CNarrowString& GetSoundFile() const { return soundFile; }

 private:
  // The next picture decoded and the catch-up skips; false at the end or on failure.
  bool NextPicture(u64 due);
  void OnEnded();
  // Counted from the start to the end (or the destruction): its pictures come as it is drawn.
  void SetPlaying(bool on);
  void FadeOwnSound();
  void DetachTiles();
  // A texture of count tiles (the tiles array sized to it), each filled by FillVideoTile.
  CTexture* MakeTileTexture(i32 count);

  CMpegVideoDecoder decoder;
  CNarrowString videoName;
  CNarrowString soundFile;
  u32 soundStarted = 0;
  u32 fadeMusic = 1;
  u32 soundRepeat = 0;
  u32 keepsMusic = 0;
  u32 firstStart = 1;
  u64 startTime = 0;
  u32 picturesShown = 0;
  u32 playing = 0;
  // Counted among the videos that end while it plays.
  u32 countedEnding = 0;
  std::vector<CVideoTile> tiles;
};

// Video controls started and not yet ended: each takes its next picture when it is drawn.
u32 PlayingVideoCount();
// Those of them that do not loop: their end is awaited (an intro, a briefing), so a frame that
// shows one is drawn even where nobody sees it; a loop nobody sees need not go on.
u32 EndingVideoCount();

// The texture system's fill of a tile image (its user object a CVideoTile): the decoder's newest
// picture converted by the format code; unknown codes and tiles without a decoder fill nothing.
void FillVideoTile(CTextureImage* image, u32 formatCode, void* pixels, i32 pitch);
