// Fuzz target for font width cache files: the input is the one file of the cache folder, read
// for the key its own header names and for a fixed one; a file is read whole or not at all.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "support/wd_archive_writer.h"
#include "ui/font_width_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  static fixture::TempFolder out;
  static fixture::TempConfig config(
      {{"Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem", "OutputDir", out.Game()}}, {});
  mkdir(out.HostOf("FontsCache").c_str(), 0700);
  fixture::WriteHostFile(out.HostOf("FontsCache/00000000.tmp"), std::vector<u8>(data, data + size),
                         fixture::FileTimeFromUnix(1600000000));
  ResetVirtualFileSystem();
  StartVirtualFileSystem("orvanta.exe", "Orvanta", "00000000-0000-0000-0000-000000000009", 0x01004F52);
  static std::vector<u32> widths(kFontCacheWidthCount);
  FontCacheKey key;
  key.height = 13, key.weight = 400, key.faceName = "Arial";
  LoadFontCache(widths.data(), key);
  if (size >= 20) {
    key.height = i16(data[4] | data[5] << 8), key.weight = i16(data[6] | data[7] << 8);
    key.italic = u32(data[8]) | u32(data[9]) << 8 | u32(data[10]) << 16 | u32(data[11]) << 24;
    key.charSet = u32(data[12]) | u32(data[13]) << 8 | u32(data[14]) << 16 | u32(data[15]) << 24;
    const size_t length = data[16];
    if (20 + length <= size) key.faceName = CNarrowString(reinterpret_cast<const char*>(data + 20), i32(length));
    if (LoadFontCache(widths.data(), key) == 1 && size != 262164 + length) __builtin_trap();
  }
  ResetVirtualFileSystem();
  return 0;
}
