// The computer player's stream form, written from its field table.
#include "support/ai_player_form_writer.h"

#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"

namespace testing_support {

namespace {

// Builds the computer player's bytes by appending its fields to one vector, where the order of the
// calls is the layout. Small helpers write the shapes that recur, such as points, build sites and
// lists, and each list helper starts with the header written here. Nothing is padded or checked,
// so a field of the wrong length moves all that follows it.
void PutHeader(std::vector<u8>& out, size_t count) {
  PutU32(out, u32(count));
  PutU32(out, 0);  // grow-by
}

void PutPoint(std::vector<u8>& out, const AIPointForm& point) {
  PutU16(out, point.x);
  PutU16(out, point.y);
  PutU16(out, point.z);
}

void PutPoints(std::vector<u8>& out, const std::vector<AIPointForm>& points) {
  PutHeader(out, points.size());
  for (const AIPointForm& point : points) PutPoint(out, point);
}

void PutSites(std::vector<u8>& out, const std::vector<AIBuildSiteForm>& sites) {
  PutHeader(out, sites.size());
  for (const AIBuildSiteForm& site : sites) {
    for (u16 c : site.cell) PutU16(out, c);
    PutU32(out, site.rotation);
    PutU32(out, site.value);
    PutRecordReference(out, site.record);
  }
}

void PutReferences(std::vector<u8>& out, const std::vector<std::vector<u8>>& references) {
  PutHeader(out, references.size());
  for (const std::vector<u8>& reference : references) PutBytes(out, reference);
}

void PutWords(std::vector<u8>& out, const std::vector<u32>& words) {
  PutHeader(out, words.size());
  for (u32 word : words) PutU32(out, word);
}

// A form leaves an unset reference as an empty vector, which would add no bytes and pull the later
// fields forward; the null reference fills its place.
void PutReferenceOrNull(std::vector<u8>& out, const std::vector<u8>& reference) {
  PutBytes(out, reference.empty() ? NullReference() : reference);
}

}  // namespace

std::vector<u8> BuildAIPlayerData(const AIPlayerForm& ai) {
  std::vector<u8> out;
  PutU32(out, ai.reservedCellsCurrent);
  PutU32(out, ai.plannedCellsCurrent);
  // The header counts quads, not words, and an inner vector's length is not written, so each must
  // hold exactly four words.
  PutHeader(out, ai.quads.size());
  for (const std::vector<u32>& quad : ai.quads)
    for (u32 word : quad) PutU32(out, word);
  PutSites(out, ai.constructionPlan);
  PutSites(out, ai.startedConstructions);
  PutWords(out, ai.orderedRecords);
  PutReferenceOrNull(out, ai.player);
  // An empty pool still writes its header, so 25 lists go out whatever the test fills.
  for (const auto& pool : ai.pools) PutReferences(out, pool);
  PutHeader(out, ai.typeTable.size());
  for (const AITypeInfoForm& info : ai.typeTable) {
    PutRecordReference(out, info.record);
    // Slot 0 is not written, and the order is not that of the index: words[9] is the eighth word
    // out and words[10] the twelfth.
    for (int word : {1, 2, 3, 4, 5, 6, 7, 9, 8, 11, 12, 10, 13, 14, 15, 16})
      PutU32(out, u32(info.words[word]));
  }
  PutHeader(out, ai.typeClasses.size());
  for (const AITypeClassForm& entry : ai.typeClasses) {
    PutRecordReference(out, entry.record);
    PutU32(out, u32(entry.category));
    PutU32(out, u32(entry.rating));
  }
  for (u32 value : {ai.productionMode, ai.developmentLevel, ai.plannerCounter,
                    ai.advancedProduction})
    PutU32(out, value);
  // A list that stays empty still takes its two zero words.
  PutHeader(out, 0);  // enemy buildings
  PutHeader(out, 0);  // site distances
  PutPoint(out, ai.home);
  PutPoint(out, ai.gathering);
  PutU32(out, ai.wordF);
  PutU32(out, ai.productionFrequency);
  PutU32(out, ai.wordC);
  PutU32(out, u32(ai.deliveryX));
  PutU32(out, u32(ai.deliveryY));
  // With the defaults 5, 5, 3, 3 the words go out as 5, 3, 5, 3.
  for (int i : {0, 2, 1, 3}) PutU32(out, ai.parameters[i]);
  PutU32(out, ai.wordG);
  PutU32(out, u32(ai.enemy));
  for (const auto& points : ai.points) PutPoints(out, points);
  for (u32 word : ai.features) PutU32(out, word);
  for (u32 counter : ai.strikeCounters) PutU32(out, counter);
  PutU32(out, ai.loneSoldierTimer);
  PutReferenceOrNull(out, ai.loneSoldier);
  PutHeader(out, ai.requests.size());
  for (const AIRequestForm& request : ai.requests) {
    for (u16 c : request.cell) PutU16(out, c);
    PutU32(out, u32(request.mode));
    PutRecordReference(out, request.record);
  }
  PutHeader(out, 0);  // object pairs
  PutPoints(out, ai.strikeTargets);
  // Together with the next loop this makes fifteen empty headers, 120 zero bytes.
  for (int list = 0; list < 12; ++list) PutHeader(out, 0);  // group lists
  for (int list = 0; list < 3; ++list) PutHeader(out, 0);   // sites, points, special buildings
  // Neither map has a count in front, so a test that changes one must keep its 8192 bytes.
  PutBytes(out, ai.reservedMap);
  PutBytes(out, ai.plannedMap);
  PutU32(out, ai.parameterE);
  PutU32(out, ai.forceSize);
  PutU32(out, ai.replanRequest);
  PutU32(out, ai.wordD);
  for (u32 count : ai.sites) PutU32(out, count);
  for (u32 count : ai.productionPointCounts) PutU32(out, count);
  PutPoint(out, ai.productionPointTarget);
  PutU32(out, ai.wordH);
  PutHeader(out, 0);  // script objects
  PutWords(out, ai.scriptNumbers);
  // Unlike the script numbers before them, these fifteen words have no header.
  for (u32 word : ai.reservedWords) PutU32(out, word);
  PutU32(out, ai.attackPeriod);
  for (const std::string& slot : ai.keyBuildings) PutRecordReference(out, slot);
  PutU32(out, 0);  // no script instance
  return out;
}

}  // namespace testing_support
