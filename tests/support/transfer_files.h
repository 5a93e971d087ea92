// Each peer of a file-transfer test with a file system of its own: a data folder and an output
// folder in temporary folders, read through settings under their own key, so that the sender's
// files are not already the receiver's. Files are written as the disk holds them, optionally
// behind a stream header that carries a GUID.
#pragma once

#include <dirent.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/registry_settings.h"
#include "data_writers/le_bytes.h"
#include "support/wd_archive_writer.h"

namespace testing_support {

inline constexpr const char* kTransferProductKey = "Software\\Carrowmede\\Kestrelbane\\BaseGame\\";

struct PeerFiles {
  fixture::TempFolder data;
  fixture::TempFolder out;
  std::unique_ptr<CFileSystem> files;

  // A file in the data folder, registered.
  void Put(const std::string& name, const std::vector<u8>& bytes) {
    std::string host = name;
    for (char& c : host)
      if (c == '\\') c = '/';
    fixture::WriteHostFile(data.HostOf(host), bytes, fixture::FileTimeFromUnix(1700000000));
    files->AddFile((data.Game() + "\\").c_str(), name.c_str());
  }
  std::vector<u8> Out(const std::string& relative) const {
    std::string host = relative;
    for (char& c : host)
      if (c == '\\') c = '/';
    return fixture::ReadHostFile(out.HostOf(host));
  }
  bool OutHas(const std::string& relative) const {
    std::string host = relative;
    for (char& c : host)
      if (c == '\\') c = '/';
    return access(out.HostOf(host).c_str(), F_OK) == 0;
  }
  // Every file below the output folder, as "a/b".
  std::vector<std::string> OutFiles() const {
    std::vector<std::string> found;
    Walk(out.Host(), "", &found);
    return found;
  }

 private:
  static void Walk(const std::string& host, const std::string& prefix, std::vector<std::string>* found) {
    DIR* dir = opendir(host.c_str());
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      if (e->d_type == DT_DIR) Walk(host + "/" + name, prefix + name + "/", found);
      else found->push_back(prefix + name);
    }
    closedir(dir);
  }
};

class TransferFiles {
 public:
  TransferFiles() {
    std::vector<fixture::RegValue> values;
    for (auto [peer, key] : {std::pair{&sender, "SenderFiles"}, std::pair{&receiver, "ReceiverFiles"}}) {
      values.push_back({std::string(kTransferProductKey) + key, "DataPath", peer->data.Game() + "/>"});
      values.push_back({std::string(kTransferProductKey) + key, "OutputDir", peer->out.Game()});
    }
    config.emplace(values, std::vector<fixture::RegValue>{});
    CloseRegistryRoots();
    OpenRegistryRoots();
    sender.files = std::make_unique<CFileSystem>("", "", "", 0, "SenderFiles", "DataPath", "OutputDir");
    receiver.files = std::make_unique<CFileSystem>("", "", "", 0, "ReceiverFiles", "DataPath", "OutputDir");
  }
  ~TransferFiles() {
    sender.files.reset();
    receiver.files.reset();
    CloseRegistryRoots();
    config.reset();
  }

  PeerFiles sender;
  PeerFiles receiver;
  std::optional<fixture::TempConfig> config;
};

// A loose file whose stream header carries only the GUID, then the body.
inline std::vector<u8> GuidFileBytes(const std::vector<u8>& guid, const std::vector<u8>& body) {
  std::vector<u8> out;
  PutU32(out, 0xD0A1FFu | (0x20u << 24));
  PutBytes(out, guid);
  PutBytes(out, body);
  return out;
}

}  // namespace testing_support
