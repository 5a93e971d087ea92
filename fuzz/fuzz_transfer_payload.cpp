// Fuzz target for the file receiver: the input's first byte sets a block size, the rest is a
// channel's stream of file payloads, stored block by block in an open file channel of a
// session whose file system writes into a temporary output folder. Whatever the payloads
// announce, nothing is written but under Download\ and InternetTemp\ there, and every name the
// receiver maps stays confined.
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/file_system.h"
#include "core/registry_settings.h"
#include "core/resource_strings.h"
#include "net/file_transfer.h"
#include "net/net_game_messages.h"
#include "platform/registry.h"
#include "support/transfer_link.h"
#include "support/transfer_message_bytes.h"

namespace {

struct FuzzFolders {
  std::string host;
  std::unique_ptr<CFileSystem> files;
};

FuzzFolders& Folders() {
  static FuzzFolders folders = [] {
    FuzzFolders f;
    char pattern[] = "/tmp/orvanta_fuzz_transfer_XXXXXX";
    f.host = mkdtemp(pattern) ? pattern : "/tmp";
    mkdir((f.host + "/config").c_str(), 0700);
    mkdir((f.host + "/out").c_str(), 0700);
    setenv("ORVANTA_CONFIG_DIR", (f.host + "/config").c_str(), 1);
    platform::RegistryReload();
    OpenRegistryRoots();
    std::string game = "Z:" + f.host + "/out";
    for (char& c : game)
      if (c == '/') c = '\\';
    char product[kResourceStringMaxLength + 1];
    LoadResourceString(kResourceProductKey, product, sizeof product);
    const std::string key = std::string(product) + "\\TransferFuzz";
    platform::RegistryCreateKey(platform::RegistryRoot::CurrentUser, key.c_str());
    platform::RegistrySetString(platform::RegistryRoot::CurrentUser, key.c_str(), "OutputDir", game.c_str());
    // The folder goes with the process (after the statics, so its name is kept apart).
    static char folder[sizeof pattern];
    std::memcpy(folder, pattern, sizeof pattern);
    atexit([] {
      nftw(folder, [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16, FTW_DEPTH | FTW_PHYS);
    });
    return f;
  }();
  return folders;
}

int CheckAndRemove(const char* path, const struct stat*, int type, FTW*) {
  const std::string out = Folders().host + "/out";
  const std::string p = path;
  if (type == FTW_F || type == FTW_SL) {
    const std::string below = p.substr(out.size());
    if (below.rfind("/Download/", 0) != 0 && below.rfind("/InternetTemp/", 0) != 0) __builtin_trap();
  }
  if (p != out) remove(path);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzFolders& folders = Folders();
  const size_t blockSize = 1 + data[0] * 16;
  {
    // A fresh file system per input, so registrations do not pile up over a run.
    folders.files = std::make_unique<CFileSystem>("", "", "", 0, "TransferFuzz", "DataPath", "OutputDir");
    testing_support::TransferLink link;
    link.b.net.transfers.fileSystem = folders.files.get();
    u32 sequence = 0;
    for (size_t at = 1; at < size && sequence < kFileTransferWindow; at += blockSize, ++sequence) {
      const std::vector<u8> plain(data + at, data + std::min(size, at + blockSize));
      const std::vector<u8> packed = testing_support::DeflatedBytes(plain);
      const std::vector<u8> message =
          sequence == 0 ? testing_support::TransferOpenBytes(kFileTransferChannel, kFileTransferWindow, packed)
                        : testing_support::TransferBlockBytes(kFileTransferChannel, sequence, packed);
      DispatchGameMessage(testing_support::TransferLink::kSenderId, message.data(), u32(message.size()), link.b.net);
    }
    // The names the payloads could carry are looked at alone too.
    if (size > 1) {
      std::string mapped;
      const u32 length = u32(std::min<size_t>(size - 1, 300));
      if (MapReceivedFileName(reinterpret_cast<const char*>(data + 1), length, &mapped)) {
        if (mapped.rfind("Download\\", 0) != 0 || mapped.size() > kMaxTransferNameBytes || !IsConfinedName(mapped.c_str()))
          __builtin_trap();
      }
    }
  }
  nftw((folders.host + "/out").c_str(), &CheckAndRemove, 16, FTW_DEPTH | FTW_PHYS);
  return 0;
}
