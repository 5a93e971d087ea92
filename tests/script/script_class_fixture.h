// Script classes for tests: the built native table and a "Scripts.wd" archive of assembled
// scripts in a temporary folder, mounted in the global file system while the fixture lives.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/base_objects.h"
#include "core/file_system.h"
#include "script/native_registration.h"
#include "script/script_code.h"
#include "script_pack/script_assembly.h"
#include "support/wd_archive_writer.h"

namespace script_testing {

struct ScriptFile {
  std::string name;  // e.g. "Scripts\\Units\\Tank.ubx"
  std::vector<u8> bytes;
  u32 tag = 0;
  u8 guidSeed = 1;
  std::string headerName = {};  // the entry's own name, when not empty
  std::optional<fixture::Guid> guid = {};  // in place of the seed's, when given
};

inline std::vector<u8> Assemble(const std::string& text) {
  const ScriptAssembly script = AssembleScript(text);
  EXPECT_TRUE(script.Ok()) << script.error;
  return script.ToUbxBytes();
}

inline CInt4 IdOf(u8 guidSeed) { return CInt4::FromBytes(fixture::MakeGuid(guidSeed).data()); }

inline void EnsureScriptRuntime() {
  ASSERT_TRUE(BuildNativeTable());
  RegisterScriptCodeClass();
  ASSERT_TRUE(BindScriptNatives());
}

class ScriptArchive {
 public:
  explicit ScriptArchive(const std::vector<ScriptFile>& files) { Mount(files); }
  ~ScriptArchive() { ResetVirtualFileSystem(); }
  ScriptArchive(const ScriptArchive&) = delete;
  ScriptArchive& operator=(const ScriptArchive&) = delete;

  // Writes the archive again with other content and mounts it anew.
  void Mount(const std::vector<ScriptFile>& files) {
    ResetVirtualFileSystem();
    fixture::WdArchiveWriter archive;
    archive.Stamp(stamp_);
    for (const ScriptFile& file : files) {
      archive.Raw(file.name, std::string(file.bytes.begin(), file.bytes.end()));
      archive.Last().tag = file.tag;
      archive.Last().guid = file.guid ? *file.guid : fixture::MakeGuid(file.guidSeed);
      archive.Last().headerName = file.headerName;
    }
    fixture::WriteHostFile(folder_.HostOf("Scripts.wd"), archive.Build(), stamp_);
    FileSystem().AddPath(folder_.Game().c_str(), "*.wd");
    stamp_ += 10'000'000;
  }

 private:
  fixture::TempFolder folder_;
  u64 stamp_ = fixture::FileTimeFromUnix(1600000000);
};

}  // namespace script_testing
