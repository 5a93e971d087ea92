// The mesh texture folders, the folder order of a material's texture lookup and the fixed
// mesh textures.
#include "mesh/mesh_texture_folders.h"

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "render/texture_cache.h"

// Folder names are kept without a trailing backslash, since TexturePath adds one. The lookup loops
// pass over an empty folder.
CNarrowString MeshTextureFolder;
CNarrowString BumpMeshTextureFolder;
CNarrowString MainMeshTextureFolder;
CNarrowString BumpMainMeshTextureFolder;

CTexture* HeadLightTexture = nullptr;
CTexture* HeadLightAlphaTexture = nullptr;
CTexture* LightTexture = nullptr;
CTexture* Light2Texture = nullptr;
CTexture* SnowTexture = nullptr;
CTexture* SideColTextures[kSideColourTextureCount] = {};

namespace {

bool bumpMapping = false;

// Ties a global texture pointer to its file, so loading, checking and releasing run over the same
// table.
struct CFixedTexture {
  CTexture** texture = nullptr;
  const char* file = nullptr;
};

const CFixedTexture kSingleTextures[] = {
    {&HeadLightTexture, "Textures\\HeadLight.tex"},
    {&HeadLightAlphaTexture, "Textures\\HeadLightAlpha.tex"},
    {&LightTexture, "Textures\\Light.tex"},
    {&Light2Texture, "Textures\\Light2.tex"},
    {&SnowTexture, "Textures\\Snow.tex"},
};

// Takes the pointer by reference and clears it, so releasing twice drops only one reference.
void ReleaseTexture(CTexture*& texture) {
  if (texture) texture->Release();
  texture = nullptr;
}

// Replaces what the global held before.
void GetFixedTexture(CTexture*& texture, const char* file) {
  // The new texture is obtained before the old one is released. If both are the same object, its
  // reference count does not drop to zero in between.
  CTexture* loaded = CTexture::GetByName(file, 1);
  ReleaseTexture(texture);
  texture = loaded;
}

// Folder "Level" and name "a.tex" give "Level\a.tex".
CNarrowString TexturePath(const CNarrowString& folder, const char* name) {
  CNarrowString path;
  FormatString(path, "%s\\%s", folder.Text(), name);
  return path;
}

}  // namespace

void SetMeshTextureFolder(const char* text) { MeshTextureFolder.Assign(text); }
void SetBumpMeshTextureFolder(const char* text) { BumpMeshTextureFolder.Assign(text); }
void SetMainMeshTextureFolder(const char* text) { MainMeshTextureFolder.Assign(text); }
void SetBumpMainMeshTextureFolder(const char* text) { BumpMainMeshTextureFolder.Assign(text); }

void SetMeshTextureBumpMapping(bool on) { bumpMapping = on; }
bool IsMeshTextureBumpMapping() { return bumpMapping; }

const CNarrowString& GetMeshTextureFolder() {
  return bumpMapping ? BumpMeshTextureFolder : MeshTextureFolder;
}

const CNarrowString& GetMainMeshTextureFolder() {
  return bumpMapping ? BumpMainMeshTextureFolder : MainMeshTextureFolder;
}

CTexture* FindMeshTexture(const char* name) {
  // Earlier folders are tried without fallback, so only the last can answer the default.
  const CNarrowString* tried[] = {&GetMeshTextureFolder(), &GetMainMeshTextureFolder(),
                                  &MeshTextureFolder};
  // With bump mapping on, the order is bump level, bump main, plain level. With it off, the first
  // and third entries are the same folder, and the repeat merely fails again.
  for (const CNarrowString* folder : tried) {
    if (folder->IsEmpty()) continue;
    const CNarrowString path = TexturePath(*folder, name);
    // A zero stamp counts as no such file, so the texture cache is not asked for that path.
    if (FileSystem().GetFileStamp(path.Text()) == 0) continue;
    if (CTexture* texture = CTexture::GetByName(path.Text(), 0, name)) return texture;
  }
  // The last resort asks with fallback on, and still passes the bare name as the short name, which
  // ReloadMeshTexture needs to find the file again.
  return CTexture::GetByName(TexturePath(MainMeshTextureFolder, name).Text(), 1, name);
}

bool ReloadMeshTexture(CTexture& texture) {
  const CNarrowString shortName = texture.GetShortName();
  const CNarrowString* folders[] = {&GetMeshTextureFolder(), &GetMainMeshTextureFolder(), &MeshTextureFolder,
                                    &MainMeshTextureFolder};
  // The same folder order as FindMeshTexture, but without a stamp test: a failed reload simply
  // moves on to the next folder.
  for (const CNarrowString* folder : folders) {
    if (folder->IsEmpty()) continue;
    if (texture.ReloadFromFile(TexturePath(*folder, shortName.Text()).Text())) return true;
  }
  return false;
}

bool LoadMeshTextures() {
  // Starts zeroed, so the folder is empty if nothing is written into it.
  char folder[kResourceStringMaxLength + 1] = {};
  LoadResourceString(kResourceTextures, folder, sizeof folder);
  SetMainMeshTextureFolder(folder);
  for (const CFixedTexture& fixed : kSingleTextures) GetFixedTexture(*fixed.texture, fixed.file);
  for (i32 i = 0; i < kSideColourTextureCount; ++i) {
    CNarrowString file;
    // Two digits, zero-padded: i = 3 gives "Textures\SideCol03.tex". These paths are fixed and do
    // not use the main folder set above.
    FormatString(file, "Textures\\SideCol%02d.tex", i);
    GetFixedTexture(SideColTextures[i], file.Text());
  }
  // Marking the head-light alpha images as blended waits for texture images.
  for (const CFixedTexture& fixed : kSingleTextures)
    if (!*fixed.texture) return false;
  // Only the single textures decide the result; a missing side colour does not make it false.
  // After a false result the textures already obtained stay held until ReleaseMeshTextures.
  return true;
}

void ReleaseMeshTextures() {
  // Null entries are passed over, so this also works after a partial load.
  for (const CFixedTexture& fixed : kSingleTextures) ReleaseTexture(*fixed.texture);
  for (CTexture*& texture : SideColTextures) ReleaseTexture(texture);
}
