// The texture cache and the counted life of a texture.
#include "render/texture_cache.h"

#include "core/stream.h"
#include "core/virtual_file.h"

CTextureCache TextureCache;

namespace {

u8 FoldLetter(char c) { return u8(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

// Until the image reader arrives, a texture file can be read when it opens.
bool CanReadTextureFile(const char* name) {
  CVirtualFile file;
  if (!file.Open(name, kModeRead)) return false;
  file.Close();
  return true;
}

}  // namespace

void ReleaseAllDeviceTextures() {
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
  const i32 index = LowerBound(name);
  if (index < entries.GetSize() && TextureNameOrder(entries[index]->GetName().Text(), name) == 0)
    return index;
  return -1;
}

void CTextureCache::Insert(CTexture* texture) {
  entries.InsertAt(LowerBound(texture->GetName().Text()), texture);
}

void CTextureCache::Remove(const CTexture* texture) {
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
    const i32 index = TextureCache.Find(name);
    if (index >= 0) {
      CTexture* texture = TextureCache.At(index);
      texture->AddRef();
      return texture;
    }
  }
  if (!name || !CanReadTextureFile(name)) {
    // The default is asked for without fallback, so a missing default ends the search.
    if (fallback == 0 || (name && TextureNameOrder(name, kDefaultTextureName) == 0))
      return nullptr;
    return GetByName(kDefaultTextureName, 0, nullptr);
  }
  CTexture* texture = new CTexture;
  texture->name = name;
  texture->shortName = shortName ? shortName : name;
  TextureCache.Insert(texture);
  return texture;
}

u32 CTexture::Release() {
  if (--refCount != 0) return refCount;
  TextureCache.Remove(this);
  delete this;
  return 0;
}
