// Stream forms of the computer player's list elements and its cell bit map.
#include "ai/ai_containers.h"

#include <cstring>

#include "core/archive_stream.h"
#include "core/stream.h"
#include "gamedata/parameter_database.h"
#include "gamedata/parameter_streams.h"
#include "gamedata/parameter_strings.h"

namespace {

// Type-record words after the record, in their stream order.
constexpr i32 kTypeWordOrder[] = {1, 2, 3, 4, 5, 6, 7, 9, 8, 11, 12, 10, 13, 14, 15, 16};

// Six bytes: three 16-bit words, read in the order WriteCell puts them. The state is checked once
// after all three.
void ReadCell(CStream& stream, CMapPos& cell) {
  stream.ReadU16(cell.x).ReadU16(cell.y).ReadU16(cell.z);
  if (!stream.IsGood()) stream.SetState(kStreamFailed);
}

void WriteCell(CStream& stream, const CMapPos& cell) {
  stream.WriteU16(cell.x).WriteU16(cell.y).WriteU16(cell.z);
  if (!stream.IsGood()) stream.SetState(kStreamFailed);
}

// The code must lie in 31..34, as it indexes the table directly: 33 gives kNames[2].
const char* StrikeRequestName(i32 code) {
  static const char* const kNames[] = {"#31", "#32", "#33", "#34"};
  return kNames[code - kFirstStrikeRequest];
}

// The stream reads unsigned words, so the value passes through a u32 that starts from the present
// value and is never uninitialised.
void ReadI32(CStream& stream, i32& value) {
  u32 wire = u32(value);
  stream.ReadU32(wire);
  value = i32(wire);
}

}  // namespace

// Word 0 is a record and travels in record form; the other sixteen follow kTypeWordOrder. The
// eighth number read thus lands in words[9] and the ninth in words[8]. Save walks the same table,
// so changing it changes the stream format.
void CAITypeInfoTraits::Load(CStream& stream, CAITypeInfo& info) {
  ReadRecordId(stream, info.words[0]);
  for (i32 word : kTypeWordOrder) ReadI32(stream, info.words[word]);
}

void CAITypeInfoTraits::Save(CStream& stream, const CAITypeInfo& info) {
  WriteRecordId(stream, info.words[0]);
  for (i32 word : kTypeWordOrder) stream.WriteU32(u32(info.words[word]));
}

void CAITypeClassTraits::Load(CStream& stream, CAITypeClass& entry) {
  ReadRecordId(stream, entry.recordId);
  ReadI32(stream, entry.category);
  ReadI32(stream, entry.rating);
}

void CAITypeClassTraits::Save(CStream& stream, const CAITypeClass& entry) {
  WriteRecordId(stream, entry.recordId);
  stream.WriteU32(u32(entry.category)).WriteU32(u32(entry.rating));
}

// The stream order is cell, mode, name, which differs from the field order of the struct.
void CAIRequestTraits::Load(CStream& stream, CAIRequest& request) {
  ReadCell(stream, request.cell);
  ReadI32(stream, request.mode);
  char* name = ReadParameterString(stream);
  // Records are looked up first and the strike names are tried only after that fails, so a record
  // that happens to bear such a name wins. A name that matches neither leaves -1.
  request.recordId = name && stream.IsGood() ? GetRecordIdByName(name) : -1;
  for (i32 code = kFirstStrikeRequest; code <= kLastStrikeRequest; ++code)
    if (request.recordId == -1 && name && std::strcmp(name, StrikeRequestName(code)) == 0)
      request.recordId = code;
  FreeParameterString(name);
}

// The counterpart of Load: a strike code is written by its "#" name, anything else as a record.
void CAIRequestTraits::Save(CStream& stream, const CAIRequest& request) {
  WriteCell(stream, request.cell);
  stream.WriteU32(u32(request.mode));
  // A strike code travels under a name no record has, unless it happens to name one.
  const i32 code = request.recordId;
  if (code >= kFirstStrikeRequest && code <= kLastStrikeRequest && !GetRecordEntry(code))
    WriteParameterString(stream, StrikeRequestName(code));
  else
    WriteRecordId(stream, code);
}

// Cell, rotation, value, record: 6 + 4 + 4 bytes and then at least 4 for the record, which makes
// up the 18 of kMinStreamBytes.
void CAIBuildSiteTraits::Load(CStream& stream, CAIBuildSite& site) {
  ReadCell(stream, site.cell);
  stream.ReadU32(site.rotation).ReadU32(site.value);
  ReadRecordId(stream, site.recordId);
}

void CAIBuildSiteTraits::Save(CStream& stream, const CAIBuildSite& site) {
  WriteCell(stream, site.cell);
  stream.WriteU32(site.rotation).WriteU32(site.value);
  WriteRecordId(stream, site.recordId);
}

void CAIQuadTraits::Load(CStream& stream, CAIQuad& quad) {
  for (u32& word : quad.words) stream.ReadU32(word);
}

void CAIQuadTraits::Save(CStream& stream, const CAIQuad& quad) {
  for (u32 word : quad.words) stream.WriteU32(word);
}

// Object references exist only in archive streams. On any other stream the state is set to failed
// and element keeps what it held.
void LoadCheckedObjectRef(CStream& stream, CObjectRef<>& element, u32 classPath) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return;
  }
  // The object comes back already counted, hence Attach, which takes that count over, instead of
  // Reset.
  element.Attach(archive->ReadCountedObject(classPath));
}

void SaveObjectRef(CStream& stream, const CObjectRef<>& element) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return;
  }
  archive->WriteObjectPtr(element.Get());
}

// Class path 0 accepts an object of any class; users of the list test the type themselves.
void CAIObjectValueTraits::Load(CStream& stream, CAIObjectValue& entry) {
  LoadCheckedObjectRef(stream, entry.object, 0);
  ReadI32(stream, entry.value);
}

void CAIObjectValueTraits::Save(CStream& stream, const CAIObjectValue& entry) {
  SaveObjectRef(stream, entry.object);
  stream.WriteU32(u32(entry.value));
}

void CAIObjectPairTraits::Load(CStream& stream, CAIObjectPair& entry) {
  LoadCheckedObjectRef(stream, entry.first, 0);
  LoadCheckedObjectRef(stream, entry.second, 0);
}

void CAIObjectPairTraits::Save(CStream& stream, const CAIObjectPair& entry) {
  SaveObjectRef(stream, entry.first);
  SaveObjectRef(stream, entry.second);
}

// Returns the bit in place, so compare with 0, not 1. For (37, 2) the bit number is 549: word 17,
// bit 5, result 32. Since y * 256 is a multiple of 32, x alone gives the bit within the word.
u32 CAIBitMap::Test(i32 x, i32 y) const {
  if (x < 0 || x > 255 || y < 0 || y > 255) return 0;
  return words[(y * 256 + x) >> 5] & (1u << (x & 31));
}

// Cells off the map are ignored; without the test, x = 256 would mark column 0 of the next row.
void CAIBitMap::Set(i32 x, i32 y) {
  if (x < 0 || x > 255 || y < 0 || y > 255) return;
  words[(y * 256 + x) >> 5] |= 1u << (x & 31);
}

void CAIBitMap::ClearAll() {
  for (u32& word : words) word = 0;
}

// The words are overwritten as they are read and the state is checked at the end, so after false
// the map may hold a mixture.
bool CAIBitMap::Load(CStream& stream) {
  for (u32& word : words) stream.ReadU32(word);
  return stream.IsGood();
}

bool CAIBitMap::Save(CStream& stream) {
  for (u32 word : words) stream.WriteU32(word);
  return stream.IsGood();
}
