// The saved unit record's stream form.
#include "objects/saved_unit_record.h"

#include "core/stream.h"

namespace {

// Visits the fields in stream order; R is the record, const or not.
template <class R, class Visit>
void ForEachField(R& record, Visit visit) {
  // The visiting order is the word order: 5 unit words, 4 of ammunition, then 5 for each of 9
  // seats, 54 in all. A field added here needs kSavedUnitWords raised with it, or the index in
  // ToWords and FromWords runs past the array.
  visit(record.recordId);
  visit(record.hitPoints);
  visit(record.maxHitPoints);
  visit(record.experienceLevel);
  visit(record.mineCount);
  for (auto& ammo : record.ammo) visit(ammo);
  for (auto& seat : record.crew) {
    visit(seat.recordId);
    visit(seat.experience);
    visit(seat.hitPoints);
    visit(seat.experienceLevel);
    visit(seat.ammo);
  }
}

}  // namespace

std::array<u32, kSavedUnitWords> SavedUnitRecord::ToWords() const {
  std::array<u32, kSavedUnitWords> words{};
  std::size_t i = 0;
  // An empty seat's -1 travels as 0xFFFFFFFF and becomes -1 again through the cast in FromWords.
  ForEachField(*this, [&](const auto& field) { words[i++] = u32(field); });
  return words;
}

void SavedUnitRecord::FromWords(const std::array<u32, kSavedUnitWords>& words) {
  std::size_t i = 0;
  ForEachField(*this, [&](auto& field) {
    field = static_cast<std::remove_reference_t<decltype(field)>>(words[i++]);
  });
}

bool SavedUnitRecord::Load(CStream& stream) {
  std::array<u32, kSavedUnitWords> words{};
  for (u32& word : words) stream.ReadU32(word);
  // The words go to a local array first, so a failed read leaves the record as it was.
  if (!stream.IsGood()) return false;
  FromWords(words);
  return true;
}

bool SavedUnitRecord::Save(CStream& stream) const {
  for (u32 word : ToWords()) stream.WriteU32(word);
  return stream.IsGood();
}
