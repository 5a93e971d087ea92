// Demo music: a melody with envelopes over a held pad, the melody a little to the left with a
// quieter echo on the right, so the stream carries two different channels.
#include "demo_data/demo_music.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "demo_data/demo_text.h"
#include "layer2_encoder/layer2_encoder.h"

namespace demo_data {

namespace {

// Turns each line of the music description into an encoded stereo stream, and answers timing
// questions from the same parsed lines. The description is read and checked in full before any
// sound is made, so the synthesis can divide by tempo and note length without testing them.
// SynthesiseTrack first lays the melody into one mono buffer, then mixes both channels from it in
// a second pass. The timing functions parse the description anew on each call, as no track is kept
// between calls.
constexpr double kMusicTurn = 6.283185307179586;

struct MusicNote {
  double hertz = 0.0;  // 0: a rest
  double beats = 0.0;
};

struct TrackLine {
  std::string name;
  // Beats per minute, above zero once read: 120 makes a beat of 0.5 seconds.
  double tempo = 0.0;
  std::string timbre;
  std::vector<MusicNote> notes;
};

// The table counts semitones from A within an octave that starts at C, and octave 4 holds the 440
// Hz A. C4 is 9 semitones below it, 440 * 2^(-9/12) = 261.63 Hz; Bb3 is 2 - 1 - 12 = -11, about
// 233.08 Hz.
bool ParseMusicPitch(const std::string& text, double& hertz) {
  if (text == "R") {
    hertz = 0.0;
    return true;
  }
  static const std::map<char, int> steps = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                            {'G', -2}, {'A', 0},  {'B', 2}};
  if (text.size() < 2 || !steps.count(text[0])) return false;
  int semitone = steps.at(text[0]);
  size_t at = 1;
  if (text[at] == '#') ++semitone, ++at;
  else if (text[at] == 'b') --semitone, ++at;
  // Exactly one digit must remain. The length test comes first, so "C#" without an octave is
  // refused before a character past its end is looked at.
  if (at + 1 != text.size() || text[at] < '0' || text[at] > '8') return false;
  const int octave = text[at] - '0';
  hertz = 440.0 * std::pow(2.0, (semitone + 12.0 * (octave - 4)) / 12.0);
  return true;
}

// The words are "track", name, tempo, timbre, then notes such as "C4:1.5" or "R:1", at least one.
// A failure can leave the track partly filled, so callers must drop it.
bool ReadMusicTrack(const std::vector<std::string>& words, TrackLine& track, std::string& why) {
  if (words[0] != "track" || words.size() < 5) {
    why = "a track wants a name, a tempo, a timbre and notes";
    return false;
  }
  track.name = words[1];
  u32 tempo = 0;
  if (!ParseNumber(words[2], tempo) || tempo == 0) {
    why = "no tempo " + words[2];
    return false;
  }
  track.tempo = tempo;
  track.timbre = words[3];
  if (track.timbre != "soft" && track.timbre != "bright" && track.timbre != "march") {
    why = "no timbre " + track.timbre;
    return false;
  }
  for (size_t w = 4; w < words.size(); ++w) {
    const size_t colon = words[w].find(':');
    MusicNote note;
    char* end = nullptr;
    if (colon == std::string::npos || !ParseMusicPitch(words[w].substr(0, colon), note.hertz)) {
      why = "no note " + words[w];
      return false;
    }
    const std::string beats = words[w].substr(colon + 1);
    note.beats = std::strtod(beats.c_str(), &end);
    // The whole rest of the word has to be a number, so "1x" is refused; a zero length would make
    // NoteEnvelope divide by zero.
    if (end == beats.c_str() || *end != '\0' || note.beats <= 0.0) {
      why = "no length in " + words[w];
      return false;
    }
    track.notes.push_back(note);
  }
  return true;
}

// Overtones over a sine; "march" shares the fuller voice with "bright". The sum can pass 1, though
// never 2.08, which the small mixing factors in SynthesiseTrack allow for.
double MelodyVoice(const std::string& timbre, double phase) {
  if (timbre == "soft") return std::sin(phase) + 0.3 * std::sin(2 * phase);
  return std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.33 * std::sin(3 * phase) +
         0.25 * std::sin(4 * phase);
}

// The note's loudness at t seconds into it: a short attack, a fall to a held level, a release
// over its last fifth.
double NoteEnvelope(double t, double length) {
  const double attack = std::min(1.0, t / 0.012);
  const double held = 0.6 + 0.4 * std::exp(-t / 0.12);
  // Stays at 1 until four fifths of the note are over, then falls to 0 at its end, so notes join
  // without a click. A note of 0.5 s starts to fade at 0.4 s.
  const double release = std::clamp((length - t) / (0.2 * length), 0.0, 1.0);
  return attack * held * release;
}

// The notes' beats and the half-second in which the last echo dies away.
double TrackSeconds(const TrackLine& track) {
  const double beat = 60.0 / track.tempo;
  double seconds = 0.5;
  for (const MusicNote& note : track.notes) seconds += note.beats * beat;
  return seconds;
}

// Returns interleaved samples, left before right, two per frame.
std::vector<i16> SynthesiseTrack(const TrackLine& track) {
  const double rate = kDemoMusicRate;
  const double beat = 60.0 / track.tempo;
  const double seconds = TrackSeconds(track);
  const size_t frames = size_t(seconds * rate);
  std::vector<double> melody(frames, 0.0);
  size_t start = 0;
  for (const MusicNote& note : track.notes) {
    const double length = note.beats * beat;
    const size_t count = size_t(length * rate);
    for (size_t n = 0; n < count && start + n < frames; ++n) {
      const double t = double(n) / rate;
      if (note.hertz > 0.0) melody[start + n] += MelodyVoice(track.timbre, kMusicTurn * note.hertz * t) * NoteEnvelope(t, length);
    }
    // A rest adds no sound but still moves the start on, which keeps later notes in time.
    start += count;
  }
  // 0.15 s is 6615 frames at 44100 Hz, well within the half-second tail that TrackSeconds adds.
  const size_t echo = size_t(0.15 * rate);
  std::vector<i16> out;
  out.reserve(frames * 2);
  // A fixed seed gives the same drum noise on every run.
  u32 noise = 0x2545F491u;
  for (size_t n = 0; n < frames; ++n) {
    const double t = double(n) / rate;
    const double fadeIn = std::min(1.0, t / 0.05), fadeOut = std::min(1.0, (seconds - t) / 0.3);
    const double pad = 0.035 * std::sin(kMusicTurn * kDemoMusicPadHertz * t) * fadeIn * fadeOut;
    double drum = 0.0;
    if (track.timbre == "march") {
      // Time since the last beat restarts both the 70 Hz thump and its decay, so the drum strikes
      // on every beat whatever the melody does.
      const double sinceBeat = std::fmod(t, beat);
      noise = noise * 1664525u + 1013904223u;
      // The upper 24 bits, centred on zero, give a value from -1 up to just below 1.
      const double white = double(i32(noise >> 8) - (1 << 23)) / double(1 << 23);
      drum = (0.08 * white + 0.1 * std::sin(kMusicTurn * 70.0 * sinceBeat)) * std::exp(-sinceBeat / 0.05);
    }
    // The test also keeps the unsigned subtraction from wrapping in the first 0.15 s.
    const double late = n >= echo ? melody[n - echo] : 0.0;
    const double left = 0.1 * melody[n] + pad + drum;
    const double right = 0.075 * melody[n] + 0.035 * late + pad + drum;
    // Scaling by 32000 after the clamp keeps the rounded value inside 16 bits.
    out.push_back(i16(std::lround(std::clamp(left, -1.0, 1.0) * 32000.0)));
    out.push_back(i16(std::lround(std::clamp(right, -1.0, 1.0) * 32000.0)));
  }
  return out;
}

bool ReadMusicTracks(const std::string& source, std::vector<TrackLine>& tracks, std::string& error) {
  std::string text;
  if (!ReadSourceText(source + "/" + kDemoMusicSource, text, error)) return false;
  if (!ReadLines(text, [&](const std::vector<std::string>& words, const std::string&, std::string& why) {
        // The track is added before it is parsed, so after a failure the list ends in an
        // incomplete one; callers use the list only on success.
        tracks.emplace_back();
        return ReadMusicTrack(words, tracks.back(), why);
      }, error)) {
    error = std::string(kDemoMusicSource) + ": " + error;
    return false;
  }
  return true;
}

// The track of that name as the source describes it; false with the reason in error.
bool FindTrack(const std::string& source, const std::string& name, TrackLine& found, std::string& error) {
  std::vector<TrackLine> tracks;
  if (!ReadMusicTracks(source, tracks, error)) return false;
  for (const TrackLine& track : tracks)
    if (track.name == name) {
      // With duplicate names the first one in the description wins.
      found = track;
      return true;
    }
  error = std::string(kDemoMusicSource) + " has no track " + name;
  return false;
}

}  // namespace

// Uses the same sum that sizes the synthesis buffer, so the answer matches the samples to within a
// frame without synthesising anything.
bool DemoTrackSeconds(const std::string& source, const std::string& name, double& seconds, std::string& error) {
  TrackLine track;
  if (!FindTrack(source, name, track, error)) return false;
  seconds = TrackSeconds(track);
  return true;
}

bool DemoTrackDrumBeat(const std::string& source, const std::string& name, double& beatSeconds, std::string& error) {
  TrackLine track;
  if (!FindTrack(source, name, track, error)) return false;
  // Must stay in step with SynthesiseTrack, which drums for "march" alone and with this same beat.
  beatSeconds = track.timbre == "march" ? 60.0 / track.tempo : 0.0;
  return true;
}

// Tracks encoded before a failure remain in files, so the list is complete only when this returns
// true.
bool BuildDemoMusic(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  std::vector<TrackLine> tracks;
  if (!ReadMusicTracks(source, tracks, error)) return false;
  for (const TrackLine& track : tracks) {
    layer2_encoder::Settings settings;
    settings.rate = kDemoMusicRate;
    settings.kbps = kDemoMusicKbps;
    std::vector<u8> bytes = layer2_encoder::Encode(SynthesiseTrack(track), settings);
    if (bytes.empty()) {
      error = std::string(kDemoMusicSource) + ": libtwolame could not encode " + track.name;
      return false;
    }
    // A name with a folder (the intro's Video\intro0) is the file's own path.
    const std::string folder = track.name.find('\\') == std::string::npos ? "Music\\" : "";
    files.push_back({folder + track.name + ".ksq", std::move(bytes)});
  }
  return true;
}

}  // namespace demo_data
