// The GL back end's texel staging: buffers that a lock of a texture level without kept texels
// writes into (and the zeros a level no lock has filled gets), handed back and kept for the
// next lock so that making a texture costs no fresh memory per level.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"

namespace platform::gfx {

class GlStagingPool {
 public:
  // A buffer of `bytes` zeros, made from a spare one when one is large enough.
  std::vector<u8> Take(size_t bytes);
  // Kept for the next Take; past the two kept (a level and the next one locked together), the
  // smallest goes.
  void Give(std::vector<u8> buffer);

 private:
  static constexpr size_t kKeptSpares = 2;
  std::vector<std::vector<u8>> spares_;
};

}  // namespace platform::gfx
