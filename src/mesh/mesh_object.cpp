// Construction and destruction of mesh objects and their node chains.
#include "mesh/mesh_object.h"

#include "mesh/mesh_texture_folders.h"
#include "render/texture_cache.h"

void CTextureRefTraits::Destroy(CTexture** texture) {
  if (*texture) (*texture)->Release();
  *texture = nullptr;
}

// Each following node is unlinked before it is deleted, so its own destructor finds no chain and a
// long chain does not recurse deeply.
CMeshNode::~CMeshNode() {
  CMeshNode* node = next;
  next = nullptr;
  while (node) {
    CMeshNode* following = node->next;
    node->next = nullptr;
    delete node;
    node = following;
  }
  SetTexture(nullptr);
}

// Takes over the caller's reference without adding one; the node gives it back on replacement or
// destruction.
void CMeshNode::SetTexture(CTexture* newTexture) {
  CTexture* old = texture;
  texture = newTexture;
  if (old) old->Release();
}

// Inserts directly after this node, ahead of any existing successor; to keep file order a loader
// must call it on the last node.
CMeshNode* CMeshNode::AppendNode() {
  CMeshNode* node = new CMeshNode;
  node->next = next;
  next = node;
  return node;
}

CMeshObject::~CMeshObject() {
  faces.RemoveAll();
  materials.RemoveAll();
  nodeBatch.Reset(nullptr);
  // The silhouettes are plain pointers that each hold a reference, so no member destructor would
  // release them.
  for (i32 quadrant = kSilhouetteQuadrants - 1; quadrant >= 0; --quadrant) {
    if (shadowSilhouettes[quadrant]) shadowSilhouettes[quadrant]->Release();
    shadowSilhouettes[quadrant] = nullptr;
  }
  if (topSilhouette) topSilhouette->Release();
  topSilhouette = nullptr;
}

i32 CMeshObject::GetNodeCount() const {
  i32 count = 0;
  for (const CMeshNode* node = &rootNode; node; node = node->next) ++count;
  return count;
}

const CMeshNode* CMeshObject::FindSeatNode(i32 seat) const {
  // The range check must precede the shift, since a negative or too large seat would test an
  // unrelated bit or be undefined.
  if (seat < 0 || seat >= kNodeSeatCount) return nullptr;
  for (const CMeshNode* node = &rootNode; node; node = node->next)
    if (node->flags & (kNodeFirstSeat << seat)) return node;
  return nullptr;
}

void CMeshObject::ReloadTextures() {
  for (CMeshNode* node = &rootNode; node; node = node->next)
    if (node->texture) ReloadMeshTexture(*node->texture);
  for (CTexture* material : materials)
    if (material) ReloadMeshTexture(*material);
}
