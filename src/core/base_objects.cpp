// Base classes of persistent and shared objects and the small value records' stream forms.
#include "core/base_objects.h"

#include "core/stream.h"

namespace {

thread_local CDestructionWatch* destructionWatch = nullptr;

}  // namespace

CDestructionWatch* SetDestructionWatch(CDestructionWatch* watch) {
  CDestructionWatch* previous = destructionWatch;
  destructionWatch = watch;
  return previous;
}

CSerializable::~CSerializable() {
  if (destructionWatch) destructionWatch->OnDestroyed(this);
}

u32 CSerializable::GetClassId() const { return 0; }
bool CSerializable::Load(CStream&) { return true; }
bool CSerializable::Save(CStream&) { return true; }

u32 CRefCounted::Release() {
  u32 left = --refCount;
  if (left == 0) delete this;
  return left;
}

u32 CRefSerializable::Release() {
  u32 left = --refCount;
  if (left == 0) delete this;
  return left;
}

bool CFlagObject::Load(CStream& stream) {
  stream.ReadU32(flags);
  return true;
}

bool CFlagObject::Save(CStream& stream) {
  stream.WriteU32(flags);
  return true;
}

bool CObjectBase::Load(CStream& stream) {
  stream.ReadU32(flags).ReadU32(refCount);
  return true;
}

bool CObjectBase::Save(CStream& stream) {
  stream.WriteU32(flags).WriteU32(refCount);
  return true;
}

u32 CObjectBase::Release() {
  u32 left = --refCount;
  if (left == 0) {
    if (IsInitialized()) Uninitialize();
    delete this;
  }
  return left;
}

bool CMapPos::Load(CStream& stream) {
  stream.ReadU16(x).ReadU16(y).ReadU16(z);
  return true;
}

bool CMapPos::Save(CStream& stream) const {
  stream.WriteU16(x).WriteU16(y).WriteU16(z);
  return true;
}

bool CByte3::Load(CStream& stream) {
  stream.ReadU8(values[0]).ReadU8(values[1]).ReadU8(values[2]);
  return true;
}

bool CByte3::Save(CStream& stream) const {
  stream.WriteU8(values[0]).WriteU8(values[1]).WriteU8(values[2]);
  return true;
}

bool CInt4::Load(CStream& stream) {
  for (u32& value : values) stream.ReadU32(value);
  return true;
}

bool CInt4::Save(CStream& stream) const {
  for (u32 value : values) stream.WriteU32(value);
  return true;
}

void CInt4::ToBytes(u8 out[16]) const {
  for (int i = 0; i < 16; ++i) out[i] = u8(values[i / 4] >> (8 * (i % 4)));
}

CInt4 CInt4::FromBytes(const u8 bytes[16]) {
  CInt4 result;
  for (int i = 0; i < 16; ++i) result.values[i / 4] |= u32(bytes[i]) << (8 * (i % 4));
  return result;
}

void DebugTrace(const char*, ...) {}
