// The transparency queue: transparent triangles, already in world space and lit, collected in
// buckets of one texture and frame code each and drawn after the object passes with the
// transparency effect. No sorting: buckets draw in the order of their first use since the
// last clearing, triangles in the order they came.
//
// - A bucket takes at most triangleLimit triangles; more of one kind open a further bucket.
// - Buckets, their arrays and their device buffers stay allocated from frame to frame.
// - Each used bucket holds one reference to its texture until the next Clear.
// - With TransparencySwitch at 0 Draw and Clear do nothing, and the batches draw transparent
//   parts as opaque ones.
#pragma once

#include <vector>

#include "core/base_objects.h"
#include "platform/types.h"
#include "render/batch_vertices.h"
#include "render/open_bucket_index.h"
#include "render/render_buffer.h"

class CTexture;

// 0 or 1, a console variable of the rigid batches; 1 queues transparent parts.
extern i32 TransparencySwitch;

class CTransparencyQueue {
 public:
  CTransparencyQueue() = default;
  virtual ~CTransparencyQueue();
  CTransparencyQueue(const CTransparencyQueue&) = delete;
  CTransparencyQueue& operator=(const CTransparencyQueue&) = delete;

  // bucketCount fresh empty buckets of at most triangleLimit triangles; none used. Answers 1.
  virtual u32 Init(u32 bucketCount, u32 triangleLimit);
  // Appends one triangle to the open bucket of (texture, frame code), opening the next bucket
  // when there is none or it is full. Device buffers are not touched.
  virtual void AddTriangle(const RigidVertex vertices[3], CTexture* texture, u32 frameCode);

  // Prints the queued triangle count and draws every used bucket; the contents stay.
  void Draw();
  // Empties the used buckets, keeping their storage, and releases their textures.
  void Clear();
  // Releases every bucket and texture; with the device, whose buffers must not outlive it.
  void ReleaseBuckets();

  u32 QueuedTriangles() const;
  u32 UsedBuckets() const { return usedBuckets; }
  CRenderBuffer40* Bucket(u32 index) const { return index < buckets.size() ? buckets[index].Get() : nullptr; }
  u32 BucketCount() const { return u32(buckets.size()); }
  CTexture* BucketTexture(u32 index) const { return bucketTextures[index].Get(); }
  u32 BucketFrameCode(u32 index) const { return bucketFrameCodes[index]; }

 private:
  // Opens the next bucket for the key, which keeps its texture and frame code until the next
  // Clear; its index.
  u32 OpenNextBucket(CTexture* texture, u32 frameCode);
  void ForgetUsedBuckets();

  u32 triangleLimit = 0;
  u32 usedBuckets = 0;
  std::vector<CRefPtr<CRenderBuffer40>> buckets;
  std::vector<CRefPtr<CTexture>> bucketTextures;
  std::vector<u32> bucketFrameCodes;
  // (texture, frame code) to the last bucket opened for it: the only one of its kind that can
  // be below the limit, so the first-match scan's answer. Looked up, never walked.
  COpenBucketIndex openBuckets;
};

extern CTransparencyQueue TransparencyQueue;
