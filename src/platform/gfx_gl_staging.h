// The GL back end's texel staging: buffers that a lock of a texture level without kept texels
// writes into, handed back on unlock and kept for the next lock so that making a texture
// costs no fresh, zeroed memory per level; and the zeros a new level's storage starts from.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"

namespace platform::gfx {

class GlStagingPool {
 public:
  // A buffer of `bytes` zeros, made from a spare one when one is large enough.
  std::vector<u8> Take(size_t bytes);
  // Kept for the next Take; past the few kept, the smallest goes.
  void Give(std::vector<u8> buffer);
  // At least `bytes` zeros, valid until the next call.
  const u8* Zeros(size_t bytes);

 private:
  static constexpr size_t kKeptSpares = 4;
  std::vector<std::vector<u8>> spares_;
  std::vector<u8> zeros_;
};

}  // namespace platform::gfx
