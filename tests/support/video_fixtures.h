// Video fixtures: streams a decoder owns, pictures with strong motion, and ".kvq" files
// made by our encoder.
#pragma once

#include <vector>

#include "core/memory_stream.h"
#include "platform/types.h"
#include "video_encoder/video_encoder.h"

namespace testing_support {

// A read stream over its own copy of the bytes, for a decoder that destroys its stream.
class COwnedBytesStream : public CMemoryStream {
 public:
  explicit COwnedBytesStream(const std::vector<u8>& bytes);
  ~COwnedBytesStream() override;

 private:
  u8* data = nullptr;
  u32 size = 0;
};

// A textured scene that moves by several pixels a picture both ways, with a bright square
// that crosses it, so motion vectors, half samples and intra macroblocks all occur.
VideoPicture MovingScenePicture(u32 width, u32 height, u32 index);

// count pictures of MovingScenePicture through the encoder.
EncodedVideo EncodeMovingScene(const VideoEncoderSettings& settings, u32 count);

}  // namespace testing_support
