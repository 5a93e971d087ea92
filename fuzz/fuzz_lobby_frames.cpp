// Fuzz target for what a lobby server sends, through the client's own transport: the bytes
// arrive in chunks whose sizes the input chooses, from the client information's answer on
// (framed blocks, then lines). The client must neither overrun nor grow without bound, and
// every run ends.
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/file_system.h"
#include "lobby/quiet_lobby_client.h"
#include "platform/registry.h"

namespace {

// The server's bytes as a socket gives them: at most `chunk` per receive, then "would block"
// once before the next chunk, as the next read notification would find them.
class CFeedSockets final : public platform::ISocketLayer {
 public:
  const u8* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  u32 chunk = 1;
  bool paused = false;
  i32 lastError = 0;

  u32 AsyncGetHostByName(platform::WindowHandle, u32, const char*, u8*, u32) override { return 0; }
  i32 CancelAsyncRequest(u32) override { return 0; }
  i32 AsyncSelect(platform::SocketHandle, platform::WindowHandle, u32, u32) override { return 0; }
  i32 GetLastError() override { return lastError; }
  platform::SocketHandle OpenSocket(i32, i32, i32) override { return 1; }
  i32 Connect(platform::SocketHandle, const u8*, i32) override { return 0; }
  i32 SetNonBlocking(platform::SocketHandle, bool) override { return 0; }
  i32 Send(platform::SocketHandle, const u8*, i32 length, i32) override { return length; }
  i32 Receive(platform::SocketHandle, u8* out, i32 length, i32) override {
    if (paused || at == size) {
      lastError = platform::kSocketErrorWouldBlock;
      paused = false;
      return -1;
    }
    const size_t given = std::min({size_t(length), size_t(chunk), size - at});
    std::memcpy(out, data + at, given);
    at += given;
    paused = true;
    return i32(given);
  }
  i32 CloseSocket(platform::SocketHandle) override { return 0; }
};

// One folder whatever the run, so a run that ends without its exit handlers (the fuzzer's
// time limit) leaves nothing behind that the next run does not reuse.
const char* const kFilesFolder = "/tmp/orvanta_fuzz_lobby_frames";

void RemoveFiles() {
  nftw(kFilesFolder, [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 8,
       FTW_DEPTH | FTW_PHYS);
}

// Banners an answer carries are written under a temporary output folder, emptied each run
// and removed at exit.
bool StartFiles() {
  RemoveFiles();
  if (mkdir(kFilesFolder, 0700) != 0) return false;
  std::atexit(RemoveFiles);
  const std::string folder = kFilesFolder;
  const std::string game = "Z:" + folder;
  std::string registryGame;
  for (char c : game) registryGame += c == '/' ? std::string("\\\\") : std::string(1, c);
  std::ofstream out(folder + "/machine.reg", std::ios::binary);
  out << "REGEDIT4\n\n[" << platform::kProductKey << "\\FileSystem]\n"
      << "\"DataPath\"=\"" << registryGame << "\\\\>\"\n"
      << "\"OutputDir\"=\"" << registryGame << "\"\n";
  out.close();
  setenv("ORVANTA_CONFIG_DIR", folder.c_str(), 1);
  platform::RegistryReload();
  StartVirtualFileSystem("fuzz_lobby_frames", "Orvanta", "00000000-0000-0000-0000-000000000000", 0);
  return true;
}

void DeleteBanners() {
  CNarrowString name;
  std::vector<CNarrowString> found;
  const i32 handle = FileSystem().FindFirst("Banners\\*", &name);
  if (handle < 0) return;
  do found.push_back(name);
  while (FileSystem().FindNext(handle, &name) == 0);
  FileSystem().FindClose(handle);
  for (const CNarrowString& banner : found) DeleteVirtualFile(banner.Text());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = StartFiles();
  if (!started || size < 1 || size > (1u << 20)) return 0;
  CFeedSockets feed;
  feed.chunk = 1u + data[0] * 64u;
  feed.data = data + 1;
  feed.size = size - 1;
  {
    CQuietLobbyClient client(0, feed);
    client.socket = 1;
    client.loginState = 1;
    client.PumpSendQueue();  // the client information has gone: the answer's length is read
    size_t idle = 0;
    while (idle < 3 && client.socket != platform::kInvalidSocket) {
      const size_t before = feed.at;
      client.ReadBinary();
      client.PumpSendQueue();
      if (client.textIn.UnterminatedLength() > kMaxLobbyLine) __builtin_trap();
      if (client.textIn.Capacity() > 4u * (kMaxLobbyLine + 4096) + (2u << 20)) __builtin_trap();
      idle = feed.at == before ? idle + 1 : 0;
    }
  }
  DeleteBanners();
  return 0;
}
