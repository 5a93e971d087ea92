// Base classes of persistent and shared objects and the small value records' stream forms.
#include "core/base_objects.h"

#include <cstdarg>
#include <cstdio>

#include "core/stream.h"
#include "core/transfer.h"
#include "core/unsaved_holds.h"

namespace {

// One watch per thread, so a watch sees only the objects destroyed on the thread that installed
// it.
thread_local CDestructionWatch* destructionWatch = nullptr;

// The count a save writes leaves out the holds no save carries (see unsaved_holds.h).
void TransferObjectBase(CTransfer& t, CObjectBase& o) {
  t.U32(o.flags);
  if (t.IsReading()) {
    t.U32(o.refCount);
    return;
  }
  // Holds counted as unsaved are subtracted from a copy and the live count stays as it is: with
  // refCount 3 and one such hold, 2 is written.
  u32 saved = o.refCount - UnsavedHoldsOf(&o);
  t.U32(saved);
}
void TransferByte3(CTransfer& t, CByte3& angles) { t.Angles(angles); }
void TransferInt4(CTransfer& t, CInt4& words) { t.U32s(words.values); }

}  // namespace

// Only one watch is installed at a time; the caller keeps the returned one to forward to and to
// put back, as CArchiveStream does.
CDestructionWatch* SetDestructionWatch(CDestructionWatch* watch) {
  CDestructionWatch* previous = destructionWatch;
  destructionWatch = watch;
  return previous;
}

CSerializable::~CSerializable() {
  // The derived parts are already gone here, so a watch may use the pointer only as an address to
  // compare or look up.
  if (destructionWatch) destructionWatch->OnDestroyed(this);
}

u32 CSerializable::GetClassId() const { return 0; }
bool CSerializable::Load(CStream&) { return true; }
bool CSerializable::Save(CStream&) { return true; }

u32 CRefCounted::Release() {
  // The result is kept in a local because the object may no longer exist at the return.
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
  ReadForm(stream, *this, [](CTransfer& t, CFlagObject& o) { t.U32(o.flags); });
  return true;
}

bool CFlagObject::Save(CStream& stream) {
  WriteForm(stream, *this, [](CTransfer& t, CFlagObject& o) { t.U32(o.flags); });
  return true;
}

bool CObjectBase::Load(CStream& stream) {
  ReadForm(stream, *this, TransferObjectBase);
  // True even after a short read; callers must also test the stream's state, as
  // CArchiveStream::CreateAndLoad does.
  return true;
}

bool CObjectBase::Save(CStream& stream) {
  WriteForm(stream, *this, TransferObjectBase);
  return true;
}

u32 CObjectBase::Release() {
  u32 left = --refCount;
  if (left == 0) {
    // This has to come before the delete, while the derived parts still exist.
    if (IsInitialized()) Uninitialize();
    delete this;
  }
  return left;
}

// Straight to the stream: positions come in arrays of thousands, and the form is
// CTransfer::Position's.
bool CMapPos::Load(CStream& stream) {
  stream.ReadU16(x).ReadU16(y).ReadU16(z);
  return true;
}

bool CMapPos::Save(CStream& stream) const {
  stream.WriteU16(x).WriteU16(y).WriteU16(z);
  return true;
}

bool CByte3::Load(CStream& stream) {
  ReadForm(stream, *this, TransferByte3);
  return true;
}

bool CByte3::Save(CStream& stream) const {
  WriteForm(stream, *this, TransferByte3);
  return true;
}

bool CInt4::Load(CStream& stream) {
  ReadForm(stream, *this, TransferInt4);
  return true;
}

bool CInt4::Save(CStream& stream) const {
  WriteForm(stream, *this, TransferInt4);
  return true;
}

void CInt4::ToBytes(u8 out[16]) const {
  // Low byte first on any host: values[0] = 0x04030201 gives 1, 2, 3, 4, and byte 5 is bits 8 to
  // 15 of values[1].
  for (int i = 0; i < 16; ++i) out[i] = u8(values[i / 4] >> (8 * (i % 4)));
}

CInt4 CInt4::FromBytes(const u8 bytes[16]) {
  CInt4 result;
  // Widened to u32 first, since a byte of 0x80 or more shifted by 24 would not fit a signed int.
  for (int i = 0; i < 16; ++i) result.values[i / 4] |= u32(bytes[i]) << (8 * (i % 4));
  return result;
}

DebugTraceReader debugTraceReader = nullptr;

void DebugTrace(const char* format, ...) {
  if (debugTraceReader == nullptr) return;
  char line[1024];
  va_list arguments;
  va_start(arguments, format);
  // Longer text is cut to 1023 characters and a terminator.
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  // The line lives on this stack frame, so a reader that keeps it must copy it.
  debugTraceReader(line);
}
