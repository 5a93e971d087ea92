// CTransfer: a stream form written once. A form is one function over a CTransfer that names
// its fields in stream order, with their counts and conditions; the reading side fills the
// fields from the stream, the writing side writes them. What differs by direction in more than
// field order (versions, checks and fix-ups after a load) stays in the caller, or asks
// IsReading().
// Invariants: the writing side never changes a field; the reading side leaves a field as it
// was when the stream runs short, as CStream's readers do.
#pragma once

#include <cstddef>
#include <type_traits>

#include "core/archive_stream.h"
#include "core/base_objects.h"
#include "core/stream.h"
#include "platform/types.h"

class CNarrowString;
class CWideString;

class CTransfer {
 public:
  CTransfer(const CTransfer&) = delete;
  CTransfer& operator=(const CTransfer&) = delete;
  virtual ~CTransfer() = default;

  bool IsReading() const { return reading_; }
  CStream& Stream() const { return stream_; }
  bool IsGood() const { return stream_.IsGood(); }

  // A field of any integer type moved in the width the form gives it; signed fields travel as
  // their two's-complement bits.
  template <class T>
  CTransfer& U8(T& field) { return Field<u8>(field); }
  template <class T>
  CTransfer& U16(T& field) { return Field<u16>(field); }
  template <class T>
  CTransfer& U32(T& field) { return Field<u32>(field); }
  template <class T>
  CTransfer& U64(T& field) { return Field<u64>(field); }
  template <class T, std::size_t N>
  CTransfer& U32s(T (&fields)[N]) {
    for (T& field : fields) U32(field);
    return *this;
  }
  CTransfer& Float(float& field) {
    Raw(field);
    return *this;
  }
  // A block of bytes as it stands, such as a guid.
  virtual CTransfer& Bytes(u8* data, u32 count) = 0;
  CTransfer& Position(CMapPos& at) { return U16(at.x).U16(at.y).U16(at.z); }
  CTransfer& Angles(CByte3& angles) { return U8(angles.values[0]).U8(angles.values[1]).U8(angles.values[2]); }
  // A member with a stream form of its own; its failure fails the stream. A write that fails
  // on a stream already bad keeps the state that says why.
  template <class T>
  CTransfer& Nested(T& member) {
    if (IsReading()) {
      if (!member.Load(stream_)) stream_.SetState(kStreamFailed);
    } else if (!member.Save(stream_) && IsGood()) {
      stream_.SetState(kStreamFailed);
    }
    return *this;
  }
  // An object reference of the object archive, read as an object of classId or of a class
  // below it; a stream that is no archive fails the form. A counted reference takes the
  // archive's count, a plain pointer does not hold its object.
  template <class T>
  CTransfer& Ref(CRefPtr<T>& ref, u32 classId) {
    if (!IsReading()) return WriteRef(ref.Get());
    ref.Release();
    CArchiveStream* archive = Archive();
    if (!archive) return *this;
    // A game object's saved count names its holders: each one read takes one of them.
    if constexpr (std::is_base_of_v<CObjectBase, T>)
      ref.Attach(ReadCountedObjectAs<T>(*archive, classId));
    else
      ref.Attach(ReadObjectAs<T>(*archive, classId));
    return *this;
  }
  template <class T>
  CTransfer& Ref(T*& pointer, u32 classId) {
    if (!IsReading()) return WriteRef(pointer);
    pointer = nullptr;
    if (CArchiveStream* archive = Archive()) pointer = ReadObjectAs<T>(*archive, classId);
    return *this;
  }
  // Length-counted texts: 8-bit, and UTF-16; a read refuses a length above the cap.
  virtual CTransfer& NarrowString(CNarrowString& text) = 0;
  virtual CTransfer& WideString(CWideString& text) = 0;
  virtual CTransfer& WideString(CWideString& text, u32 cap) = 0;

 protected:
  CTransfer(CStream& stream, bool reading) : stream_(stream), reading_(reading) {}

  // The fields decide their direction here rather than through a call per field.
  void Raw(u8& value) { reading_ ? void(stream_.ReadU8(value)) : void(stream_.WriteU8(value)); }
  void Raw(u16& value) { reading_ ? void(stream_.ReadU16(value)) : void(stream_.WriteU16(value)); }
  void Raw(u32& value) { reading_ ? void(stream_.ReadU32(value)) : void(stream_.WriteU32(value)); }
  void Raw(u64& value) { reading_ ? void(stream_.ReadU64(value)) : void(stream_.WriteU64(value)); }
  void Raw(float& value) {
    reading_ ? void(stream_.ReadFloat(value)) : void(stream_.WriteFloat(value));
  }

  CStream& stream_;
  const bool reading_;

 private:
  CArchiveStream* Archive() {
    CArchiveStream* archive = AsArchiveStream(stream_);
    if (!archive) stream_.SetState(kStreamFailed);
    return archive;
  }
  CTransfer& WriteRef(CSerializable* object) {
    if (CArchiveStream* archive = Archive()) archive->WriteReference(object);
    return *this;
  }

  template <class Wire, class T>
  CTransfer& Field(T& field) {
    Wire wire = Wire(field);
    Raw(wire);
    if (IsReading()) field = T(wire);
    return *this;
  }
};

class CReadingTransfer final : public CTransfer {
 public:
  explicit CReadingTransfer(CStream& stream) : CTransfer(stream, true) {}
  CTransfer& NarrowString(CNarrowString& text) override;
  CTransfer& WideString(CWideString& text) override;
  CTransfer& WideString(CWideString& text, u32 cap) override {
    stream_.ReadString(text, cap);
    return *this;
  }
  CTransfer& Bytes(u8* data, u32 count) override {
    stream_.Read(data, count);
    return *this;
  }
};

class CWritingTransfer final : public CTransfer {
 public:
  explicit CWritingTransfer(CStream& stream) : CTransfer(stream, false) {}
  CTransfer& NarrowString(CNarrowString& text) override;
  CTransfer& WideString(CWideString& text) override;
  CTransfer& WideString(CWideString& text, u32) override { return WideString(text); }
  CTransfer& Bytes(u8* data, u32 count) override {
    stream_.Write(data, count);
    return *this;
  }
};

// Runs form(transfer, object) reading object from the stream, or writing it; answers what the
// form answers.
template <class Object, class Form>
decltype(auto) ReadForm(CStream& stream, Object& object, Form&& form) {
  CReadingTransfer transfer(stream);
  return form(transfer, object);
}
template <class Object, class Form>
decltype(auto) WriteForm(CStream& stream, const Object& object, Form&& form) {
  CWritingTransfer transfer(stream);
  // The writing side only reads the fields it is handed.
  return form(transfer, const_cast<Object&>(object));
}
