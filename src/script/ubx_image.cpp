// The compiled script file layout: header, then seven counted blocks read and written field by
// field.
#include "script/ubx_image.h"

#include "core/stream.h"

bool CNativeCallSite::Load(CStream& stream) {
  stream.ReadU32(codeOffset).ReadU32(nativeIndex);
  return true;
}

bool CNativeCallSite::Save(CStream& stream) const {
  stream.WriteU32(codeOffset).WriteU32(nativeIndex);
  return true;
}

bool CScriptFunctionRecord::Load(CStream& stream) {
  stream.ReadU32(code).ReadU32(descriptor);
  for (u32& value : values) stream.ReadU32(value);
  return true;
}

bool CScriptFunctionRecord::Save(CStream& stream) const {
  stream.WriteU32(code).WriteU32(descriptor);
  for (u32 value : values) stream.WriteU32(value);
  return true;
}

namespace {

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
  const u64 bytes = u64(count) * itemBytes;
  if (bytes > kMaxScriptBlockBytes || bytes > stream.BytesLeftBound()) {
    stream.SetState(kStreamFailed);
    return false;
  }
  u32 done = 0;
  u32 step = 4096;
  while (done < count) {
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
    if (array.GetSize() > 0) stream.Write(array.begin(), u32(array.GetSize()));
  } else {
    for (const auto& item : array) WriteItem(stream, item);
  }
}

template <class Array>
void CopyArray(Array& to, const Array& from) {
  to.SetSize(0, -1, true);
  to.SetSize(from.GetSize());
  for (i32 i = 0; i < from.GetSize(); ++i) to[i] = from[i];
}

}  // namespace

bool CScriptImage::ReadFile(CStream& stream) {
  u32 magic = 0;
  u32 version = 0;
  stream.ReadU32(magic);
  if (!stream.IsGood() || magic != kScriptFileMagic) return false;
  stream.ReadU32(version);
  if (!stream.IsGood() || version != kScriptFileVersion) return false;
  instanceDataSize = 0;
  stream.ReadU32(instanceDataSize);
  // A count of 0 leaves a block empty even when this image held something before.
  return stream.IsGood() && ReadBlock(stream, dataImage, 1) && ReadBlock(stream, relocations, 4) &&
         ReadBlock(stream, nativeCallSites, 8) && ReadBlock(stream, states, 4) &&
         ReadBlock(stream, functions, 20) && ReadBlock(stream, events, 4) &&
         ReadBlock(stream, codeImage, 1);
}

bool CScriptImage::Write(CStream& stream) const {
  stream.WriteU32(kScriptFileMagic).WriteU32(kScriptFileVersion).WriteU32(instanceDataSize);
  WriteBlock(stream, dataImage);
  WriteBlock(stream, relocations);
  WriteBlock(stream, nativeCallSites);
  WriteBlock(stream, states);
  WriteBlock(stream, functions);
  WriteBlock(stream, events);
  WriteBlock(stream, codeImage);
  return stream.IsGood();
}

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
