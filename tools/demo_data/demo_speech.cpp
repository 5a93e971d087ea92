// Speech through espeak-ng, synthesised into memory: no audio device, one fixed voice.
#include "demo_data/demo_speech.h"

#include <espeak-ng/speak_lib.h>

#include <map>

#include "data_writers/le_bytes.h"

namespace demo_data {

namespace {

constexpr u32 kSpokenRate = 22050;

std::vector<i16>* collecting = nullptr;

int Collect(short* samples, int count, espeak_EVENT*) {
  if (collecting && samples) collecting->insert(collecting->end(), samples, samples + count);
  return 0;
}

bool StartSynthesiser(std::string& why) {
  static int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  if (rate <= 0) {
    why = "the speech synthesiser did not start";
    return false;
  }
  if (u32(rate) != kSpokenRate) {
    why = "the speech synthesiser speaks at " + std::to_string(rate) + " Hz";
    return false;
  }
  static bool voiced = espeak_SetVoiceByName("en") == EE_OK;
  if (!voiced) {
    why = "the speech synthesiser has no English voice";
    return false;
  }
  espeak_SetSynthCallback(&Collect);
  return true;
}

// The synthesiser carries some state from one line into the next, so a line is spoken once
// per process and kept: writing the folder twice gives the same bytes.
const std::vector<i16>* Spoken(const std::string& text, std::string& why) {
  static std::map<std::string, std::vector<i16>> spokenLines;
  if (const auto found = spokenLines.find(text); found != spokenLines.end()) return &found->second;
  if (!StartSynthesiser(why)) return nullptr;
  std::vector<i16> spoken;
  collecting = &spoken;
  const espeak_ERROR result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                           espeakCHARS_UTF8, nullptr, nullptr);
  espeak_Synchronize();
  collecting = nullptr;
  if (result != EE_OK || spoken.empty()) {
    why = "the speech synthesiser could not speak \"" + text + "\"";
    return nullptr;
  }
  return &spokenLines.emplace(text, std::move(spoken)).first->second;
}

}  // namespace

bool SpeakLine(const std::string& text, u32 rate, std::vector<u8>& samples, std::string& why) {
  const std::vector<i16>* spoken = Spoken(text, why);
  if (!spoken) return false;
  samples.clear();
  const u32 repeat = rate / kSpokenRate;
  for (i16 sample : *spoken)
    for (u32 k = 0; k < (repeat ? repeat : 1); ++k) testing_support::PutU16(samples, u16(sample));
  return true;
}

}  // namespace demo_data
