// Videos in a dialog over ".kvq" files of our encoder in the game's files, paced by a test
// clock: the tile texture and its visible part, the catch-up of late pictures, the music a video
// fades or plays and keeps across loops, the end told to the dialog on every frame, what a
// damaged, rate-less or escaping video does, the tiles' fill with its gutter rows, and the
// factory's "Video" item.
#include "ui/video.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_system.h"
#include "render/texture_cache.h"
#include "support/dialog_template_bytes.h"
#include "support/interface_fonts.h"
#include "support/scoped_service.h"
#include "support/temp_folder.h"
#include "support/video_fixtures.h"
#include "support/wd_archive_writer.h"
#include "ui/dialog.h"
#include "ui/interface_sounds.h"
#include "ui/ui_manager.h"
#include "ui_fixture.h"

namespace video_tests {

constexpr u32 kShown = 0x10000000;
constexpr u32 kPixels = 0x80000000;
constexpr UIRect kVideoRect{0, 0, 320, 240};
// The id the control sends with kMessageVideoEnded; the tests compare the recorded ids with it.
constexpr i32 kVideoId = 7;
// A microsecond a tick; ten pictures a second: one picture every 100,000 ticks.
constexpr u32 kRate = 10u << 16;
// Has to follow kRate and the tick rate that SetUp gives VideoClock: 1,000,000 ticks over 10
// pictures is 100,000. A step of another size would shift which pictures are due in the tests
// below.
constexpr u64 kPeriod = 100000;
// Well above one period, because a test sets the clock to kStartTime - kPeriod plus some periods
// and the unsigned value must not wrap.
constexpr u64 kStartTime = 5'000'000;

// Time stands still until a test moves this, so the time a decode takes on the host changes no
// result.
u64 testNow = 0;
u64 TestNow() { return testNow; }

// Shared by the tests through the free function below. SetUp clears it, and so does the test that
// waits for the ends of several videos in turn.
std::vector<u32> endedIds;
i32 RecordingProc(CDialog*, u32 message, u32 wParam, u32) {
  if (message == kMessageVideoEnded) endedIds.push_back(wParam);
  return 1;
}

// What the video asked of the music stream, in order.
class CRecordedMusic final : public IInterfaceSounds {
 public:
  // Each call is kept as text with its argument, so a test can compare a whole sequence at once,
  // order included.
  u32 PlayMusicStream(const char* name) override {
    calls.push_back(std::string("play ") + name);
    return 1;
  }
  void SetMusicRepeat(u32 repeat) override { calls.push_back("repeat " + std::to_string(repeat)); }
  void FadeOutMusic() override { calls.push_back("fade"); }
  void StopMusicStream() override { calls.push_back("stop"); }
  void ReleaseMusicStreamOnStop() override { calls.push_back("release"); }
  // Matches the whole text: a start is found by "play " with the full file name, while "play"
  // alone finds none.
  i32 Count(const std::string& call) const {
    i32 n = 0;
    for (const std::string& c : calls) n += c == call ? 1 : 0;
    return n;
  }
  std::vector<std::string> calls;
};

// The rate is 16.16 fixed point, so 10u << 16 is ten a second, and 0 makes the file without a
// rate. Only the picture file is returned: a test that wants sound installs a ".ksq" entry itself.
std::vector<u8> Kvq(u32 width, u32 height, u32 pictures, u32 rate = kRate) {
  VideoEncoderSettings settings;
  settings.width = width;
  settings.height = height;
  settings.pictureRate = rate;
  return testing_support::EncodeMovingScene(settings, pictures).kvq;
}

class VideoTest : public testing::Test {
 protected:
  void SetUp() override {
    ui.Skin(0, {0});
    // The test clock goes in before a video exists, so that start times are read from testNow. A
    // failed ASSERT in SetUp keeps the test body from running with a null dialog.
    VideoClock = {TestNow, 1'000'000};
    testNow = kStartTime;
    endedIds.clear();
    dialog = ui_fixture::RunScreenDialog(kShown, &RecordingProc);
    ASSERT_NE(dialog, nullptr);
  }
  // Fixture members are destroyed only after TearDown, so the interface shuts down while the music
  // recorder and the temporary folder still exist. The default clock returns last, once the
  // interface is gone.
  void TearDown() override {
    CUIManager::Shutdown();
    ResetVirtualFileSystem();
    VideoClock = DefaultVideoClock();
  }
  // The files as entries of an archive in the game's files.
  void Install(const std::vector<std::pair<std::string, std::vector<u8>>>& files) {
    // A call replaces the whole set: files of an earlier call are gone. The file system is reset
    // before the archive of the same name is written again, and the path is added after the write
    // so that "*.wd" has a file to find.
    fixture::WdArchiveWriter archive;
    for (const auto& [name, bytes] : files) archive.Raw(name.c_str(), std::string(bytes.begin(), bytes.end()));
    ResetVirtualFileSystem();
    fixture::WriteHostFile(folder.HostOf("Video.wd"), archive.Build(), fixture::FileTimeFromUnix(1600000000));
    FileSystem().AddPath(folder.Game().c_str(), "*.wd");
  }
  CVideo* Video(const char* name, u32 style = 0, u32 exStyle = 0, i32* result = nullptr) {
    // With a name the control opens and starts its video while it is created. With null it comes
    // up without one, which lets a test set the fade or repeat option before it calls OpenFile and
    // Start itself.
    CVideo* video = new CVideo;
    const i32 created = video->CreateNarrow(name, nullptr, style | kShown | kPixels, exStyle, kVideoRect, dialog,
                                            kVideoId);
    if (result != nullptr) *result = created;
    return video;
  }
  // Frames at the same moment until the video reports its end, at most limit.
  static i32 FramesToEnd(CVideo* video, i32 limit) {
    // Each round moves the clock by one period before it draws, so the next picture is due on each
    // frame. The answer counts from 1, and -1 means that limit frames brought no end.
    const size_t before = endedIds.size();
    for (i32 frame = 1; frame <= limit; ++frame) {
      testNow += kPeriod;
      video->Render(0);
      if (endedIds.size() != before) return frame;
    }
    return -1;
  }

  testing_support::ScopedFixedGlyphs glyphs;
  ui_fixture::ScopedInterface ui;
  fixture::TempFolder folder;
  CRecordedMusic music;
  // Declared after music, which it hands out as the sound service. Members go in reverse order, so
  // this one is destroyed before the recorder it refers to.
  testing_support::ScopedService<IInterfaceSounds> sounds{interfaceSounds, music};
  CDialog* dialog = nullptr;
};

TEST_F(VideoTest, APictureGetsTilesOfTwoFiftySixAndAVisiblePartOfItsOwnSize) {
  // Tile counts round up to steps of 256, and the visible part is the picture's size over the
  // tiled size. A width of 320 needs 2 columns, shows 320 / 512 = 0.625 of them and leaves 320 -
  // 256 = 64 for the last; a height of 480 needs 2 rows and leaves 224.
  struct Case {
    u32 width, height;
    i32 columns, rows;
    float right, bottom;
    i32 lastWidth, lastHeight;
  };
  const Case cases[] = {{320, 240, 2, 1, 320.0f / 512.0f, 240.0f / 256.0f, 64, 240},
                        {256, 256, 1, 1, 1.0f, 1.0f, 256, 256},
                        {640, 480, 3, 2, 640.0f / 768.0f, 480.0f / 512.0f, 128, 224}};
  for (const Case& c : cases) {
    Install({{"Video\\Clip.kvq", Kvq(c.width, c.height, 2)}});
    CVideo* video = Video("Clip");
    ASSERT_TRUE(video->IsOpen());
    CTexture* texture = video->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->images.GetSize(), c.columns * c.rows) << c.width;
    EXPECT_EQ(video->grid[0], c.columns);
    EXPECT_EQ(video->grid[1], c.rows);
    EXPECT_EQ(video->grid[2], 1);
    // The four values are in the order left, right, top, bottom.
    EXPECT_FLOAT_EQ(video->visiblePart[0], 0.0f);
    EXPECT_FLOAT_EQ(video->visiblePart[1], c.right) << c.width;
    EXPECT_FLOAT_EQ(video->visiblePart[2], 0.0f);
    EXPECT_FLOAT_EQ(video->visiblePart[3], c.bottom) << c.height;
    // The cast is unchecked and relies on the image carrying its CVideoTile as userObject. The
    // last image is the bottom right tile, where a picture that is no multiple of 256 leaves a
    // remainder.
    const auto* last = static_cast<const CVideoTile*>(texture->images[texture->images.GetSize() - 1]->userObject);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->width, c.lastWidth);
    EXPECT_EQ(last->height, c.lastHeight);
    EXPECT_EQ(last->column, c.columns - 1);
    EXPECT_EQ(last->row, c.rows - 1);
    video->Close();
  }
}

TEST_F(VideoTest, AnExtendedStyleOfZeroShowsTheTopOfTheFirstTile) {
  CVideo* video = Video(nullptr);
  ASSERT_TRUE(video->IsOpen()) << "made without a video";
  ASSERT_NE(video->GetTexture(), nullptr);
  EXPECT_EQ(video->GetTexture()->images.GetSize(), 1);
  EXPECT_FLOAT_EQ(video->visiblePart[0], 0.0f);
  EXPECT_FLOAT_EQ(video->visiblePart[1], 1.0f);
  EXPECT_FLOAT_EQ(video->visiblePart[2], 0.0f);
  // With no picture to measure, the extended style picks the part: 0 gives the full width and the
  // top 191 / 255, about 0.749, of the height.
  EXPECT_FLOAT_EQ(video->visiblePart[3], 191.0f / 255.0f);
  video->Render(0);
  EXPECT_TRUE(endedIds.empty()) << "a control without a video has nothing to end";
}

// After the first picture the clock stands one period back; a frame decodes one picture and
// passes over at most three more.
TEST_F(VideoTest, ALateFrameDecodesOnePictureAndSkipsUpToThree) {
  // The count includes the first picture. With 10 due it is 1 shown + 1 decoded + 3 skipped = 5;
  // with 5 due only one is skipped, giving 3; with 2 or 3 due none is. The skip grows with the
  // delay but does not make up all of it.
  struct Case {
    u64 due;
    u32 shownAfter;
  };
  const Case cases[] = {{10, 5}, {8, 4}, {5, 3}, {3, 2}, {2, 2}};
  for (const Case& c : cases) {
    Install({{"Video\\Clip.kvq", Kvq(64, 64, 20)}});
    // The round before left the clock late, and the new video must start from the same moment as
    // the first one.
    testNow = kStartTime;
    CVideo* video = Video("Clip");
    ASSERT_TRUE(video->IsOpen());
    video->Render(0);
    ASSERT_EQ(video->GetPicturesShown(), 1u);
    // For 10 due this is 5,000,000 - 100,000 + 1,000,000 = 5,900,000, which is nine periods after
    // the start.
    testNow = kStartTime - kPeriod + c.due * kPeriod;
    video->Render(0);
    EXPECT_EQ(video->GetPicturesShown(), c.shownAfter) << c.due << " due";
    video->Close();
  }
}

TEST_F(VideoTest, AnEarlyFrameKeepsThePictureItShows) {
  Install({{"Video\\Clip.kvq", Kvq(64, 64, 20)}});
  CVideo* video = Video("Clip");
  video->Render(0);
  video->Render(0);
  // Half a period after the start is too early for the third picture, which waits for a full one.
  testNow += kPeriod / 2;
  video->Render(0);
  EXPECT_EQ(video->GetPicturesShown(), 2u) << "the second picture is due at once, the third not yet";
  // Now one and a half periods after the start: the third picture is due and the fourth is not.
  testNow += kPeriod;
  video->Render(0);
  EXPECT_EQ(video->GetPicturesShown(), 3u);
}

TEST_F(VideoTest, AVideoWithoutSoundFadesTheMusicOnlyWhenAsked) {
  Install({{"Video\\Clip.kvq", Kvq(64, 64, 4)}});
  for (const u32 fade : {1u, 0u}) {
    music.calls.clear();
    CVideo* video = Video(nullptr);
    // Set between creation and OpenFile, which is why the control is made without a name here.
    video->SetFadeMusic(fade);
    ASSERT_EQ(video->OpenFile("Clip", nullptr), 1);
    // The sound's name is made from the video's whether or not such a file exists. None is
    // installed here, so Start has no sound to play and only the fade option decides about the
    // running music.
    EXPECT_EQ(video->GetSoundFile(), CNarrowString("Video\\Clip.ksq"));
    video->Start();
    EXPECT_EQ(video->SoundStarted(), 0u);
    if (fade) {
      EXPECT_EQ(music.calls, (std::vector<std::string>{"repeat 0", "fade"}));
    } else {
      EXPECT_TRUE(music.calls.empty()) << "the music goes on";
    }
    video->Close();
  }
}

TEST_F(VideoTest, ALoopingVideoKeepsARepeatingSoundAndRestartsAnother) {
  for (const u32 repeat : {1u, 0u}) {
    // The 64 zero bytes are enough for a sound, since the recorder takes only its name. The
    // archive is built again for each round.
    Install({{"Video\\Clip.kvq", Kvq(64, 64, 3)}, {"Video\\Clip.ksq", std::vector<u8>(64, 0)}});
    music.calls.clear();
    CVideo* video = Video(nullptr, kVideoLoopStyle);
    video->SetSoundRepeat(repeat);
    ASSERT_EQ(video->OpenFile("Clip", nullptr), 1);
    video->Start();
    // The order matters: the stream that was playing is released and stopped before the repeat
    // setting and the name of the new one arrive.
    EXPECT_EQ(music.calls,
              (std::vector<std::string>{"release", "stop", "repeat " + std::to_string(repeat), "play Video\\Clip.ksq"}));
    // Drops the calls of the start, so that what follows counts only those made by looping.
    music.calls.clear();
    // Twelve frames over a file of three pictures pass its end more than once, which the lower
    // bound of two fades below depends on.
    for (i32 frame = 0; frame < 12; ++frame) {
      testNow += kPeriod;
      video->Render(0);
    }
    EXPECT_TRUE(endedIds.empty()) << "a loop never ends";
    EXPECT_GE(video->GetPicturesShown(), 1u);
    if (repeat) {
      EXPECT_TRUE(music.calls.empty()) << "the sound runs on across the loops";
      EXPECT_EQ(video->SoundStarted(), 1u);
    } else {
      EXPECT_GE(music.Count("fade"), 2);
      EXPECT_EQ(music.Count("fade"), music.Count("play Video\\Clip.ksq")) << "each loop fades and starts again";
    }
    video->Close();
  }
}

TEST_F(VideoTest, TheEndIsToldToTheDialogOnEveryFrameAfterIt) {
  Install({{"Video\\Clip.kvq", Kvq(64, 64, 3)}, {"Video\\Clip.ksq", std::vector<u8>(64, 0)}});
  CVideo* video = Video("Clip");
  // Created with a name, the video has already started its sound without a call to Start.
  ASSERT_EQ(video->SoundStarted(), 1u);
  const i32 frames = FramesToEnd(video, 20);
  EXPECT_EQ(frames, 4) << "three pictures, then the end";
  EXPECT_EQ(video->SoundStarted(), 0u) << "its sound faded";
  for (i32 frame = 0; frame < 3; ++frame) {
    testNow += kPeriod;
    video->Render(0);
  }
  // One report from FramesToEnd and three from the loop. The round brackets make four copies of
  // the id; braces would make a list of two numbers.
  EXPECT_EQ(endedIds, (std::vector<u32>(4, u32(kVideoId))));
  EXPECT_EQ(music.Count("fade"), 1) << "the sound is faded once";
  video->Close();
  EXPECT_EQ(music.Count("fade"), 1) << "nor again when the control goes";
}

// A video plays from its start to its end, and no longer once its control goes: until then the
// frames that draw it must be drawn, wherever their picture goes. A loop never ends: a frame
// nobody sees need not be drawn for it.
TEST_F(VideoTest, AVideoCountsAsPlayingFromItsStartToItsEndOrItsControlsEnd) {
  Install({{"Video\\Clip.kvq", Kvq(64, 64, 3)}});
  // The counts cover more than this test's controls, so they are compared with their values from
  // before.
  const u32 before = PlayingVideoCount();
  const u32 endingBefore = EndingVideoCount();
  CVideo* ending = Video("Clip");
  CVideo* closed = Video("Clip");
  CVideo* loop = Video("Clip", kVideoLoopStyle);
  EXPECT_EQ(PlayingVideoCount(), before + 3);
  EXPECT_EQ(EndingVideoCount(), endingBefore + 2) << "the loop is not awaited";
  // Only this video is drawn. The clock moves for the other two as well, but time alone does not
  // end them, so both still count.
  ASSERT_EQ(FramesToEnd(ending, 20), 4);
  EXPECT_EQ(PlayingVideoCount(), before + 2) << "the video that ended";
  EXPECT_EQ(EndingVideoCount(), endingBefore + 1);
  closed->Close();
  loop->Close();
  EXPECT_EQ(PlayingVideoCount(), before) << "the controls that went";
  EXPECT_EQ(EndingVideoCount(), endingBefore);
}

// A video that cannot play answers 0 where it opens and, in the dialog, counts as ended.
TEST_F(VideoTest, AVideoThatCannotPlayIsRefusedAndEndsAtOnce) {
  std::vector<u8> noRate = Kvq(64, 64, 3, 0);
  std::vector<u8> damaged = Kvq(64, 64, 3);
  // The header stays whole, so the file opens and fails only when its pictures are decoded. The
  // bytes come from a formula, which keeps the damage the same on each run.
  for (size_t i = kKvqHeaderSize; i < damaged.size(); ++i) damaged[i] = u8(i * 37 + 11);
  Install({{"Video\\NoRate.kvq", noRate},
           {"Video\\Short.kvq", std::vector<u8>(noRate.begin(), noRate.begin() + 12)},
           {"Video\\Damaged.kvq", damaged},
           {"Clip.kvq", Kvq(64, 64, 3)}});
  struct Case {
    const char* name;
    i32 created;
  };
  // "..\\Clip" would lead to the installed "Clip.kvq" outside the Video folder, so its refusal
  // comes from the path and not from a missing file. "Damaged" is the one that creation accepts.
  const Case cases[] = {{"NoRate", 0}, {"Short", 0}, {"Missing", 0}, {"..\\Clip", 0}, {"Damaged", 1}};
  for (const Case& c : cases) {
    endedIds.clear();
    // Neither of the expected answers, so a result that was not written shows up.
    i32 result = -1;
    CVideo* video = Video(c.name, 0, 0, &result);
    EXPECT_EQ(result, c.created) << c.name;
    ASSERT_TRUE(video->IsOpen()) << c.name << ": the control stays, with its empty picture";
    // The frame of the end is left open, since damaged data may fail early or late; at least 1
    // rules out the -1 of a video that never ends.
    EXPECT_GE(FramesToEnd(video, 40), 1) << c.name << ": the dialog is told";
    video->Close();
  }
}

// A tile of a picture of several converts its part of the newest picture, its first two rows
// both from the first source row; a single tile converts from the origin.
TEST_F(VideoTest, TilesFillFromTheirPartOfThePictureWithTwoGutterRows) {
  Install({{"Video\\Clip.kvq", Kvq(320, 272, 2)}});
  CVideo* video = Video("Clip");
  video->Render(0);
  ASSERT_EQ(video->GetPicturesShown(), 1u);
  CTexture* texture = video->GetTexture();
  ASSERT_EQ(texture->images.GetSize(), 4);
  // The expected pixels come from the same decoder, so the test checks which part goes where and
  // not the colours themselves.
  const CMpegVideoDecoder& decoder = video->GetDecoder();
  constexpr i32 kSide = 256;
  // The pitch of the wider format sizes both buffers. Format 3 has two bytes a pixel and fills
  // only half, and comparing the whole buffers shows that the rest stays zero.
  constexpr i32 kPitch = kSide * 4;
  for (const u32 format : {1u, 3u}) {
    const i32 bytes = format == 1 ? 4 : 2;
    const i32 pitch = kSide * bytes;
    for (i32 index = 0; index < 4; ++index) {
      const auto* tile = static_cast<const CVideoTile*>(texture->images[index]->userObject);
      std::vector<u8> filled(size_t(kPitch) * kSide, 0), expected(size_t(kPitch) * kSide, 0);
      FillVideoTile(texture->images[index], format, filled.data(), pitch);
      // Tiles start 252 source pixels apart although they are 256 wide: column 1 begins at x0 =
      // 252.
      const i32 x0 = 252 * tile->column, y0 = 252 * tile->row;
      // Format 3 is one conversion of the whole tile. In format 1, rows 0 and 1 each repeat source
      // row y0, and row 2 starts from y0 again with two rows fewer, so the tile's height is not
      // exceeded.
      if (format == 3) {
        decoder.ConvertYuvToRgb(format, expected.data(), x0, y0, tile->width, tile->height, kSide);
      } else {
        decoder.ConvertYuvToRgb(format, expected.data(), x0, y0, tile->width, 1, kSide);
        decoder.ConvertYuvToRgb(format, expected.data() + pitch, x0, y0, tile->width, 1, kSide);
        decoder.ConvertYuvToRgb(format, expected.data() + 2 * pitch, x0, y0, tile->width, tile->height - 2, kSide);
      }
      EXPECT_EQ(filled, expected) << "format " << format << " tile " << index;
    }
  }
  // Far smaller than a tile and filled with a pattern, so that a write would show.
  std::vector<u8> none(16, 0xAB);
  FillVideoTile(texture->images[0], 0, none.data(), 8);
  EXPECT_EQ(none, std::vector<u8>(16, 0xAB)) << "an unknown format fills nothing";
}

TEST_F(VideoTest, TheFactoryMakesAVideoFromItsItemText) {
  Install({{"Video\\Clip.kvq", Kvq(320, 240, 3)}});
  testing_support::TemplateFields fields;
  fields.style = kShown;
  fields.cx = 300, fields.cy = 200;
  // The title carries the name of the video, without folder or extension, as Video() passes it.
  auto item = [](const char16_t* title, u32 id) {
    testing_support::TemplateItemFields f;
    f.className = u"video", f.title = title;
    f.style = kShown, f.id = id;
    f.cx = 160, f.cy = 120;
    return f;
  };
  fields.items = {item(u"Clip", 10), item(u"Missing", 11)};
  const std::vector<u8> bytes = testing_support::TemplateBytes(fields);
  CDialog* loaded = new CDialog;
  ASSERT_NE(loaded->LoadFromTemplate(bytes.data(), u32(bytes.size()), nullptr), 0u);
  const auto* video = dynamic_cast<CVideo*>(loaded->GetItem(10));
  ASSERT_NE(video, nullptr);
  // Two tiles follow from the file's width of 320, not from the item's own size of 160 by 120.
  EXPECT_EQ(video->GetTexture()->images.GetSize(), 2);
  EXPECT_EQ(video->GetDecoder().width, 320u);
  EXPECT_NE(dynamic_cast<CVideo*>(loaded->GetItem(11)), nullptr) << "kept, to tell its dialog it ended";
  loaded->Release();
}

}  // namespace video_tests
