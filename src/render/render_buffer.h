// CRenderBuffer: the CPU copy of a batch's vertex records and 16-bit indices, and the pair of
// device buffers they are uploaded into. One class template over the record size; the
// batches of meshes, skins, terrain and the transparency list are its instances.
//
// Invariants: a device buffer is null or holds one reference the buffer owns; capacities
// never shrink while their buffer lives and are 0 while it is null; a buffer whose device
// buffers could not be made copies nothing and draws nothing; every device call's result is
// kept in lastResult and the operation goes on.
#pragma once

#include <cstring>
#include <type_traits>

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "platform/gfx_device.h"
#include "platform/types.h"
#include "render/vertex_weld_index.h"

// Releases a held device interface and clears the holder.
template <class T>
void ReleaseAndClear(T*& holder) {
  if (holder != nullptr) holder->Release();
  holder = nullptr;
}
// Releases a held device interface and leaves the holder as it was.
template <class T>
void ReleaseComPointer(T* holder) {
  if (holder != nullptr) holder->Release();
}

// One vertex record of RecordSize bytes; its layout belongs to the batch that fills it.
template <u32 RecordSize>
struct CVertexRecord {
  static_assert(RecordSize % 4 == 0, "vertex records are whole 32-bit words");
  u32 words[RecordSize / 4] = {};

  template <class T>
  static CVertexRecord From(const T& layout) {
    static_assert(sizeof(T) == RecordSize && std::is_trivially_copyable_v<T>);
    CVertexRecord record;
    std::memcpy(record.words, &layout, RecordSize);
    return record;
  }
  template <class T>
  T As() const {
    static_assert(sizeof(T) == RecordSize && std::is_trivially_copyable_v<T>);
    T layout;
    std::memcpy(&layout, words, RecordSize);
    return layout;
  }
};

// Vertex records in growable arrays: zero-filled as the array makes them, never streamed.
template <class R>
struct CVertexRecordTraits {
  static constexpr u32 kMinStreamBytes = 1;
  static void Construct(R*) {}
  static void Destroy(R*) {}
  static void Load(CStream& stream, R&) { MarkStreamFailed(stream); }
  static void Save(CStream&, const R&) {}
};

// The compared fields of the 52-byte records that the mesh batches weld: every field, the
// floats compared as floats.
extern const CVertexKey kRecord52Key;

template <u32 RecordSize>
class CRenderBuffer : public CRefCounted {
 public:
  static constexpr u32 kRecordSize = RecordSize;
  using Record = CVertexRecord<RecordSize>;
  using RecordArray = CGrowArray<Record, CVertexRecordTraits<Record>>;

  explicit CRenderBuffer(u32 primitive = platform::gfx::kPrimitiveTriangleList);
  ~CRenderBuffer() override;

  // Creates or grows the device buffers and copies both arrays in; nothing at all happens
  // while either array is empty. Off the main thread, which alone talks to the device, the
  // upload waits for the main thread's next ReadyToDraw.
  void Upload(u32 vertexUsage, u32 vertexPool, u32 indexUsage, u32 indexPool, u32 vertexLockFlags,
              u32 indexLockFlags);
  // Copies both arrays into the device buffers an earlier upload made; a buffer that is
  // missing or too small for its array is left alone (lastResult says so).
  void Refill(u32 vertexLockFlags, u32 indexLockFlags);
  // When changed is set, copies the vertices in with a discarding lock and clears it.
  void UploadChangedVertices();
  // Locks that range of the vertex buffer (size 0: to the end) into lockedVertices; the
  // caller unlocks through vertexBuffer.
  platform::gfx::GfxResult Lock(u32 offset, u32 size, u32 flags);
  // Refreshes changed vertices, then sets the vertex buffer as that stream, one record a vertex.
  platform::gfx::GfxResult Bind(u32 stream);
  platform::gfx::GfxResult BindIndices(u32 baseVertex);

  bool IsEmpty() const { return indices.GetSize() == 0 || vertices.GetSize() == 0; }
  // Both device buffers exist and hold what the arrays held at the upload.
  bool CanDraw() const { return vertexBuffer != nullptr && indexBuffer != nullptr && !IsEmpty(); }
  // On the main thread: first the upload another thread asked for, then CanDraw.
  bool ReadyToDraw();

  // Index of the first vertex equal to record in the fields of vertexKey, or -1. Records
  // appended since the last search are indexed on the way; a caller that rewrites records
  // already searched calls ForgetWeldIndex first.
  i32 FindVertex(const Record& record);
  // The index of an equal vertex, else record appended.
  i32 AddUniqueVertex(const Record& record);
  // Appends count records in one step; the index of the first. Inline, so that a constant
  // count copies without a call.
  u32 AddVertices(const Record* records, u32 count) {
    const i32 first = vertices.GetSize();
    std::memcpy(static_cast<void*>(vertices.AppendUnwritten(i32(count))), records, std::size_t(count) * RecordSize);
    return u32(first);
  }
  void ForgetWeldIndex() { weldIndex.Clear(); }
  // Empties both arrays, keeping their storage and the device buffers.
  void ClearGeometry();

  platform::gfx::GfxResult lastResult = platform::gfx::kGfxOk;
  u32 primitiveKind = platform::gfx::kPrimitiveTriangleList;
  u32 changed = 0;  // the vertices changed since they were copied to the device
  u32 uploadPending = 0;  // asked for off the main thread; its arguments below
  platform::gfx::IGfxVertexBuffer* vertexBuffer = nullptr;
  platform::gfx::IGfxIndexBuffer* indexBuffer = nullptr;
  u8* lockedIndices = nullptr;
  u8* lockedVertices = nullptr;
  u32 vertexCapacity = 0;
  u32 indexCapacity = 0;
  RecordArray vertices;
  CU16Array indices;
  // Which fields FindVertex compares: by default all of them bit for bit, the Part's table for
  // the 52-byte kind.
  const CVertexKey* vertexKey = nullptr;

 private:
  void UploadNow(u32 vertexUsage, u32 vertexPool, u32 indexUsage, u32 indexPool, u32 vertexLockFlags,
                 u32 indexLockFlags);
  void CopyVertices(u32 lockFlags);
  void CopyIndices(u32 lockFlags);

  CVertexWeldIndex weldIndex;
  u32 pendingArguments[6] = {};
};

using CRenderBuffer32 = CRenderBuffer<32>;
using CRenderBuffer40 = CRenderBuffer<40>;
using CRenderBuffer44 = CRenderBuffer<44>;
using CRenderBuffer52 = CRenderBuffer<52>;
using CRenderBuffer88 = CRenderBuffer<88>;
using CRecord40Array = CRenderBuffer40::RecordArray;
using CRecord52Array = CRenderBuffer52::RecordArray;

extern template class CRenderBuffer<32>;
extern template class CRenderBuffer<40>;
extern template class CRenderBuffer<44>;
extern template class CRenderBuffer<52>;
extern template class CRenderBuffer<88>;
