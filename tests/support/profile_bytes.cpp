// The profile body and options record from their field tables.
#include "support/profile_bytes.h"

#include <cstring>

#include "data_writers/le_bytes.h"

namespace testing_support {

namespace {

// The float's bit pattern is copied into an integer with memcpy, because a plain cast would
// convert the value: 1.0f must go out as the word 0x3F800000, not as 1.
void PutFloat(std::vector<u8>& out, float value) {
  u32 bits;
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

// A byte count goes first and no terminating zero follows, so an empty text is just four zero
// bytes.
void PutNarrow(std::vector<u8>& out, const std::string& text) {
  PutU32(out, u32(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// Count, grow-by 0, the texts.
void PutList(std::vector<u8>& out, const std::vector<std::string>& list) {
  PutU32(out, u32(list.size()));
  PutU32(out, 0);
  for (const std::string& text : list) PutNarrow(out, text);
}

// Appends the body's fields in order, noting where each begins.
std::vector<u8> LayOut(const ProfileBodyFields& f, std::vector<size_t>* offsets) {
  std::vector<u8> out;
  // Runs before each field is written, so the size of the output at that moment is the field's
  // offset. With a null pointer the layout runs unchanged and records nothing.
  auto mark = [&] {
    if (offsets) offsets->push_back(out.size());
  };
  // The comma operator finishes the mark before the write starts; the other order would record
  // where the field ends.
  mark(), PutU32(out, f.magic);
  mark(), PutWideText(out, f.name);
  mark(), PutNarrow(out, f.onlineUser);
  mark(), PutNarrow(out, f.onlinePassword);
  mark(), PutList(out, f.watchedVideos);
  mark(), PutNarrow(out, f.defaultScheme);
  mark(), PutNarrow(out, f.editorScheme);
  mark(), PutList(out, f.raceSchemes);
  mark(), PutList(out, f.enabledCampaigns);
  mark(), PutList(out, f.disabledCampaigns);
  // The options go in with no length before them, so a vector of another size than
  // kOptionsRecordSize shifts each later field.
  mark(), PutBytes(out, f.options);
  mark(), out.insert(out.end(), f.reserved, f.reserved + 16);
  mark(), PutNarrow(out, f.reservedText);
  mark(), PutU32(out, f.reservedFirst);
  mark(), PutU32(out, f.reservedSecond);
  mark(), PutList(out, f.reservedFirstList);
  mark(), PutList(out, f.reservedSecondList);
  // One more mark after the last field gives the end of the body, so 17 fields yield 18 offsets.
  mark();
  return out;
}

}  // namespace

std::vector<u8> BuildOptionsRecord(const OptionsRecordFields& f) {
  std::vector<u8> out;
  PutU32(out, f.generalFlags);       // 0
  PutU32(out, u32(f.generalVolume));  // 4
  PutU32(out, u32(f.detailsLevel));   // 8
  for (float g : f.gamma) PutFloat(out, g);  // 12, 16, 20
  PutU32(out, u32(f.gameSpeed));      // 24
  PutU32(out, u32(f.autosaveTime));   // 28
  PutU32(out, f.interfaceFlags);      // 32
  std::vector<u8> scheme(128, 0);     // 36
  // At most 127 bytes are copied into the zeroed 128-byte field, so the last byte stays zero: a
  // 200-byte name is cut to its first 127 bytes.
  std::memcpy(scheme.data(), f.scheme.data(), f.scheme.size() < 127 ? f.scheme.size() : 127);
  PutBytes(out, scheme);
  PutFloat(out, f.mouseScroll);  // 164
  PutFloat(out, f.kbdScroll);    // 168
  PutFloat(out, f.sensitive);    // 172
  // 156 pairs of 8 bytes take 1248 bytes, which puts the next field at 176 + 1248 = 1424.
  for (const auto& pair : f.keys) {  // 176
    PutU32(out, pair[0]);
    PutU32(out, pair[1]);
  }
  PutU32(out, f.soundFlags);                         // 1424
  for (i32 v : f.volumes) PutU32(out, u32(v));       // 1428 .. 1460
  PutU32(out, f.networkFlags);                       // 1464
  PutU32(out, 0);                                    // 1468
  PutU32(out, 0);                                    // 1472
  // The resize both zero-fills the tail and fixes the total: 1476 + 264 = 1740.
  out.resize(kOptionsRecordSize, 0);                 // 1476: 264 reserved bytes
  return out;
}

std::vector<u8> BuildProfileBody(const ProfileBodyFields& fields) { return LayOut(fields, nullptr); }

// Runs the same layout as BuildProfileBody and drops the bytes, so the offsets match that body as
// long as both get the same fields.
std::vector<size_t> ProfileFieldOffsets(const ProfileBodyFields& fields) {
  std::vector<size_t> offsets;
  LayOut(fields, &offsets);
  return offsets;
}

}  // namespace testing_support
