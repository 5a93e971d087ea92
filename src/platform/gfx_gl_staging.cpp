/*
 * Recycles byte buffers for texel staging: Take hands out the best-fitting spare cleared to zeros,
 * and Give takes a buffer back, dropping the smallest once too many are kept.
 */
#include "platform/gfx_gl_staging.h"

#include <algorithm>

namespace platform::gfx {

std::vector<u8> GlStagingPool::Take(size_t bytes) {
  // The smallest spare that holds the bytes, else the largest, which grows least.
  auto chosen = spares_.end();
  for (auto it = spares_.begin(); it != spares_.end(); ++it) {
    if (chosen == spares_.end()) {
      chosen = it;
      continue;
    }
    const bool fits = it->capacity() >= bytes, chosenFits = chosen->capacity() >= bytes;
    // With spares of 64 and 256 bytes, a request for 50 takes the 64, one for 100 the 256, and one
    // for 300 grows the 256.
    if (fits ? !chosenFits || it->capacity() < chosen->capacity() : !chosenFits && it->capacity() > chosen->capacity()) {
      chosen = it;
    }
  }
  std::vector<u8> buffer;
  if (chosen != spares_.end()) {
    buffer = std::move(*chosen);
    spares_.erase(chosen);
  }
  // Clears old texels too, and allocates only when the capacity is too small.
  buffer.assign(bytes, 0);
  return buffer;
}

void GlStagingPool::Give(std::vector<u8> buffer) {
  if (buffer.capacity() == 0) return;
  spares_.push_back(std::move(buffer));
  if (spares_.size() <= kKeptSpares) return;
  auto smallest = std::min_element(spares_.begin(), spares_.end(),
                                   [](const std::vector<u8>& a, const std::vector<u8>& b) { return a.capacity() < b.capacity(); });
  spares_.erase(smallest);
}

}  // namespace platform::gfx
