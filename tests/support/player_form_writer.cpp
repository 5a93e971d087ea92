// The players' stream forms laid out from their field tables.
#include "support/player_form_writer.h"

#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"

namespace testing_support {

namespace {

// Lays out whole player, slot, catalog and talk event records as one run of bytes, field after
// field. Containers a test can set come in as finished bytes, while those it cannot set are
// written as fixed empty forms that hold their place. Nothing in the output marks where a field
// starts, so any change of order or width shifts all that follows.
void PutEmptyArray(std::vector<u8>& out) { PutBytes(out, U32Bytes({0, 0})); }

void PutIntArray(std::vector<u8>& out, const std::vector<u32>& values) {
  PutU32(out, u32(values.size()));
  // The grow-by is fixed at 0 for these arrays.
  PutU32(out, 0);
  for (u32 v : values) PutU32(out, v);
}

void PutContainer(std::vector<u8>& out, const std::vector<u8>& bytes) {
  if (bytes.empty())
    PutEmptyArray(out);
  else
    PutBytes(out, bytes);
}

void PutZeros(std::vector<u8>& out, size_t count) { out.insert(out.end(), count, 0); }

// The statistics record: 86 counters, the name, 7 values, a 16-byte id.
void PutPlayerRecord(std::vector<u8>& out, const PlayerForm& p) {
  // Missing counters are padded with 0 and those past 86 are dropped: two given values are
  // followed by 84 zeros, 344 bytes in all.
  for (size_t i = 0; i < 86; ++i) PutU32(out, i < p.statistics.size() ? p.statistics[i] : 0);
  PutWideText(out, p.statisticsName);
  for (u32 v : p.statisticsIdentity) PutU32(out, v);
  out.insert(out.end(), p.statisticsEmblem, p.statisticsEmblem + 16);
}

}  // namespace

std::vector<u8> BuildPlayerData(const PlayerForm& p) {
  std::vector<u8> out;
  PutU32(out, p.flags);
  PutBytes(out, p.slot);
  PutBytes(out, p.world);
  // The default of -1 becomes 0xFFFFFFFF.
  PutU32(out, u32(p.worldIndex));
  PutBytes(out, p.interface);
  PutU16(out, p.playerBit);
  PutU32(out, p.playerNumber);
  PutU16(out, p.friendMask);
  PutU16(out, p.spiedByMask);
  out.push_back(p.worldFlag);
  // One zero byte per list, the same form ObjectListBytes gives for a null pointer.
  PutZeros(out, 7);  // seven absent object lists
  PutU32(out, 0);    // no building-number nodes
  // No count is written, so a test that replaces this vector must keep its 31 entries or the texts
  // after it move.
  for (u32 timer : p.talkTimers) PutU32(out, timer);
  for (const std::u16string& text : p.talkTexts) PutWideText(out, text);
  PutU32(out, p.lastTalkTick);
  PutContainer(out, p.queuedTalkEvents);
  PutEmptyArray(out);  // waiting supply requests
  PutU32(out, p.ordersPending);
  PutEmptyArray(out);  // order queue
  PutBytes(out, p.aiPlayer);
  PutU32(out, p.statisticsEnabled);
  PutPlayerRecord(out, p);
  PutU32(out, p.buildingPickCounter);
  PutIntArray(out, p.disabledCommands);
  PutU32(out, p.buildRadius);
  PutContainer(out, p.strikes);
  PutContainer(out, p.strikeSupplies);
  for (u32 v : p.moneyBlock) PutU32(out, v);
  PutEmptyArray(out);  // type count limits
  PutU32(out, 0);      // building type counts
  PutEmptyArray(out);  // storage buildings
  PutContainer(out, p.productionPoints);
  PutU32(out, p.activeProductionPoint);
  for (u16 v : p.assemblyPoint) PutU16(out, v);
  PutU32(out, p.purchaseCounter);
  PutContainer(out, p.productionQueues);
  PutContainer(out, p.prototypes);
  PutContainer(out, p.deliveries);
  PutEmptyArray(out);  // object jobs
  PutU32(out, p.objectJobCounter);
  PutContainer(out, p.standingOrders);
  PutContainer(out, p.standingOrderCommands);
  PutU32(out, p.requiresBuildings);
  PutU32(out, p.recyclePercents[0]);
  PutU32(out, p.recyclePercents[1]);
  PutEmptyArray(out);  // objects awaiting delivery
  return out;
}

std::vector<u8> BuildGlobalPlayerData(const GlobalPlayerForm& s) {
  std::vector<u8> out;
  PutU32(out, s.flags);
  PutU32(out, u32(s.name.size()));
  for (char16_t c : s.name) PutU16(out, u16(c));
  out.insert(out.end(), s.emblem, s.emblem + 16);
  PutU32(out, s.race);
  PutU16(out, s.ownBit);
  PutU32(out, s.number);
  PutU32(out, s.colour);
  for (u16 m : s.masks) PutU16(out, m);
  PutU32(out, s.kind);
  PutU32(out, s.persistent);
  PutU32(out, s.speech);
  // Four references without a count; a slot left as an empty vector adds no bytes, so a null one
  // needs its reference bytes.
  for (const auto& player : s.worldPlayers) PutBytes(out, player);
  PutBytes(out, s.technologyOwner);  // technology: owner, race, nine empty lists, unit flags
  PutU32(out, s.race);
  // Each of the nine lists is a bare u32 count of 0, 36 bytes together; the unit flags after them
  // also have a grow-by.
  PutZeros(out, 9 * 4);
  PutEmptyArray(out);
  PutBytes(out, s.catalog);
  PutU32(out, s.firstTickPending);
  PutU16(out, s.proposalsSent);
  // Without the marks the stream is two bytes shorter from here on.
  if (s.withProposalMarks) PutU16(out, s.proposalMarks);
  PutU16(out, s.requestsReceived);
  PutIntArray(out, s.requestQueue);
  // Raw bytes with no length before them, 1024 by default; another size would shift the alerts.
  PutBytes(out, s.hiddenBits);
  for (const auto& alert : s.alerts)
    for (u16 v : alert) PutU16(out, v);
  for (u32 v : s.alertCountdowns) PutU32(out, v);
  PutU32(out, s.alertIndex);
  PutIntArray(out, s.scriptData);
  PutEmptyArray(out);  // script units
  PutEmptyArray(out);  // script unit keep flags
  PutU32(out, s.allowGiveUnits);
  PutU32(out, s.allowGiveMoney);
  for (u32 v : s.spyCountdowns) PutU32(out, v);
  for (u32 v : s.transport) PutU32(out, v);
  if (s.savedUnitBuffers.empty())
    PutEmptyArray(out);
  else
    PutBytes(out, s.savedUnitBuffers);
  PutU32(out, s.unlimitedAmmo);
  return out;
}

std::vector<u8> BuildCatalogData(const std::vector<u8>& owner, u32 flags, const CatalogForm& form) {
  std::vector<u8> out = owner;
  PutU32(out, flags);
  for (u32 value : form.cachedValues) PutU32(out, value);
  for (const std::vector<CatalogEntryForm>& list : form.lists) {
    PutU32(out, u32(list.size()));
    PutU32(out, 0);
    for (const CatalogEntryForm& entry : list) {
      PutRecordReference(out, entry.record);
      // The number of values is neither written nor checked, so each entry must hold as many as
      // its list's type calls for.
      for (u32 value : entry.values) PutU32(out, value);
    }
  }
  return out;
}

std::vector<u8> BuildTalkEventsData(const TalkEventsForm& events) {
  std::vector<u8> out;
  // The cast keeps the bit pattern of negative timers: -9999 is written as 0xFFFFD8F1.
  for (i32 timer : events.unitVoiceTimers) PutU32(out, u32(timer));
  for (i32 timer : events.buildingVoiceTimers) PutU32(out, u32(timer));
  for (i32 timer : events.eventTimers) PutU32(out, u32(timer));
  // All 19 texts are written without an overall count; an empty one is just a zero length.
  for (const std::u16string& text : events.descriptions) {
    PutU32(out, u32(text.size()));
    for (char16_t unit : text) PutU16(out, u16(unit));
  }
  return out;
}

}  // namespace testing_support
