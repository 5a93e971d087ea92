/*
 * Lays out a train controller from its owner reference to its last signal tick, and separately the
 * four words of a player's wagon, which the caller appends after the controller.
 */
#include "support/train_form_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

std::vector<u8> BuildTrainControllerData(const TrainControllerForm& form) {
  std::vector<u8> out = form.owner;
  PutU32(out, form.ownerIsPassive);
  PutBytes(out, form.linkNW);
  PutBytes(out, form.linkSE);
  // All fourteen words are written in array order; a -1 becomes 0xFFFFFFFF.
  for (i32 word : form.words) PutU32(out, u32(word));
  PutBytes(out, form.runningEffect);
  PutU32(out, form.lastSignalTick);
  return out;
}

std::vector<u8> BuildTrainTailData(i32 deferredX, i32 deferredY, u32 exitCrew, u32 exitOne) {
  return U32Bytes({u32(deferredX), u32(deferredY), exitCrew, exitOne});
}

}  // namespace testing_support
