// The small base classes of persistent and shared objects, the two counted-reference holders
// and the value records that many Load/Save methods write.
#pragma once

#include "platform/types.h"

class CStream;

// Root of every serializable type. Class id 0 means "not registered".
class CSerializable {
 public:
  CSerializable() = default;
  virtual ~CSerializable();
  virtual u32 GetClassId() const;
  virtual bool Load(CStream& stream);
  virtual bool Save(CStream& stream);
};

// Told of every serializable object's destruction on this thread while installed: a failed
// read uses it to release each object it made once, whatever the object's owners released.
class CDestructionWatch {
 public:
  virtual ~CDestructionWatch() = default;
  virtual void OnDestroyed(const CSerializable* object) = 0;
};
// Installs watch for this thread (null: none) and answers the one it replaces.
CDestructionWatch* SetDestructionWatch(CDestructionWatch* watch);

// A shared resource; born with one reference, its creator's.
class CRefCounted {
 public:
  CRefCounted() = default;
  virtual ~CRefCounted() = default;
  CRefCounted(const CRefCounted&) = delete;
  CRefCounted& operator=(const CRefCounted&) = delete;

  u32 AddRef() { return ++refCount; }
  // Destroys the object when the count reaches 0; returns the new count.
  u32 Release();
  u32 GetRefCount() const { return refCount; }

 protected:
  u32 refCount = 1;
};

class CRefSerializable : public CSerializable {
 public:
  CRefSerializable() = default;
  CRefSerializable(const CRefSerializable&) = delete;
  CRefSerializable& operator=(const CRefSerializable&) = delete;

  u32 AddRef() { return ++refCount; }
  u32 Release();
  u32 GetRefCount() const { return refCount; }

 protected:
  u32 refCount = 1;
};

inline constexpr u32 kFlagInitialized = 1;

class CFlagObject : public CSerializable {
 public:
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  virtual void Initialize() { flags |= kFlagInitialized; }
  virtual void Uninitialize() { flags &= ~kFlagInitialized; }
  bool IsInitialized() const { return (flags & kFlagInitialized) != 0; }

  u32 flags = 0;
};

// Base of every game object: flags plus a reference count that is part of its stream form.
class CObjectBase : public CFlagObject {
 public:
  CObjectBase() = default;
  CObjectBase(const CObjectBase&) = delete;
  CObjectBase& operator=(const CObjectBase&) = delete;

  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  u32 AddRef() { return ++refCount; }
  // At 0 an object still initialised is uninitialised first, then destroyed.
  u32 Release();
  u32 GetRefCount() const { return refCount; }

  u32 refCount = 1;
};

// Holds one counted reference to T (anything with AddRef/Release: CRefCounted,
// CRefSerializable, CObjectBase and their descendants). Not thread-safe, as the counts.
template <class T = CRefCounted>
class CRefPtr {
 public:
  CRefPtr() = default;
  explicit CRefPtr(T* object) : pointer(object) {
    if (pointer) pointer->AddRef();
  }
  CRefPtr(const CRefPtr& other) : CRefPtr(other.pointer) {}
  CRefPtr(CRefPtr&& other) noexcept : pointer(other.pointer) { other.pointer = nullptr; }
  ~CRefPtr() { Release(); }
  CRefPtr& operator=(const CRefPtr& other) {
    Reset(other.pointer);
    return *this;
  }
  CRefPtr& operator=(CRefPtr&& other) noexcept {
    if (this != &other) {
      Release();
      pointer = other.pointer;
      other.pointer = nullptr;
    }
    return *this;
  }

  // Holds object with one more reference; the previous one is released afterwards, so
  // resetting to the object already held is safe.
  void Reset(T* object) {
    if (object) object->AddRef();
    T* old = pointer;
    pointer = object;
    if (old) old->Release();
  }
  // Takes over a reference the caller already owns (a freshly created object).
  void Attach(T* object) {
    T* old = pointer;
    pointer = object;
    if (old) old->Release();
  }
  // Hands the reference over to the caller without releasing it.
  T* Detach() {
    T* held = pointer;
    pointer = nullptr;
    return held;
  }
  void Release() {
    T* held = pointer;
    pointer = nullptr;
    if (held) held->Release();
  }
  // Releases as Release; with bit 0 of flags the holder, which then must come from new, is
  // freed too.
  void Destroy(u32 flags) {
    Release();
    if (flags & 1) delete this;
  }

  T* Get() const { return pointer; }
  T* operator->() const { return pointer; }
  T& operator*() const { return *pointer; }
  explicit operator bool() const { return pointer != nullptr; }

 private:
  T* pointer = nullptr;
};

// A counted reference to a game object; releasing it follows the CObjectBase rule.
template <class T = CObjectBase>
using CObjectRef = CRefPtr<T>;

// Fine map coordinates: 256 to a cell, the cells in blocks of 4 x 4; a height word holds the
// height in its low 13 bits and the height layer in its top 3 bits.
inline constexpr i32 kCellShift = 8;
inline constexpr i32 kBlockShift = 10;
inline constexpr i32 kLayerShift = 13;
inline constexpr i32 kFractionMask = 0xFF;
inline constexpr u16 kHeightMask = 0x1FFF;
inline constexpr u16 kLayerMask = 0xE000;

constexpr i32 CellOf(i32 fine) { return fine >> kCellShift; }
constexpr i32 BlockOf(i32 fine) { return fine >> kBlockShift; }
constexpr i32 FractionOf(i32 fine) { return fine & kFractionMask; }
constexpr i32 LayerOf(i32 heightWord) { return heightWord >> kLayerShift; }
constexpr i32 HeightOf(i32 heightWord) { return heightWord & kHeightMask; }
// The height word with its height replaced, its layer kept.
constexpr u16 WithHeight(u16 heightWord, i32 height) {
  return u16((heightWord & kLayerMask) | (height & kHeightMask));
}

// A map position: x and y in fine coordinates, z a height word.
struct CMapPos {
  u16 x = 0;
  u16 y = 0;
  u16 z = 0;

  constexpr i32 CellX() const { return CellOf(x); }
  constexpr i32 CellY() const { return CellOf(y); }
  constexpr i32 BlockX() const { return BlockOf(x); }
  constexpr i32 BlockY() const { return BlockOf(y); }
  constexpr i32 FractionX() const { return FractionOf(x); }
  constexpr i32 FractionY() const { return FractionOf(y); }
  constexpr i32 Layer() const { return LayerOf(z); }
  constexpr i32 Height() const { return HeightOf(z); }

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
  bool operator==(const CMapPos&) const = default;
};

struct CByte3 {
  u8 values[3] = {};

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
  bool operator==(const CByte3&) const = default;
};

// Four u32; holds 16-byte identifiers such as save and file GUIDs.
struct CInt4 {
  u32 values[4] = {};

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
  bool operator==(const CInt4&) const = default;

  // The 16 bytes as the stream holds them (each u32 little-endian).
  void ToBytes(u8 out[16]) const;
  static CInt4 FromBytes(const u8 bytes[16]);
};

// Accepts engine information lines; they are dropped unless a reader is installed (tests, a
// debug build's console), which gets each line formatted, cut at 1023 characters.
void DebugTrace(const char* format, ...);
using DebugTraceReader = void (*)(const char* line);
extern DebugTraceReader debugTraceReader;
