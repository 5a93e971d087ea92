// The lobby's identification block.
#include "lobby/lobby_identification.h"

#include "core/translation.h"
#include "lobby/lobby_blocks.h"

// Packs sixteen zero bytes and the language version into one deflated block.
std::vector<u8> MakeLobbyIdentification() {
  CLobbyBlockWriter writer;
  const u8 buildId[16] = {};
  writer.Bytes(buildId, sizeof buildId);
  writer.Text(Translate("translateLanguageVersion").Text());
  std::vector<u8> packed;
  // An empty result tells the caller that deflating failed.
  if (!DeflateLobbyBlock(writer.bytes, packed)) packed.clear();
  return packed;
}
