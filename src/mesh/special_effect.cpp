// The special effect's life outside drawing: destruction, its texture through the mesh texture
// folders, and the effect part of the binary mesh form with its children.
#include "mesh/special_effect.h"

#include <cstring>

#include "core/file_system.h"
#include "core/stream.h"
#include "core/strings.h"
#include "core/transfer.h"
#include "mesh/mesh_texture_folders.h"
#include "render/texture_cache.h"

namespace {

// The bytes of the smallest child: the base part of the mesh form and the effect's fixed fields.
constexpr u32 kMeshBasePartBytes = 3240;
constexpr u32 kEffectFixedBytes = 180;

// A transfer counts as done only if the stream was opened for its direction and no error has
// occurred.
bool MovedWell(CTransfer& t) {
  return (t.Stream().GetMode() & (t.IsReading() ? kModeRead : kModeWrite)) != 0 && t.IsGood();
}

// Marks the stream as failed, so that the refusal shows in the stream's state as well as in the
// result.
bool Refuse(CTransfer& t) {
  t.Stream().SetState(kStreamFailed);
  return false;
}

template <std::size_t N>
void Floats(CTransfer& t, float (&values)[N]) {
  for (float& value : values) t.Float(value);
}

// A counted name of at most kMaxEffectNameLength characters, no terminator.
bool TransferName(CTransfer& t, CNarrowString& name) {
  u32 length = u32(name.Length());
  // When writing, a name that is too long is refused before its length goes out.
  if (!t.IsReading() && length > kMaxEffectNameLength) return Refuse(t);
  t.U32(length);
  if (!MovedWell(t)) return false;
  // The length read is checked before it serves as a byte count, against both the buffer and what
  // the stream can still hold.
  if (t.IsReading() && (length > kMaxEffectNameLength || length > t.Stream().BytesLeftBound())) return Refuse(t);
  // Zero-filled and one character longer than the longest name, so the text is terminated although
  // the form stores no terminator.
  char buffer[kMaxEffectNameLength + 1] = {};
  if (!t.IsReading()) std::memcpy(buffer, name.Text(), length);
  t.Bytes(reinterpret_cast<u8*>(buffer), length);
  if (!MovedWell(t)) return false;
  if (t.IsReading()) name.Assign(buffer);
  return true;
}

CNarrowString JoinedPath(const CNarrowString& folder, const char* name) {
  CNarrowString path;
  FormatString(path, "%s\\%s", folder.Text(), name);
  return path;
}

bool TransferEffect(CTransfer& t, CSpecialEffect& e, i32 depth);

bool TransferChildren(CTransfer& t, CSpecialEffect& e, i32 depth) {
  u32 count = u32(e.children.GetSize());
  t.U32(count);
  if (!MovedWell(t)) return false;
  if (!t.IsReading()) {
    for (CSpecialEffect* child : e.children)
      if (!TransferEffect(t, *child, depth + 1)) return false;
    return true;
  }
  // The outermost effect has depth 0 and its children depth 1. An effect at the deepest level is
  // still accepted when it has no children.
  if (count > 0 && depth + 1 > kMaxEffectNesting) return Refuse(t);
  // A child takes at least 3240 + 180 = 3420 bytes, so a count of 10 needs 34200 bytes left. The
  // 64-bit product keeps a huge count from wrapping past the test.
  if (u64(count) * (kMeshBasePartBytes + kEffectFixedBytes) > t.Stream().BytesLeftBound()) return Refuse(t);
  for (u32 n = 0; n < count; ++n) {
    CSpecialEffect* child = new CSpecialEffect;
    // The child joins the list before it is read, so that after a failure the parent's destructor
    // still deletes it.
    e.children.Add(child);
    if (!TransferEffect(t, *child, depth + 1)) return false;
  }
  return true;
}

// The whole form of one effect: the mesh base part, then the effect's own part.
bool TransferEffect(CTransfer& t, CSpecialEffect& e, i32 depth) {
  // The qualified calls move only the mesh base part; a virtual call would come back to this
  // class's own LoadBinary or SaveBinary and recurse.
  const bool base = t.IsReading() ? e.CMesh::LoadBinary(t.Stream()) : e.CMesh::SaveBinary(t.Stream());
  if (!base || !MovedWell(t)) return false;
  if (t.IsReading()) e.kind = kMeshKindEffect;
  // The same calls serve reading and writing, so their order and widths are the stored form.
  // Moving, adding or removing one makes existing data unreadable.
  t.U32(e.effectType).U32(e.lightType).U32(e.firstFrame).U32(e.frameCount).U32(e.frameColumns);
  t.U32(e.frameRows).U32(e.ticksPerFrame).U32(e.startPermille).U32(e.tailPermille);
  t.Float(e.columnStep).Float(e.rowStep);
  Floats(t, e.size);
  Floats(t, e.size2);
  t.Float(e.depthOffset).Float(e.halfWidth).U32(e.reserved).U32(e.additive);
  Floats(t, e.lightColor);
  Floats(t, e.color);
  t.Float(e.ambientWeight).U32(e.alphaOverLife).Float(e.alphaEnd).Float(e.alphaStart);
  t.Float(e.scaleEnd).Float(e.scaleStart);
  Floats(t, e.position);
  Floats(t, e.position2);
  if (!MovedWell(t) || !TransferName(t, e.meshName)) return false;
  CNarrowString textureName;
  // Only the short name is stored, and an effect without a texture writes an empty one. On
  // reading, a texture that cannot be found does not fail the load.
  if (e.texture) textureName = e.texture->GetShortName();
  if (!TransferName(t, textureName)) return false;
  if (t.IsReading() && !textureName.IsEmpty()) e.FindEffectTexture(textureName.Text());
  if (!TransferChildren(t, e, depth)) return false;
  t.U32(e.layer);
  if (!MovedWell(t)) return false;
  // Needs effectType, read earlier, to choose a replacement for a layer outside 0 to kEffectLayers
  // - 1.
  if (t.IsReading() && (e.layer < 0 || e.layer >= kEffectLayers)) e.layer = DefaultEffectLayer(e.effectType);
  return true;
}

}  // namespace

i32 DefaultEffectLayer(u32 type) {
  switch (type) {
    case kEffectTrack:
      return 2;
    case kEffectMappedExplosion:
      return 6;
    case kEffectKilwater:
      return 8;
    default:
      return 10;
  }
}

// Children belong to their parent and are deleted with it, down the whole tree; the texture and
// the mesh only lose one reference.
CSpecialEffect::~CSpecialEffect() {
  for (CSpecialEffect* child : children) delete child;
  children.RemoveAll();
  if (texture) texture->Release();
  if (mesh) mesh->Release();
}

bool CSpecialEffect::LoadBinary(CStream& stream) {
  // The outermost effect starts at depth 0, from which TransferChildren measures the nesting.
  return ReadForm(stream, *this, [](CTransfer& t, CSpecialEffect& e) { return TransferEffect(t, e, 0); });
}

bool CSpecialEffect::SaveBinary(CStream& stream) {
  return WriteForm(stream, *this, [](CTransfer& t, CSpecialEffect& e) { return TransferEffect(t, e, 0); });
}

// The caller gets a reference of its own and must release it; without a texture the result is
// null.
CTexture* CSpecialEffect::GetTexture() {
  if (texture) texture->AddRef();
  return texture;
}

void CSpecialEffect::FindEffectTexture(const char* textureName) {
  CTexture* found = nullptr;
  // A null, overlong or unconfined name skips the search, and the effect then ends with no
  // texture, even if it had one before.
  if (textureName && std::strlen(textureName) <= kMaxEffectNameLength && IsConfinedName(textureName)) {
    // The mesh texture folder, when set, goes first, so its file wins over one of the same name in
    // the main folder.
    if (!MeshTextureFolder.IsEmpty())
      found = CTexture::GetByName(JoinedPath(MeshTextureFolder, textureName).Text(), 0, textureName);
    if (!found) found = CTexture::GetByName(JoinedPath(MainMeshTextureFolder, textureName).Text(), 1, textureName);
  }
  // The old texture is released only after the search, so finding the same one again does not drop
  // its last reference in between.
  if (texture) texture->Release();
  texture = found;
}

void CSpecialEffect::ReloadTextures() {
  if (texture) {
    const CNarrowString shortName = texture->GetShortName();
    if (!texture->ReloadFromFile(JoinedPath(MeshTextureFolder, shortName.Text()).Text()))
      texture->ReloadFromFile(JoinedPath(MainMeshTextureFolder, shortName.Text()).Text());
  }
  // Children are visited even when this effect has no texture of its own.
  for (CSpecialEffect* child : children) child->ReloadTextures();
}
