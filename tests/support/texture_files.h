// Loose texture files in a temporary game folder, registered with the virtual file system;
// the file system is reset when the folder goes.
#pragma once

#include <string>

#include "core/file_system.h"
#include "data_writers/tex_file_writer.h"
#include "support/wd_archive_writer.h"

namespace fixture {

class TextureFiles {
 public:
  TextureFiles() { ResetVirtualFileSystem(); }
  ~TextureFiles() { ResetVirtualFileSystem(); }
  TextureFiles(const TextureFiles&) = delete;
  TextureFiles& operator=(const TextureFiles&) = delete;

  // name is a game-relative path such as "Textures\\Snow.tex"; without content, a file of
  // one 1 x 1 image.
  void Put(const std::string& name) { Put(name, testing_support::SmallTexFile()); }
  void Put(const std::string& name, const Bytes& content, u32 tag = 0) {
    HeaderParts header;
    header.name = name;
    header.tag = tag;
    WriteHostFile(folder.HostOf(name), LooseFile(header, content), FileTimeFromUnix(1600000000));
    FileSystem().AddFile(folder.Game().c_str(), name.c_str());
  }

 private:
  TempFolder folder;
};

}  // namespace fixture
