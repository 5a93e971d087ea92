// Sound files for tests and the demo data, field by field.
#include "data_writers/sound_file_bytes.h"

#include <cmath>

#include "data_writers/le_bytes.h"

namespace testing_support {

namespace {

// Lays out WAVE files and wave packs from field tables and synthesises 16-bit sample bytes. Sizes
// and counts follow the content unless an optional field overrides them, which changes the stated
// number but not the bytes written. ToneSamples and NoiseSamples return little-endian data that
// fits WaveFields::samples.
void PutId(std::vector<u8>& out, const std::string& id) {
  for (size_t i = 0; i < 4; ++i) out.push_back(i < id.size() ? u8(id[i]) : u8(' '));
}

}  // namespace

std::vector<u8> WaveFileBytes(const WaveFields& fields) {
  std::vector<u8> out;
  PutId(out, fields.riff);
  PutU32(out, 0);
  PutId(out, fields.wave);
  PutId(out, fields.formatId);
  PutU32(out, fields.formatBytes);
  // Bytes per frame: 2 channels of 16 bits give 4, and at 22050 Hz a byte rate of 88200.
  const u16 block = u16(fields.channels * fields.bitsPerSample / 8);
  std::vector<u8> format;
  PutU16(format, fields.formatTag);
  PutU16(format, fields.channels);
  PutU32(format, fields.sampleRate);
  PutU32(format, fields.sampleRate * block);
  PutU16(format, block);
  PutU16(format, fields.bitsPerSample);
  // Pads or cuts the 16 bytes of fields to the stated chunk size, so 18 adds two zeros.
  format.resize(fields.formatBytes, 0);
  PutBytes(out, format);
  for (const auto& [id, body] : fields.chunks) {
    PutId(out, id);
    PutU32(out, u32(body.size()));
    PutBytes(out, body);
  }
  if (fields.withData) {
    PutId(out, "data");
    PutU32(out, fields.dataBytes.value_or(u32(fields.samples.size())));
    PutBytes(out, fields.samples);
  }
  // Known only now, so it is patched over the zero written at offset 4. With 100 sample bytes, a
  // 16-byte format and no extra chunks the file has 144 bytes and this is 136.
  const u32 riffSize = u32(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = u8(riffSize >> (8 * i));
  return out;
}

std::vector<u8> WavePackBytes(const WavePackFields& fields) {
  // Built first because its size is written ahead of it.
  std::vector<u8> block;
  for (const WavePackEntryBytes& entry : fields.entries) {
    PutU32(block, entry.percentage);
    PutU32(block, entry.minDistance);
    PutU32(block, entry.maxDistance);
    block.push_back(entry.priority);
    block.push_back(entry.spare);
    PutU32(block, entry.flags);
    // These two fields make the part before the name 26 bytes in version 1 and 18 otherwise.
    if (fields.version == 1) {
      PutU32(block, entry.loadFlags);
      PutU32(block, entry.reserved);
    }
    block.insert(block.end(), entry.name.begin(), entry.name.end());
    block.push_back(0);
  }
  std::vector<u8> out;
  PutU32(out, fields.magic);
  PutU32(out, fields.version);
  PutU32(out, fields.groupCounts[0].value_or(u32(fields.entries.size())));
  PutU32(out, fields.groupCounts[1].value_or(0));
  PutU32(out, fields.blockBytes.value_or(u32(block.size())));
  PutBytes(out, block);
  return out;
}

std::vector<u8> ToneSamples(u32 sampleRate, u32 hertz, u32 frames, i16 peak, u16 channels) {
  std::vector<u8> out;
  for (u32 n = 0; n < frames; ++n) {
    const double phase = 2.0 * 3.14159265358979323846 * double(hertz) * double(n) / double(sampleRate);
    // The 0.5 radian offset starts the wave away from zero: a peak of 1000 begins at 479.
    const i16 value = i16(std::lround(double(peak) * std::sin(phase + 0.5)));
    for (u16 c = 0; c < channels; ++c) PutU16(out, u16(value));
  }
  return out;
}

std::vector<u8> NoiseSamples(u32 frames, i16 peak, u32 seed) {
  std::vector<u8> out;
  u32 state = seed;
  for (u32 n = 0; n < frames; ++n) {
    state = state * 1664525u + 1013904223u;
    // The upper half of the state is used because the low bits of such a generator repeat quickly.
    // For peak 100 the remainder is 0 to 200, shifted to -100 to 100.
    const i32 value = i32((state >> 16) % (2u * u32(peak) + 1u)) - peak;
    PutU16(out, u16(i16(value)));
  }
  return out;
}

}  // namespace testing_support
