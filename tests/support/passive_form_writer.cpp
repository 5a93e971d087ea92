// The passive's stream form laid out from its field table.
#include "support/passive_form_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

std::vector<u8> BuildPassiveData(const PassiveForm& passive) {
  std::vector<u8> out = BuildMapObjectData(passive.mapObject);
  out.push_back(u8(passive.side));
  PutU32(out, passive.lastDamageTick);
  return out;
}

}  // namespace testing_support
