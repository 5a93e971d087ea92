// The profile file's field order, its reader over the inflated body and its writer.
#include "frontend_screens/profile_file.h"

#include <vector>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "core/virtual_file.h"

namespace {

// Turns a CProfileBody into a deflated file and back. Writing serializes the body into memory and
// opens the file only if that worked; reading inflates the file into memory in chunks and then
// parses the bytes. WriteProfileBody and ReadProfileBody must name the same fields in the same
// order, since nothing in the file marks where a field begins. ReadProfileName is the short way
// for searches and stops after the name.
constexpr u32 kProfileFileReadMode = kModeRead | kModeDeflate6;
constexpr u32 kProfileFileWriteMode = kModeWrite | kModeDeflate6;
constexpr u32 kReadChunk = 16 << 10;

void WriteList(CStream& stream, const CNarrowStringArray& list) {
  // The count and a zero word come before the strings, so an empty list still takes 8 bytes.
  // ReadList hands the same bytes to CNarrowStringArray::Load, so the two must agree.
  stream.WriteU32(u32(list.GetSize()));
  stream.WriteU32(0);
  for (const CNarrowString& text : list) WriteNarrowString(stream, text);
}

bool ReadList(CStream& stream, CNarrowStringArray& list) {
  // Starts from an empty list, whatever the body held before.
  list.RemoveAll();
  return list.Load(stream) && stream.IsGood();
}

bool ReadText(CStream& stream, CNarrowString& text) { return ReadNarrowString(stream, text).IsGood(); }

}  // namespace

void WriteProfileBody(CStream& stream, const CProfileBody& body) {
  const CPlayerProfileState& state = body.state;
  // The magic and the name must stay in front, because ReadProfileName reads just these two.
  stream.WriteU32(kProfileMagic);
  WriteWideString(stream, state.currentPlayerName);
  WriteNarrowString(stream, state.onlineUserName);
  WriteNarrowString(stream, state.onlinePassword);
  WriteList(stream, state.watchedVideos);
  WriteNarrowString(stream, state.defaultInterfaceScheme);
  WriteNarrowString(stream, state.editorInterfaceScheme);
  WriteList(stream, state.raceInterfaceSchemes);
  WriteList(stream, state.enabledCampaigns);
  WriteList(stream, state.disabledCampaigns);
  stream.Write(body.options.bytes, kOptionsStateSize);
  stream.Write(state.reserved.bytes, sizeof state.reserved.bytes);
  WriteNarrowString(stream, state.reserved.text);
  stream.WriteU32(state.reserved.first);
  stream.WriteU32(state.reserved.second);
  WriteList(stream, state.reserved.firstList);
  WriteList(stream, state.reserved.secondList);
}

ProfileReadResult ReadProfileBody(CStream& stream, CProfileBody& body) {
  CPlayerProfileState& state = body.state;
  u32 magic = 0;
  if (!stream.ReadU32(magic).IsGood()) return ProfileReadResult::kDamaged;
  // Kept apart from damage because the profile search leaves a file with another magic alone but
  // sets a damaged one aside.
  if (magic != kProfileMagic) return ProfileReadResult::kWrongMagic;
  if (!ReadWideString(stream, state.currentPlayerName).IsGood()) return ProfileReadResult::kDamaged;
  if (state.currentPlayerName.IsEmpty()) return ProfileReadResult::kEmptyName;
  // The chain stops at the first field that fails, leaving the later ones as they were, so body is
  // of use only with kOk. The password is still in its stored form here.
  const bool read = ReadText(stream, state.onlineUserName) && ReadText(stream, state.onlinePassword) &&
                    ReadList(stream, state.watchedVideos) &&
                    ReadText(stream, state.defaultInterfaceScheme) &&
                    ReadText(stream, state.editorInterfaceScheme) &&
                    ReadList(stream, state.raceInterfaceSchemes) &&
                    ReadList(stream, state.enabledCampaigns) &&
                    ReadList(stream, state.disabledCampaigns) &&
                    ReadOptionsBlock(stream, body.options) &&
                    stream.Read(state.reserved.bytes, sizeof state.reserved.bytes).IsGood() &&
                    ReadText(stream, state.reserved.text) &&
                    stream.ReadU32(state.reserved.first).IsGood() &&
                    stream.ReadU32(state.reserved.second).IsGood() &&
                    ReadList(stream, state.reserved.firstList) &&
                    ReadList(stream, state.reserved.secondList);
  return read ? ProfileReadResult::kOk : ProfileReadResult::kDamaged;
}

ProfileReadResult ReadProfileBodyBytes(const u8* data, u32 size, CProfileBody& body) {
  // The stream's constructor wants a pointer to a writable buffer; it is opened with kModeRead.
  // Both locals are declared before the stream because it is given their addresses.
  u8* buffer = const_cast<u8*>(data);
  u32 length = size;
  CMemoryStream stream(&buffer, &length, kModeRead);
  return ReadProfileBody(stream, body);
}

bool WriteProfileFile(const char* path, const CProfileBody& body) {
  u8* buffer = nullptr;
  u32 size = 0;
  bool good;
  {
    // The inner scope ends the memory stream before its buffer is used. The buffer belongs to this
    // function from then on and is freed at the end on both paths.
    CMemoryStream memory(&buffer, &size, kModeWrite, -1, kMemoryStreamStep);
    WriteProfileBody(memory, body);
    good = memory.IsGood() && memory.Close();
  }
  // Opening for writing waits until the whole body exists, so a failure while serializing leaves
  // an existing profile alone.
  if (good) {
    CVirtualFile file(path, kProfileFileWriteMode);
    if (size) file.Write(buffer, size);
    good = file.IsGood();
    // Close stands first so that it runs even after a failed write, and its own failure still
    // makes the result false.
    good = file.Close() && good;
  }
  delete[] buffer;
  return good;
}

ProfileReadResult ReadProfileFile(const char* path, CProfileBody& body) {
  CVirtualFile file(path, kProfileFileReadMode);
  if (!file.IsGood()) return ProfileReadResult::kCannotOpen;
  std::vector<u8> bytes;
  u32 got = kReadChunk;
  // A full chunk means there may be more. A body of 20000 bytes arrives as 16384 and 3616, and the
  // short second chunk ends the loop.
  while (got == kReadChunk && file.IsGood()) {
    // Checked before each chunk, so memory use stops at 1 MiB however far the file would inflate.
    // 64 full chunks reach the limit, so a body must be smaller than that.
    if (bytes.size() >= kMaxProfileBodySize) return ProfileReadResult::kTooLarge;
    const size_t at = bytes.size();
    bytes.resize(at + kReadChunk);
    got = 0;
    file.ReadCounted(bytes.data() + at, kReadChunk, &got);
    bytes.resize(at + got);
  }
  // Tests the error bit alone, so reaching the end of the body is not by itself a failure.
  if (file.GetState() & kStreamError) return ProfileReadResult::kCannotOpen;
  return ReadProfileBodyBytes(bytes.data(), u32(bytes.size()), body);
}

ProfileReadResult ReadProfileName(const char* path, CWideString& name) {
  CVirtualFile file(path, kProfileFileReadMode);
  if (!file.IsGood()) return ProfileReadResult::kCannotOpen;
  u32 magic = 0;
  if (!file.ReadU32(magic).IsGood()) return ProfileReadResult::kDamaged;
  if (magic != kProfileMagic) return ProfileReadResult::kWrongMagic;
  // The length limit keeps a damaged count from asking for a huge string. Damage behind the name
  // goes unnoticed here and shows only in ReadProfileFile.
  if (!file.ReadString(name, kMaxProfileNameLength).IsGood()) return ProfileReadResult::kDamaged;
  return name.IsEmpty() ? ProfileReadResult::kEmptyName : ProfileReadResult::kOk;
}
