// The copy around the cache: every size and target boundary copies exactly its bytes, the
// whole 16-byte blocks, the tail and the plain copy off a boundary alike.
#include "platform/streaming_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/types.h"

namespace {

TEST(StreamingCopy, CopiesExactlyItsBytesOnAndOffABoundary) {
  struct Case {
    u32 offset, bytes;
  };
  const Case cases[] = {{0, 0}, {0, 15}, {0, 16}, {0, 528}, {0, 535}, {8, 352}, {1, 17}, {3, 528}};
  std::vector<u8> from(600);
  for (size_t i = 0; i < from.size(); ++i) from[i] = u8(i * 7 + 1);
  for (const Case& c : cases) {
    alignas(16) u8 to[640];
    std::fill(std::begin(to), std::end(to), u8(0xEE));
    platform::StreamCopy(to + c.offset, from.data(), c.bytes);
    platform::FinishStreamedCopies();
    for (u32 i = 0; i < sizeof to; ++i) {
      const bool inside = i >= c.offset && i < c.offset + c.bytes;
      ASSERT_EQ(to[i], inside ? from[i - c.offset] : u8(0xEE)) << c.offset << "+" << c.bytes << " at " << i;
    }
  }
}

}  // namespace
