// A saved game's body as the game binary wrote it, and the one way two saves of the same game
// may differ: the sound section, whose voices a load does not bring back.
#pragma once

#include <algorithm>
#include <vector>

#include "core/stream_header.h"
#include "support/stream_buffers.h"

namespace testing_support {

inline constexpr size_t kQuietSoundSectionBytes = 8;  // the sound section without voices: two zero counts

// The game state a saved file holds: its body, inflated behind the file's header; empty when
// the file is not a saved game.
inline std::vector<u8> SavedGameBody(const std::vector<u8>& file) {
  StreamHeaderInfo header;
  if (file.empty() || !ReadMemoryStreamHeader(file.data(), u32(file.size()), &header) || !header.present ||
      header.headerLength >= file.size())
    return {};
  return InflateOne(std::vector<u8>(file.begin() + header.headerLength, file.end()));
}

// True when quiet is loud with one stretch replaced by the eight zero bytes of a section without
// voices, and loud's stretch is longer: the two saves differ in nothing but a sound section
// that held voices.
inline bool DiffersOnlyInTheSoundSection(const std::vector<u8>& loud, const std::vector<u8>& quiet) {
  if (quiet.size() < kQuietSoundSectionBytes || loud.size() <= quiet.size()) return false;
  size_t prefix = 0;
  while (prefix < quiet.size() && loud[prefix] == quiet[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < quiet.size() && loud[loud.size() - 1 - suffix] == quiet[quiet.size() - 1 - suffix]) ++suffix;
  // The quiet section starts where both the common head and the common tail can reach it.
  const size_t first = quiet.size() - std::min(quiet.size(), suffix + kQuietSoundSectionBytes);
  for (size_t at = first; at <= std::min(prefix, quiet.size() - kQuietSoundSectionBytes); ++at) {
    bool zeros = true;
    for (size_t k = 0; k < kQuietSoundSectionBytes; ++k) zeros = zeros && quiet[at + k] == 0;
    if (zeros && at <= prefix && quiet.size() - at - kQuietSoundSectionBytes <= suffix) return true;
  }
  return false;
}

}  // namespace testing_support
