// CTexture: a named, reference-counted set of images shared through the by-name texture
// cache. A frame code picks one image of up to four dimensions.
#pragma once

#include <vector>

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/strings.h"
#include "platform/types.h"
#include "render/texture_image.h"

inline constexpr u32 kTextureAlphaBlended = 0x80;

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
  // count blank images of width x height; mode becomes the render flags (128 also gives
  // every image the alpha flag 0x20). Without a name, one made up as "#<n>#". pixelArg -1
  // allocates width x height pixels per image, a positive number that many, 0 none.
  static CTexture* Create(u32 width, u32 height, i32 count, u32 mode, const char* name,
                          i32 pixelArg);

  u32 AddRef() { return ++refCount; }
  // At the last reference the texture leaves the cache and is destroyed; returns the count.
  u32 Release();
  u32 GetRefCount() const { return refCount; }
  const CNarrowString& GetName() const { return name; }
  const CNarrowString& GetShortName() const { return shortName; }

  // The counts of the four dimensions, as the flag bits 31, 28, 30 and 29 of a file give them.
  void SetDimensions(u32 a, u32 b, u32 c, u32 d);
  // The image a frame code selects; past the last image when the code is out of range.
  u32 ImageIndex(u32 code) const;
  void Bind(u32 code, u32 quality = kFullTextureQuality, u32 stage = 0);
  void UpdateFlagsFromImage();
  // Every image gives up its driver texture and keeps its pixels; the next bind makes a new
  // one.
  void ReleaseDeviceTextures();
  // Reads another file into the images and refiles the texture under that name; 0 leaves
  // the images, the counts and the name as they were.
  i32 ReloadFromFile(const char* newName);
  // Rereads the file of the texture's own name; false leaves the images as they were.
  bool RereadFile();

  // Around direct writes into an image's pixels: the last EndEdit drops that image's driver
  // texture so that the next bind makes it from the new pixels.
  void BeginEdit() { ++editCount; }
  void EndEdit(i32 imageIndex);

  CTextureImageArray images;
  u32 renderFlags = 0;
  u32 maskA = 0;
  u32 maskB = 0;
  u32 maskD = 0;
  u8 shiftA = 0;
  u8 shiftB = 0;
  u8 shiftC = 0;
  u8 downC = 4;
  u8 shiftD = 0;
  u32 countA = 1;
  u32 countB = 1;
  u32 countC = 1;

 private:
  u32 refCount = 1;
  u32 editCount = 0;
  CNarrowString name;
  CNarrowString shortName;
};

inline constexpr const char* kDefaultTextureName = "Textures\\Default.tex";
inline constexpr const char* kBannerTextureName = "Textures\\Banner.tex";

// Every live texture by name, ascending; names compare ignoring the case of A to Z. Holds no
// references: a texture is in it exactly while it lives.
class CTextureCache {
 public:
  CTextureCache() = default;
  CTextureCache(const CTextureCache&) = delete;
  CTextureCache& operator=(const CTextureCache&) = delete;
  ~CTextureCache();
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

// Not 0: CTexture::Bind does nothing, keeping the textures already bound.
extern u32 SuppressTextureBinding;

// Textures the interface keeps alive, one reference each.
extern std::vector<CTexture*> KeptTextures;
// Appends with one more reference unless the list holds the texture already.
void KeepTexture(CTexture* texture);
// Releases every kept texture that nobody else holds; the list's order is not kept.
void ReleaseUnusedKeptTextures();

// ReleaseDeviceTextures for every texture of the cache.
void ReleaseAllDeviceTextures();

// Console commands: reread every texture file, or every one but the terrain's. 1 when done,
// 0 at the first file that failed.
i32 ReloadAllTexturesCommand();
i32 ReloadNonTerrainTexturesCommand();
// The two commands, the second only when the first was registered; the count registered.
i32 RegisterTextureCommands();

// -1, 0 or 1 as a sorts before, equal to or after b, folding only A to Z.
i32 TextureNameOrder(const char* a, const char* b);
