// Building meshes from their files, and reloading them in place.
#include "mesh/mesh_loading.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <typeinfo>

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/virtual_file.h"
#include "mesh/footprint_codes.h"
#include "mesh/mesh_cache.h"
#include "mesh/mesh_console.h"
#include "mesh/mesh_grid_fit.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"
#include "mesh/node_batch.h"
#include "mesh/special_effect.h"
#include "platform/diagnostics.h"

CNarrowString DefaultMeshName("XXDEFAULT");

struct CMeshRebuild {
  static void RestoreCount(CMesh& mesh, u32 count) { mesh.refCount = count; }
};

namespace {

constexpr u32 kEffectContentTag = 1;

CNarrowString MeshPath(const char* name, bool binary) {
  CNarrowString path;
  MakeResourcePath(path, kResourceMeshes, binary ? "%s.msh" : "%s.aod", name);
  return path;
}

bool IsReadable(const CVirtualFile& file) {
  return (file.GetMode() & kModeRead) != 0 && file.IsGood();
}

// The first of: the mesh's binary file, its text file, the default's binary file, the
// default's text file. binary tells which form was opened.
void OpenMeshFile(std::optional<CVirtualFile>& file, const char* name, bool& binary) {
  const char* names[] = {name, DefaultMeshName.Text()};
  for (const char* candidate : names) {
    for (const bool asBinary : {true, false}) {
      file.emplace();
      binary = asBinary;
      if (file->Open(MeshPath(candidate, asBinary).Text(), asBinary ? kModeRead : kModeRead | kModeText) &&
          IsReadable(*file))
        return;
    }
  }
}

template <class Kind>
bool IsExactly(const CMesh* mesh) {
  return mesh && typeid(*mesh) == typeid(Kind);
}

// Existing destroyed and built again in place with its count, its name and its cache entry
// kept, so every holder's pointer stays good; a new mesh when there is none or when it is of
// another kind, whose memory cannot hold this one.
template <class Kind>
Kind* MakeMesh(CMesh* existing) {
  if (!IsExactly<Kind>(existing)) return new (std::nothrow) Kind;
  const u32 count = existing->GetRefCount();
  const CNarrowString key = existing->name;
  bool cached = false;
  {
    std::lock_guard<std::mutex> lock(MeshCacheMutex());
    const CMeshCache::Node* entry = MeshCache.Find(key.Text());
    cached = entry && entry->value == existing;
  }
  existing->~CMesh();
  Kind* mesh = new (existing) Kind;
  CMeshRebuild::RestoreCount(*mesh, count);
  mesh->name = key;
  if (cached) {
    std::lock_guard<std::mutex> lock(MeshCacheMutex());
    MeshCache.SetAt(mesh->name, mesh);
  }
  return mesh;
}

// A new mesh goes; one rebuilt in place is built afresh again for its holders, so nothing the
// failed read had filled stays in it.
template <class Kind>
CMesh* Fail(Kind* mesh, CMesh* existing) {
  if (mesh != existing)
    mesh->Release();
  else
    MakeMesh<Kind>(existing);
  return nullptr;
}

template <class Kind>
Kind* LoadBinaryKind(CVirtualFile& file, const char* name, CMesh* existing) {
  Kind* mesh = MakeMesh<Kind>(existing);
  if (!mesh) return nullptr;
  if (mesh != existing) mesh->name = name;
  if (!mesh->LoadBinary(file)) {
    platform::ReportProblem("%s: not a binary mesh", file.GetName().Text());
    Fail(mesh, existing);
    return nullptr;
  }
  return mesh;
}

CMesh* LoadBinaryMesh(CVirtualFile& file, const char* name, CMesh* existing) {
  CFileEntry entry;
  const bool effect = FileSystem().Lookup(MeshPath(name, true).Text(), &entry) &&
                      entry.tag == kEffectContentTag;
  if (effect) {
    CMesh* mesh = LoadBinaryKind<CSpecialEffect>(file, name, existing);
    if (mesh) mesh->kind = kMeshKindEffect;
    return mesh;
  }
  CMeshObject* object = LoadBinaryKind<CMeshObject>(file, name, existing);
  if (!object) return nullptr;
  // Code that trusts the kind casts by it, so the kind must be the class's, whatever the
  // file says.
  object->kind = kMeshKindObject;
  BuildNodeBatch(*object, 0);
  return object;
}

void FitToFootprintGrid(CMeshObject& mesh) {
  if (mesh.footprintMask == 0) {
    mesh.footprintMask = 0x8000;
    const double height = double(GetMeshTopHeight(mesh)) * 256.0;
    mesh.cellHeights[0] = u16(height < 65535.0 ? u32(height) : 65535u);
    mesh.cellSides[0] = 0;
  } else {
    ShiftMeshHalfCell(mesh);
  }
}

CMesh* LoadTextMesh(CVirtualFile& file, const char* name, i32 variant, CMesh* existing) {
  CMeshTextReader reader(file, file.GetName().Text());
  reader.Next();
  if (reader.Is("Dynamic")) {
    CSpecialEffect* effect = MakeMesh<CSpecialEffect>(existing);
    if (!effect) return nullptr;
    if (effect != existing) effect->name = name;
    effect->variant = variant;
    if (!effect->ParseDefinition(reader)) {
      platform::ReportProblem("%s", reader.Message().Text());
      return Fail(effect, existing);
    }
    ComputeFootprintCodes(*effect);
    return effect;
  }
  CMeshObject* mesh = MakeMesh<CMeshObject>(existing);
  if (!mesh) return nullptr;
  DebugTrace("\nMeshName=%s", name);
  if (mesh != existing) mesh->name = name;
  mesh->variant = variant;
  if (!ParseMeshText(*mesh, reader, variant)) {
    platform::ReportProblem("%s", reader.Message().Text());
    return Fail(mesh, existing);
  }
  for (const CMeshNode* node = &mesh->rootNode; node; node = node->next)
    DebugTrace("\nnode name:%s, pops=%d, push=%d", node->name.Text(), i32(node->flags & kNodeClosesMask),
               i32(node->flags & kNodeOpensLevel));
  FitToFootprintGrid(*mesh);
  ComputeFootprintCodes(*mesh);
  ComputeExtents(*mesh);
  BuildNodeBatch(*mesh, 1);
  return mesh;
}

bool HasMeshFile(const char* name) {
  return FileSystem().GetFileStamp(MeshPath(name, true).Text()) != 0 ||
         FileSystem().GetFileStamp(MeshPath(name, false).Text()) != 0;
}

// A name without files of its own whose last digits follow the name of a mesh file, as a record
// names a detail mesh ("Barracks3"), is that file at the digits' level: one file of patches gives
// every detail. The base name and the variant then stand for the name.
bool FindDetailVariant(const char* name, i32& variant, CNarrowString& base) {
  const i32 length = i32(std::strlen(name));
  i32 digits = 0;
  while (digits < length && digits < 2 && name[length - 1 - digits] >= '0' && name[length - 1 - digits] <= '9')
    ++digits;
  // "03" is no level as the cache key writes one, so a reload would not find the file again.
  const bool leadingZero = digits > 1 && name[length - digits] == '0';
  if (variant >= 0 || digits == 0 || digits == length || leadingZero || HasMeshFile(name)) return false;
  base.Assign(name, length - digits);
  if (!HasMeshFile(base.Text())) return false;
  variant = std::atoi(name + length - digits);
  return true;
}

// The cache key of the mesh less the variant's digits.
CNarrowString BaseName(const CNarrowString& key, i32 variant) {
  if (variant < 0) return key;
  i32 digits = 1;
  for (i32 v = variant; v >= 10; v /= 10) ++digits;
  const i32 length = key.Length();
  return key.Head(digits < length ? length - digits : 0);
}

}  // namespace

CMesh* CMesh::LoadFile(const char* name, i32 variant, CMesh* existing) {
  if (!name) return nullptr;
  CNarrowString base;
  if (FindDetailVariant(name, variant, base)) name = base.Text();
  std::optional<CVirtualFile> file;
  bool binary = false;
  OpenMeshFile(file, name, binary);
  if (!IsReadable(*file)) {
    platform::ReportProblem("Mesh %s: neither its files nor the default mesh can be opened", name);
    return nullptr;
  }
  CMesh* mesh = binary ? LoadBinaryMesh(*file, name, existing)
                       : LoadTextMesh(*file, name, variant, existing);
  file->Close();
  // A mesh reloaded in place is listed already, from when it was built.
  if (mesh && mesh != existing && preloadMeshes != 0) PreloadedMeshList.Add(CMeshRef(mesh));
  return mesh;
}

i32 CMesh::Reload() {
  const CNarrowString key = name;
  CMesh* mesh = LoadFile(BaseName(key, variant).Text(), variant, this);
  if (mesh == this) {
    name = key;
    return 1;
  }
  if (!mesh) return 0;
  // The file now asks for the other kind: the fresh mesh takes the cache entry, and this one
  // stays as it was for the holders it has. The list keeps the fresh one alive.
  mesh->name = key;
  {
    std::lock_guard<std::mutex> lock(MeshCacheMutex());
    MeshCache.SetAt(mesh->name, mesh);
  }
  if (preloadMeshes == 0) PreloadedMeshList.Add(CMeshRef(mesh));
  mesh->Release();
  return 1;
}
