// CTexture: a named, reference-counted texture shared through the by-name texture cache.
// Only the names and counts live here so far; images and their driver textures come later.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/strings.h"
#include "platform/types.h"

class CTexture : public CSerializable {
 public:
  CTexture() = default;
  ~CTexture() override = default;
  CTexture(const CTexture&) = delete;
  CTexture& operator=(const CTexture&) = delete;

  // The live texture of that name with one more reference, else a texture read from the
  // file and filed in the cache. An unreadable file gives null, or with fallback the
  // default texture (null when even that cannot be read). shortName is the name the
  // caller knows the texture by; the name itself when null.
  static CTexture* GetByName(const char* name, u32 fallback, const char* shortName = nullptr);

  u32 AddRef() { return ++refCount; }
  // At the last reference the texture leaves the cache and is destroyed; returns the count.
  u32 Release();
  u32 GetRefCount() const { return refCount; }
  const CNarrowString& GetName() const { return name; }
  const CNarrowString& GetShortName() const { return shortName; }
  // Every image gives up its driver texture and keeps its pixels; the next bind makes a new
  // one. A texture has no images yet, so there is nothing to give up.
  void ReleaseDeviceTextures() {}

 private:
  u32 refCount = 1;
  CNarrowString name;
  CNarrowString shortName;
};

inline constexpr const char* kDefaultTextureName = "Textures\\Default.tex";

// Every live texture by name, ascending; names compare ignoring the case of A to Z. Holds no
// references: a texture is in it exactly while it lives.
class CTextureCache {
 public:
  // Index of the first entry of that name, or -1.
  i32 Find(const char* name) const;
  // Before any entry of an equal name.
  void Insert(CTexture* texture);
  // Takes out this texture's own entry, not another of the same name.
  void Remove(const CTexture* texture);
  i32 GetSize() const { return entries.GetSize(); }
  CTexture* At(i32 index) const { return entries[index]; }

 private:
  i32 LowerBound(const char* name) const;

  CGrowArray<CTexture*, CUnsavedRecordTraits<CTexture*>> entries;
};
extern CTextureCache TextureCache;

// ReleaseDeviceTextures for every texture of the cache.
void ReleaseAllDeviceTextures();

// -1, 0 or 1 as a sorts before, equal to or after b, folding only A to Z.
i32 TextureNameOrder(const char* a, const char* b);
