// The video control: opening and sizing the tile texture, the sound on the music stream, the
// pacing of pictures with its catch-up, the end and the loop, and the tiles' fill.
#include "ui/video.h"

#include <atomic>

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/trace_log.h"
#include "core/virtual_file.h"
#include "platform/clock.h"
#include "render/texture_cache.h"
#include "ui/interface_sounds.h"

namespace {

constexpr u32 kVideoFormat = kResourceVideo + 1;       // "%s.kvq"
constexpr u32 kVideoSoundFormat = kResourceVideo + 3;  // "%s.ksq"
constexpr u32 kEmptyVideoPart = 0xFFBF;  // the whole width, the top 191/255 of the first tile
constexpr u32 kReadMode = 1;

// At least 1, because PicturesDue divides by it and a clock slower than 1000 ticks a second would
// give 0.
u64 TicksPerMs() {
  const u64 perMs = VideoClock.ticksPerSecond / 1000;
  return perMs != 0 ? perMs : 1;
}

u64 Now() { return VideoClock.now != nullptr ? VideoClock.now() : 0; }

// Counts over all videos, changed only in SetPlaying. The second covers those that were not
// looping when they began to play.
std::atomic<u32> playingVideos{0};
std::atomic<u32> endingVideos{0};

// The pictures a 16.16 rate has made due since start; 128 bits, so that no length of video
// overflows a nanosecond clock.
u64 PicturesDue(u64 start, u32 rate) {
  const u64 elapsed = Now() - start;
  // At 25 pictures a second the rate is 25 * 65536 = 1638400. Two seconds of a clock with 1000000
  // ticks a millisecond give 2000000000 * 1638400 / 1000000 / 1000 = 3276800, and the shift leaves
  // 50 pictures.
  return u64((static_cast<unsigned __int128>(elapsed) * rate / TicksPerMs() / 1000) >> 16);
}

// Tiles needed to cover a side, rounded up: for a tile side of 256, a width of 320 gives (320 +
// 255) / 256 = 2. A side of 0 still gets one tile.
i32 Ceil256(u32 side) {
  const i32 count = i32((side + kVideoTileSide - 1) / kVideoTileSide);
  return count > 0 ? count : 1;
}

}  // namespace

CVideoClock DefaultVideoClock() { return {platform::ReadPerformanceCounter, platform::GetPerformanceFrequency()}; }
CVideoClock VideoClock = DefaultVideoClock();

// The tiles and the decoder are members, but the texture is counted and may outlive the control,
// so its images must lose their pointers to the tiles before those go. SetPlaying(false) takes the
// video out of the global counts if it was still in them.
CVideo::~CVideo() {
  SetPlaying(false);
  DetachTiles();
  decoder.Close();
  FadeOwnSound();
}

i32 CVideo::Create(const CWideString* name, const char* sound, u32 itemStyle, u32 exStyle, const UIRect& r,
                   CDialog* newParent, i32 id) {
  if (exStyle == 0) exStyle = kEmptyVideoPart;
  const CWideString none;
  // The base is created with an empty name, as the image comes from the tile texture and not from
  // a file. The two layout styles are masked out before the base sees them.
  if (!CTexImage::Create(&none, itemStyle & ~(kTexSixteenths | kTexFixedLayout), exStyle, r, newParent, id)) return 0;
  CRefPtr<CTexture> first;
  first.Attach(MakeTileTexture(1));
  SetImage(first.Get(), nullptr, nullptr);
  // Set before Start, because SetPlaying reads this flag to decide whether the video counts as one
  // that will end.
  if (itemStyle & kVideoLoopStyle) controlState |= kVideoLoops;
  // No name is a valid state: the control keeps its single tile and a screen can call OpenFile and
  // Start later. A name that cannot be opened makes Create fail instead.
  if (name == nullptr || name->Length() == 0) return 1;
  char narrow[kMaxVideoNameLength + 1] = {};
  WideToNarrow(name->Text(), narrow, sizeof narrow);
  if (!OpenFile(narrow, sound)) return 0;
  return Start();
}

i32 CVideo::CreateNarrow(const char* name, const char* sound, u32 itemStyle, u32 exStyle, const UIRect& r,
                         CDialog* newParent, i32 id) {
  const CWideString wide = CNarrowString(name != nullptr ? name : "").ToWide();
  return Create(&wide, sound, itemStyle, exStyle, r, newParent, id);
}

i32 CVideo::OpenFile(const char* name, const char* sound) {
  // Copied before the members are assigned, since the arguments may point into videoName or
  // soundFile themselves.
  const CNarrowString givenName(name != nullptr ? name : "");
  const CNarrowString givenSound(sound != nullptr ? sound : "");
  decoder.Close();
  // Stored even if opening fails below; Render then sees a named video without a rate and treats
  // it as ended.
  videoName = givenName;
  soundFile = CNarrowString();
  // Template texts and screens name videos: one that would leave the data plays nothing.
  if (givenSound.Length() > 0) {
    if (IsConfinedName(givenSound.Text())) soundFile = givenSound;
  } else if (givenName.Length() > 0 && IsConfinedName(givenName.Text())) {
    MakeResourcePath(soundFile, kVideoSoundFormat, nullptr, givenName.Text());
  }
  if (givenName.Length() == 0 || !IsConfinedName(givenName.Text())) return 0;
  CNarrowString path;
  MakeResourcePath(path, kVideoFormat, nullptr, givenName.Text());
  auto* stream = new CVirtualFile;
  if (!stream->Open(path.Text(), kReadMode) || !stream->IsReadable() || !stream->IsGood()) {
    // Until decoder.Open is called the stream belongs to this function. After that the failure
    // paths only close the decoder and must not delete it.
    delete stream;
    WriteTraceLog("Video %s: cannot be opened\n", path.Text());
    return 0;
  }
  if (!decoder.Open(stream)) {
    // Read before Close, so that the trace reports the result of this attempt.
    const bool shortHeader = decoder.LastOpenResult() == VideoOpenResult::kShortHeader;
    decoder.Close();
    WriteTraceLog("Video %s: %s\n", path.Text(), shortHeader ? "no header" : "refused picture size");
    return 0;
  }
  // The rate is a divisor in NextPicture, and 0 there means that the video has ended.
  if (decoder.pictureRate == 0) {
    decoder.Close();
    WriteTraceLog("Video %s: no picture rate\n", path.Text());
    return 0;
  }
  const i32 columns = Ceil256(decoder.width), rows = Ceil256(decoder.height);
  CRefPtr<CTexture> texture;
  // This rebuilds tiles and stores their addresses in the images, so the loop below may only
  // change the entries in place; resizing the vector would leave the images with stale pointers.
  texture.Attach(MakeTileTexture(columns * rows));
  const u32 lastWidth = decoder.width % kVideoTileSide, lastHeight = decoder.height % kVideoTileSide;
  for (i32 row = 0; row < rows; ++row) {
    for (i32 column = 0; column < columns; ++column) {
      CVideoTile& tile = tiles[std::size_t(row * columns + column)];
      tile.multiple = columns * rows > 1 ? 1 : 0;
      tile.column = column, tile.row = row;
      // The last column and row take the remainder. With a tile side of 256, a width of 320 leaves
      // 64 for the second column; a width of 512 leaves 0, which means a full tile.
      tile.width = column == columns - 1 && lastWidth != 0 ? i32(lastWidth) : i32(kVideoTileSide);
      tile.height = row == rows - 1 && lastHeight != 0 ? i32(lastHeight) : i32(kVideoTileSide);
    }
  }
  // The share of the tile grid that the picture covers, horizontally and then vertically. For 320
  // by 240 on tiles of 256 it is 320 / 512 = 0.625 and 240 / 256 = 0.9375.
  const float part[4] = {0.0f, float(decoder.width) / float(u32(columns) * kVideoTileSide), 0.0f,
                         float(decoder.height) / float(u32(rows) * kVideoTileSide)};
  const i32 grid[3] = {columns, rows, 1};
  SetImage(texture.Get(), part, grid);
  return 1;
}

i32 CVideo::Start() {
  if (!keepsMusic && soundFile.Length() > 0 && FileSystem().Lookup(soundFile.Text()) != nullptr) {
    // A repeating sound is begun once and runs on through the loops; a sound that does not repeat
    // is begun again on every start.
    if (!(soundRepeat && !firstStart)) {
      interfaceSounds->ReleaseMusicStreamOnStop();
      interfaceSounds->StopMusicStream();
      interfaceSounds->SetMusicRepeat(soundRepeat);
      interfaceSounds->PlayMusicStream(soundFile.Text());
      soundStarted = 1;
    }
  } else if (!keepsMusic && fadeMusic) {
    interfaceSounds->SetMusicRepeat(0);
    interfaceSounds->FadeOutMusic();
  }
  // Provisional: NextPicture sets it again when the first picture has been decoded.
  startTime = Now();
  picturesShown = 0;
  firstStart = 0;
  SetPlaying(true);
  return 1;
}

void CVideo::SetPlaying(bool on) {
  // Repeated calls change nothing, which keeps the counts balanced when both OnEnded and the
  // destructor stop the video.
  if (on == (playing != 0)) return;
  playing = on ? 1 : 0;
  if (on) {
    playingVideos.fetch_add(1);
    // Remembers whether this video was added to endingVideos, so the stop takes back exactly that,
    // even if the loop flag has changed meanwhile.
    countedEnding = (controlState & kVideoLoops) == 0 ? 1 : 0;
    if (countedEnding) endingVideos.fetch_add(1);
  } else {
    playingVideos.fetch_sub(1);
    if (countedEnding) endingVideos.fetch_sub(1);
    countedEnding = 0;
  }
}

u32 PlayingVideoCount() { return playingVideos.load(); }
u32 EndingVideoCount() { return endingVideos.load(); }

// Drawing also drives playback: a frame decodes a picture only when the clock has reached the
// number already shown, and otherwise draws the last one again. A hidden video returns first, so
// it neither decodes nor notices its end.
void CVideo::Render(u32 renderFlags) {
  if (controlState & kControlHidden) return;
  if (videoName.Length() == 0) {
    // Made without a video: the screen opens one later.
    CTexImage::Render(renderFlags);
    return;
  }
  // A video that failed to open has no rate and counts as ended.
  const u32 rate = decoder.pictureRate;
  const u64 due = rate != 0 ? PicturesDue(startTime, rate) : 0;
  if (rate == 0 || due >= picturesShown) {
    if (!NextPicture(due)) OnEnded();
  }
  CTexImage::Render(renderFlags);
}

// Decodes one picture and, when playback lags behind due, passes over up to three more. False
// means that there is no rate or no further picture, which Render takes as the end.
bool CVideo::NextPicture(u64 due) {
  if (decoder.pictureRate == 0 || !decoder.DecodePicture()) return false;
  ++picturesShown;
  if (picturesShown == 1) {
    // One picture period before now, so that the time spent opening does not count.
    startTime = Now() - u64(1000ull * 65536ull * TicksPerMs() / decoder.pictureRate);
  }
  u32 skip = 0;
  // Measured after the count was raised. With 10 shown, a due of 11 skips nothing, 12 skips one,
  // 14 skips two and 17 skips three, so a long delay is made up over several frames rather than in
  // one jump.
  if (due > u64(picturesShown) + 6) {
    skip = 3;
  } else if (due > u64(picturesShown) + 3) {
    skip = 2;
  } else if (due > u64(picturesShown) + 1) {
    skip = 1;
  }
  for (u32 i = 0; i < skip; ++i) decoder.ReadPictureHeader();
  // Skipped pictures count as shown; otherwise the same lag would be measured again on the next
  // frame.
  picturesShown += skip;
  return true;
}

void CVideo::OnEnded() {
  const bool loops = (controlState & kVideoLoops) != 0;
  // Only a repeating sound under a looping video plays on, matching Start, which does not begin it
  // again.
  if (!(soundRepeat && loops)) FadeOwnSound();
  if (!loops) {
    SetPlaying(false);
    SendToTopLevel(kMessageVideoEnded, u32(controlId), 0);
    return;
  }
  const CNarrowString name = videoName, sound = soundFile;
  if (!OpenFile(name.Text(), sound.Text())) {
    SendToTopLevel(kMessageVideoEnded, u32(controlId), 0);
    return;
  }
  Start();
  // Decodes the first picture of the new round at once, so the frame being rendered has one to
  // show. A due of 0 rules out skipping.
  if (!NextPicture(0)) SendToTopLevel(kMessageVideoEnded, u32(controlId), 0);
}

void CVideo::FadeOwnSound() {
  // Music that this video did not start is left alone.
  if (!soundStarted) return;
  if (soundRepeat) interfaceSounds->SetMusicRepeat(0);
  interfaceSounds->FadeOutMusic();
  // Faded once: later frames past the end, and the destructor, leave the music alone.
  soundStarted = 0;
}

// Clears the images' pointers to the tiles. FillVideoTile does nothing for an image without one,
// so a texture still held elsewhere can be filled again without reaching freed tiles.
void CVideo::DetachTiles() {
  CTexture* texture = GetTexture();
  if (texture == nullptr) return;
  for (i32 i = 0; i < texture->images.GetSize(); ++i) {
    if (texture->images[i] != nullptr) texture->images[i]->userObject = nullptr;
  }
}

CTexture* CVideo::MakeTileTexture(i32 count) {
  // The control's current texture still points into tiles, and assign may move or destroy the
  // entries, so it is detached first.
  DetachTiles();
  tiles.assign(std::size_t(count), CVideoTile{});
  CTexture* texture = CTexture::Create(kVideoTileSide, kVideoTileSide, count, 0, nullptr, 2);
  for (i32 i = 0; i < count; ++i) {
    CTextureImage* image = texture->images[i];
    tiles[std::size_t(i)].decoder = &decoder;
    image->userObject = &tiles[std::size_t(i)];
    image->fill = FillVideoTile;
    image->flags |= kImageFilledByCallback;
  }
  return texture;
}

// Converts one tile's part of the decoded picture into the image's pixels. A detached image or a
// format code outside 1 to 5 leaves the pixels untouched.
void FillVideoTile(CTextureImage* image, u32 formatCode, void* pixels, i32 pitch) {
  const auto* tile = static_cast<const CVideoTile*>(image->userObject);
  if (tile == nullptr || tile->decoder == nullptr || formatCode < 1 || formatCode > 5) return;
  const CMpegVideoDecoder& decoder = *tile->decoder;
  const i32 bytes = formatCode == 1 || formatCode == 5 ? 4 : 2;
  u8* rows = static_cast<u8*>(pixels);
  // The pitch is in bytes, and one of 0 or less means closely packed rows. The decoder takes its
  // row length in pixels, hence the division by bytes in the calls.
  const i32 stride = pitch > 0 ? pitch : i32(kVideoTileSide) * bytes;
  if (!tile->multiple) {
    decoder.ConvertYuvToRgb(formatCode, rows, 0, 0, tile->width, tile->height, stride / bytes);
    return;
  }
  const i32 x0 = i32(kVideoTileStep) * tile->column, y0 = i32(kVideoTileStep) * tile->row;
  // Tiles under two rows high have no room for the gutter and would make the height of the last
  // call below negative.
  if (formatCode == 3 || tile->height < 2) {
    decoder.ConvertYuvToRgb(formatCode, rows, x0, y0, tile->width, tile->height, stride / bytes);
    return;
  }
  // A two-row top gutter: the first source row twice, then the rows from the origin on.
  decoder.ConvertYuvToRgb(formatCode, rows, x0, y0, tile->width, 1, stride / bytes);
  decoder.ConvertYuvToRgb(formatCode, rows + stride, x0, y0, tile->width, 1, stride / bytes);
  // Two rows fewer, so the tile keeps its height: in one 10 rows high, rows 0 and 1 both show
  // source row y0, and rows 2 to 9 show y0 to y0 + 7.
  decoder.ConvertYuvToRgb(formatCode, rows + 2 * stride, x0, y0, tile->width, tile->height - 2, stride / bytes);
}
