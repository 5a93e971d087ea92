/*
 * Loads the light, fog, sky and weather keys of a terrain set from the text file beside its
 * texture file, and keeps them in globals. ReadEnvironmentFile walks the file line by line: each
 * line is offered to the settings reader, then to the list reader, and what neither takes is only
 * checked for braces. A full reading takes everything, while a reload refreshes the lists except
 * sky and tree colours and skips the settings. The terrain loader reaches the full reading through
 * the service object installed at the end.
 */
#include "render_world/level_environment.h"

#include <cstring>

#include "core/virtual_file.h"
#include "gamedata/terrain_set.h"
#include "mesh/mesh.h"
#include "mesh/mesh_number.h"
#include "mesh/mesh_texture_folders.h"
#include "render/render_state.h"
#include "render_world/engine_resources.h"
#include "render_world/interface_mesh_server.h"
#include "render/text_lines.h"
#include "terrain/surface_textures.h"
#include "terrain/terrain_core.h"

CEnvironmentLists environmentLists;
CNarrowString SkyMeshName;
CMeshRef SkyMesh;
i32 SunLightAngle = 43;

namespace {

// Which lists a reading may change: a reload leaves the sky and tree colours.
enum ListSet { kAllLists, kReloadedLists };

// The block after a list's key line: "{", the count, the keys, "}". A bad key line ends the
// block there, the keys before it kept and the rest zero; the main loop reads on after it.
template <i32 N>
void ReadListBlock(CTextLines& lines, CKeyedList<N>& list, u64 bytesLeft) {
  // Steps over the brace line, whose text is not checked, and on to the count line.
  if (!lines.Next() || !lines.Next()) return;
  i32 count = 0;
  if (!ReadMeshInt(lines.Line(), count)) return;
  // Keeps a damaged count from sizing the list beyond what the file could hold: for N = 5 a key
  // line needs at least 12 bytes.
  if (count > 0 && u64(count) > bytesLeft / (2 * (N + 1))) return;
  if (count <= 0) {
    list.RemoveAll();
  } else {
    list.SetSize(count);
    // The list may still hold keys of an earlier reading, and these would show through after a bad
    // line if they were not zeroed.
    for (i32 i = 0; i < count; ++i) list[i] = CKeyedVec<N>{};
  }
  for (i32 i = 0; i < count; ++i) {
    if (!lines.Next() || !ParseKeyedLine(lines.Line(), list[i])) return;
  }
  // Takes the closing brace, which the main loop would otherwise see as the end of the whole file
  // block.
  lines.Next();
}

// True means that the key line was recognised, even when its block turned out to be bad.
template <i32 N>
bool TryList(CTextLines& lines, CStream& stream, const char* key, CKeyedList<N>& list) {
  if (!lines.Starts(key)) return false;
  ReadListBlock(lines, list, stream.BytesLeftBound());
  return true;
}

// One list key line; false for any other line.
bool ReadListKey(CTextLines& lines, CStream& stream, ListSet set) {
  CEnvironmentLists& l = environmentLists;
  const bool all = set == kAllLists;
  if (TryList(lines, stream, "ambients", l.ambients)) return true;
  if (TryList(lines, stream, "diffuses", l.diffuses)) return true;
  if (TryList(lines, stream, "FogColors", l.fogColors)) return true;
  if (TryList(lines, stream, "WaterFogColors", l.waterFogColors)) return true;
  if (lines.Starts("skycolors")) {
    // On a reload the block is left unread but the key still counts as handled. The main loop then
    // passes over its lines, and its nested flag absorbs the two braces.
    if (all) ReadListBlock(lines, l.skyColors, stream.BytesLeftBound());
    return true;
  }
  if (lines.Starts("treecolors")) {
    if (all) ReadListBlock(lines, l.treeColors, stream.BytesLeftBound());
    return true;
  }
  if (TryList(lines, stream, "RainDropColors", l.rainDropColors)) return true;
  if (TryList(lines, stream, "RainDropEndColors", l.rainDropEndColors)) return true;
  if (TryList(lines, stream, "SpecularBrightness", l.specularBrightness)) return true;
  if (TryList(lines, stream, "SnowflakeColors", l.snowflakeColors)) return true;
  if (TryList(lines, stream, "SnowflakeEndColors", l.snowflakeEndColors)) return true;
  if (TryList(lines, stream, "FogParameters", l.fogParameters)) return true;
  if (TryList(lines, stream, "WaterFogParameters", l.waterFogParameters)) return true;
  return false;
}

const char* ValueAfter(const char* line, size_t keyLength) {
  const char* value = line + keyLength;
  while (*value == ' ' || *value == '\t') ++value;
  return value;
}

// A settings line of the full reading; false for any other line.
bool ReadSettingLine(const CTextLines& lines) {
  const char* line = lines.Line();
  const size_t length = std::strlen(line);
  if (lines.Starts("FogType")) {
    // "FogType" has 7 letters and one separator follows, so a value can start at index 8 at the
    // earliest.
    if (length > 8) {
      const char* value = ValueAfter(line, 8);
      // The zero test after the word demands an exact match; any other word leaves the fog type as
      // it was.
      if (StartsNoCase(value, "black") && value[5] == 0) environmentState.blackFog = 1;
      if (StartsNoCase(value, "any") && value[3] == 0) environmentState.blackFog = 0;
    }
    return true;
  }
  struct CFolderKey {
    const char* key;
    void (*set)(const char*);
  };
  static constexpr CFolderKey kFolders[] = {
      {"MeshTextures", SetMeshTextureFolder},
      {"BumpMeshTextures", SetBumpMeshTextureFolder},
      {"SkyMesh", nullptr},
      {"MainMeshTextures", SetMainMeshTextureFolder},
      {"BumpMainMeshTextures", SetBumpMainMeshTextureFolder},
  };
  for (const CFolderKey& folder : kFolders) {
    if (!lines.Starts(folder.key)) continue;
    if (length > 8) {
      const char* value = ValueAfter(line, std::strlen(folder.key));
      // The sky mesh has no folder setter: its null entry sends the value to SkyMeshName.
      if (folder.set) folder.set(value);
      else SkyMeshName.Assign(value);
    }
    return true;
  }
  if (lines.Starts("SunLightAngle")) {
    if (length > 14) {
      i32 angle = 0;
      ReadMeshInt(line + 13, angle);
      SunLightAngle = angle;
    }
    return true;
  }
  return false;
}

// Steps after the header: the main loop of the file.
void ReadEnvironmentFile(const char* textureFileName, ListSet set) {
  const size_t length = std::strlen(textureFileName);
  // The last three characters are replaced, so the name must end in a three-letter extension:
  // "a.tex" becomes "a.col".
  if (length < 3) return;
  CNarrowString name;
  name.Assign(textureFileName, i32(length - 3));
  name.Append("col");
  CVirtualFile file;
  if (!file.Open(name.Text(), kModeRead | kModeText)) return;
  CTextLines lines(file);
  if (!lines.Next() || !lines.Is("terrain") || !lines.Next() || !lines.Is("{")) return;
  // Tells the closing brace of a skipped inner block from the one that ends the file. It is a flag
  // and not a depth, so it follows one level of inner braces.
  bool nested = false;
  while (lines.Next()) {
    // On a reload the setting lines fall through every test below and change nothing.
    if (set == kAllLists && ReadSettingLine(lines)) continue;
    if (ReadListKey(lines, file, set)) continue;
    if (lines.Is("{")) {
      nested = true;
    } else if (lines.Is("}")) {
      if (!nested) break;
      nested = false;
    }
  }
}

// The sky and tree lists are emptied only on request, because a reload does not read them back.
void EmptyLists(bool withSkyAndTrees) {
  CEnvironmentLists& l = environmentLists;
  l.ambients.RemoveAll();
  l.diffuses.RemoveAll();
  l.fogColors.RemoveAll();
  l.waterFogColors.RemoveAll();
  if (withSkyAndTrees) {
    l.skyColors.RemoveAll();
    l.treeColors.RemoveAll();
  }
  l.rainDropColors.RemoveAll();
  l.rainDropEndColors.RemoveAll();
  l.specularBrightness.RemoveAll();
  l.snowflakeColors.RemoveAll();
  l.snowflakeEndColors.RemoveAll();
  l.fogParameters.RemoveAll();
  l.waterFogParameters.RemoveAll();
}

}  // namespace

i32 ReadLevelEnvironment(const char* textureFileName) {
  if (!textureFileName) textureFileName = "";
  LoadSurfaceTextures(textureFileName);
  // Only the fog, the sky mesh and the mesh texture folder are reset here. Lists, SkyMeshName and
  // SunLightAngle keep their earlier values when the file does not name them;
  // ResetLevelEnvironment is what clears those.
  environmentState.blackFog = 0;
  for (float& c : environmentState.fogColor) c = 0.0f;
  for (float& c : environmentState.waterFogColor) c = 0.0f;
  SkyMesh.Release();
  // Done before the reading, so the folder of the previous set does not stay in force when the new
  // file names none.
  SetMeshTextureFolder("");
  ReadEnvironmentFile(textureFileName, kAllLists);
  // Must follow the reading, which may have changed the texture folders that the meshes look in.
  CMesh::ReloadAllTextures();
  return 1;
}

i32 ReloadLevelEnvironment() {
  // The lists are emptied first, so if the file cannot be opened they stay empty.
  EmptyLists(false);
  SkyMesh.Release();
  ReadEnvironmentFile(terrainSet.environmentPath.Text(), kReloadedLists);
  return 1;
}

void ResetLevelEnvironment() {
  EmptyLists(true);
  SkyMeshName.Assign("");
  SkyMesh.Release();
  SunLightAngle = 43;
  environmentState = CEnvironmentState{};
}

namespace {

class CWorldEnvironment final : public ITerrainEnvironment {
 public:
  // The leading colons pick the free function; without them the method would call itself.
  i32 ReadLevelEnvironment(const char* path) override { return ::ReadLevelEnvironment(path); }
};
// Has static lifetime because its address is handed out when the services are registered.
CWorldEnvironment worldEnvironment;

}  // namespace

void RegisterRenderWorldServices() {
  terrainEnvironment.Install(&worldEnvironment);
  RegisterEngineResourceServices();
  RegisterInterfaceMeshService();
}
