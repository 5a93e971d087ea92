// The render buffer's uploads and the welding search, instantiated for the record sizes the
// batches use.
#include "render/render_buffer.h"

#include "platform/streaming_copy.h"
#include "platform/window.h"
#include "render/render_device.h"

using namespace platform::gfx;

namespace {

// The first number is a byte offset and the second a width: the entries run from 0 + 4 to 48 + 4
// and cover the 52 bytes without a gap, so a change of layout has to be followed here.
const CVertexField kRecord52Fields[] = {
    {0, 4, 1},  {4, 4, 1},  {8, 4, 1},  {12, 4, 0}, {16, 4, 0}, {20, 4, 1}, {24, 4, 1},
    {28, 4, 1}, {32, 4, 1}, {36, 2, 0}, {38, 2, 0}, {40, 4, 1}, {44, 4, 1}, {48, 4, 1},
};

}  // namespace

const CVertexKey kRecord52Key = {kRecord52Fields, sizeof(kRecord52Fields) / sizeof(kRecord52Fields[0])};

template <u32 RecordSize>
CRenderBuffer<RecordSize>::CRenderBuffer(u32 primitive)
    : primitiveKind(primitive), vertexKey(RecordSize == 52 ? &kRecord52Key : nullptr) {}

template <u32 RecordSize>
CRenderBuffer<RecordSize>::~CRenderBuffer() {
  ReleaseAndClear(indexBuffer);
  ReleaseAndClear(vertexBuffer);
}

namespace {

// Copies count items of itemBytes into the whole device buffer; a missing buffer or one too
// small for them is left alone. Vertices go around the cache: the device reads them, nothing
// here does. Indices are few, and a device that checks them reads them at once.
template <class Buffer>
GfxResult CopyIntoBuffer(Buffer* buffer, u32 capacity, const void* items, u32 count, u32 itemBytes, u32 lockFlags) {
  // Capacity and count are both in items, not bytes. The check comes before the lock, so a refused
  // copy leaves the buffer's old contents alone.
  if (buffer == nullptr || count > capacity) return kGfxInvalidCall;
  u8* data = nullptr;
  const GfxResult locked = buffer->Lock(0, 0, &data, lockFlags);
  if (locked != kGfxOk || data == nullptr) return locked;
  if constexpr (std::is_same_v<Buffer, IGfxVertexBuffer>) {
    platform::StreamCopy(data, items, std::size_t(count) * itemBytes);
    // Streamed writes may still be on their way, so they are completed before Unlock hands the
    // memory to the device.
    platform::FinishStreamedCopies();
  } else {
    std::memcpy(data, items, std::size_t(count) * itemBytes);
  }
  return buffer->Unlock();
}

}  // namespace

template <u32 RecordSize>
void CRenderBuffer<RecordSize>::CopyVertices(u32 lockFlags) {
  lastResult = CopyIntoBuffer(vertexBuffer, vertexCapacity, vertices.begin(), u32(vertices.GetSize()), RecordSize, lockFlags);
}

template <u32 RecordSize>
void CRenderBuffer<RecordSize>::CopyIndices(u32 lockFlags) {
  lastResult = CopyIntoBuffer(indexBuffer, indexCapacity, indices.begin(), u32(indices.GetSize()), 2, lockFlags);
}

template <u32 RecordSize>
void CRenderBuffer<RecordSize>::Upload(u32 vertexUsage, u32 vertexPool, u32 indexUsage, u32 indexPool,
                                        u32 vertexLockFlags, u32 indexLockFlags) {
  // Only the six arguments are kept, not the geometry: the arrays are read when ReadyToDraw runs
  // the upload and must still hold the batch then. A second request before that replaces the
  // first.
  if (!platform::IsMainThread()) {
    const u32 arguments[6] = {vertexUsage, vertexPool, indexUsage, indexPool, vertexLockFlags, indexLockFlags};
    std::memcpy(pendingArguments, arguments, sizeof arguments);
    uploadPending = 1;
    return;
  }
  // An upload made here covers whatever was still waiting, so ReadyToDraw need not repeat it.
  uploadPending = 0;
  UploadNow(vertexUsage, vertexPool, indexUsage, indexPool, vertexLockFlags, indexLockFlags);
}

template <u32 RecordSize>
bool CRenderBuffer<RecordSize>::ReadyToDraw() {
  // The flag is cleared before the upload, so one that fails is not tried again at each draw.
  // Another thread skips this and only learns whether the present buffers can be drawn.
  if (uploadPending && platform::IsMainThread()) {
    uploadPending = 0;
    const u32* a = pendingArguments;
    UploadNow(a[0], a[1], a[2], a[3], a[4], a[5]);
  }
  return CanDraw();
}

template <u32 RecordSize>
void CRenderBuffer<RecordSize>::UploadNow(u32 vertexUsage, u32 vertexPool, u32 indexUsage, u32 indexPool,
                                          u32 vertexLockFlags, u32 indexLockFlags) {
  if (IsEmpty()) return;
  const u32 vertexCount = u32(vertices.GetSize());
  const u32 indexCount = u32(indices.GetSize());
  // A buffer is replaced only when it is too small: one made for 300 vertices also serves 200, and
  // 301 replace it. Usage and pool therefore count only at creation. The capacity drops to 0
  // first, so a failed creation leaves nothing that claims room.
  if (vertexBuffer == nullptr || vertexCapacity < vertexCount) {
    ReleaseAndClear(vertexBuffer);
    vertexCapacity = 0;
    if (renderDevice == nullptr) {
      lastResult = kGfxInvalidCall;
    } else {
      lastResult = renderDevice->CreateVertexBuffer(vertexCount * RecordSize, vertexUsage, 0, vertexPool, &vertexBuffer);
      if (lastResult != kGfxOk) vertexBuffer = nullptr;
      if (vertexBuffer != nullptr) vertexCapacity = vertexCount;
    }
  }
  if (indexBuffer == nullptr || indexCapacity < indexCount) {
    ReleaseAndClear(indexBuffer);
    indexCapacity = 0;
    if (renderDevice == nullptr) {
      lastResult = kGfxInvalidCall;
    } else {
      lastResult = renderDevice->CreateIndexBuffer(indexCount * 2, indexUsage, kFormatIndex16, indexPool, &indexBuffer);
      if (lastResult != kGfxOk) indexBuffer = nullptr;
      if (indexBuffer != nullptr) indexCapacity = indexCount;
    }
  }
  // Runs even after a failed creation; the copy then refuses the null buffer.
  Refill(vertexLockFlags, indexLockFlags);
}

template <u32 RecordSize>
void CRenderBuffer<RecordSize>::Refill(u32 vertexLockFlags, u32 indexLockFlags) {
  CopyVertices(vertexLockFlags);
  CopyIndices(indexLockFlags);
}

template <u32 RecordSize>
void CRenderBuffer<RecordSize>::UploadChangedVertices() {
  if (!changed) return;
  CopyVertices(kLockDiscard);
  changed = 0;
}

template <u32 RecordSize>
GfxResult CRenderBuffer<RecordSize>::Lock(u32 offset, u32 size, u32 flags) {
  // Cleared first, so that no pointer from an earlier lock survives when there is no buffer or the
  // lock fails.
  lockedVertices = nullptr;
  lastResult = vertexBuffer != nullptr ? vertexBuffer->Lock(offset, size, &lockedVertices, flags) : kGfxInvalidCall;
  if (lastResult != kGfxOk) lockedVertices = nullptr;
  return lastResult;
}

template <u32 RecordSize>
GfxResult CRenderBuffer<RecordSize>::Bind(u32 stream) {
  // Has to precede SetStreamSource's result, which replaces the upload's in lastResult.
  UploadChangedVertices();
  lastResult = renderDevice != nullptr ? renderDevice->SetStreamSource(stream, vertexBuffer, RecordSize) : kGfxInvalidCall;
  return lastResult;
}

template <u32 RecordSize>
GfxResult CRenderBuffer<RecordSize>::BindIndices(u32 baseVertex) {
  lastResult = renderDevice != nullptr ? renderDevice->SetIndices(indexBuffer, baseVertex) : kGfxInvalidCall;
  return lastResult;
}

template <u32 RecordSize>
i32 CRenderBuffer<RecordSize>::FindVertex(const Record& record) {
  return weldIndex.Find(reinterpret_cast<const u8*>(vertices.begin()), u32(vertices.GetSize()), RecordSize, vertexKey,
                        reinterpret_cast<const u8*>(record.words));
}

template <u32 RecordSize>
i32 CRenderBuffer<RecordSize>::AddUniqueVertex(const Record& record) {
  const i32 found = FindVertex(record);
  // Index 0 is a valid match, hence the test against 0 rather than for nonzero.
  return found >= 0 ? found : vertices.Add(record);
}

template <u32 RecordSize>
void CRenderBuffer<RecordSize>::ClearGeometry() {
  vertices.SetSize(0);
  indices.SetSize(0);
  // The weld index refers to positions in the vertex array, so it is emptied with it; old entries
  // would otherwise stand for records that are gone.
  weldIndex.Clear();
}

// The member bodies are visible only here, so a record size without its line in this list fails to
// link.
template class CRenderBuffer<32>;
template class CRenderBuffer<40>;
template class CRenderBuffer<44>;
template class CRenderBuffer<52>;
template class CRenderBuffer<88>;
