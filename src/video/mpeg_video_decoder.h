// CMpegVideoDecoder: decodes ".kvq" videos (a 20-byte header, then an MPEG-1 video stream of
// I and P pictures with shortened picture and slice headers) one picture per call into planar
// YCbCr 4:2:0 frame stores, and converts rectangles of the newest picture into texture pixels.
//
// Use: Open(stream) once (the decoder owns the stream from then on); DecodePicture per due
// picture (0 at the end); ReadPictureHeader to pass over a picture when behind; a converter for
// each texture tile; Close before destruction. One thread at a time (the main thread).
//
// The stream is outside input: every read stays inside the read buffer, tables, blocks and
// planes, whatever the bytes; a damaged slice ends early and is counted in DamagedSlices.
#pragma once

#include "video/video_bit_reader.h"
#include "platform/types.h"

class CStream;

inline constexpr u32 kKvqHeaderSize = 20;
// Larger pictures are refused at Open.
inline constexpr u32 kMaxVideoSide = 4096;
// Spare bytes after every plane row (and one spare row), which the half-sample prediction
// at the right and bottom edges and the converters' groups of 8 may touch.
inline constexpr u32 kPlaneRowSpare = 16;

enum class VideoOpenResult : u8 {
  kOpened,
  kNoStream,
  kBadSize,  // width or height 0 or above kMaxVideoSide
  kShortHeader,  // the stream ends inside its header (kKvqHeaderSize bytes)
};

// One plane of a frame store: rows of `stride` bytes, `rows` of them plus the spare row.
struct VideoPlane {
  u8* samples = nullptr;
  u32 stride = 0;
  u32 rows = 0;
};

struct VideoFrameStore {
  VideoPlane y;
  VideoPlane cb;
  VideoPlane cr;
};

class CMpegVideoDecoder {
 public:
  CMpegVideoDecoder() = default;
  CMpegVideoDecoder(const CMpegVideoDecoder&) = delete;
  CMpegVideoDecoder& operator=(const CMpegVideoDecoder&) = delete;
  // Does not close: the owner calls Close first.
  virtual ~CMpegVideoDecoder() = default;

  // 0 for a null stream (nothing changes) or refused sizes (the stream is kept, for Close to
  // destroy); 1 when the header was read. A decoder still open is closed first.
  i32 Open(CStream* stream);
  VideoOpenResult LastOpenResult() const { return openResult; }
  // 1 when the next picture was decoded into the current frame store, 0 at the end.
  i32 DecodePicture();
  // Reads the next picture's header and passes over the picture: 1, or 0 at the end.
  i32 ReadPictureHeader();
  // Frees the frame stores; closes and destroys the stream.
  void Close();

  // Rectangles of the newest picture into texture pixels, by the texture layer's format
  // code; x0 and y0 even, width rounded up to 8, pitch in pixels. Nothing is written before
  // the first picture; parts of the rectangle outside the coded picture are not written.
  void ConvertToXrgb8888(void* dest, i32 x0, i32 y0, i32 width, i32 rows, i32 pitch) const;
  void ConvertToRgb555(void* dest, i32 x0, i32 y0, i32 width, i32 rows, i32 pitch) const;
  void ConvertToRgb565(void* dest, i32 x0, i32 y0, i32 width, i32 rows, i32 pitch) const;
  void ConvertToRgb444(void* dest, i32 x0, i32 y0, i32 width, i32 rows, i32 pitch) const;
  void ConvertToXbgr8888(void* dest, i32 x0, i32 y0, i32 width, i32 rows, i32 pitch) const;
  // The member for a format code 1 .. 5; other codes convert nothing.
  void ConvertYuvToRgb(u32 formatCode, void* dest, i32 x0, i32 y0, i32 width, i32 rows,
                       i32 pitch) const;

  // The header's values.
  u32 width = 0;
  u32 height = 0;
  u32 pictureRate = 0;  // pictures a second, 16.16
  // Width rounded up to 16; macroblock rows x 16; half those for chroma.
  u32 codedWidth = 0;
  u32 codedHeight = 0;
  u32 chromaWidth = 0;
  u32 chromaHeight = 0;
  u32 macroblockColumns = 0;
  u32 macroblockRows = 0;
  // The newest picture (what the converters read) and the one before it.
  VideoFrameStore current;
  VideoFrameStore reference;

  // Slices ended early by a damaged code since Open.
  u32 DamagedSlices() const { return damagedSlices; }
  // The decoded picture's coding type: 1 I, 2 P.
  u32 PictureCodingType() const { return pictureCodingType; }

 private:
  void ResetState();
  void FreeFrameStores();
  bool AllocateFrameStores();
  // Moves to the next picture start code and reads the picture header; false at the end.
  bool NextPictureHeader();
  i32 DecodeSlice(u32 row, u32 total);
  bool StartSlice();
  u32 GetMacroblockAddressIncrement();
  u32 GetMacroblockType();
  i32 GetMotionCode();
  void DecodeMotionVectors();
  void DecodeMacroblock(u32& type);
  void DecodeIntraBlock(int b);
  void DecodeNonIntraBlock(int b);
  // A coefficient after the block's DC: false at end_of_block or a damaged code.
  bool ReadCoefficient(bool firstOfNonIntra, i32& run, i32& level);
  void ReconstructMacroblock(u32 address, u32 type, i32 h, i32 v);
  void FormPrediction(u32 x, u32 y, i32 h, i32 v);

  CStream* stream = nullptr;
  CVideoBitReader reader;
  bool sizesValid = false;
  bool framesAllocated = false;
  bool ended = false;  // a sequence end code was met
  VideoOpenResult openResult = VideoOpenResult::kNoStream;
  u32 intraMatrix[64] = {};
  u32 nonIntraMatrix[64] = {};
  u32 quantiserScale = 0;
  alignas(16) i16 blocks[6][64] = {};
  // The coded block pattern of the macroblock in blocks: bit 32 >> b for block b.
  u32 codedBlocks = 0;
  bool fault = false;
  u32 damagedSlices = 0;
  i32 dcPredictor[3] = {};
  i32 motionPredictor[2] = {};
  i32 vector[2] = {};
  u32 pictureCodingType = 0;
  u32 fullPelForwardVector = 0;
  u32 forwardFCode = 0;
  bool reportedBadType = false;
};
