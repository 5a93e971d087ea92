// Layer II frames as ISO/IEC 11172-3 lays them out: allocations, scale-factor selections,
// the CRC over both, scale factors, then twelve granules of three samples per subband.
#include "audio/layer2_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/stream.h"

// Turns Layer II frames, one at a time, into interleaved 16-bit stereo. ReadHeader takes a header
// and the rest of its frame from the source and leaves the bit reader at the allocations;
// DecodeFrame then consumes that frame in bitstream order, each step depending on the allocations
// and on the reader's position, so the steps cannot be swapped. The haveFrame flag joins the two
// halves: one sets it, the other clears it. Samples go to the filters only after the whole frame
// has parsed.
bool ParseLayer2Header(u32 word, Layer2Header& header) {
  header = Layer2Header{};
  if ((word >> 19) != 0x1FFF) return false;  // sync word and the MPEG-1 identifier
  // The two layer bits count down, so 2 stands for Layer II; the reserved value 0 gives 4 and is
  // refused with the other layers.
  header.layer = 4 - ((word >> 17) & 3);
  if (header.layer != 2) return false;
  header.protection = ((word >> 16) & 1) ? 0 : 1;
  header.bitRateIndex = (word >> 12) & 15;
  header.samplingIndex = (word >> 10) & 3;
  header.padding = (word >> 9) & 1;
  header.privateBits = (word >> 2) & 3;
  header.mode = (word >> 6) & 3;
  header.modeExtension = (word >> 4) & 3;
  if (header.bitRateIndex == 0 || header.bitRateIndex == 15 || header.samplingIndex == 3)
    return false;
  const u32 index = header.bitRateIndex;
  if (header.mode == kLayer2ModeSingle) {
    // One channel may not use 224 kbit/s or more (index 11 up); two channels may not use 32, 48,
    // 56 or 80 in total.
    if (index > 10) return false;
    header.channelBitRate = Layer2BitRate(index);
  } else {
    if (index == 1 || index == 2 || index == 3 || index == 5) return false;
    header.channelBitRate = Layer2BitRate(index) / 2;
  }
  header.table = &Layer2AllocationFor(header.samplingIndex, header.channelBitRate);
  header.subbandLimit = header.table->subbandLimit;
  // Joint stereo's extension 0..3 puts the bound at 4, 8, 12 or 16. The cap matters for the 8 and
  // 12 subband tables, where 16 would lie past the limit.
  header.bound = header.mode == kLayer2ModeJoint
                     ? std::min(header.modeExtension * 4 + 4, header.subbandLimit)
                     : header.subbandLimit;
  // Only 44.1 kHz frames fall short of a whole byte; at 48 and 32 kHz the padding bit adds
  // nothing.
  const u32 pad = header.samplingIndex == 0 ? header.padding : 0;
  // At 44.1 kHz and 192 kbit/s the division gives 626, or 627 with padding. The result counts the
  // four header bytes.
  header.frameBytes =
      144 * 1000 * Layer2BitRate(index) / Layer2SamplingRate(header.samplingIndex) + pad;
  return true;
}

void CBitReader::Start(const u8* bytes, u32 count) {
  data = bytes;
  size = count;
  bitPosition = 0;
  ranOut = false;
}

u32 CBitReader::Read(u32 count) {
  // A zero-width read at the very end of the frame would otherwise load the byte after it.
  if (count == 0) return 0;
  if (u64(bitPosition) + count > u64(size) * 8) {
    // Past the frame's end: the bits that are there, then zeros.
    u32 value = 0;
    for (u32 n = 0; n < count; ++n) {
      u32 bit = 0;
      if (bitPosition < size * 8) {
        bit = (data[bitPosition >> 3] >> (7 - (bitPosition & 7))) & 1;
        ++bitPosition;
      }
      value = value << 1 | bit;
    }
    ranOut = true;
    return value;
  }
  // At most 16 bits are asked for, so three bytes from the current one hold them.
  const u32 at = bitPosition >> 3;
  u32 window = u32(data[at]) << 16;
  if (at + 1 < size) window |= u32(data[at + 1]) << 8;
  if (at + 2 < size) window |= data[at + 2];
  // The window is 24 bits wide. From bit 5 of a byte, ten bits need a shift of 24 - 5 - 10 = 9;
  // the worst case, 16 bits from bit 7, still leaves 1.
  const u32 shift = 24 - (bitPosition & 7) - count;
  bitPosition += count;
  return (window >> shift) & ((1u << count) - 1);
}

u16 Layer2Crc(u16 crc, u32 value, u32 bits) {
  for (u32 n = bits; n-- > 0;) {
    const bool bit = (value >> n) & 1;
    const bool top = (crc & 0x8000) != 0;
    crc = u16(crc << 1);
    // The incoming bit is compared with the one shifted out, so no zero bits need to be fed after
    // the last value.
    if (bit != top) crc ^= 0x8005;
  }
  return crc;
}

bool CLayer2Decoder::Init() {
  if (!ReadHeader()) {
    std::fputs("no header found!\n", stderr);
    return false;
  }
  firstSamplingIndex = header.samplingIndex;
  singleChannelOutput = header.mode == kLayer2ModeSingle ? 1 : 0;
  for (CSynthesisFilter& filter : filters) {
    filter.Reset();
    filter.scale = 32768.0f;
  }
  return true;
}

bool CLayer2Decoder::ReadHeader() {
  // Cleared first, so after any failure below DecodeFrame finds nothing to decode.
  haveFrame = false;
  if (!source || source->GetState() != kStreamGood) return false;
  u8 word[4] = {};
  u32 got = 0;
  source->ReadCounted(word, 4, &got);
  if (got != 4) return false;
  const u32 h = u32(word[0]) << 24 | u32(word[1]) << 16 | u32(word[2]) << 8 | word[3];
  Layer2Header next;
  if (!ParseLayer2Header(h, next)) return false;
  // A frame at another rate decodes on and plays at the first frame's rate: the stream
  // does not resample, and ending the track there would cut the music off.
  header = next;
  // The parser accepts only lengths from 96 to 1728 bytes, so this neither wraps below zero nor
  // exceeds the frame buffer.
  const u32 rest = header.frameBytes - 4;
  source->ReadCounted(frame, rest, &got);
  if (got != rest) return false;
  frameBytesRead = rest;
  bits.Start(frame, rest);
  crc = 0xFFFF;
  crcWord = 0;
  if (header.protection) {
    crcWord = u16(bits.Read(16));
    // The checksum starts with the header's low 16 bits, from the bit rate index on. Allocations
    // and selections are added as they are read; the CRC word itself is not.
    crc = Layer2Crc(crc, h & 0xFFFF, 16);
  }
  haveFrame = true;
  return true;
}

bool CLayer2Decoder::ReadAllocations(u32 channels) {
  const Layer2AllocationTable& table = *header.table;
  for (u32 sb = 0; sb < header.subbandLimit; ++sb) {
    const u32 width = table.widths[sb];
    if (sb < header.bound) {
      for (u32 ch = 0; ch < channels; ++ch) {
        allocation[ch][sb] = u8(bits.Read(width));
        if (header.protection) crc = Layer2Crc(crc, allocation[ch][sb], width);
      }
    } else {
      // From the bound on, one code serves both channels and enters the checksum once. A single
      // channel never gets here, as its bound equals the subband limit.
      allocation[0][sb] = allocation[1][sb] = u8(bits.Read(width));
      if (header.protection) crc = Layer2Crc(crc, allocation[0][sb], width);
    }
    if (channels == 1) allocation[1][sb] = 0;
  }
  // Selections stay separate per channel even above the bound, because shared samples are still
  // scaled for each side. Subbands without an allocation carry no selection bits.
  for (u32 sb = 0; sb < header.subbandLimit; ++sb)
    for (u32 ch = 0; ch < channels; ++ch) {
      if (!allocation[ch][sb]) continue;
      selection[ch][sb] = u8(bits.Read(2));
      if (header.protection) crc = Layer2Crc(crc, selection[ch][sb], 2);
    }
  return !bits.RanOut();
}

void CLayer2Decoder::ReadScaleFactors(u32 channels) {
  for (u32 sb = 0; sb < header.subbandLimit; ++sb)
    for (u32 ch = 0; ch < channels; ++ch) {
      if (!allocation[ch][sb]) continue;
      float* third = scale[ch][sb];
      // The selection says which thirds of the frame share a scale factor: 0 sends three, 1 and 3
      // send two, 2 sends one for all. Running out of bits is left for DecodeFrame to notice.
      switch (selection[ch][sb]) {
        case 0:
          third[0] = Layer2ScaleFactor(bits.Read(6));
          third[1] = Layer2ScaleFactor(bits.Read(6));
          third[2] = Layer2ScaleFactor(bits.Read(6));
          break;
        case 1:
          third[0] = third[1] = Layer2ScaleFactor(bits.Read(6));
          third[2] = Layer2ScaleFactor(bits.Read(6));
          break;
        case 2:
          third[0] = third[1] = third[2] = Layer2ScaleFactor(bits.Read(6));
          break;
        default:
          third[0] = Layer2ScaleFactor(bits.Read(6));
          third[1] = third[2] = Layer2ScaleFactor(bits.Read(6));
          break;
      }
    }
}

namespace {

// The three requantized values of one granule of a subband; false for a grouped codeword
// that lies past its table (27-31, 125-127, 729-1023).
// The three digits of a grouped codeword, base levels, lowest first; a constant base turns
// the divisions into multiplications.
template <u32 kLevels>
bool Ungroup(u32 code, const Layer2QuantClass& quant, float step, float out[3]) {
  const u32 levels = kLevels ? kLevels : quant.levels;
  for (u32 n = 0; n < 3; ++n) {
    const u32 value = code % levels;
    code /= levels;
    // With 3 levels, code 14 splits into 2, 1, 1 and leaves 0; digit 2 becomes (2 x 0.5 - 1 + 0.5)
    // x 4/3, about 0.667. Code 27 leaves 1 over, which marks it as past the table.
    out[n] = (float(value) * step - 1.0f + quant.d) * quant.c;
  }
  return code == 0;
}

bool ReadTriple(CBitReader& bits, const Layer2QuantClass& quant, float out[3]) {
  const float step = quant.step;
  if (quant.grouped) {
    const u32 code = bits.Read(quant.bits);
    switch (quant.levels) {
      case 3: return Ungroup<3>(code, quant, step, out);
      case 5: return Ungroup<5>(code, quant, step, out);
      case 9: return Ungroup<9>(code, quant, step, out);
      default: return Ungroup<0>(code, quant, step, out);
    }
  }
  for (u32 n = 0; n < 3; ++n) out[n] = (float(bits.Read(quant.bits)) * step - 1.0f + quant.d) * quant.c;
  return true;
}

}  // namespace

bool CLayer2Decoder::ReadSamples(u32 channels) {
  const Layer2AllocationTable& table = *header.table;
  for (u32 gr = 0; gr < kLayer2Granules; ++gr) {
    // Each scale factor covers four granules: 0-3, 4-7 and 8-11.
    const u32 third = gr / 4;
    for (u32 sb = 0; sb < header.subbandLimit; ++sb) {
      const u32 reads = sb < header.bound ? channels : 1;
      for (u32 ch = 0; ch < reads; ++ch) {
        float values[3] = {};
        const u32 code = allocation[ch][sb];
        if (code && !ReadTriple(bits, *table.classes[sb][code], values)) return false;
        const u32 last = sb < header.bound ? ch : channels - 1;
        // Above the bound the triple read once is written to both channels, each with its own
        // scale factor. Below it, this loop runs once.
        for (u32 to = ch; to <= last; ++to)
          for (u32 n = 0; n < 3; ++n)
            samples[gr][n][to][sb] = code ? values[n] * scale[to][sb][third] : 0.0f;
      }
    }
  }
  return !bits.RanOut();
}

void CLayer2Decoder::Synthesize(u32 channels) {
  i16* out = block;
  const u32 limit = header.subbandLimit;
  for (u32 gr = 0; gr < kLayer2Granules; ++gr)
    for (u32 n = 0; n < 3; ++n) {
      for (u32 ch = 0; ch < channels; ++ch)
        std::memcpy(filters[ch].input, samples[gr][n][ch], limit * sizeof(float));
      // Stride 2 fills the left places and skips the right ones. Each round yields 32 pairs, and
      // 12 x 3 rounds make the 1,152 of a block.
      filters[0].Compute(out, 2);
      if (channels == 2) {
        filters[1].Compute(out + 1, 2);
      } else {
        // One channel is heard on both sides.
        for (u32 j = 0; j < kLayer2Subbands; ++j) out[2 * j + 1] = out[2 * j];
      }
      out += 2 * kLayer2Subbands;
    }
  blockPairs = kLayer2FramePairs;
}

bool CLayer2Decoder::DecodeFrame() {
  blockPairs = 0;
  if (!haveFrame) return false;
  // Cleared before decoding, so a frame is never decoded twice, whether it proves good or bad.
  haveFrame = false;
  const u32 channels = header.mode == kLayer2ModeSingle ? 1 : 2;
  if (!ReadAllocations(channels)) return false;
  if (header.protection) {
    // The checksum covers nothing beyond the selections, so it is complete here and can reject the
    // frame before any scale factor is read.
    const bool match = crc == crcWord;
    crc = 0xFFFF;
    if (!match) return false;
  }
  ReadScaleFactors(channels);
  if (bits.RanOut() || !ReadSamples(channels)) return false;
  Synthesize(channels);
  return true;
}
