// The encoder: macroblock decisions, transform and quantisation, and the two stream forms.
#include "video_encoder/video_encoder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "video_encoder/bit_writer.h"
#include "video_encoder/encoder_codes.h"
#include "video_encoder/exact_dct.h"

namespace {

constexpr u32 kIntra = 1;
constexpr u32 kPredicted = 2;
constexpr int kForwardFCode = 2;  // vectors of -32 .. 31 half samples
constexpr int kLargestRecon = 2047;

// The standard zig-zag order: scan position i holds natural position 8 x v + u.
constexpr u8 kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                            12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                            35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                            58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
// ISO/IEC 11172-2's default intra matrix, natural order.
constexpr u8 kStandardIntra[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

// The weight the ".kvq" decoder gives the coefficient at natural position p: the default
// matrix read transposed.
int IntraWeight(int p) { return kStandardIntra[8 * (p % 8) + p / 8]; }

// Rows are packed and At does no bounds check, so callers keep x and y inside the plane.
struct Plane {
  u32 width = 0;
  u32 height = 0;
  std::vector<u8> samples;
  u8 At(i32 x, i32 y) const { return samples[std::size_t(y) * width + std::size_t(x)]; }
  u8& At(i32 x, i32 y) { return samples[std::size_t(y) * width + std::size_t(x)]; }
};

// The picture at the coded size, its right and bottom edges repeated.
Plane PadPlane(const std::vector<u8>& source, u32 width, u32 height, u32 codedWidth, u32 codedHeight) {
  Plane plane{codedWidth, codedHeight, std::vector<u8>(std::size_t(codedWidth) * codedHeight)};
  for (u32 y = 0; y < codedHeight; ++y)
    for (u32 x = 0; x < codedWidth; ++x)
      plane.At(i32(x), i32(y)) = source[std::size_t(y < height ? y : height - 1) * width + (x < width ? x : width - 1)];
  return plane;
}

struct Frame {
  Plane y;
  Plane cb;
  Plane cr;
};

// The prediction of a size x size block at (x, y) by a half-sample vector, as every MPEG-1
// decoder forms it.
void Predict(const Plane& reference, i32 x, i32 y, i32 h, i32 v, int size, u8* out) {
  // The shift floors and the low bit adds the half: h = -3 is a whole step of -2 plus a half, or
  // -1.5. An odd h or v also reads one column or row beyond the block, so the vector must leave
  // room for it.
  const i32 sx = x + (h >> 1);
  const i32 sy = y + (v >> 1);
  for (int row = 0; row < size; ++row)
    for (int col = 0; col < size; ++col) {
      const int a = reference.At(sx + col, sy + row);
      int value = a;
      if ((h & 1) && (v & 1)) {
        value = (a + reference.At(sx + col + 1, sy + row) + reference.At(sx + col, sy + row + 1) +
                 reference.At(sx + col + 1, sy + row + 1) + 2) >> 2;
      } else if (h & 1) {
        value = (a + reference.At(sx + col + 1, sy + row) + 1) >> 1;
      } else if (v & 1) {
        value = (a + reference.At(sx + col, sy + row + 1) + 1) >> 1;
      }
      out[row * size + col] = u8(value);
    }
}

struct MacroblockPrediction {
  u8 y[256];
  u8 cb[64];
  u8 cr[64];
};

void PredictMacroblock(const Frame& reference, i32 x, i32 y, i32 h, i32 v, MacroblockPrediction& out) {
  Predict(reference.y, x, y, h, v, 16, out.y);
  // Chroma planes are half size, so the vector is halved too, truncating towards zero: h = -3
  // gives -1, where a shift would give -2.
  const i32 hc = h / 2;
  const i32 vc = v / 2;
  Predict(reference.cb, x / 2, y / 2, hc, vc, 8, out.cb);
  Predict(reference.cr, x / 2, y / 2, hc, vc, 8, out.cr);
}

// Sum of absolute differences over a 16 x 16 block. It stops after the row that reaches stopAt;
// the partial sum is then at least stopAt, so a caller testing sad < best still rejects it.
int LumaSad(const Plane& current, i32 x, i32 y, const u8* prediction, int stopAt) {
  int sad = 0;
  for (int row = 0; row < 16 && sad < stopAt; ++row)
    for (int col = 0; col < 16; ++col) sad += std::abs(int(current.At(x + col, y + row)) - prediction[row * 16 + col]);
  return sad;
}

// One 8 x 8 block of a macroblock: its source samples and prediction, then its levels in
// natural order and the reconstruction.
struct BlockWork {
  const Plane* plane = nullptr;
  i32 x = 0;
  i32 y = 0;
  const u8* prediction = nullptr;  // null for intra
  int predictionStride = 0;
  int levels[64] = {};
  u8 reconstruction[64] = {};
  bool coded = false;
};

// MPEG-1 wants rebuilt coefficients odd or zero: an even magnitude drops to the odd one below (96
// to 95), an odd one stays. Callers apply the sign afterwards.
int Oddify(int value) { return value == 0 ? 0 : (value - 1) | 1; }

// Quantises one block and rebuilds it as a decoder will, from the levels rather than the exact
// coefficients. dc is set just for intra blocks and stays out of levels, so coded does not reflect
// it.
void QuantiseBlock(BlockWork& block, int quantiser, int& dc) {
  double samples[64];
  for (int i = 0; i < 64; ++i) {
    const double source = block.plane->At(block.x + i % 8, block.y + i / 8);
    samples[i] = block.prediction ? source - block.prediction[(i / 8) * block.predictionStride + i % 8] : source;
  }
  double coefficients[64];
  ForwardDct8x8(samples, coefficients);
  double recon[64] = {};
  block.coded = false;
  for (int p = 0; p < 64; ++p) {
    const double f = coefficients[p];
    int level = 0;
    int value = 0;
    if (block.prediction == nullptr && p == 0) {
      // DC has a fixed step of 8 whatever the quantiser: f = 803 gives 100 and is rebuilt as 800.
      const long rounded = std::lround(f / 8.0);
      dc = int(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
      recon[0] = dc * 8.0;
      continue;
    }
    if (block.prediction == nullptr) {
      const int w = IntraWeight(p);
      // Rounds to nearest: with quantiser 6, weight 16 and f = 100, 800 / 96 gives level 8,
      // rebuilt as 96 and made odd, 95.
      level = int(std::lround(std::fabs(f) * 8.0 / (quantiser * w)));
      if (level > 255) level = 255;
      while (level > 0 && Oddify((level * quantiser * w) >> 3) > kLargestRecon) --level;
      value = Oddify((level * quantiser * w) >> 3);
    } else {
      // Truncates instead of rounding, so a magnitude below 2 x quantiser becomes 0. With
      // quantiser 6, f = 100 gives level 8, rebuilt as 17 x 6 = 102 and made odd, 101. The 16 is
      // the flat default weight of predicted blocks.
      level = int(std::fabs(f) / (2.0 * quantiser));
      if (level > 255) level = 255;
      while (level > 0 && Oddify(((2 * level + 1) * quantiser * 16) >> 4) > kLargestRecon) --level;
      value = level ? Oddify(((2 * level + 1) * quantiser * 16) >> 4) : 0;
    }
    if (f < 0) {
      level = -level;
      value = -value;
    }
    block.levels[p] = level;
    recon[p] = value;
    if (level != 0) block.coded = true;
  }
  double spatial[64];
  InverseDctExact8x8(recon, spatial);
  for (int i = 0; i < 64; ++i) {
    long value = std::lround(spatial[i]);
    if (block.prediction) value += block.prediction[(i / 8) * block.predictionStride + i % 8];
    block.reconstruction[i] = u8(value < 0 ? 0 : value > 255 ? 255 : value);
  }
}

void PutCode(CBitWriter& out, EncoderCode code) { out.Put(code.bits, code.length); }

void PutCoefficient(CBitWriter& out, int run, int level, bool first) {
  const int magnitude = std::abs(level);
  // This short form is for the first coefficient of a predicted block alone; later on, a leading 1
  // would be read as the start of the end-of-block code.
  if (first && run == 0 && magnitude == 1) {
    out.Put(1, 1);
    out.Put(level < 0, 1);
    return;
  }
  const EncoderCode code = CoefficientCode(run, magnitude);
  if (code.length) {
    PutCode(out, code);
    out.Put(level < 0, 1);
    return;
  }
  // Pairs without a table code go as escape, 6-bit run and level: -5 is 0xFB, 200 is 0 then 200,
  // and -200 is 0x80 then 56. The cap of 255 in QuantiseBlock keeps levels within these forms.
  PutCode(out, kCoefficientEscape);
  out.Put(u32(run), 6);
  if (level >= -127 && level <= 127) {
    out.Put(u32(level) & 0xFF, 8);
  } else if (level > 0) {
    out.Put(0, 8);
    out.Put(u32(level), 8);
  } else {
    out.Put(0x80, 8);
    out.Put(u32(level + 256), 8);
  }
}

// Writes the DC difference of an intra block, then run and level pairs in zig-zag order. Zeros
// after the last nonzero level are not sent, as the end-of-block code implies them.
void PutBlock(CBitWriter& out, const BlockWork& block, bool intra, int component, int dcDifference) {
  int start = 0;
  if (intra) {
    const int magnitude = std::abs(dcDifference);
    // size is the bit length of the magnitude, and a negative difference is sent with 2^size - 1
    // added. For -28, size is 5 and the bits hold 3; for 28 they hold 28; for 0 no bits follow the
    // size code.
    int size = 0;
    while ((1 << size) <= magnitude) ++size;
    PutCode(out, component == 0 ? LumaDcSizeCode(size) : ChromaDcSizeCode(size));
    if (size) out.Put(u32(dcDifference < 0 ? dcDifference + (1 << size) - 1 : dcDifference), size);
    start = 1;
  }
  int run = 0;
  bool first = !intra;
  for (int i = start; i < 64; ++i) {
    const int level = block.levels[kZigZag[i]];
    if (level == 0) {
      ++run;
      continue;
    }
    PutCoefficient(out, run, level, first);
    first = false;
    run = 0;
  }
  PutCode(out, kEndOfBlock);
}

void PutMotionComponent(CBitWriter& out, int delta) {
  // Differences wrap modulo 64 into -32 .. 31, as the decoder wraps its sum too: from predictor
  // -20 to vector 31, the difference 51 is sent as -13.
  const int f = 1 << (kForwardFCode - 1);
  if (delta < -16 * f) delta += 32 * f;
  if (delta > 16 * f - 1) delta -= 32 * f;
  if (delta == 0) {
    PutCode(out, MotionCode(0));
    return;
  }
  // A delta of -5 gives magnitude 4: motion code 3, sign bit 1, then the low bit 0.
  const int magnitude = std::abs(delta) - 1;
  PutCode(out, MotionCode((magnitude >> (kForwardFCode - 1)) + 1));
  out.Put(delta < 0, 1);
  out.Put(u32(magnitude & (f - 1)), kForwardFCode - 1);
}

void PutIncrement(CBitWriter& out, int increment) {
  // Each escape adds 33, so an increment of 40 is one escape and the code for 7, while 33 itself
  // needs none.
  for (; increment > 33; increment -= 33) PutCode(out, kAddressEscape);
  PutCode(out, AddressIncrementCode(increment));
}

// Compares just the whole part of the 16.16 rate; a rate outside the list takes code 3, the one
// for 25.
int PictureRateCode(u32 rate) {
  switch (rate >> 16) {
    case 24: return 2;
    case 25: return 3;
    case 30: return 5;
    case 50: return 6;
    case 60: return 8;
    default: return 3;
  }
}

}  // namespace

struct CVideoEncoder::State {
  VideoEncoderSettings settings;
  u32 codedWidth = 0;
  u32 codedHeight = 0;
  u32 columns = 0;
  u32 rows = 0;
  u32 pictures = 0;
  u32 sinceIntra = 0;
  // The last picture as rebuilt, not as supplied, so that prediction starts from what a decoder
  // holds and errors do not build up.
  Frame reference;
  CBitWriter kvq;
  CBitWriter mpeg;

  void WriteHeaders();
  void WriteGroupOfPictures();
  void EncodeRow(const Frame& current, Frame& reconstruction, u32 type, u32 row, CBitWriter& out);
};

void CVideoEncoder::State::WriteHeaders() {
  kvq.Put(0, 32);
  kvq.Put(0, 32);
  kvq.Put(settings.width, 32);
  kvq.Put(settings.height, 32);
  kvq.Put(settings.pictureRate, 32);
  mpeg.Put(0x1B3, 32);
  mpeg.Put(settings.width, 12);
  mpeg.Put(settings.height, 12);
  mpeg.Put(1, 4);  // square samples
  mpeg.Put(u32(PictureRateCode(settings.pictureRate)), 4);
  mpeg.Put(0x3FFFF, 18);  // variable bit rate
  mpeg.Put(1, 1);
  mpeg.Put(112, 10);
  mpeg.Put(0, 1);
  mpeg.Put(1, 1);  // load_intra_quantizer_matrix: the transposed default, in scan order
  for (int i = 0; i < 64; ++i) mpeg.Put(u32(IntraWeight(kZigZag[i])), 8);
  // With no matrix sent for predicted blocks, decoders use the flat 16 that QuantiseBlock assumes.
  // This bit also completes 608 bits, a whole 76 bytes, so the next start code is byte aligned.
  mpeg.Put(0, 1);
}

void CVideoEncoder::State::WriteGroupOfPictures() {
  // The fallback of 25 avoids dividing by zero when the whole part is 0. At 25 a second, picture
  // 84 is stamped 3 seconds and picture 9.
  const u32 fps = settings.pictureRate >> 16 ? settings.pictureRate >> 16 : 25;
  const u32 seconds = pictures / fps;
  mpeg.Put(0x1B8, 32);
  mpeg.Put(0, 1);
  mpeg.Put((seconds / 3600) % 24, 5);
  mpeg.Put((seconds / 60) % 60, 6);
  mpeg.Put(1, 1);
  mpeg.Put(seconds % 60, 6);
  mpeg.Put(pictures % fps, 6);
  mpeg.Put(1, 1);  // closed
  mpeg.Put(0, 1);
  mpeg.Align();
}

// Codes one macroblock row as a slice and stores its rebuilt samples in reconstruction. All
// predictors start afresh, so the row's bits depend on no other row of this picture. Samples are
// stored before the skip test, because a skipped macroblock is also part of the next reference.
void CVideoEncoder::State::EncodeRow(const Frame& current, Frame& reconstruction, u32 type, u32 row,
                                     CBitWriter& out) {
  const int quantiser = int(settings.quantiser);
  int dcPredictor[3] = {128, 128, 128};
  int motionPredictor[2] = {0, 0};
  int lastCoded = -1;
  for (u32 column = 0; column < columns; ++column) {
    const i32 x = i32(column * 16);
    const i32 y = i32(row * 16);
    bool intra = type == kIntra;
    i32 h = 0;
    i32 v = 0;
    MacroblockPrediction prediction;
    if (!intra) {
      PredictMacroblock(reference, x, y, 0, 0, prediction);
      int best = LumaSad(current.y, x, y, prediction.y, 1 << 30);
      const int zero = best;
      // Below 256, an average difference under 1 per sample, the zero vector stands and neither
      // the search nor the intra test runs.
      if (settings.searchMotion && zero >= 256) {
        const i32 range = settings.searchRange;
        // Half-sample limits that keep the block inside the coded plane. They are even, so an odd
        // vector within them still has its extra column or row: with codedWidth 32 and x = 0,
        // hHigh is 32, and h = 31 reads up to column 31.
        const i32 hLow = -2 * x;
        const i32 hHigh = 2 * (i32(codedWidth) - 16 - x);
        const i32 vLow = -2 * y;
        const i32 vHigh = 2 * (i32(codedHeight) - 16 - y);
        u8 candidate[256];
        i32 bestH = 0;
        i32 bestV = 0;
        for (i32 dy = -range; dy <= range; ++dy)
          for (i32 dx = -range; dx <= range; ++dx) {
            if (2 * dx < hLow || 2 * dx > hHigh || 2 * dy < vLow || 2 * dy > vHigh) continue;
            Predict(reference.y, x, y, 2 * dx, 2 * dy, 16, candidate);
            const int sad = LumaSad(current.y, x, y, candidate, best);
            if (sad < best) {
              best = sad;
              bestH = 2 * dx;
              bestV = 2 * dy;
            }
          }
        // The second pass tries the half-sample neighbours of the best whole-sample vector, so a
        // range of 7 reaches at most 15 half samples either way.
        const i32 centreH = bestH;
        const i32 centreV = bestV;
        for (i32 dv = -1; dv <= 1; ++dv)
          for (i32 dh = -1; dh <= 1; ++dh) {
            const i32 ch = centreH + dh;
            const i32 cv = centreV + dv;
            if ((dh == 0 && dv == 0) || ch < hLow || ch > hHigh || cv < vLow || cv > vHigh) continue;
            Predict(reference.y, x, y, ch, cv, 16, candidate);
            const int sad = LumaSad(current.y, x, y, candidate, best);
            if (sad < best) {
              best = sad;
              bestH = ch;
              bestV = cv;
            }
          }
        // A zero vector costs fewer bits and may let the macroblock be skipped.
        if (zero > best + 64) {
          h = bestH;
          v = bestV;
        } else {
          best = zero;
        }
        // activity is the luma's spread about its mean, a rough cost of intra coding. Intra must
        // win by more than 512: an activity of 1000 beats a prediction error of 1513 but not 1512.
        int mean = 0;
        for (int i = 0; i < 256; ++i) mean += current.y.At(x + i % 16, y + i / 16);
        mean = (mean + 128) / 256;
        int activity = 0;
        for (int i = 0; i < 256; ++i) activity += std::abs(current.y.At(x + i % 16, y + i / 16) - mean);
        if (activity + 512 < best) intra = true;
      }
      // The search filled only candidate, so the luma and chroma for the chosen vector are formed
      // here.
      if (!intra) PredictMacroblock(reference, x, y, h, v, prediction);
    }
    BlockWork blocks[6];
    for (int b = 0; b < 6; ++b) {
      BlockWork& block = blocks[b];
      if (b < 4) {
        block.plane = &current.y;
        block.x = x + 8 * (b & 1);
        block.y = y + 8 * (b >> 1);
        block.prediction = intra ? nullptr : prediction.y + 8 * (b >> 1) * 16 + 8 * (b & 1);
        block.predictionStride = 16;
      } else {
        block.plane = b == 4 ? &current.cb : &current.cr;
        block.x = x / 2;
        block.y = y / 2;
        block.prediction = intra ? nullptr : (b == 4 ? prediction.cb : prediction.cr);
        block.predictionStride = 8;
      }
    }
    int dcDifference[6] = {};
    int pattern = 0;
    for (int b = 0; b < 6; ++b) {
      int dc = 0;
      QuantiseBlock(blocks[b], quantiser, dc);
      if (intra) {
        // The four luma blocks share predictor 0; Cb and Cr use 1 and 2. A first luma DC of 100 is
        // sent as 100 - 128 = -28.
        const int component = b < 4 ? 0 : b - 3;
        dcDifference[b] = dc - dcPredictor[component];
        dcPredictor[component] = dc;
      } else if (blocks[b].coded) {
        pattern |= 32 >> b;
      }
    }
    // Skipped macroblocks and those without coded blocks take the prediction as it is.
    if (!intra && pattern == 0)
      for (BlockWork& block : blocks)
        for (int i = 0; i < 64; ++i) block.reconstruction[i] = block.prediction[(i / 8) * block.predictionStride + i % 8];
    for (int b = 0; b < 6; ++b) {
      const BlockWork& block = blocks[b];
      Plane& target = b < 4 ? reconstruction.y : b == 4 ? reconstruction.cb : reconstruction.cr;
      for (int i = 0; i < 64; ++i) target.At(block.x + i % 8, block.y + i / 8) = block.reconstruction[i];
    }
    // MPEG-1 requires the first and last macroblock of a slice to be coded, so these two are not
    // skipped.
    const bool edge = column == 0 || column + 1 == columns;
    if (!intra && pattern == 0 && h == 0 && v == 0 && settings.skipMacroblocks && !edge) {
      // A decoder resets its predictors at a skipped macroblock, so they must be reset here as
      // well or later differences would decode wrongly.
      motionPredictor[0] = motionPredictor[1] = 0;
      dcPredictor[0] = dcPredictor[1] = dcPredictor[2] = 128;
      continue;
    }
    // lastCoded starts at -1, so column 0 gives 1. Coding column 5 after column 2 gives 3, which
    // tells the decoder that 3 and 4 were skipped.
    PutIncrement(out, i32(column) - lastCoded);
    lastCoded = i32(column);
    if (type == kIntra) {
      out.Put(1, 1);
    } else if (intra) {
      out.Put(0x3, 5);
    } else if (h == 0 && v == 0 && pattern != 0) {
      out.Put(1, 2);  // coded, no motion: the vector predictors start again from 0
    } else if (pattern != 0) {
      out.Put(1, 1);
    } else {
      out.Put(1, 3);  // motion, nothing coded
    }
    // A macroblock with nothing coded that was not skipped still sends a vector, even a zero one,
    // because its type announces motion.
    const bool forward = !intra && !(h == 0 && v == 0 && pattern != 0);
    if (forward) {
      PutMotionComponent(out, h - motionPredictor[0]);
      PutMotionComponent(out, v - motionPredictor[1]);
      motionPredictor[0] = h;
      motionPredictor[1] = v;
    } else {
      motionPredictor[0] = motionPredictor[1] = 0;
    }
    if (!intra) {
      dcPredictor[0] = dcPredictor[1] = dcPredictor[2] = 128;
      if (pattern != 0) PutCode(out, BlockPatternCode(pattern));
    }
    for (int b = 0; b < 6; ++b) {
      if (!intra && !(pattern & (32 >> b))) continue;
      PutBlock(out, blocks[b], intra, b < 4 ? 0 : b - 3, dcDifference[b]);
    }
  }
}

CVideoEncoder::CVideoEncoder(const VideoEncoderSettings& settings) : state(std::make_unique<State>()) {
  State& s = *state;
  s.settings = settings;
  // A quantiser of 0 would divide by zero in QuantiseBlock, and one above 31 would not fit the
  // 5-bit slice field. An intraPeriod of 0 would break the modulo in AddPicture.
  if (s.settings.quantiser < 1) s.settings.quantiser = 1;
  if (s.settings.quantiser > 31) s.settings.quantiser = 31;
  if (s.settings.intraPeriod < 1) s.settings.intraPeriod = 1;
  s.columns = (settings.width + 15) / 16;
  s.rows = (settings.height + 15) / 16;
  s.codedWidth = s.columns * 16;
  s.codedHeight = s.rows * 16;
  s.WriteHeaders();
}

CVideoEncoder::~CVideoEncoder() = default;

u32 CVideoEncoder::AddPicture(const VideoPicture& picture) {
  State& s = *state;
  if (picture.width != s.settings.width || picture.height != s.settings.height || picture.width == 0 ||
      picture.height == 0)
    return 0;
  const u32 chromaWidth = (picture.width + 1) / 2;
  const u32 chromaHeight = (picture.height + 1) / 2;
  Frame current;
  current.y = PadPlane(picture.y, picture.width, picture.height, s.codedWidth, s.codedHeight);
  current.cb = PadPlane(picture.cb, chromaWidth, chromaHeight, s.codedWidth / 2, s.codedHeight / 2);
  current.cr = PadPlane(picture.cr, chromaWidth, chromaHeight, s.codedWidth / 2, s.codedHeight / 2);
  const u32 type = s.pictures % s.settings.intraPeriod == 0 ? kIntra : kPredicted;
  if (type == kIntra) {
    s.WriteGroupOfPictures();
    s.sinceIntra = 0;
  }
  // The copy serves to size the planes; EncodeRow overwrites the samples.
  Frame reconstruction = current;
  for (CBitWriter* out : {&s.kvq, &s.mpeg}) {
    out->Put(0x100, 32);
    if (out == &s.mpeg) out->Put(s.sinceIntra & 0x3FF, 10);
    out->Put(type, 3);
    if (out == &s.mpeg) out->Put(0xFFFF, 16);
    if (type == kPredicted) {
      out->Put(0, 1);
      out->Put(kForwardFCode, 3);
    }
    if (out == &s.mpeg) out->Put(0, 1);
    out->Align();
  }
  for (u32 row = 0; row < s.rows; ++row) {
    // The slice headers are 37 and 38 bits long, so the macroblock bits start at different bit
    // offsets. A separate writer lets them be coded once and appended to both streams.
    CBitWriter slice;
    s.EncodeRow(current, reconstruction, type, row, slice);
    for (CBitWriter* out : {&s.kvq, &s.mpeg}) {
      out->Put(0x101 + row, 32);
      out->Put(s.settings.quantiser, 5);
      if (out == &s.mpeg) out->Put(0, 1);
      out->Append(slice);
      out->Align();
    }
  }
  // Replaced only after the last row, because EncodeRow predicts from the old reference throughout
  // the picture.
  s.reference = std::move(reconstruction);
  ++s.pictures;
  ++s.sinceIntra;
  return type;
}

EncodedVideo CVideoEncoder::Finish() {
  State& s = *state;
  EncodedVideo video;
  // Call once, after the last picture: the end codes stay in the streams, and anything added later
  // would follow them.
  s.kvq.Put(0x1B7, 32);
  s.mpeg.Put(0x1B7, 32);
  video.kvq = s.kvq.Bytes();
  video.mpeg = s.mpeg.Bytes();
  return video;
}
