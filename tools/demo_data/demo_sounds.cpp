// Demo sounds: each kind of wave is a small deterministic synthesis, written per rate.
#include "demo_data/demo_sounds.h"

#include <algorithm>
#include <cmath>

#include "demo_data/demo_speech.h"
#include "demo_data/demo_text.h"
#include "data_writers/le_bytes.h"
#include "data_writers/sound_file_bytes.h"

namespace demo_data {

namespace {

// Turns the sound description into wave files and pack files appended to the caller's list.
// CSoundReader first collects all the lines, then BuildDemoSounds synthesises every wave once per
// output rate and finally lays out the packs, whose second group count is known only when their
// entries have been read. The order of lines matters for packs: an entry joins the pack line last
// read before it. An error ends the build but leaves the files already appended in the list.
constexpr double kTwoPi = 6.283185307179586;
constexpr u32 kRates[] = {22050, 44100};
constexpr const char* kRateFolders[] = {"Wave22KH\\", "Wave44KH\\"};

struct WaveLine {
  std::string name;
  std::string kind;
  u32 milliseconds = 0;
  // Scales a value of about -1 to 1 into 16-bit sample units; anything past the 16-bit range is
  // clipped.
  u32 peak = 0;
  // Stays 0 when the line leaves it out, which makes a tone silent; noise, wind, shot and speech
  // don't use it.
  u32 hertz = 0;
  std::string text;  // what a speech wave says
};

// The noise every kind draws from: the same sequence whatever the rate.
class Noise {
 public:
  explicit Noise(u32 seed) : state(seed) {}
  double Next() {
    // Unsigned wrap-around is the generator's modulus. The shift keeps the upper 24 bits, 0 to
    // 2^24 - 1, so the result lies from -1 up to just below 1: 0 gives -1 and 2^23 gives 0.
    state = state * 1664525u + 1013904223u;
    return double(i32(state >> 8) - (1 << 23)) / double(1 << 23);
  }

 private:
  u32 state;
};

bool Synthesise(const WaveLine& wave, u32 rate, std::vector<u8>& samples, std::string& why) {
  if (wave.kind == "speech") return SpeakLine(wave.text, rate, samples, why);
  // The product needs 64 bits: 44100 * 100000 ms already exceeds 32. 500 ms at 22050 gives 11025
  // frames.
  const u32 frames = u32(u64(rate) * wave.milliseconds / 1000);
  // Seeded by the name's length alone, so both rates and every run start alike, and names of equal
  // length draw the same noise.
  Noise noise(0x5EED + u32(wave.name.size()) * 977);
  double smooth = 0.0;
  samples.clear();
  for (u32 n = 0; n < frames; ++n) {
    const double t = double(n) / double(rate);
    const double left = 1.0 - double(n) / double(frames);
    double value = 0.0;
    if (wave.kind == "tone") {
      // Full level until a twentieth is left, then a straight fade, so the tone doesn't end in a
      // click: the last 50 ms of a second.
      value = std::sin(kTwoPi * wave.hertz * t) * std::min(1.0, left * 20.0);
    } else if (wave.kind == "noise") {
      value = noise.Next();
    } else if (wave.kind == "wind") {
      // A low-pass whose step shrinks as the rate grows (about 0.041 at 22050, 0.020 at 44100), so
      // the smoothing lasts equally long at both. It is followed by a two-second swell between 0.4
      // and 1.
      smooth += (noise.Next() - smooth) * (900.0 / double(rate));
      value = smooth * (0.7 + 0.3 * std::sin(kTwoPi * 0.5 * t));
    } else if (wave.kind == "shot") {
      // The decay is measured against the wave's length: about 0.018 is left at the middle and
      // 0.0003 at the end, however long it is.
      value = noise.Next() * std::exp(-8.0 * t / (wave.milliseconds / 1000.0));
    } else if (wave.kind == "hit") {
      // The factor only drops to a half, but it multiplies t inside the sine, so the pitch heard
      // is hertz * (1 - t / length) and sinks towards zero at the end.
      const double falling = wave.hertz * (1.0 - 0.5 * t / (wave.milliseconds / 1000.0));
      value = (0.6 * std::sin(kTwoPi * falling * t) + 0.4 * noise.Next()) * left * left;
    } else if (wave.kind == "engine") {
      const double f = wave.hertz;
      // The weights add up to 1, so the value stays within the peak; there is no fade at either
      // end.
      value = 0.6 * std::sin(kTwoPi * f * t) + 0.25 * std::sin(kTwoPi * 2 * f * t) +
              0.1 * std::sin(kTwoPi * 3 * f * t) + 0.05 * noise.Next();
    } else {
      // The kind is first checked here, not when its line is read, so this error carries no line
      // number.
      why = "no wave kind " + wave.kind;
      return false;
    }
    // Clamped before narrowing, since 40000 cast to i16 would come out as -25536.
    const double scaled = std::clamp(value * double(wave.peak), -32768.0, 32767.0);
    testing_support::PutU16(samples, u16(i16(std::lround(scaled))));
  }
  return true;
}

class CSoundReader {
 public:
  bool ReadLine(const std::vector<std::string>& words, std::string& why) {
    if (words[0] == "wave") return ReadWave(words, why);
    if (words[0] == "speech") return ReadSpeech(words, why);
    if (words[0] == "pack") return ReadPack(words, why);
    if (words[0] == "entry") return ReadEntry(words, why);
    why = "no line kind " + words[0];
    return false;
  }

  std::vector<WaveLine> waves;
  std::vector<std::pair<std::string, testing_support::WavePackFields>> packs;

 private:
  bool ReadWave(const std::vector<std::string>& words, std::string& why) {
    WaveLine wave;
    // The size test comes first because it guards the indexing after it.
    if (words.size() < 5 || words.size() > 6 || !ParseNumber(words[3], wave.milliseconds) ||
        !ParseNumber(words[4], wave.peak) || (words.size() == 6 && !ParseNumber(words[5], wave.hertz))) {
      why = "wave wants a name, a kind, milliseconds, a peak and maybe hertz";
      return false;
    }
    wave.name = words[1];
    wave.kind = words[2];
    waves.push_back(wave);
    return true;
  }
  bool ReadSpeech(const std::vector<std::string>& words, std::string& why) {
    WaveLine wave;
    if (words.size() < 3) {
      why = "speech wants a name and the words it says";
      return false;
    }
    wave.name = words[1];
    wave.kind = "speech";
    // Words are joined by single spaces, so the source line's own spacing is lost.
    for (size_t k = 2; k < words.size(); ++k) wave.text += (k > 2 ? " " : "") + words[k];
    waves.push_back(wave);
    return true;
  }
  bool ReadPack(const std::vector<std::string>& words, std::string& why) {
    testing_support::WavePackFields pack;
    u32 groupA = 0;
    if ((words.size() != 3 && words.size() != 5) || !ParseNumber(words[2], groupA) ||
        (words.size() == 5 && (words[3] != "version" || !ParseNumber(words[4], pack.version)))) {
      why = "pack wants a name, its group 0 count and maybe a version";
      return false;
    }
    pack.groupCounts[0] = groupA;
    packs.push_back({words[1], pack});
    return true;
  }
  bool ReadEntry(const std::vector<std::string>& words, std::string& why) {
    testing_support::WavePackEntryBytes entry;
    u32 priority = 0;
    // The empty test also protects packs.back() below. Priority is read as 32 bits and then
    // limited to a byte; -1 wraps to 4294967295 and is refused.
    if (packs.empty() || (words.size() != 7 && words.size() != 8) ||
        !ParseNumber(words[2], entry.percentage) || !ParseNumber(words[3], entry.minDistance) ||
        !ParseNumber(words[4], entry.maxDistance) || !ParseNumber(words[5], priority) ||
        priority > 255 || !ParseNumber(words[6], entry.flags) ||
        (words.size() == 8 && words[7] != "lazy")) {
      why = "entry wants a pack before it, a wave, percentage, min, max, priority, flags, maybe lazy";
      return false;
    }
    entry.name = words[1];
    entry.priority = u8(priority);
    entry.loadFlags = words.size() == 8 ? 1 : 0;
    packs.back().second.entries.push_back(entry);
    return true;
  }
};

}  // namespace

bool BuildDemoSounds(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  std::string text;
  if (!ReadSourceText(source + "/" + kDemoSoundSource, text, error)) return false;
  CSoundReader reader;
  if (!ReadLines(text, [&](const std::vector<std::string>& words, const std::string&, std::string& why) {
        return reader.ReadLine(words, why);
      }, error)) {
    error = std::string(kDemoSoundSource) + ": " + error;
    return false;
  }
  for (size_t r = 0; r < std::size(kRates); ++r)
    for (const WaveLine& wave : reader.waves) {
      testing_support::WaveFields fields;
      fields.sampleRate = kRates[r];
      std::string why;
      if (!Synthesise(wave, kRates[r], fields.samples, why)) {
        error = std::string(kDemoSoundSource) + ": " + why;
        return false;
      }
      files.push_back({kRateFolders[r] + wave.name, testing_support::WaveFileBytes(fields)});
    }
  for (auto& [name, pack] : reader.packs) {
    const u32 total = u32(pack.entries.size());
    if (pack.groupCounts[0].value_or(0) > total) {
      error = std::string(kDemoSoundSource) + ": pack " + name + " has fewer entries than its group 0";
      return false;
    }
    // The check above keeps this from wrapping: 5 entries with 2 in group 0 leave 3.
    pack.groupCounts[1] = total - pack.groupCounts[0].value_or(0);
    files.push_back({"sounds\\" + name + ".wpk", testing_support::WavePackBytes(pack)});
  }
  return true;
}

}  // namespace demo_data
