// The player containers' stream forms laid out from their field tables.
#include "support/player_container_bytes.h"

#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"

namespace testing_support {

namespace {

// Turns plain form structs into the byte strings that tests expect, each builder appending its
// fields in stream order without padding. Small builders produce one record each, and
// ContainerBytes joins such records behind a count and a grow-by. Nested references and arrays
// arrive as ready-made bytes and are copied in unchanged, so the caller must build them first.
// Other lists are counted from the vectors themselves.
void PutMapPos(std::vector<u8>& out, const MapPosForm& pos) {
  PutU16(out, pos.x);
  PutU16(out, pos.y);
  PutU16(out, pos.layer);
}

// A record reference followed by u32 values, the form of several per-type records.
std::vector<u8> RecordThenValues(const std::string& record, std::initializer_list<u32> values) {
  std::vector<u8> out;
  PutRecordReference(out, record);
  for (u32 value : values) PutU32(out, value);
  return out;
}

}  // namespace

std::vector<u8> ContainerBytes(u32 growBy, const std::vector<std::vector<u8>>& records) {
  // The count comes from the vector and not from the bytes: grow-by 5 with records AA and BB CC
  // gives 02 00 00 00, 05 00 00 00, AA BB CC. An empty record is counted but adds no bytes.
  std::vector<u8> out = U32Bytes({u32(records.size()), growBy});
  for (const std::vector<u8>& record : records) PutBytes(out, record);
  return out;
}

std::vector<u8> QueuedTalkEventBytes(const QueuedTalkEventForm& form) {
  std::vector<u8> out = U32Bytes({form.eventIndex});
  PutMapPos(out, form.position);
  PutU32(out, form.delay);
  return out;
}

std::vector<u8> ObjectRefArrayBytes(u32 growBy, const std::vector<std::vector<u8>>& references) {
  // A null element must be passed as the bytes of a null reference, since an empty vector would be
  // counted without writing anything.
  return ContainerBytes(growBy, references);
}

std::vector<u8> QueuedOrderBytes(const QueuedOrderForm& form) {
  std::vector<u8> out = U32Bytes({form.skipFlag});
  PutBytes(out, form.order);
  // Appended as it stands, so even an array without elements must bring its own count and grow-by.
  PutBytes(out, form.objects);
  return out;
}

std::vector<u8> ActiveStrikeBytes(const ActiveStrikeForm& form) {
  std::vector<u8> out = U32Bytes({form.countdown});
  out.push_back(form.byteParameter);
  PutMapPos(out, form.target);
  PutRecordReference(out, form.strikeRecord);
  PutU32(out, form.parameter);
  return out;
}

std::vector<u8> StrikeSupplyBytes(const StrikeSupplyForm& form) {
  std::vector<u8> out = U32Bytes({form.id, form.charges});
  PutRecordReference(out, form.projectileRecord);
  PutRecordReference(out, form.carrierRecord);
  for (u32 value : form.values) PutU32(out, value);
  PutU32(out, form.removeWhenUsedUp);
  // The length is in UTF-16 code units, not bytes: "AB" writes 2 and then four bytes, and a
  // surrogate pair counts as 2.
  PutU32(out, u32(form.caption.size()));
  for (char16_t unit : form.caption) PutU16(out, u16(unit));
  PutU32(out, form.warningEvent);
  return out;
}

std::vector<u8> TypeCountLimitBytes(const TypeCountLimitForm& form) {
  return RecordThenValues(form.typeRecord, {form.limit, form.count});
}

std::vector<u8> ObjectJobBytes(const ObjectJobForm& form) {
  std::vector<u8> out = U32Bytes({form.jobId, form.settled});
  PutBytes(out, form.owner);
  PutU32(out, form.parameter);
  PutBytes(out, form.watched);
  PutBytes(out, form.successors);
  return out;
}

namespace {

void PutSavedHuman(std::vector<u8>& out, const SavedHumanForm& human) {
  PutRecordReference(out, human.record);
  for (u32 value : human.values) PutU32(out, value);
}

}  // namespace

std::vector<u8> SavedUnitBuffersBytes(u32 growBy, const std::vector<SavedUnitBufferForm>& buffers) {
  // Three levels of counted lists nest here: buffers, their units, and each unit's cargo, whose
  // items hold counted members. Each count is followed by that list's own grow-by, before the
  // first element.
  std::vector<u8> out = U32Bytes({u32(buffers.size()), growBy});
  for (const SavedUnitBufferForm& buffer : buffers) {
    PutU32(out, buffer.bufferId);
    PutU32(out, u32(buffer.units.size()));
    PutU32(out, buffer.unitsGrowBy);
    for (const SavedUnitForm& unit : buffer.units) {
      PutRecordReference(out, unit.record);
      for (u32 value : {unit.hitPoints, unit.maxHitPoints, unit.experienceLevel, unit.mines})
        PutU32(out, value);
      for (u32 ammo : unit.ammo) PutU32(out, ammo);
      // The crew has no count: all nine seats are written, an unfilled one as an empty record name
      // and four zero values.
      for (const SavedHumanForm& seat : unit.crew) PutSavedHuman(out, seat);
      PutU32(out, u32(unit.cargo.size()));
      PutU32(out, unit.cargoGrowBy);
      for (const SavedCargoForm& item : unit.cargo) {
        PutRecordReference(out, item.record);
        PutU32(out, u32(item.members.size()));
        PutU32(out, item.membersGrowBy);
        for (const SavedHumanForm& member : item.members) PutSavedHuman(out, member);
        // This value follows the members, so its offset depends on how many there are.
        PutU32(out, item.value);
      }
    }
  }
  return out;
}

std::vector<u8> StandingOrderSetBytes(const StandingOrderSetForm& form) {
  std::vector<u8> out;
  PutRecordReference(out, form.typeRecord);
  PutU32(out, u32(form.orders.size()));
  PutU32(out, form.growBy);
  // Pairs keep the given order, and a repeated command is written again, not merged.
  for (const auto& [command, value] : form.orders) {
    PutU32(out, command);
    PutU32(out, value);
  }
  return out;
}

std::vector<u8> ScriptCommandInfoBytes(const ScriptCommandInfoForm& form) {
  return RecordThenValues(form.record, {form.offersCommand13, form.offersCommand54});
}

std::vector<u8> PurchaseOrderBytes(const PurchaseOrderForm& form) {
  std::vector<u8> out = U32Bytes({form.serial, form.siteFlag, form.secondDeliveryFlag});
  PutRecordReference(out, form.record);
  PutMapPos(out, form.site);
  // One byte with no padding after it, so the masks follow directly.
  out.push_back(form.direction);
  PutU64(out, form.occupiedMask);
  PutU64(out, form.secondMask);
  for (u32 value :
       {form.footprintX, form.footprintY, form.price, form.productionTicks, form.progress})
    PutU32(out, value);
  return out;
}

std::vector<u8> ProductionQueueBytes(const ProductionQueueForm& form) {
  std::vector<u8> out = RecordThenValues(
      form.typeRecord, {form.buildingFlag, form.noProductionPointFlag, form.productionTicks});
  std::vector<std::vector<u8>> orders;
  // Each order is serialised on its own first, so that ContainerBytes can put their count and
  // grow-by in front.
  for (const PurchaseOrderForm& order : form.orders) orders.push_back(PurchaseOrderBytes(order));
  PutBytes(out, ContainerBytes(form.ordersGrowBy, orders));
  return out;
}

std::vector<u8> PrototypeEntryBytes(const PrototypeEntryForm& form) {
  std::vector<u8> out;
  PutRecordReference(out, form.record);
  PutBytes(out, form.templateObject);
  // The four directions carry no count; each takes 8 + 8 + 4 + 4 = 24 bytes, 96 together.
  for (const PrototypeFootprintForm& d : form.directions) {
    PutU64(out, d.occupiedMask);
    PutU64(out, d.secondMask);
    PutU32(out, d.x);
    PutU32(out, d.y);
  }
  return out;
}

std::vector<u8> BuildingTypeCountsBytes(const std::vector<BuildingTypeCountForm>& nodes) {
  // Unlike the containers above, this form has no grow-by after its count.
  std::vector<u8> out = U32Bytes({u32(nodes.size())});
  for (const BuildingTypeCountForm& node : nodes) {
    PutRecordReference(out, node.typeRecord);
    PutRecordReference(out, node.record);
    PutU32(out, node.count);
  }
  return out;
}

std::vector<u8> ObjectListBytes(const std::vector<u8>* array) {
  std::vector<u8> out;
  // The pointer separates an absent list from an empty one: null gives the single byte 0, while an
  // existing list without elements must still point to its eight header bytes.
  out.push_back(array ? 1 : 0);
  if (array) PutBytes(out, *array);
  return out;
}

}  // namespace testing_support

namespace testing_support {

std::vector<u8> TechnologyBytes(const TechnologyForm& form) {
  std::vector<u8> out = form.owner;
  PutU32(out, form.race);
  // The order of these pointers is the stream order. Each list gets a count but no grow-by, unlike
  // the flags after the loop.
  for (const std::vector<std::string>* names :
       {&form.invented, &form.available, &form.buildingLines, &form.unitLines, &form.weaponLines,
        &form.kindSixLines, &form.ammunitionLines, &form.productionBuildings,
        &form.productionUnits}) {
    PutU32(out, u32(names->size()));
    for (const std::string& name : *names) PutRecordReference(out, name);
  }
  PutU32(out, u32(form.productionUnitFlags.size()));
  PutU32(out, form.flagsGrowBy);
  for (u32 flag : form.productionUnitFlags) PutU32(out, flag);
  return out;
}

}  // namespace testing_support
