// The lobby's identification block.
#include "lobby/lobby_identification.h"

#include "core/file_system.h"
#include "core/translation.h"
#include "lobby/lobby_blocks.h"

namespace {

constexpr const char* kProgramFileName = "VLT.exe";

}  // namespace

LobbyGuid LobbyBuildId() {
  LobbyGuid id;
  CFileEntry entry;
  if (FileSystem().Lookup(kProgramFileName, &entry) != nullptr && entry.hasGuid) entry.guid.ToBytes(id.bytes);
  return id;
}

std::vector<u8> MakeLobbyIdentification(const LobbyGuid& buildId) {
  CLobbyBlockWriter writer;
  writer.Bytes(buildId.bytes, sizeof buildId.bytes);
  writer.Text(Translate("translateLanguageVersion").Text());
  std::vector<u8> packed;
  if (!DeflateLobbyBlock(writer.bytes, packed)) packed.clear();
  return packed;
}
