// The demo heard as a person plays it from the front end, in the game binary with its headless
// sound output writing its mix to a file: the intro's sound track, the menus' clicks, the duel's
// music, a tank's spoken answer and the cannon shots, each found in the mix where the trace says
// it started.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "app/installation_fixture.h"
#include "demo_data/demo_music.h"
#include "support/source_tree.h"

namespace front_end_sound {
namespace {

constexpr double kMixRate = 44100.0;
constexpr size_t kHalfSecond = 22050;

// The same road into the duel as the front-end play test takes: a new player, Skirmish, the
// computer player of the second row, Start; then Enter closes the briefing.
#define ORVANTA_INTO_THE_DUEL \
  "TraceSounds 1\nWaitFrames 5\n" \
  "ClickAt 248,454\nWaitFrames 3\nTypeText Anna\nWaitFrames 3\nPressKey 13\nWaitFrames 10\n" \
  "ClickAt 248,365\nWaitFrames 10\nClickAt 946,221\nWaitFrames 3\nClickAt 848,283\nWaitFrames 3\n" \
  "ClickAt 778,259\nWaitFrames 3\nClickAt 656,322\nWaitFrames 3\n" \
  "ClickAt 946,259\nWaitFrames 3\nClickAt 848,347\nWaitFrames 3\n" \
  "ClickAt 274,581\nWaitFrames 10\n" \
  "AfterInput PressKey 13\nWaitFrames 5\n"

// In the duel the logic runs 20 times as fast as the clock for 600 frames.
constexpr char kHeardScript[] = ORVANTA_INTO_THE_DUEL
    "AfterInput LogicClockScale 20\nWaitFrames 600\n"
    "AfterInput GameSummary\nAfterInput QuitAfterFrames 1\n";

// Neither side has units at the start. A North tank is put out of the fight's reach under the
// view's centre, and a click on it selects it: it answers. Unit sounds keep 60 sound updates
// apart, counted from the game's start, hence the wait; the tank comes just before the click, as
// it soon drives off on its own and a slower game runs more ticks in the frames waited. Then,
// with the view over the ground between them, two tanks of each side are put in range of the
// other's and fight on their own. They carry a cannon only, so that no machine gun's rattle
// stands between their shots; their shells strike the tanks they were fired at, so that a shell's
// hit sounds as well.
constexpr char kFightScript[] = ORVANTA_INTO_THE_DUEL
    "AfterInput EnableDebugCommands\nAfterInput SetCamera 34.5,21.5,20,0,40\nWaitFrames 70\n"
    "AfterInput CreateObjectFor 34, 21, 0, 0 TANK\nWaitFrames 3\nClickAt 512,355\nWaitFrames 3\n"
    "AfterInput SetCamera 37,28.5,30,0,40\nAfterInput CreateObjectsAt 36-37, 26-26, 0 ENEMYTANK\n"
    "AfterInput CreateObjectFor 36, 31, 1, 128 ENEMYTANK\nAfterInput CreateObjectFor 38, 31, 1, 128 ENEMYTANK\n"
    "AfterInput LogicClockScale 20\nWaitFrames 350\n"
    "AfterInput GameSummary\nAfterInput QuitAfterFrames 1\n";
#undef ORVANTA_INTO_THE_DUEL

struct SoundStart {
  std::string kind;
  std::string name;
  unsigned tick = 0;
  size_t frame = 0;
  size_t traceAt = 0;  // where its line stands in the trace
};

std::vector<SoundStart> SoundStarts(const std::string& trace) {
  std::vector<SoundStart> starts;
  const std::string marker = "Sound started: ";
  for (size_t at = trace.find(marker); at != std::string::npos; at = trace.find(marker, at + 1)) {
    char kind[32] = {};
    char name[256] = {};
    unsigned tick = 0, frame = 0;
    if (std::sscanf(trace.c_str() + at + marker.size(), "%31s %255s at tick %u, output frame %u", kind, name, &tick,
                    &frame) == 4)
      starts.push_back({kind, name, tick, frame, at});
  }
  return starts;
}

const SoundStart* FindStart(const std::vector<SoundStart>& starts, const std::string& kind, const std::string& name) {
  for (const SoundStart& start : starts)
    if (start.kind == kind && start.name == name) return &start;
  return nullptr;
}

// The mean of the channels of 44,100 Hz 16-bit little-endian samples of that many channels. A
// positioned sound is panned by its place around the listener: a tank on the right is all but
// silent on the left, while the mean holds every sound wherever it stands.
std::vector<double> MeanOfChannels(const std::vector<u8>& bytes, size_t channels = 2) {
  std::vector<double> mean(bytes.size() / (2 * channels));
  for (size_t n = 0; n < mean.size(); ++n) {
    double sum = 0.0;
    for (size_t c = 0; c < channels; ++c) {
      const size_t at = 2 * (channels * n + c);
      sum += double(i16(u16(bytes[at] | (bytes[at + 1] << 8))));
    }
    mean[n] = sum / double(channels);
  }
  return mean;
}

// Decibels of one frequency's power in frames [from, from + count), Hann-windowed so that a
// loud tone nearby does not leak into it (Goertzel).
double LevelAt(const std::vector<double>& mix, size_t from, size_t count, double hertz) {
  const double w = 2.0 * std::cos(2.0 * M_PI * hertz / kMixRate);
  double a = 0.0, b = 0.0;
  for (size_t i = 0; i < count && from + i < mix.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(count - 1));
    const double next = mix[from + i] * hann + w * a - b;
    b = a;
    a = next;
  }
  return 10.0 * std::log10(a * a + b * b - w * a * b + 1.0);
}

// How far the tone stands above the frequencies `apart` Hz on either side.
double ToneAboveNeighbours(const std::vector<double>& mix, size_t from, size_t count, double hertz, double apart) {
  return LevelAt(mix, from, count, hertz) -
         std::max(LevelAt(mix, from, count, hertz - apart), LevelAt(mix, from, count, hertz + apart));
}

// The pad every demo track holds on middle C under its melody, from its start to its tail.
constexpr double kPadHertz = 261.63;

// A half-second of music holds the pad, in one of its quarters (a track's end or the game's
// may cut the other), 25 dB above the frequencies 20 Hz around it, which neither noise (6 dB),
// shots nor silence do. The pad sounds under every note of the melodies (C4 to C5) and in
// their tails, so it answers for the music where a note would not; a track played at another
// rate than its own moves it off middle C.
bool HoldsMusic(const std::vector<double>& mix, size_t from) {
  for (size_t quarter : {from, from + kHalfSecond / 2})
    if (ToneAboveNeighbours(mix, quarter, kHalfSecond / 2, kPadHertz, 20.0) >= 25.0) return true;
  return false;
}

// The samples of a 16-bit mono wave file; empty for anything else.
std::vector<double> WaveSamples(const std::vector<u8>& bytes) {
  auto word = [&](size_t at) { return u32(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | u32(bytes[at + 3]) << 24); };
  bool mono16 = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
    const size_t size = std::min<size_t>(word(at + 4), bytes.size() - at - 8);
    if (id == "fmt " && size >= 16) mono16 = bytes[at + 10] == 1 && bytes[at + 11] == 0 && bytes[at + 22] == 16;
    if (id == "data" && mono16) return MeanOfChannels(std::vector<u8>(bytes.begin() + at + 8, bytes.begin() + at + 8 + size / 2 * 2), 1);
    at += 8 + size + (size & 1);
  }
  return {};
}

constexpr size_t kTwentyMs = 882, kTenthSecond = 4410;

// Decibels of the mean power of the frame-to-frame steps in frames [from, from + count): the
// step damps the music's notes under C5 by 20 dB and more, and lifts a shot's white noise.
double StepPowerAt(const std::vector<double>& mix, size_t from, size_t count) {
  double sum = 0.0;
  for (size_t i = std::max<size_t>(from, 1); i < from + count && i < mix.size(); ++i)
    sum += (mix[i] - mix[i - 1]) * (mix[i] - mix[i - 1]);
  return 10.0 * std::log10(sum / double(count) + 1.0);
}

// The frames at which the drums of the music started strike, up to the mix's end. A march track
// strikes white noise on every beat from its start, and plays again from its start at its end,
// until the next track starts. The stream is heard some tens of milliseconds after its trace
// line, as it plays what it decodes ahead of the output, so each pass of the track is found in
// the mix: the delay within 300 ms at which its strikes rise most sharply.
std::vector<size_t> DrumStrikes(const std::vector<SoundStart>& starts, const std::vector<double>& mix) {
  std::vector<size_t> strikes;
  const std::string source = testing_support::SourceTreePath("data/demo");
  for (size_t n = 0; n < starts.size(); ++n) {
    const SoundStart& start = starts[n];
    if (start.kind != "music" || start.name.rfind("Music\\", 0) != 0) continue;
    std::string track = start.name.substr(6);
    track = track.substr(0, track.rfind('.'));
    double beat = 0.0, seconds = 0.0;
    std::string error;
    EXPECT_TRUE(demo_data::DemoTrackDrumBeat(source, track, beat, error) &&
                demo_data::DemoTrackSeconds(source, track, seconds, error))
        << error;
    if (beat <= 0.0 || seconds <= 0.0) continue;
    size_t until = mix.size();
    for (size_t later = n + 1; later < starts.size(); ++later)
      if (starts[later].kind == "music") {
        until = starts[later].frame;
        break;
      }
    const double beatFrames = beat * kMixRate, passFrames = seconds * kMixRate;
    for (double pass = double(start.frame); pass < double(until); pass += passFrames) {
      const auto rise = [&](double at) {
        return at < kTenthSecond / 10 || at + kTenthSecond / 10 >= double(mix.size())
                   ? 0.0
                   : StepPowerAt(mix, size_t(at), kTenthSecond / 10) -
                         StepPowerAt(mix, size_t(at) - kTenthSecond / 10, kTenthSecond / 10);
      };
      size_t bestDelay = 0;
      double bestRise = -1e9;
      for (size_t delay = 0; delay < 3 * kTenthSecond; delay += 20) {
        double total = 0.0;
        for (double at = pass + double(delay); at < pass + passFrames && at < double(until); at += beatFrames)
          total += rise(at);
        if (total > bestRise) bestRise = total, bestDelay = delay;
      }
      for (double at = pass + double(bestDelay); at < pass + passFrames && at < double(until); at += beatFrames)
        strikes.push_back(size_t(at));
    }
  }
  return strikes;
}

// The game played with the script as its autoexec.con, its mix written by the headless output.
struct HeardRun {
  std::string trace;
  std::vector<double> mix;
  std::vector<SoundStart> starts;
  std::map<std::string, std::vector<double>> waves;  // the 44,100 Hz wave of each voice started
  std::vector<size_t> drumStrikes;  // the frames the battle music's drum strikes at
  bool drawn = false;  // a GL device came up
};

HeardRun Hear(const char* script, bool introVideo) {
  testing_support::PinInstalledFonts();
  testing_support::Installation installation;
  HeardRun run;
  std::string error;
  EXPECT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error, introVideo)) << error;
  testing_support::TempFolder::WriteText(
      installation.folder.ConfigHost("user.reg"),
      "REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]\n\"DataPath\"=\"" +
          testing_support::RegEscape(installation.folder.Game("data") + "/>;" + installation.folder.Game("out") + "/>") +
          "\"\n");
  installation.WriteDataFile("autoexec.con", script);
  const std::string mixPath = installation.folder.Host("mix.raw");
  const testing_support::ChildRun child = testing_support::RunChild(
      testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {},
      {"ORVANTA_GFX=gl", "LIBGL_ALWAYS_SOFTWARE=1", "ORVANTA_AUDIO=headless", "ORVANTA_AUDIO_FILE=" + mixPath},
      installation.folder.Host("output.txt"));
  run.trace = testing_support::TempFolder::ReadText(installation.TracePath());
  EXPECT_TRUE(child.exited && child.exitCode == 0) << child.output << run.trace;
  run.drawn = run.trace.find("Graphics device: gl,") != std::string::npos;
  if (!run.drawn && testing_support::InCi()) ADD_FAILURE() << "no GL device in CI:\n" << run.trace;
  if (!run.drawn) return run;
  run.mix = MeanOfChannels(fixture::ReadHostFile(mixPath));
  run.starts = SoundStarts(run.trace);
  run.drumStrikes = DrumStrikes(run.starts, run.mix);
  for (const SoundStart& start : run.starts) {
    if (start.kind != "voice" || run.waves.count(start.name)) continue;
    std::string file = "Wave44KH/" + start.name;
    std::replace(file.begin(), file.end(), '\\', '/');
    run.waves[start.name] = WaveSamples(fixture::ReadHostFile(installation.folder.Host("data/" + file)));
  }
  return run;
}

TEST(FrontEndPlayTest, TheIntroTrackThenTheMenuClicksAndTheDuelsMusicReachTheMixWhereTheyStart) {
  const HeardRun run = Hear(kHeardScript, /*introVideo=*/true);
  if (!run.drawn) GTEST_SKIP() << "no GL device:\n" << run.trace;
  const std::string& trace = run.trace;
  const std::vector<double>& mix = run.mix;
  const std::vector<SoundStart>& starts = run.starts;

  // The intro is drawn to its end, its sound track started before that end, and the track is
  // heard from where it started.
  const size_t ended = trace.find("Intro video ended after ");
  ASSERT_NE(ended, std::string::npos) << trace;
  unsigned pictures = 0;
  EXPECT_EQ(std::sscanf(trace.c_str() + ended, "Intro video ended after %u pictures", &pictures), 1);
  EXPECT_GE(pictures, 100u);
  const SoundStart* intro = FindStart(starts, "music", "video\\intro0.ksq");
  ASSERT_NE(intro, nullptr) << trace;
  EXPECT_LT(intro->traceAt, ended) << trace;
  // Its four seconds of melody, every half-second of them up to the menu's music, or up to the
  // track's own end where the intro's pictures outlast it (a slower machine draws them later).
  const SoundStart* menu = FindStart(starts, "music", "Music\\Menu.ksq");
  ASSERT_NE(menu, nullptr) << trace;
  ASSERT_GE(menu->frame, intro->frame + 6 * kHalfSecond) << trace;
  double trackSeconds = 0.0;
  std::string error;
  ASSERT_TRUE(demo_data::DemoTrackSeconds(testing_support::SourceTreePath("data/demo"), "Video\\intro0", trackSeconds,
                                          error))
      << error;
  const size_t trackEnd = intro->frame + size_t(trackSeconds * kMixRate);
  for (size_t from = intro->frame; from + kHalfSecond <= std::min(menu->frame, trackEnd); from += kHalfSecond)
    EXPECT_TRUE(HoldsMusic(mix, from)) << "the intro's track at frame " << from << " of its start " << intro->frame;

  // Each click of the menus: the 1,200 Hz tone of the button's sound in the 60 ms from where the
  // trace says it began.
  size_t clicks = 0;
  for (const SoundStart& start : starts) {
    if (start.kind != "voice" || start.name != "Interface\\ButtonClick.wav") continue;
    ++clicks;
    EXPECT_GE(ToneAboveNeighbours(mix, start.frame, 2646, 1200.0, 150.0), 15.0) << "the click at frame " << start.frame;
  }
  EXPECT_GE(clicks, 4u) << trace;

  // The duel's day music, every half-second of it from its start up to the next track or the
  // end of the run: the last day track that plays two seconds and more. A day track may start
  // again just before the run ends, after as many frames as a slower game runs more ticks in.
  const SoundStart* day = nullptr;
  size_t dayEnd = 0;
  for (size_t n = 0; n < starts.size(); ++n) {
    if (starts[n].kind != "music" || starts[n].name.rfind("Music\\Day", 0) != 0) continue;
    size_t end = mix.size();
    for (size_t later = n + 1; later < starts.size(); ++later)
      if (starts[later].kind == "music") {
        end = std::min(end, starts[later].frame);
        break;
      }
    if (end >= starts[n].frame + 4 * kHalfSecond) day = &starts[n], dayEnd = end;
  }
  ASSERT_NE(day, nullptr) << "no day track heard for two seconds\n" << trace;
  size_t halves = 0, musical = 0;
  for (size_t from = day->frame; from + kHalfSecond <= dayEnd; from += kHalfSecond, ++halves)
    musical += HoldsMusic(mix, from) ? 1 : 0;
  EXPECT_EQ(musical, halves) << day->name << " from frame " << day->frame;
}

// How closely frames [from, from + count) of the mix follow the wave's first count samples:
// their normalised correlation, 1 for the wave alone at any loudness, near 0 for sounds unlike it.
double MatchAt(const std::vector<double>& mix, size_t from, const std::vector<double>& wave, size_t count) {
  double both = 0.0, mixPower = 0.0, wavePower = 0.0;
  for (size_t i = 0; i < count && i < wave.size() && from + i < mix.size(); ++i) {
    both += mix[from + i] * wave[i];
    mixPower += mix[from + i] * mix[from + i];
    wavePower += wave[i] * wave[i];
  }
  return both / std::sqrt(mixPower * wavePower + 1.0);
}

constexpr size_t kWholeShot = 26460;  // 600 ms: past the longest cannon wave and a hit

bool IsBattleSound(const SoundStart& start) {
  return start.kind == "voice" && (start.name.rfind("shots\\", 0) == 0 || start.name.rfind("hits\\", 0) == 0);
}

// Whether no start that `rivals` takes for one began in the `before` frames before `start`, nor
// in the `after` frames after it; one at the same frame adds to it and does not count.
template <typename Rivals>
bool ClearOf(const std::vector<SoundStart>& starts, const SoundStart& start, size_t before, size_t after, Rivals rivals) {
  if (start.frame < before) return false;
  for (const SoundStart& other : starts)
    if (&other != &start && rivals(other) && other.frame != start.frame && other.frame + before >= start.frame &&
        other.frame < start.frame + after)
      return false;
  return true;
}

// A drum's strike rings for 100 ms (its noise falls by 17 dB), and is found within 10 ms.
constexpr size_t kDrumRing = 4410, kDrumFound = 441;

// Whether no drum strike rings in the 20 ms before the start or in its own first 20 ms.
bool ClearOfDrums(const HeardRun& run, const SoundStart& start) {
  for (size_t strike : run.drumStrikes)
    if (strike + kDrumRing + kDrumFound + kTwentyMs >= start.frame && strike <= start.frame + kTwentyMs + kDrumFound)
      return false;
  return true;
}

// The starts within a second of the frame, one a line, for a failure's message.
std::string NearbyStarts(const std::vector<SoundStart>& starts, size_t frame) {
  std::string text;
  for (const SoundStart& other : starts)
    if (other.frame + size_t(kMixRate) >= frame && other.frame <= frame + size_t(kMixRate))
      text += "\n  " + other.kind + " " + other.name + " at tick " + std::to_string(other.tick) + ", frame " +
              std::to_string(other.frame);
  return text;
}

// A sound that its trace line names, heard in the mix where that line says it started. Shots
// are white noise: each that starts after every battle sound before it has died away (closer
// ones ride on the last one's tail), and away from the battle music's drum (noise as well), is
// an onset, its first 20 ms 10 dB louder in its high frequencies than the 20 ms before it. A
// spoken line (or a hit) is found by its own wave: the mix's first tenth of a second from the
// traced frame follows it (a correlation of 0.1 and more, through the shots' noise) three times
// as closely as it does at the five tenths before, so long as no other start of that wave stands
// in those tenths or its own.
struct HeardKind {
  const char* prefix;
  bool byOnset;
  size_t least;  // starts that must be heard
};

size_t CheckHeard(const HeardRun& run, const HeardKind& kind) {
  size_t heard = 0;
  for (const SoundStart& start : run.starts) {
    if (start.kind != "voice" || start.name.rfind(kind.prefix, 0) != 0) continue;
    if (kind.byOnset) {
      if (!ClearOf(run.starts, start, kWholeShot, 0, IsBattleSound) || !ClearOfDrums(run, start)) continue;
      ++heard;
      EXPECT_GE(StepPowerAt(run.mix, start.frame, kTwentyMs) - StepPowerAt(run.mix, start.frame - kTwentyMs, kTwentyMs),
                10.0)
          << start.name << " at frame " << start.frame << "; the starts of the second around it:"
          << NearbyStarts(run.starts, start.frame);
      continue;
    }
    const auto sameWave = [&](const SoundStart& other) { return other.name == start.name; };
    if (!ClearOf(run.starts, start, 5 * kTenthSecond, kTenthSecond, sameWave)) continue;
    const std::vector<double>& wave = run.waves.at(start.name);
    ++heard;
    if (wave.size() < kTenthSecond) {
      ADD_FAILURE() << start.name << " has no tenth of a second of 16-bit mono wave";
      continue;
    }
    double before = 0.0;
    for (size_t tenth = 1; tenth <= 5; ++tenth)
      before = std::max(before, std::fabs(MatchAt(run.mix, start.frame - tenth * kTenthSecond, wave, kTenthSecond)));
    const double match = MatchAt(run.mix, start.frame, wave, kTenthSecond);
    EXPECT_GE(match, std::max(0.1, 3.0 * before))
        << start.name << " at frame " << start.frame << ", before " << before << "; the starts of the second around it:"
        << NearbyStarts(run.starts, start.frame);
  }
  return heard;
}

// A click on a North tank of the duel selects it, and it answers "Ready."; tanks put near each
// other fire on their own, over the day music, and a shell's hit starts its sound. (A hit that
// strikes where it was aimed starts on the frame of its own shot, whose noise covers its wave,
// so the mix is not searched for it.)
TEST(FrontEndPlayTest, TheDuelsSpokenAnswerAndCannonShotsReachTheMixWhereTheyStart) {
  const HeardRun run = Hear(kFightScript, /*introVideo=*/false);
  if (!run.drawn) GTEST_SKIP() << "no GL device:\n" << run.trace;
  EXPECT_NE(run.trace.find("Selected 1 objects"), std::string::npos) << run.trace;
  EXPECT_NE(FindStart(run.starts, "voice", "voices\\ready.wav"), nullptr) << run.trace;
  EXPECT_NE(FindStart(run.starts, "voice", "hits\\hit.wav"), nullptr) << run.trace;
  for (const HeardKind& kind : {HeardKind{"voices\\", false, 1}, HeardKind{"shots\\tank", true, 1}}) {
    SCOPED_TRACE(kind.prefix);
    EXPECT_GE(CheckHeard(run, kind), kind.least) << run.trace;
  }
}

}  // namespace
}  // namespace front_end_sound
