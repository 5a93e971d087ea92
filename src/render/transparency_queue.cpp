// The transparency queue's buckets, filling, drawing and clearing.
#include "render/transparency_queue.h"

#include "platform/gfx_math.h"
#include "render/debug_text.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "render/shader_effects.h"
#include "render/texture_cache.h"

using namespace platform::gfx;

// Collects triangles into buckets during the frame, then uploads and draws them in one pass.
// Adding looks up the open bucket for the texture and frame code and opens the next one when
// needed; the used buckets are the first ones of the pool, with textures and frame codes in
// parallel arrays. Drawing keeps the contents, so a clear has to follow before the next frame's
// triangles are added.
i32 TransparencySwitch = 1;
CTransparencyQueue TransparencyQueue;

namespace {

constexpr u32 kBucketTextureQuality = 4096;

CRenderBuffer40* NewBucket() { return new CRenderBuffer40(kPrimitiveTriangleList); }

}  // namespace

CTransparencyQueue::~CTransparencyQueue() = default;

// Releases the texture references and restarts the count, but leaves the geometry in the buckets;
// a caller that keeps the buckets must empty them itself.
void CTransparencyQueue::ForgetUsedBuckets() {
  bucketTextures.clear();
  bucketFrameCodes.clear();
  openBuckets.Clear();
  usedBuckets = 0;
}

u32 CTransparencyQueue::Init(u32 bucketCount, u32 limit) {
  triangleLimit = limit;
  ForgetUsedBuckets();
  buckets.resize(bucketCount);
  for (CRefPtr<CRenderBuffer40>& bucket : buckets) bucket.Attach(NewBucket());
  return 1;
}

u32 CTransparencyQueue::OpenNextBucket(CTexture* texture, u32 frameCode) {
  const u32 index = usedBuckets++;
  bucketTextures.resize(usedBuckets);
  bucketFrameCodes.resize(usedBuckets);
  // The count given at Init is only a starting size; the pool grows by one bucket when all are in
  // use.
  if (buckets.size() <= index) buckets.resize(index + 1);
  if (!buckets[index]) buckets[index].Attach(NewBucket());
  bucketFrameCodes[index] = frameCode;
  bucketTextures[index].Reset(texture);
  // Replaces the entry of a full bucket of the same kind, which is still drawn but takes no more
  // triangles.
  openBuckets.Set(texture, frameCode, index);
  return index;
}

void CTransparencyQueue::AddTriangle(const RigidVertex vertices[3], CTexture* texture, u32 frameCode) {
  u32 index = openBuckets.Find(texture, frameCode);
  // With a limit of 100, a bucket of 300 indices is full and the next triangle opens another.
  if (index == COpenBucketIndex::kNone || u32(buckets[index]->indices.GetSize()) / 3 >= triangleLimit)
    index = OpenNextBucket(texture, frameCode);
  CRenderBuffer40& bucket = *buckets[index];
  // The vertices are passed on as raw records, so both types must have the same size.
  static_assert(sizeof(CRenderBuffer40::Record) == sizeof(RigidVertex));
  const u32 first = bucket.AddVertices(reinterpret_cast<const CRenderBuffer40::Record*>(vertices), 3);
  u16* indices = bucket.indices.AppendUnwritten(3);
  // Indices have 16 bits, which bounds the useful limit: 21845 triangles make 65535 vertices, and
  // one more would pass the largest index.
  for (u32 i = 0; i < 3; ++i) indices[i] = u16(first + i);
}

u32 CTransparencyQueue::QueuedTriangles() const {
  u32 triangles = 0;
  for (u32 i = 0; i < usedBuckets; ++i) triangles += u32(buckets[i]->indices.GetSize()) / 3;
  return triangles;
}

void CTransparencyQueue::Draw() {
  if (TransparencySwitch != 1) return;
  DebugTextPrintAt(2, 24, "Transparencies:>%d<  ", i32(QueuedTriangles()));
  if (renderDevice == nullptr) return;
  GfxMatrix transposed;
  // The shader takes the matrix transposed, in the four constant registers from 0 on.
  MatrixTranspose(&transposed, &cameraMatrices.viewProjection);
  SelectShaderEffect(kEffectTransparencies);
  CShaderEffect& effect = CurrentEffect();
  // Without the effect the buckets' world-space vertices would go through whatever shader is left.
  if (!effect.Drawable()) return;
  effect.Begin();
  effect.Pass(0);
  renderDevice->SetVertexShaderConstant(0, &transposed, 4);
  effect.SetFogColor(environmentState.fogColor[0], environmentState.fogColor[1], environmentState.fogColor[2]);
  effect.SetAmbientLightColor(sceneLight.ambient[0], sceneLight.ambient[1], sceneLight.ambient[2]);
  effect.SetDiffuseLightColor(sceneLight.diffuse[0], sceneLight.diffuse[1], sceneLight.diffuse[2]);
  effect.SetDiffuseDirection(sceneLight.direction[0], sceneLight.direction[1], sceneLight.direction[2]);
  // Uploading is left until here, so that adding triangles touches only memory; all uploads come
  // before the first draw call.
  for (CRefPtr<CRenderBuffer40>& bucket : buckets) {
    if (bucket) bucket->Upload(kUsageWriteOnly, kPoolManaged, kUsageWriteOnly, kPoolManaged, 0, 0);
  }
  for (u32 i = 0; i < usedBuckets; ++i) {
    CRenderBuffer40& bucket = *buckets[i];
    if (!bucket.CanDraw()) continue;
    bucket.Bind(0);
    bucket.BindIndices(0);
    if (bucketTextures[i]) bucketTextures[i]->Bind(bucketFrameCodes[i], kBucketTextureQuality);
    renderDevice->DrawIndexedPrimitive(kPrimitiveTriangleList, 0, u32(bucket.vertices.GetSize()), 0,
                                       u32(bucket.indices.GetSize()) / 3);
  }
  effect.End();
}

void CTransparencyQueue::Clear() {
  if (TransparencySwitch != 1) return;
  // Must precede reuse, since opening a bucket does not empty it and old triangles would be drawn
  // again.
  for (CRefPtr<CRenderBuffer40>& bucket : buckets) {
    if (bucket) bucket->ClearGeometry();
  }
  ForgetUsedBuckets();
}

void CTransparencyQueue::ReleaseBuckets() {
  // Resets the count and the lookup too, so no index into the emptied pool remains; a triangle
  // added later builds the pool up again.
  ForgetUsedBuckets();
  buckets.clear();
}
