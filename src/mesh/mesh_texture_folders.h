// Where mesh textures are looked for (a level folder and a main folder, each plain and
// bump-mapped), and the textures the mesh module keeps loaded for the whole run.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CTexture;

inline constexpr i32 kSideColourTextureCount = 16;

// Set from the level environment; the effects read the two plain folders directly.
extern CNarrowString MeshTextureFolder;
extern CNarrowString BumpMeshTextureFolder;
extern CNarrowString MainMeshTextureFolder;
extern CNarrowString BumpMainMeshTextureFolder;

extern CTexture* HeadLightTexture;
extern CTexture* HeadLightAlphaTexture;
extern CTexture* LightTexture;
extern CTexture* Light2Texture;
extern CTexture* SnowTexture;
extern CTexture* SideColTextures[kSideColourTextureCount];

void SetMeshTextureFolder(const char* text);
void SetBumpMeshTextureFolder(const char* text);
void SetMainMeshTextureFolder(const char* text);
void SetBumpMainMeshTextureFolder(const char* text);

// The graphics detail setting says whether bump-mapped textures are in use; off at start.
void SetMeshTextureBumpMapping(bool on);
bool IsMeshTextureBumpMapping();

// The bump-mapped edition while bump mapping is on, else the plain one.
const CNarrowString& GetMeshTextureFolder();
const CNarrowString& GetMainMeshTextureFolder();

// The texture of a material's bare file name with one more reference: the first known file
// of the current level folder, the current main folder and the plain level folder, else
// whatever the plain main folder gives with the default fallback (null when even that
// fails). The texture keeps name as its short name.
CTexture* FindMeshTexture(const char* name);

// Reads the texture's short name again from the first of the current level folder, the
// current main folder, the plain level folder and the plain main folder that has it, into the
// same texture object; false leaves the texture as it was.
bool ReloadMeshTexture(CTexture& texture);

// Sets the main folder from the string table and gets the fixed textures (a missing file
// gives the default texture); true when the five single textures were obtained.
bool LoadMeshTextures();
// Releases the fixed textures and sets them to null.
void ReleaseMeshTextures();
