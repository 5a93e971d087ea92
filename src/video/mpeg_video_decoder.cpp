// The ".kvq" picture decoder: headers, slices, macroblocks, blocks and their reconstruction.
#include "video/mpeg_video_decoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "video/idct.h"
#include "video/video_tables.h"
#include "core/memory.h"
#include "core/stream.h"

namespace {

// Decodes a video stream of intra and predicted pictures into planar YCbCr. Open reads the header
// and fixes the sizes; each DecodePicture then finds a picture header, swaps the two frame stores
// and tries one slice per macroblock row. DecodeMacroblock fills blocks, codedBlocks and vector
// from the bits, and ReconstructMacroblock turns them into samples, prediction first and residual
// after. Bad codes set fault, which the block and slice loops check to stop early.
constexpr u32 kPictureStartCode = 0x00000100;
constexpr u32 kFirstSliceCode = 0x00000101;
constexpr u32 kLastSliceCode = 0x000001AF;
constexpr u32 kIntraPicture = 1;
constexpr u32 kPredictedPicture = 2;

constexpr u32 kTypeIntra = 1;
constexpr u32 kTypePattern = 2;
constexpr u32 kTypeForward = 8;
constexpr u32 kTypeQuantiser = 16;

// Escapes past this many macroblocks cannot name one; the sum stays far from overflow.
constexpr u32 kAddressIncrementCap = 1u << 24;

i16 Saturate16(i32 value) { return i16(value < -32768 ? -32768 : value > 32767 ? 32767 : value); }

// Allocates one row and kPlaneRowSpare samples per row beyond the picture, yet plane.rows holds
// the picture's own count.
VideoPlane MakePlane(u32 width, u32 rows, u8 fill) {
  VideoPlane plane;
  plane.stride = width + kPlaneRowSpare;
  plane.rows = rows;
  const std::size_t bytes = std::size_t(plane.stride) * (rows + 1);
  plane.samples = static_cast<u8*>(AllocateAlignedZeroed(bytes, 32));
  std::memset(plane.samples, fill, bytes);
  return plane;
}

void FreePlane(VideoPlane& plane) {
  if (plane.samples) FreeAllocated(plane.samples);
  plane = VideoPlane{};
}

// The half-sample steps are fixed for the whole block, so each loop is one plain formula the
// compiler can widen.
template <bool hHalf, bool vHalf>
void PredictBlockWith(const VideoPlane& source, u32 x, u32 y, VideoPlane& target, u32 tx, u32 ty,
                      int size) {
  // c lies one row below a, so a half step down reads size + 1 rows and one to the right size + 1
  // columns. Averages round halves up: 10 and 11 give 11.
  for (int row = 0; row < size; ++row) {
    const u8* a = source.samples + std::size_t(y + row) * source.stride + x;
    const u8* c = a + source.stride;
    u8* out = target.samples + std::size_t(ty + row) * target.stride + tx;
    for (int col = 0; col < size; ++col) {
      if constexpr (hHalf && vHalf) {
        out[col] = u8((a[col] + a[col + 1] + c[col] + c[col + 1] + 2) >> 2);
      } else if constexpr (hHalf) {
        out[col] = u8((a[col] + a[col + 1] + 1) >> 1);
      } else if constexpr (vHalf) {
        out[col] = u8((a[col] + c[col] + 1) >> 1);
      } else {
        out[col] = a[col];
      }
    }
  }
}

// size x size samples from (x, y) of the source, half-sample steps where hHalf or vHalf.
void PredictBlock(const VideoPlane& source, u32 x, u32 y, bool hHalf, bool vHalf, VideoPlane& target,
                  u32 tx, u32 ty, int size) {
  if (hHalf && vHalf) {
    PredictBlockWith<true, true>(source, x, y, target, tx, ty, size);
  } else if (hHalf) {
    PredictBlockWith<true, false>(source, x, y, target, tx, ty, size);
  } else if (vHalf) {
    PredictBlockWith<false, true>(source, x, y, target, tx, ty, size);
  } else {
    PredictBlockWith<false, false>(source, x, y, target, tx, ty, size);
  }
}

// Intra values are centred on 0 and replace the samples; others are added to what the plane holds,
// so the prediction must already be there.
void AddBlock(VideoPlane& plane, u32 x, u32 y, const i16* block, bool intra) {
  for (int row = 0; row < 8; ++row) {
    u8* out = plane.samples + std::size_t(y + row) * plane.stride + x;
    for (int col = 0; col < 8; ++col) {
      const i32 value = block[8 * row + col];
      if (intra) {
        out[col] = u8((value < -128 ? -128 : value > 127 ? 127 : value) + 128);
      } else {
        const i32 sum = out[col] + value;
        out[col] = u8(sum < 0 ? 0 : sum > 255 ? 255 : sum);
      }
    }
  }
}

i32 Clamp(i32 value, i32 low, i32 high) { return value < low ? low : value > high ? high : value; }

// Adds the coded step to the predictor and wraps the sum into -limit to limit - 1. With rSize 1
// the limit is 32: predictor 30, code 2 and residual 1 add 4, and 34 wraps to -30. Full-pel
// vectors are worked out in whole samples but returned in half samples, the predictors' unit.
i32 DecodeMotionVector(i32 predictor, i32 rSize, i32 code, i32 residual, bool fullPel) {
  const i32 limit = 16 << rSize;
  i32 v = fullPel ? predictor >> 1 : predictor;
  if (code > 0) {
    v += ((code - 1) << rSize) + residual + 1;
    if (v >= limit) v -= 2 * limit;
  } else if (code < 0) {
    v -= ((-code - 1) << rSize) + residual + 1;
    if (v < -limit) v += 2 * limit;
  }
  return fullPel ? v * 2 : v;
}

}  // namespace

// Clears framesAllocated without freeing anything, so the frame stores must be released before the
// call, as Close does.
void CMpegVideoDecoder::ResetState() {
  reader.Reset(nullptr);
  sizesValid = false;
  framesAllocated = false;
  ended = false;
  std::memset(blocks, 0, sizeof blocks);
  fault = false;
  damagedSlices = 0;
  dcPredictor[0] = dcPredictor[1] = dcPredictor[2] = 0;
  motionPredictor[0] = motionPredictor[1] = 0;
  vector[0] = vector[1] = 0;
  pictureCodingType = 0;
  fullPelForwardVector = 0;
  forwardFCode = 0;
  width = height = pictureRate = 0;
  codedWidth = codedHeight = chromaWidth = chromaHeight = 0;
  macroblockColumns = macroblockRows = 0;
}

i32 CMpegVideoDecoder::Open(CStream* source) {
  if (source == nullptr) {
    openResult = VideoOpenResult::kNoStream;
    return 0;
  }
  // Reopening a decoder still open must not lose its frame stores or stream.
  if (stream || framesAllocated) Close();
  // From here the stream belongs to the decoder, even if the header is then rejected; Close
  // deletes it.
  stream = source;
  quantiserScale = 0;
  ResetState();
  reader.Reset(stream);
  CoefficientCodes();
  u32 header[5] = {};
  for (u32& word : header) {
    word = reader.Peek32();
    reader.Flush(32);
  }
  width = header[2];
  height = header[3];
  pictureRate = header[4];
  for (int i = 0; i < 64; ++i) {
    intraMatrix[i] = kDefaultIntraWeights[i];
    nonIntraMatrix[i] = kNonIntraWeight;
  }
  // Past its end the reader supplies end codes, which would read as a size and a rate.
  if (reader.BytesRead() < kKvqHeaderSize) {
    openResult = VideoOpenResult::kShortHeader;
    return 0;
  }
  if (width == 0 || height == 0 || width > kMaxVideoSide || height > kMaxVideoSide) {
    openResult = VideoOpenResult::kBadSize;
    return 0;
  }
  // Sizes round up to whole macroblocks: width 100 gives 7 columns, a coded width of 112 and a
  // chroma width of 56.
  macroblockColumns = (width + 15) / 16;
  macroblockRows = (height + 15) / 16;
  codedWidth = macroblockColumns * 16;
  codedHeight = macroblockRows * 16;
  chromaWidth = codedWidth / 2;
  chromaHeight = codedHeight / 2;
  sizesValid = true;
  openResult = VideoOpenResult::kOpened;
  return 1;
}

void CMpegVideoDecoder::FreeFrameStores() {
  for (VideoFrameStore* store : {&current, &reference}) {
    FreePlane(store->y);
    FreePlane(store->cb);
    FreePlane(store->cr);
  }
  framesAllocated = false;
}

void CMpegVideoDecoder::Close() {
  FreeFrameStores();
  if (stream) {
    stream->Close();
    delete stream;
    stream = nullptr;
  }
  ResetState();
}

bool CMpegVideoDecoder::AllocateFrameStores() {
  // Cleared to black, so a video that starts with a P picture shows defined samples.
  for (VideoFrameStore* store : {&current, &reference}) {
    store->y = MakePlane(codedWidth, codedHeight, 16);
    store->cb = MakePlane(chromaWidth, chromaHeight, 128);
    store->cr = MakePlane(chromaWidth, chromaHeight, 128);
  }
  framesAllocated = true;
  return true;
}

bool CMpegVideoDecoder::NextPictureHeader() {
  // Passes over other start codes, such as the slices of a picture that was not decoded; the
  // reader's end codes stop the search when the stream runs out.
  for (;;) {
    reader.FindStartCode();
    const u32 code = reader.Peek32();
    reader.Flush(32);
    if (code == kPictureStartCode) break;
    if (code == kSequenceEndCode) {
      ended = true;
      return false;
    }
  }
  pictureCodingType = reader.Get(3);
  fullPelForwardVector = 0;
  forwardFCode = 0;
  if (pictureCodingType == kPredictedPicture) {
    fullPelForwardVector = reader.Get(1);
    forwardFCode = reader.Get(3);
  }
  return true;
}

// Consumes the header, so a DecodePicture after it goes on to the next picture: calling this alone
// skips one.
i32 CMpegVideoDecoder::ReadPictureHeader() {
  if (stream == nullptr || !sizesValid || ended) return 0;
  return NextPictureHeader() ? 1 : 0;
}

i32 CMpegVideoDecoder::DecodePicture() {
  if (stream == nullptr || !sizesValid || ended) return 0;
  if (!NextPictureHeader()) return 0;
  if (!framesAllocated && !AllocateFrameStores()) return 0;
  // The last picture becomes the reference and the older store is drawn over, so macroblocks no
  // slice reaches keep what that store held.
  std::swap(current, reference);
  reportedBadType = false;
  const u32 total = macroblockColumns * macroblockRows;
  for (u32 row = 0; row < macroblockRows; ++row) DecodeSlice(row, total);
  return 1;
}

bool CMpegVideoDecoder::StartSlice() {
  reader.FindStartCode();
  // Only peeked at first: a code of another kind, such as the next picture's, must stay for
  // NextPictureHeader.
  const u32 code = reader.Peek32();
  if (code < kFirstSliceCode || code > kLastSliceCode) return false;
  reader.Flush(32);
  fault = false;
  quantiserScale = reader.Get(5);
  dcPredictor[0] = dcPredictor[1] = dcPredictor[2] = 0;
  motionPredictor[0] = motionPredictor[1] = 0;
  return true;
}

i32 CMpegVideoDecoder::DecodeSlice(u32 row, u32 total) {
  if (!StartSlice()) return -1;
  const u32 increment = GetMacroblockAddressIncrement();
  // The row comes from the caller's loop, not from the slice code. With 7 columns, row 2 and
  // increment 3 give address 16. An increment of 0 would wrap in row 0, hence the test below.
  u32 address = row * macroblockColumns + increment - 1;
  if (increment == 0 || address >= total) return -1;
  u32 pending = 1;  // the slice's first macroblock is decoded whatever its increment
  u32 type = 0;
  for (;;) {
    if (pending == 0) {
      // 23 zero bits can only lead in a start code, which ends the slice.
      if (reader.Peek(23) == 0 || fault) {
        if (fault) ++damagedSlices;
        fault = false;
        return 0;
      }
      pending = GetMacroblockAddressIncrement();
      if (pending == 0) continue;
    }
    i32 h = 0;
    i32 v = 0;
    if (pending == 1) {
      DecodeMacroblock(type);
      h = vector[0];
      v = vector[1];
    } else {
      // A skipped macroblock: an increment of 3 gives two of these before the decoded one. In a P
      // picture the zero vector and empty pattern copy the reference; the intra bit must go, or
      // the macroblock would be rebuilt from zeros as grey.
      std::memset(blocks, 0, sizeof blocks);
      codedBlocks = 0;
      dcPredictor[0] = dcPredictor[1] = dcPredictor[2] = 0;
      if (pictureCodingType == kPredictedPicture) motionPredictor[0] = motionPredictor[1] = 0;
      type &= ~kTypeIntra;
    }
    ReconstructMacroblock(address, type, h, v);
    ++address;
    --pending;
    // Filling the picture's last macroblock also leaves here, so -1 is no sign of damage.
    if (address >= total) return -1;
  }
}

u32 CMpegVideoDecoder::GetMacroblockAddressIncrement() {
  u32 result = 0;
  for (;;) {
    const u32 bits = reader.Peek(kAddressIncrementBits);
    if (bits >= 24) break;
    // Escape adds 33; stuffing and the undefined codes below 24 add nothing.
    if (bits == 8 && result < kAddressIncrementCap) result += 33;
    reader.Flush(kAddressIncrementBits);
  }
  const VideoCode code = AddressIncrementCodes()[reader.Peek(kAddressIncrementBits)];
  if (code.length == 0 || code.value <= 0) {
    fault = true;
    return 0;
  }
  reader.Flush(code.length);
  return result + u32(code.value);
}

u32 CMpegVideoDecoder::GetMacroblockType() {
  if (pictureCodingType == kIntraPicture) {
    if (reader.Get(1)) return kTypeIntra;
    // The second bit is not examined.
    reader.Flush(1);
    return kTypeIntra | kTypeQuantiser;
  }
  if (pictureCodingType == kPredictedPicture) {
    const VideoCode code = PMacroblockTypeCodes()[reader.Peek(kPMacroblockTypeBits)];
    if (code.length == 0) {
      fault = true;
      return 0;
    }
    reader.Flush(code.length);
    return u32(code.value);
  }
  if (!reportedBadType) {
    std::fputs("GetMacroblockType(): unrecognized picture coding type\n", stdout);
    reportedBadType = true;
  }
  return 0;
}

i32 CMpegVideoDecoder::GetMotionCode() {
  const VideoCode code = MotionCodes()[reader.Peek(kMotionCodeBits)];
  if (code.length == 0) {
    fault = true;
    return 0;
  }
  reader.Flush(code.length);
  if (code.value == 0) return 0;
  return reader.Get(1) ? -code.value : code.value;
}

void CMpegVideoDecoder::DecodeMotionVectors() {
  // A forward_f_code of 0 gives no vector range at all.
  if (forwardFCode == 0) {
    fault = true;
    return;
  }
  const i32 rSize = i32(forwardFCode) - 1;
  for (int component = 0; component < 2 && !fault; ++component) {
    const i32 code = GetMotionCode();
    if (fault) return;
    // The residual refines the step and is there only when the code alone cannot reach it: a
    // forwardFCode of 3 reads two bits.
    const i32 residual = (forwardFCode != 1 && code != 0) ? i32(reader.Get(rSize)) : 0;
    motionPredictor[component] = DecodeMotionVector(motionPredictor[component], rSize, code,
                                                    residual, fullPelForwardVector != 0);
  }
}

void CMpegVideoDecoder::DecodeMacroblock(u32& type) {
  type = GetMacroblockType();
  vector[0] = vector[1] = 0;
  if (type & kTypeQuantiser) quantiserScale = reader.Get(5);
  if (type & kTypeForward) {
    DecodeMotionVectors();
    vector[0] = motionPredictor[0];
    vector[1] = motionPredictor[1];
  }
  // Bit 32 stands for block 0 and bit 1 for block 5: four luma blocks, then cb, then cr.
  u32 pattern = (type & kTypeIntra) ? 63 : 0;
  if ((type & kTypePattern) && !fault) {
    const VideoCode code = BlockPatternCodes()[reader.Peek(kBlockPatternBits)];
    if (code.length == 0) {
      fault = true;
    } else {
      reader.Flush(code.length);
      pattern = u32(code.value);
    }
  }
  codedBlocks = pattern;
  std::memset(blocks, 0, sizeof blocks);
  for (int b = 0; b < 6 && !fault; ++b) {
    if ((pattern & (32 >> b)) == 0) continue;
    if (type & kTypeIntra) {
      DecodeIntraBlock(b);
    } else {
      DecodeNonIntraBlock(b);
    }
  }
  // Predictors last only through an unbroken run: dc across intra macroblocks, motion across
  // forward ones.
  if ((type & kTypeIntra) == 0) dcPredictor[0] = dcPredictor[1] = dcPredictor[2] = 0;
  if (type & kTypeIntra) motionPredictor[0] = motionPredictor[1] = 0;
  if (pictureCodingType == kPredictedPicture && (type & (kTypeIntra | kTypeForward)) == 0)
    motionPredictor[0] = motionPredictor[1] = 0;
}

// Reads one run and level pair. False means end of block or a bad code, and only fault tells the
// two apart.
bool CMpegVideoDecoder::ReadCoefficient(bool firstOfNonIntra, i32& run, i32& level) {
  const u32 bits = reader.Peek(16);
  // An end of block cannot come first in a coded non-intra block, so there a leading 1 is the
  // short form of run 0, level 1, with the sign bit after it.
  if (firstOfNonIntra && bits >= 32768) {
    reader.Flush(1);
    run = 0;
    level = reader.Get(1) ? -1 : 1;
    return true;
  }
  const CoefficientCode code = CoefficientCodes()[bits];
  if (code.length == 0) {
    fault = true;
    return false;
  }
  reader.Flush(code.length);
  if (code.run == kCoefficientEndOfBlock) return false;
  if (code.run == kCoefficientEscape) {
    run = i32(reader.Get(6));
    // One byte holds levels up to 127 either way, while 0 and 128 announce a second byte: 200
    // means -56, 0 then 200 means 200, 128 then 100 means -156.
    const i32 first = i32(reader.Get(8));
    if (first == 0) {
      level = i32(reader.Get(8));
    } else if (first == 128) {
      level = i32(reader.Get(8)) - 256;
    } else {
      level = first > 128 ? first - 256 : first;
    }
    return true;
  }
  run = code.run;
  level = reader.Get(1) ? -i32(code.level) : i32(code.level);
  return true;
}

void CMpegVideoDecoder::DecodeIntraBlock(int b) {
  const int component = b < 4 ? 0 : b - 3;
  const VideoCode size = b < 4 ? LumaDcSizeCodes()[reader.Peek(kLumaDcSizeBits)]
                               : ChromaDcSizeCodes()[reader.Peek(kChromaDcSizeBits)];
  if (size.length == 0) {
    fault = true;
    return;
  }
  reader.Flush(size.length);
  i32 difference = 0;
  if (size.value > 0) {
    // A leading 0 bit marks a negative difference: with size 3, bits 101 give 5 and 010 give 2 - 7
    // = -5.
    const i32 bits = i32(reader.Get(size.value));
    difference = (bits >> (size.value - 1)) ? bits : bits - ((1 << size.value) - 1);
  }
  // The predictors count from 0 for the standard's mid value 128.
  dcPredictor[component] += difference;
  i16* block = blocks[b];
  // The DC step is 8 and coefficients are stored in sixteenths, hence 128: predictor 10 gives
  // 1280.
  block[0] = Saturate16(dcPredictor[component] * 128);
  i32 run = 0;
  i32 level = 0;
  for (i32 i = 1; ReadCoefficient(false, run, level); ++i) {
    i += run;
    if (i > 63) {
      fault = true;
      return;
    }
    const u8 j = kTransposedScan[i];
    // Worked on the magnitude so that rounding goes towards zero; even values then drop to the odd
    // one below. Level 2, scale 8 and weight 16 give 32, then 31, stored as 496.
    i32 value = (std::abs(level) * i32(quantiserScale) * i32(intraMatrix[j])) >> 3;
    if (value != 0) value = (value - 1) | 1;
    block[j] = Saturate16((level < 0 ? -value : value) * 16);
  }
}

void CMpegVideoDecoder::DecodeNonIntraBlock(int b) {
  i16* block = blocks[b];
  i32 run = 0;
  i32 level = 0;
  for (i32 i = 0; ReadCoefficient(i == 0, run, level); ++i) {
    i += run;
    if (i > 63) {
      fault = true;
      return;
    }
    const u8 j = kTransposedScan[i];
    // The extra 1 puts the value in the middle of its step: level 1, scale 8 and weight 16 give
    // 384 >> 4 = 24, then 23, stored as 368.
    i32 value = ((2 * std::abs(level) + 1) * i32(quantiserScale) * i32(nonIntraMatrix[j])) >> 4;
    if (value != 0) value = (value - 1) | 1;
    block[j] = Saturate16((level < 0 ? -value : value) * 16);
  }
}

void CMpegVideoDecoder::FormPrediction(u32 x, u32 y, i32 h, i32 v) {
  // Vectors that would reach outside the reference are held at its edges.
  h = Clamp(h, -2 * i32(x), 2 * (i32(codedWidth) - 16 - i32(x)));
  // The upper limits are even, so a block held at the right or lower edge takes no half step past
  // it.
  v = Clamp(v, -2 * i32(y), 2 * (i32(codedHeight) - 16 - i32(y)));
  PredictBlock(reference.y, u32(i32(x) + (h >> 1)), u32(i32(y) + (v >> 1)), h & 1, v & 1,
               current.y, x, y, 16);
  // Chroma has half the resolution, so the vector is halved, towards zero: h = -3 moves luma by
  // -1.5 samples and, with hc = -1, chroma by -0.5.
  const i32 hc = h / 2;
  const i32 vc = v / 2;
  const u32 cx = u32(i32(x / 2) + (hc >> 1));
  const u32 cy = u32(i32(y / 2) + (vc >> 1));
  PredictBlock(reference.cb, cx, cy, hc & 1, vc & 1, current.cb, x / 2, y / 2, 8);
  PredictBlock(reference.cr, cx, cy, hc & 1, vc & 1, current.cr, x / 2, y / 2, 8);
}

void CMpegVideoDecoder::ReconstructMacroblock(u32 address, u32 type, i32 h, i32 v) {
  const u32 x = (address % macroblockColumns) * 16;
  const u32 y = (address / macroblockColumns) * 16;
  const bool intra = (type & kTypeIntra) != 0;
  if (!intra && ((type & kTypeForward) || pictureCodingType == kPredictedPicture))
    FormPrediction(x, y, h, v);
  // An uncoded block is all zero: its transform is zero too and adding it keeps the prediction.
  const u32 coded = intra ? 63 : codedBlocks;
  const auto reconstruct = [&](int b, VideoPlane& plane, u32 bx, u32 by) {
    if ((coded & (32 >> b)) == 0) return;
    InverseDct8x8(blocks[b]);
    AddBlock(plane, bx, by, blocks[b], intra);
  };
  reconstruct(0, current.y, x, y);
  reconstruct(1, current.y, x + 8, y);
  reconstruct(2, current.y, x, y + 8);
  reconstruct(3, current.y, x + 8, y + 8);
  reconstruct(4, current.cb, x / 2, y / 2);
  reconstruct(5, current.cr, x / 2, y / 2);
}
