// CLayer2Decoder: bare MPEG-1 audio Layer II frames from a byte stream into 16-bit stereo,
// one frame a call. A header is read with its whole frame, so a frame cut short, a sync
// word lost or a frame that asks for more bits than it holds never reads past its bytes.
#pragma once

#include "audio/layer2_tables.h"
#include "audio/synthesis_filter.h"
#include "platform/types.h"

class CStream;

inline constexpr u32 kLayer2ModeStereo = 0;
inline constexpr u32 kLayer2ModeJoint = 1;
inline constexpr u32 kLayer2ModeDual = 2;
inline constexpr u32 kLayer2ModeSingle = 3;

struct Layer2Header {
  u32 layer = 0;
  u32 protection = 0;  // 1 when a CRC word follows the header
  u32 bitRateIndex = 0;
  u32 samplingIndex = 0;
  u32 padding = 0;
  u32 mode = 0;
  u32 modeExtension = 0;
  u32 bound = 0;         // the first subband whose channels share their samples
  u32 privateBits = 0;   // header bits 3 and 2, kept as read
  u32 channelBitRate = 0;  // kbit/s
  u32 subbandLimit = 0;
  u32 frameBytes = 0;
  const Layer2AllocationTable* table = nullptr;
};

// The header of a big-endian word; false for what MPEG-1 Layer II does not allow.
bool ParseLayer2Header(u32 word, Layer2Header& header);

// The bits of one frame's bytes, from the top bit of each byte; past the end it reads zeros
// and remembers that it ran out.
class CBitReader {
 public:
  void Start(const u8* bytes, u32 count);
  // 0..16 bits.
  u32 Read(u32 bits);
  bool RanOut() const { return ranOut; }

 private:
  const u8* data = nullptr;
  u32 size = 0;
  u32 bitPosition = 0;
  bool ranOut = false;
};

// The standard's CRC-16 (polynomial 0x8005), fed most significant bit first.
u16 Layer2Crc(u16 crc, u32 value, u32 bits);

class CLayer2Decoder {
 public:
  CLayer2Decoder() = default;
  virtual ~CLayer2Decoder() = default;

  void Attach(CStream* stream) { source = stream; }
  // Reads the first header; "no header found!" on the error output when there is none.
  bool Init();
  // Reads the next header and its frame; false at the end of the stream or on a damaged
  // header, which ends it.
  bool ReadHeader();
  // Decodes the frame read last into the output block: false when it is bad (a CRC that does
  // not match, a frame shorter than its bits, a grouped codeword past its table), which
  // leaves the block empty. The caller reads the next header either way.
  bool DecodeFrame();

  // A frame was read whole and waits to be decoded.
  bool HasFrame() const { return haveFrame; }
  const i16* Block() const { return block; }
  u32 BlockPairs() const { return blockPairs; }
  const Layer2Header& Header() const { return header; }
  u32 IsSingleChannelOutput() const { return singleChannelOutput; }
  // 32 kHz, 44.1 kHz or 48 kHz: the rate of the first frame.
  u32 SamplingRate() const { return Layer2SamplingRate(firstSamplingIndex); }
  const CSynthesisFilter& Filter(u32 channel) const { return filters[channel & 1]; }

 private:
  bool ReadAllocations(u32 channels);
  void ReadScaleFactors(u32 channels);
  bool ReadSamples(u32 channels);
  void Synthesize(u32 channels);

  CStream* source = nullptr;
  Layer2Header header;
  u32 firstSamplingIndex = 0;
  u32 singleChannelOutput = 0;
  u8 frame[kLayer2MaxFrameBytes] = {};
  u32 frameBytesRead = 0;  // the frame less its header
  bool haveFrame = false;
  CBitReader bits;
  u16 crc = 0xFFFF;
  u16 crcWord = 0;
  // Per channel and subband.
  u8 allocation[2][kLayer2Subbands] = {};
  u8 selection[2][kLayer2Subbands] = {};
  float scale[2][kLayer2Subbands][3] = {};
  // The frame's requantized samples before the synthesis, so a bad frame leaves the filters
  // as they were: by granule, its three samples, channel and subband.
  float samples[kLayer2Granules][3][2][kLayer2Subbands] = {};
  CSynthesisFilter filters[2];
  i16 block[2 * kLayer2FramePairs] = {};
  u32 blockPairs = 0;
};
