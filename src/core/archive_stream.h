// CArchiveStream: a buffered stream over an inner stream it owns, which writes object graphs
// so that each object is stored once, at its first reference, and reads them back.
#pragma once

#include <unordered_map>
#include <vector>

#include "core/base_objects.h"
#include "core/cached_downcast.h"
#include "core/grow_array.h"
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

// A failed read never destroys an object while a load may still be filling or holding it: the
// object whose load failed is kept and the failure travels outward. Once the outermost read
// has failed, the kept objects are destroyed, inner ones first, each once (objects their
// owners destroyed meanwhile are skipped): by the stream itself, or, after SetOwnerReleases,
// by ReleaseFailedRead, once the owner of the whole load has released what it holds.
class CArchiveStream : public CStream, private CDestructionWatch {
 public:
  CArchiveStream() = default;
  // Takes over an open inner stream (see Attach).
  explicit CArchiveStream(CStream* inner);
  CArchiveStream* AsArchive() override { return this; }
  // Closes the stream when still open (releasing failed objects still kept), then destroys
  // the inner stream.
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
  // A null reference is read in line: stream forms are mostly null references.
  bool ReadObjectRef(CSerializable*& object, u32 expectedClassId,
                     ObjectTypeCheck typeCheck = nullptr) {
    u32 token = 0;
    ReadU32(token);
    object = IsGood() && token != 0 ? FindOrLoad(token, expectedClassId, typeCheck) : nullptr;
    return IsGood();
  }
  // As WriteObjectRef, with a null reference written in line.
  bool WriteReference(CSerializable* object) {
    if (object || !IsGood()) return WriteObjectRef(object);
    WriteU32(0);
    return IsGood();
  }
  // As ReadObjectAs<CObjectBase>, for a holder that takes over one of the counts the object's
  // own stream form holds: more such holders than that count fail the stream (state 2) and
  // read null, so a damaged count never lets a release free an object twice.
  // typeCheck, when given, accepts only classes below CObjectBase.
  CObjectBase* ReadCountedObject(u32 expectedClassId, ObjectTypeCheck typeCheck = nullptr);
  // Lowers the count of every object read so far whose saved count is above the holders that
  // took one of its counts, by the counts no holder took, so a damaged count cannot keep an
  // object (and what it holds) alive once its holders are gone; one whose holders all gave
  // their counts back during the read is destroyed. Objects no counted holder read keep
  // theirs: plain owners free them. Answers how many objects were lowered. Called once the
  // outermost read is done.
  u32 SettleReadCounts();

  // Kept failed objects wait for ReleaseFailedRead instead of going at once; while on, the
  // records of objects read follow their destruction, so SettleReadCounts never meets a freed
  // one. Closing the stream turns it off.
  void SetOwnerReleases(bool on);
  // The objects whose load failed, in the order they failed (inner ones first); null for one
  // destroyed since.
  i32 FailedObjectCount() const { return failedObjects.GetSize(); }
  CSerializable* FailedObject(i32 index) const { return failedObjects[index]; }
  // Runs releaseOwned (the owner destroys what it holds of the read, its cascades included),
  // then destroys every kept failed object that is still alive, inner ones first.
  template <class F>
  void ReleaseFailedRead(F&& releaseOwned) {
    releaseOwned();
    DestroyFailedObjects();
  }

 private:
  struct CReadObject {
    CSerializable* object = nullptr;
    u32 countedHolders = 0;  // holders that took over one of its saved counts
    u32 savedCount = 0;      // its count as read, taken at the first counted holder
    bool destroyed = false;  // destroyed during the read: a later reference to it is damage
  };

  // The record of a token read, or null.
  CReadObject* FindReadObject(u32 token);
  // False when the token names an object read already: a token stands for one object only.
  bool RecordReadObject(u32 token, CSerializable* object);
  void ForgetReadObject(u32 token);
  // The object of a nonzero token, created and loaded at its first reference; null on any
  // failure.
  CSerializable* FindOrLoad(u32 token, u32 expectedClassId, ObjectTypeCheck typeCheck);
  bool CreateAndLoad(u32 token, u32 expectedClassId, ObjectTypeCheck typeCheck,
                     CSerializable*& object);
  void Fail();
  void TakeInnerState();
  void KeepFailedObject(CSerializable* object);
  void DestroyFailedObjects();
  void StartWatching();
  // Hands the watch back once no failed object is kept and no owner releases.
  void StopWatchingWhenIdle();
  void OnDestroyed(const CSerializable* object) override;

  CStream* inner = nullptr;
  // Hashed: a sorted insert per first reference made large graphs quadratic.
  std::unordered_map<const CSerializable*, u32> writtenSet{};
  // Tokens come in order from a sound writer: token n sits at n - 1 here, a null object
  // standing for none. Any other token goes to the map.
  std::vector<CReadObject> readTable{};
  std::unordered_map<u32, CReadObject> readMap{};
  // The token of each live object read, so a destruction seen forgets its record.
  std::unordered_map<const CSerializable*, u32> readTokens{};
  u32 nextToken = 1;  // tokens are handed out in order, so the bytes do not depend on addresses
  u32 depth = 0;      // nested first references being written or read
  CGrowArray<CSerializable*, CUnsavedRecordTraits<CSerializable*>> failedObjects{};
  CDestructionWatch* previousWatch = nullptr;  // installed again once no failed object is kept
  bool watching = false;
  bool ownerReleases = false;
};

// The archive stream behind a Load/Save argument, or null for a plain stream.
inline CArchiveStream* AsArchiveStream(CStream& stream) { return stream.AsArchive(); }

template <class T>
bool IsObjectOfType(const CSerializable* object) {
  return CachedDowncast<T>(const_cast<CSerializable*>(object)) != nullptr;
}

// Reads a reference to an object of type T whose class id satisfies expectedClassId; null
// (and state 2) for any other object, null for a null reference or a failure.
template <class T>
T* ReadObjectAs(CArchiveStream& stream, u32 expectedClassId) {
  CSerializable* object = nullptr;
  stream.ReadObjectRef(object, expectedClassId, &IsObjectOfType<T>);
  return static_cast<T*>(object);
}

// As ReadObjectAs, for a holder that takes over one of the object's saved counts (see
// ReadCountedObject).
template <class T>
T* ReadCountedObjectAs(CArchiveStream& stream, u32 expectedClassId) {
  return static_cast<T*>(stream.ReadCountedObject(expectedClassId, &IsObjectOfType<T>));
}
