// CVideoEncoder: our own MPEG-1 video encoder for fixtures and the demo's intro. It writes
// each sequence twice with the same macroblock bits: as a ".kvq" file (20-byte header,
// shortened picture and slice headers) and as a standard MPEG-1 stream that any decoder
// reads (its sequence header loads the transposed intra matrix the ".kvq" decoder uses).
//
// I and P pictures (an I picture every intraPeriod), one slice per macroblock row, a
// +-searchRange-pixel half-sample motion search, skipped macroblocks and coded block patterns.
#pragma once

#include <memory>
#include <vector>

#include "platform/types.h"

// A picture in YCbCr 4:2:0: y of width x height, cb and cr of (width + 1) / 2 x
// (height + 1) / 2, rows packed.
struct VideoPicture {
  u32 width = 0;
  u32 height = 0;
  std::vector<u8> y;
  std::vector<u8> cb;
  std::vector<u8> cr;
};
// A picture of the given size filled with one colour.
VideoPicture MakeVideoPicture(u32 width, u32 height, u8 y, u8 cb, u8 cr);
// From 8-bit RGB triples (rows packed), with the studio-range matrix of ITU-R BT.601; the
// chroma of each 2 x 2 block is the mean of its samples.
VideoPicture VideoPictureFromRgb(const u8* rgb, u32 width, u32 height);

struct VideoEncoderSettings {
  u32 width = 0;
  u32 height = 0;
  u32 pictureRate = 25u << 16;  // 16.16
  u32 intraPeriod = 12;
  u32 quantiser = 6;            // 1 .. 31
  i32 searchRange = 7;          // whole pixels
  // Motion search and skipping on; off, every P macroblock predicts with a zero vector.
  bool searchMotion = true;
  // Off, every macroblock of a P picture is coded (none skipped).
  bool skipMacroblocks = true;
};

struct EncodedVideo {
  std::vector<u8> kvq;
  std::vector<u8> mpeg;
};

class CVideoEncoder {
 public:
  explicit CVideoEncoder(const VideoEncoderSettings& settings);
  CVideoEncoder(const CVideoEncoder&) = delete;
  CVideoEncoder& operator=(const CVideoEncoder&) = delete;
  ~CVideoEncoder();

  // Pictures of the settings' size; returns the coding type used (1 I, 2 P), 0 for a picture
  // of another size.
  u32 AddPicture(const VideoPicture& picture);
  // Ends both streams with the sequence end code.
  EncodedVideo Finish();

 private:
  struct State;
  std::unique_ptr<State> state;
};
