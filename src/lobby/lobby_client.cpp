// PVClient as a whole: construction with the banner list, destruction, the client
// information block, the game state, the GUID texts and the trace.
#include "lobby/lobby_client.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/stream_header.h"
#include "lobby/lobby_blocks.h"
#include "lobby/socket_window_map.h"
#include "render/texture_cache.h"

namespace {

// Creates and destroys a lobby client and answers its small queries. Construction stores the
// socket layer and collects the GUIDs of banner files already on disk; destruction disconnects,
// wipes the client information and login data, and gives up the window and textures. The trace
// sink is a single pointer shared by the clients, and trace text is dropped while it is null.
LobbyTraceSink traceSink = nullptr;

}  // namespace

void PVClientTrace(const char* format, ...) {
  if (traceSink == nullptr) return;
  char text[512];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 511 characters and still terminated.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  traceSink(text);
}

void SetLobbyTraceSink(LobbyTraceSink sink) { traceSink = sink; }

bool LobbyGuid::IsNull() const { return *this == LobbyGuid{}; }

CNarrowString GuidToText(const LobbyGuid& guid) {
  CNarrowString text;
  FormatGuid(text, guid.bytes);
  return text;
}

LobbyGuid TextToGuid(const char* text) {
  LobbyGuid guid;
  // The reset also drops whatever a failed parse left in the bytes.
  if (text == nullptr || !ParseGuid(guid.bytes, text)) guid = LobbyGuid{};
  return guid;
}

i32 IsGuidDifferent(const LobbyGuid& a, const LobbyGuid& b) { return a == b ? 0 : 1; }

PVClient::PVClient(u32, platform::ISocketLayer& socketLayer) : sockets(&socketLayer) {
  GatherBanners();
}

PVClient::~PVClient() {
  // Inside the destructor this runs PVClient's own Disconnect, even if a derived class overrides
  // it.
  Disconnect();
  WipeBytes(clientInfo);
  if (window != 0) {
    // The map entry goes before the window, so a message arriving during destruction no longer
    // finds this client there.
    SocketWindowMap().Forget(window);
    platform::DestroyWindow(window);
  }
  for (CTexture*& texture : bannerTextures) {
    if (texture != nullptr) texture->Release();
    texture = nullptr;
  }
  WipeSentLogin();
}

// The banner files earlier logins stored; the login block tells the server which it need
// not send again.
void PVClient::GatherBanners() {
  CNarrowString search;
  MakeResourcePath(search, kResourceBannerPattern, nullptr);
  CFileSystem& files = FileSystem();
  CNarrowString name;
  const i32 handle = files.FindFirst(search.Text(), &name);
  if (handle < 0) return;
  do {
    CFileEntry entry;
    // In a do-while loop, continue still evaluates the condition, so a skipped file moves the
    // search on to the next one.
    if (files.Lookup(name.Text(), &entry) == nullptr || !entry.hasGuid) continue;
    LobbyGuid guid;
    std::memcpy(guid.bytes, entry.guid.values, 16);
    if (!guid.IsNull()) bannerGuids.push_back(guid);
  } while (files.FindNext(handle, &name) == 0);
  files.FindClose(handle);
  bannerCount = u32(bannerGuids.size());
}

const u8* PVClient::GetClientInfo(u32* size) {
  if (size != nullptr) *size = clientInfoSize;
  return clientInfo.empty() ? nullptr : clientInfo.data();
}

i32 PVClient::ReleaseClientInfo() {
  if (clientInfo.empty()) return 0;
  // The bytes must be zeroed before shrink_to_fit can hand the storage back.
  WipeBytes(clientInfo);
  clientInfo.shrink_to_fit();
  clientInfoSize = 0;
  return 1;
}

i32 PVClient::IsOutOfGame() { return gameState == 0 ? 1 : 0; }

u32 PVClient::GetGameState() { return gameState; }

bool PVClient::OnMainThread(const char* operation) const {
  if (platform::IsMainThread()) return true;
  PVClientTrace("PVClient : %s refused off the main thread\n", operation);
  return false;
}
