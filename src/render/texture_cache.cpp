// The texture cache and the life of a texture: lookup by name, creation, release.
#include "render/texture_cache.h"

#include <cstdio>
#include <mutex>

#include "render/texture_file.h"

CTextureCache TextureCache;

namespace {

u8 FoldLetter(char c) { return u8(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

u32 madeUpNameCounter = 0;

// Textures are looked up, made and released on the main thread and, for the meshes a game loads
// while it plays, on the logic thread: the cache's entries, and the count whose end takes a
// texture out of them, change under one lock. Recursive, as a lookup may make the default.
std::recursive_mutex textureCacheLock;

// Other libraries' globals may still hold textures when the cache goes at exit; their releases
// then find no cache to leave. A plain flag, so that it outlives every destructor.
bool textureCacheClosed = false;

}  // namespace

void ReleaseAllDeviceTextures() {
  const std::lock_guard<std::recursive_mutex> hold(textureCacheLock);
  for (i32 i = 0; i < TextureCache.GetSize(); ++i) TextureCache.At(i)->ReleaseDeviceTextures();
}

i32 TextureNameOrder(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const u8 left = FoldLetter(*a);
    const u8 right = FoldLetter(*b);
    if (left != right) return left < right ? -1 : 1;
    if (left == 0) return 0;
  }
}

i32 CTextureCache::LowerBound(const char* name) const {
  i32 low = 0;
  i32 high = entries.GetSize();
  while (low < high) {
    const i32 middle = (low + high) / 2;
    if (TextureNameOrder(entries[middle]->GetName().Text(), name) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

i32 CTextureCache::Find(const char* name) const {
  const std::lock_guard<std::recursive_mutex> hold(textureCacheLock);
  const i32 index = LowerBound(name);
  if (index < entries.GetSize() && TextureNameOrder(entries[index]->GetName().Text(), name) == 0)
    return index;
  return -1;
}

void CTextureCache::Insert(CTexture* texture) {
  const std::lock_guard<std::recursive_mutex> hold(textureCacheLock);
  entries.InsertAt(LowerBound(texture->GetName().Text()), texture);
}

CTextureCache::~CTextureCache() { textureCacheClosed = true; }

void CTextureCache::Remove(const CTexture* texture) {
  if (textureCacheClosed) return;
  const std::lock_guard<std::recursive_mutex> hold(textureCacheLock);
  const char* name = texture->GetName().Text();
  for (i32 index = LowerBound(name);
       index < entries.GetSize() && TextureNameOrder(entries[index]->GetName().Text(), name) == 0;
       ++index) {
    if (entries[index] == texture) {
      entries.RemoveAt(index);
      return;
    }
  }
}

CTexture* CTexture::GetByName(const char* name, u32 fallback, const char* shortName) {
  if (name) {
    // Found and held in one step, so that no other thread's release ends it in between.
    const std::lock_guard<std::recursive_mutex> hold(textureCacheLock);
    const i32 index = TextureCache.Find(name);
    if (index >= 0) {
      CTexture* texture = TextureCache.At(index);
      texture->AddRef();
      return texture;
    }
  }
  CTexture* texture = new CTexture;
  TextureCounts counts;
  if (!ReadTextureFile(texture->images, name, counts)) {
    delete texture;
    // The default is asked for without fallback, so a missing default ends the search.
    if (fallback == 0 || (name && TextureNameOrder(name, kDefaultTextureName) == 0))
      return nullptr;
    return GetByName(kDefaultTextureName, 0, nullptr);
  }
  texture->SetDimensions(counts.a, counts.b, counts.c, counts.d);
  texture->name = name;
  texture->shortName = shortName ? shortName : name;
  texture->UpdateFlagsFromImage();
  TextureCache.Insert(texture);
  return texture;
}

CTexture* CTexture::Create(u32 width, u32 height, i32 count, u32 mode, const char* name,
                           i32 pixelArg) {
  CTexture* texture = new CTexture;
  CreateBlankTextureImages(texture->images, count, width, height,
                           mode == kTextureAlphaBlended ? 0x20 : 0, pixelArg);
  if (name) {
    texture->name = name;
  } else {
    const std::lock_guard<std::recursive_mutex> hold(textureCacheLock);
    char madeUp[16];
    std::snprintf(madeUp, sizeof madeUp, "#%u#", madeUpNameCounter++);
    texture->name = madeUp;
  }
  texture->renderFlags = mode;
  texture->SetDimensions(u32(count), 0, 0, 0);
  TextureCache.Insert(texture);
  return texture;
}

u32 CTexture::Release() {
  {
    const std::lock_guard<std::recursive_mutex> hold(textureCacheLock);
    if (--refCount != 0) return refCount;
    TextureCache.Remove(this);
  }
  delete this;
  return 0;
}

i32 CTexture::ReloadFromFile(const char* newName) {
  ReleaseDeviceTextures();
  TextureCounts counts;
  if (!ReadTextureFile(images, newName, counts)) return 0;
  SetDimensions(counts.a, counts.b, counts.c, counts.d);
  TextureCache.Remove(this);
  name = newName;
  TextureCache.Insert(this);
  return 1;
}

bool CTexture::RereadFile() {
  TextureCounts counts;
  if (!ReadTextureFile(images, name.Text(), counts)) return false;
  SetDimensions(counts.a, counts.b, counts.c, counts.d);
  UpdateFlagsFromImage();
  return true;
}
