// The compiled script file layout: header, then seven counted blocks read and written field by
// field.
#include "script/ubx_image.h"

#include "core/stream.h"
#include "core/transfer.h"

namespace {

// Reads and writes compiled scripts through one field list for both directions, so the two orders
// cannot drift apart. ReadFile and Write run TransferImage, which handles the header and then
// passes each array to TransferBlock as a count followed by its items. Reading checks each count
// before it allocates and stops at the first failure; writing runs through the blocks and is
// judged by the stream's state at the end.
void TransferCallSite(CTransfer& t, CNativeCallSite& site) {
  t.U32(site.codeOffset).U32(site.nativeIndex);
}

void TransferFunction(CTransfer& t, CScriptFunctionRecord& function) {
  t.U32(function.code).U32(function.descriptor).U32s(function.values);
}

}  // namespace

// The result is always true; a failed read shows in the stream's state, which ReadItems tests
// after each step.
bool CNativeCallSite::Load(CStream& stream) {
  ReadForm(stream, *this, TransferCallSite);
  return true;
}

bool CNativeCallSite::Save(CStream& stream) const {
  WriteForm(stream, *this, TransferCallSite);
  return true;
}

bool CScriptFunctionRecord::Load(CStream& stream) {
  ReadForm(stream, *this, TransferFunction);
  return true;
}

bool CScriptFunctionRecord::Save(CStream& stream) const {
  WriteForm(stream, *this, TransferFunction);
  return true;
}

namespace {

// Overload resolution prefers this plain function for words, while records fall to the template
// and its Load.
void ReadItem(CStream& stream, u32& item) { stream.ReadU32(item); }
template <class R>
void ReadItem(CStream& stream, R& item) {
  item.Load(stream);
}
void WriteItem(CStream& stream, u32 item) { stream.WriteU32(item); }
template <class R>
void WriteItem(CStream& stream, const R& item) {
  item.Save(stream);
}

// The array grows with the items that actually arrive, doubling its step, so a stream of
// unknown length cannot make a hostile count allocate much more than it delivers.
template <class Array>
bool ReadItems(CStream& stream, Array& array, u32 count, u32 itemBytes) {
  // The product needs 64 bits: 0x40000000 items of 4 bytes would wrap to 0 in 32 bits and pass the
  // limit.
  const u64 bytes = u64(count) * itemBytes;
  if (bytes > kMaxScriptBlockBytes || bytes > stream.BytesLeftBound()) {
    stream.SetState(kStreamFailed);
    return false;
  }
  u32 done = 0;
  u32 step = 4096;
  while (done < count) {
    // For 10000 items the first round takes 4096 and the second the remaining 5904, as the step
    // has grown to 8192.
    const u32 n = count - done < step ? count - done : step;
    array.SetSize(i32(done + n));
    if constexpr (sizeof(*array.begin()) == 1) {
      stream.Read(array.begin() + done, n);
    } else {
      for (u32 i = 0; i < n; ++i) ReadItem(stream, array[i32(done + i)]);
    }
    if (!stream.IsGood()) return false;
    done += n;
    step *= 2;
  }
  return true;
}

template <class Array>
bool ReadBlock(CStream& stream, Array& array, u32 itemBytes) {
  u32 count = 0;
  stream.ReadU32(count);
  if (!stream.IsGood()) return false;
  array.SetSize(0, -1, true);
  return ReadItems(stream, array, count, itemBytes);
}

template <class Array>
void WriteBlock(CStream& stream, const Array& array) {
  stream.WriteU32(u32(array.GetSize()));
  if constexpr (sizeof(*array.begin()) == 1) {
    // An empty array has no first byte to point at, so only its count of 0 is written.
    if (array.GetSize() > 0) stream.Write(array.begin(), u32(array.GetSize()));
  } else {
    for (const auto& item : array) WriteItem(stream, item);
  }
}

template <class Array>
bool TransferBlock(CTransfer& t, Array& array, u32 itemBytes) {
  if (t.IsReading()) return ReadBlock(t.Stream(), array, itemBytes);
  WriteBlock(t.Stream(), array);
  return true;
}

// A load stops at a wrong magic or version; a count of 0 leaves a block empty even when the
// image held something before.
bool TransferImage(CTransfer& t, CScriptImage& image) {
  u32 magic = kScriptFileMagic;
  t.U32(magic);
  // The variable starts out with the right value, so the stream must be tested too: a read that
  // delivered nothing could otherwise pass as a match.
  if (t.IsReading() && (!t.IsGood() || magic != kScriptFileMagic)) return false;
  u32 version = kScriptFileVersion;
  t.U32(version);
  if (t.IsReading() && (!t.IsGood() || version != kScriptFileVersion)) return false;
  // Cleared so that the size of an earlier image does not survive a read that delivers nothing.
  if (t.IsReading()) image.instanceDataSize = 0;
  t.U32(image.instanceDataSize);
  // The numbers are item sizes in the stream, not in memory: 8 is two words for a call site, 20 is
  // five words for a function record. The block order is the file format and must stay as it is.
  return t.IsGood() && TransferBlock(t, image.dataImage, 1) &&
         TransferBlock(t, image.relocations, 4) && TransferBlock(t, image.nativeCallSites, 8) &&
         TransferBlock(t, image.states, 4) && TransferBlock(t, image.functions, 20) &&
         TransferBlock(t, image.events, 4) && TransferBlock(t, image.codeImage, 1) &&
         t.IsGood();
}

// The arrays must be two different ones, as the target is emptied before the source's size is
// read.
template <class Array>
void CopyArray(Array& to, const Array& from) {
  to.SetSize(0, -1, true);
  to.SetSize(from.GetSize());
  for (i32 i = 0; i < from.GetSize(); ++i) to[i] = from[i];
}

}  // namespace

bool CScriptImage::ReadFile(CStream& stream) { return ReadForm(stream, *this, TransferImage); }

bool CScriptImage::Write(CStream& stream) const { return WriteForm(stream, *this, TransferImage); }

void CScriptImage::CopyFrom(const CScriptImage& other) {
  instanceDataSize = other.instanceDataSize;
  CopyArray(dataImage, other.dataImage);
  CopyArray(relocations, other.relocations);
  CopyArray(nativeCallSites, other.nativeCallSites);
  CopyArray(states, other.states);
  CopyArray(functions, other.functions);
  CopyArray(events, other.events);
  CopyArray(codeImage, other.codeImage);
}
