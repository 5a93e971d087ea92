// Font width cache files: the search for a key, the reading of a whole file and the writing
// of a new one under the next number.
#include "ui/font_width_cache.h"

#include <cstring>

#include "core/file_system.h"
#include "core/registry_settings.h"
#include "core/resource_strings.h"
#include "core/virtual_file.h"

namespace {

constexpr const char* kCacheSearch = "FontsCache\\*.tmp";
constexpr const char* kFirstCacheName = "FontsCache\\00000000.tmp";

// The cache lives in the output folder; without one there is nowhere to keep it.
bool CacheFolderKnown() { return FileSystem().GetOutputFolder().Length() > 0; }

// The files written by earlier runs, which the data paths need not name.
void MountCacheFolder() {
  FileSystem().AddPath(FileSystem().GetOutputFolder().Text(), kCacheSearch);
}

bool ReadMatching(const CNarrowString& name, u32* widths, const FontCacheKey& key) {
  CVirtualFile file(name.Text(), kModeRead);
  if (!file.IsOpen()) return false;
  u32 tag = 0, italic = 0, charSet = 0, nameLength = 0;
  i16 height = 0, weight = 0;
  file.ReadU32(tag);
  if (!file.IsGood() || tag != kFontCacheTag) return false;
  file.ReadI16(height).ReadI16(weight).ReadU32(italic).ReadU32(charSet).ReadU32(nameLength);
  if (!file.IsGood() || nameLength > kFontCacheMaxNameLength) return false;
  if (file.GetDataSize() != kFontCacheHeaderBytes + nameLength + 4u * kFontCacheWidthCount) return false;
  char face[kFontCacheMaxNameLength + 1] = {};
  file.Read(face, nameLength);
  if (!file.IsGood() || height != key.height || weight != key.weight || italic != key.italic ||
      charSet != key.charSet || nameLength != u32(key.faceName.Length()) ||
      std::memcmp(face, key.faceName.Text(), nameLength) != 0) {
    return false;
  }
  for (i32 c = 0; c < kFontCacheWidthCount && file.IsGood(); ++c) file.ReadU32(widths[c]);
  return file.IsGood();
}

bool CacheSwitchOn() {
  char key[kResourceStringMaxLength + 1] = {};
  LoadResourceString(kResourceInterfaceKey, key, sizeof key);
  return CRegistryKeyPair(key).ReadDword("UseFontsCache", 1) != 0;
}

}  // namespace

i32 LoadFontCache(u32* widths, const FontCacheKey& key) {
  if (!CacheFolderKnown()) return 0;
  MountCacheFolder();
  CNarrowString name;
  const i32 handle = FileSystem().FindFirst(kCacheSearch, &name);
  if (handle < 0) return 0;
  i32 found = 0;
  do {
    if (ReadMatching(name, widths, key)) {
      found = 1;
      break;
    }
  } while (FileSystem().FindNext(handle, &name) == 0);
  FileSystem().FindClose(handle);
  return found;
}

bool SaveFontCache(const u32* widths, const FontCacheKey& key) {
  if (!CacheFolderKnown() || u32(key.faceName.Length()) > kFontCacheMaxNameLength) return false;
  CNarrowString name;
  FileSystem().MakeNumberedName(name, kFontCachePattern);
  // After the last number the next wraps round to the first: the numbers are used up then,
  // and a file is never written over.
  CNarrowString any;
  const i32 search = FileSystem().FindFirst(kFontCachePattern, &any);
  if (search >= 0) FileSystem().FindClose(search);
  if ((search >= 0 && name == kFirstCacheName) || FileSystem().Lookup(name.Text()) != nullptr) return false;
  CVirtualFile file(name.Text(), kModeWrite);
  if (!file.IsOpen()) return false;
  file.WriteU32(kFontCacheTag).WriteI16(key.height).WriteI16(key.weight).WriteU32(key.italic).WriteU32(key.charSet);
  file.WriteU32(u32(key.faceName.Length())).Write(key.faceName.Text(), u32(key.faceName.Length()));
  for (i32 c = 0; c < kFontCacheWidthCount; ++c) file.WriteU32(widths[c]);
  return file.Close() && FileSystem().Lookup(name.Text()) != nullptr;
}

void LoadCharWidths(platform::IGlyphSource& source, u32* widths, const FontCacheKey& key) {
  const bool cache = CacheSwitchOn();
  if (cache && LoadFontCache(widths, key) != 0) return;
  for (i32 c = 0; c < kFontCacheWidthCount - 1; ++c) {
    const i32 width = source.Advance(char16_t(c));
    widths[c] = width > 0 ? u32(width) : 0u;
  }
  widths[kFontCacheWidthCount - 1] = 0;
  if (cache) SaveFontCache(widths, key);
}
