// CArchiveStream: a buffered stream over an inner stream it owns, which writes object graphs
// so that each object is stored once, at its first reference, and reads them back.
#pragma once

#include "core/base_objects.h"
#include "core/sorted_array.h"
#include "core/stream.h"
#include "platform/types.h"

// Deeper nesting of first references fails the stream (state 2), on writing and on reading:
// a hostile stream must not exhaust the call stack.
inline constexpr u32 kMaxNestedObjects = 4096;

// An object's class id satisfies an expected one when it carries all the expected bits (the
// id scheme encodes the derivation path); 0 accepts every class.
constexpr bool ClassIdMatches(u32 classId, u32 expectedClassId) {
  return (classId & expectedClassId) == expectedClassId;
}

// True when the object is of the C++ type a reader expects.
using ObjectTypeCheck = bool (*)(const CSerializable* object);

class CArchiveStream : public CStream {
 public:
  CArchiveStream() = default;
  // Takes over an open inner stream (see Attach).
  explicit CArchiveStream(CStream* inner);
  // Closes the stream when still open, then destroys the inner stream.
  ~CArchiveStream() override;

  // Takes over inner (it is destroyed with this stream) and opens this stream's own buffer
  // with inner's mode, base offset and size limit: compression then happens in this layer and
  // inner is used only through its device operations. False when a stream is attached
  // already (inner is then not taken) or this layer cannot be opened.
  bool Attach(CStream* inner);
  CStream* GetInner() const { return inner; }

  // Flushes this layer, closes inner without letting it finish a zlib stream of its own
  // (a failed write closes it in the failed state, so a virtual file is not registered), and
  // destroys inner. True when both layers closed cleanly.
  bool Close() override;

  u32 ReadBlock(void* data, u32* count, i64 position) override;
  u32 WriteBlock(const void* data, u32* count, i64 position) override;
  u32 FlushDevice() override;

  // Reads a class id, creates that class's object, records token for it and loads it.
  virtual bool CreateAndLoadObject(u32 token, CSerializable*& object);
  // Class id and the object's own data; false (state 2) when the class is not registered or
  // Save fails.
  virtual bool WriteObject(CSerializable* object);
  virtual bool WriteObjectPtr(CSerializable* object);
  // Null: token 0. First time in this stream: token, class id, data. Later: the token only.
  // An object whose class is not registered fails the stream and writes nothing at all.
  // True when the stream is good afterwards.
  virtual bool WriteObjectRef(CSerializable* object);
  virtual bool ReadObjectPtr(CSerializable*& object);
  // object is null on any failure; true when the stream is good afterwards.
  virtual bool ReadObjectRef(CSerializable*& object);

  // As ReadObjectRef, and the object's class id must satisfy expectedClassId and the object
  // pass typeCheck (when given): otherwise the result is null and the state 2. A mismatching
  // object created for this reference is destroyed before it is loaded.
  bool ReadObjectRef(CSerializable*& object, u32 expectedClassId,
                     ObjectTypeCheck typeCheck = nullptr);

 private:
  struct CWrittenObject {
    const CSerializable* object = nullptr;
    u32 token = 0;
  };
  struct CReadObject {
    u32 token = 0;
    CSerializable* object = nullptr;
    bool handedOut = false;  // a later reference received it: it must not be destroyed any more
  };
  static bool WrittenBefore(const CWrittenObject& a, const CWrittenObject& b);
  static bool ReadBefore(const CReadObject& a, const CReadObject& b);

  CSerializable* ReadReference(u32 expectedClassId, ObjectTypeCheck typeCheck);
  bool CreateAndLoad(u32 token, u32 expectedClassId, ObjectTypeCheck typeCheck,
                     CSerializable*& object);
  void Fail();
  void TakeInnerState();

  CStream* inner = nullptr;
  CSortedArray<CWrittenObject, CUnsavedRecordTraits<CWrittenObject>> writtenSet{&WrittenBefore};
  CSortedArray<CReadObject, CUnsavedRecordTraits<CReadObject>> readMap{&ReadBefore};
  u32 nextToken = 1;  // tokens are handed out in order, so the bytes do not depend on addresses
  u32 depth = 0;      // nested first references being written or read
};

// The archive stream behind a Load/Save argument, or null for a plain stream.
CArchiveStream* AsArchiveStream(CStream& stream);

template <class T>
bool IsObjectOfType(const CSerializable* object) {
  return dynamic_cast<const T*>(object) != nullptr;
}

// Reads a reference to an object of type T whose class id satisfies expectedClassId; null
// (and state 2) for any other object, null for a null reference or a failure.
template <class T>
T* ReadObjectAs(CArchiveStream& stream, u32 expectedClassId) {
  CSerializable* object = nullptr;
  stream.ReadObjectRef(object, expectedClassId, &IsObjectOfType<T>);
  return static_cast<T*>(object);
}
