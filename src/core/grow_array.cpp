// The stream helpers shared by every growable array and the plain elements' stream forms.
#include "core/grow_array.h"

#include <cstring>

#include "core/stream.h"
#include "core/transfer.h"

// Moves arrays between memory and a stream: first the count and grow-by, then the elements, as
// runs of raw bytes or one at a time. A load reads the header first and takes its storage by that
// count, so a refused header leaves count at 0. CU32Pair names its fields once, in TransferPair,
// which serves both directions.
bool ReadArrayHeader(CStream& stream, u32 minElementBytes, u32& count, u32& growBy) {
  count = 0;
  growBy = 0;
  u32 declared = 0;
  stream.ReadU32(declared).ReadU32(growBy);
  if (!stream.IsGood()) return false;
  u64 bound = stream.BytesLeftBound();
  if (minElementBytes == 0) minElementBytes = 1;
  // With 40 bytes left and 8-byte elements, a count of 5 passes and 6 is refused; dividing the
  // bound avoids a product that could wrap.
  if (declared > kMaxArrayLoadCount || declared > bound / minElementBytes) {
    stream.SetState(kStreamFailed);
    return false;
  }
  count = declared;
  return true;
}

void WriteArrayHeader(CStream& stream, u32 size, u32 growBy) {
  stream.WriteU32(size).WriteU32(growBy);
}

u32 ReadElementBytes(CStream& stream, void* data, u32 bytes, u32 fieldBytes) {
  u32 got = 0;
  stream.ReadCounted(data, bytes, &got);
  if (got < bytes) {
    // Ten bytes read of 4-byte fields give whole = 8, so bytes 8 and 9 are cleared. Memory past
    // got stays as the caller left it.
    const u32 whole = got / fieldBytes * fieldBytes;
    std::memset(static_cast<u8*>(data) + whole, 0, got - whole);
  }
  return got;
}

void WriteElementBytes(CStream& stream, const void* data, u32 bytes) { stream.Write(data, bytes); }

bool IsStreamGood(const CStream& stream) { return stream.IsGood(); }

void MarkStreamFailed(CStream& stream) { stream.SetState(kStreamFailed); }

void LoadElement(CStream& stream, u8& value) { stream.ReadU8(value); }
void SaveElement(CStream& stream, const u8& value) { stream.WriteU8(value); }
void LoadElement(CStream& stream, u16& value) { stream.ReadU16(value); }
void SaveElement(CStream& stream, const u16& value) { stream.WriteU16(value); }
void LoadElement(CStream& stream, u32& value) { stream.ReadU32(value); }
void SaveElement(CStream& stream, const u32& value) { stream.WriteU32(value); }
void LoadElement(CStream& stream, i32& value) { stream.ReadI32(value); }
void SaveElement(CStream& stream, const i32& value) { stream.WriteI32(value); }

namespace {

void TransferPair(CTransfer& t, CU32Pair& pair) { t.U32(pair.first).U32(pair.second); }

}  // namespace

bool CU32Pair::Load(CStream& stream) {
  // The result is true even after a failed read, so callers must check the stream's state.
  ReadForm(stream, *this, TransferPair);
  return true;
}

bool CU32Pair::Save(CStream& stream) const {
  WriteForm(stream, *this, TransferPair);
  return true;
}
