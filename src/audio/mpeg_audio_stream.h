// CMpegAudioStream: a streamed track (".ksq", bare MPEG-1 Layer II frames) as a sound the
// music stream drives: open, take the next block, read its samples, release. Each block is one
// frame of 1,152 16-bit stereo pairs, held until the next block is decoded. Streams are not
// cached by name.
#pragma once

#include <memory>

#include "audio/layer2_decoder.h"
#include "audio/sound.h"
#include "core/stream.h"

class CMpegAudioStream final : public CSound {
 public:
  // Not yet open; one reference, the caller's.
  static CMpegAudioStream* CreateFromFile(const char* fileName);
  // Takes the stream over (a track read into memory).
  static CMpegAudioStream* CreateFromStream(std::unique_ptr<CStream> source);

  ~CMpegAudioStream() override;
  // Opens the source, reads the first header and decodes the first frame; 0 when already
  // open, when the file cannot be opened or when no frame is found. Its arguments are unused.
  i32 Load(i32 fallback, i32 lazy) override;
  // Decodes the next frame into the block (empty for a frame that is bad) and answers 1; 0
  // when no frame is left.
  i32 NextBlock(u32& startPosition) override;
  // Sample pair `offset` of the current block; null past its end.
  const u8* GetSamples(u32 offset) override;

  const CLayer2Decoder& Decoder() const { return *decoder; }

 private:
  CMpegAudioStream() = default;

  std::unique_ptr<CStream> source;
  // Large (its frame and sample buffers), so kept off the sound's own allocation.
  std::unique_ptr<CLayer2Decoder> decoder;
};
