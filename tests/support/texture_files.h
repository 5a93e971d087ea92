// Loose texture files in a temporary game folder, registered with the virtual file system;
// the file system is reset when the folder goes.
#pragma once

#include <string>

#include "core/file_system.h"
#include "support/wd_archive_writer.h"

namespace fixture {

class TextureFiles {
 public:
  TextureFiles() { ResetVirtualFileSystem(); }
  ~TextureFiles() { ResetVirtualFileSystem(); }
  TextureFiles(const TextureFiles&) = delete;
  TextureFiles& operator=(const TextureFiles&) = delete;

  // name is a game-relative path such as "Textures\\Snow.tex"; the content does not matter
  // until images are read.
  void Put(const std::string& name) {
    HeaderParts header;
    header.name = name;
    WriteHostFile(folder.HostOf(name), LooseFile(header, Bytes{0x54, 0x45, 0x58, 0x00}),
                  FileTimeFromUnix(1600000000));
    FileSystem().AddFile(folder.Game().c_str(), name.c_str());
  }

 private:
  TempFolder folder;
};

}  // namespace fixture
