/*
 * Writes the saved cameras and then eight u32 words with no count or tag, so position alone tells
 * them apart.
 */
#include "support/interface_block_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

std::vector<u8> InterfaceBlockBytes(const InterfaceBlockFields& block) {
  std::vector<u8> out = SavedCamerasBytes(block.cameras);
  for (u32 world : block.viewWorlds) PutU32(out, world);
  for (u32 value : {block.objectPanel, block.miniMap, block.secondaryViews, block.inputFree, block.cameraFree})
    PutU32(out, value);
  return out;
}

}  // namespace testing_support
