// The generator is a plain function, so the stem and the count live here.
#include "demo_data/counted_guids.h"

#include <cstring>

#include "platform/guid.h"

namespace demo_data {

namespace {

u8 guidStem[12] = {};
u32 guidCounter = 0;

bool NextCountedGuid(u8 out[16]) {
  std::memcpy(out, guidStem, sizeof guidStem);
  ++guidCounter;
  for (int i = 0; i < 4; ++i) out[12 + i] = u8(guidCounter >> (8 * i));
  return true;
}

}  // namespace

CCountedGuids::CCountedGuids(const u8 (&stem)[12]) {
  std::memcpy(guidStem, stem, sizeof guidStem);
  guidCounter = 0;
  platform::SetGuidGenerator(&NextCountedGuid);
}

CCountedGuids::~CCountedGuids() { platform::SetGuidGenerator(nullptr); }

}  // namespace demo_data
