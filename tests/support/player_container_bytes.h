// Builders of the stream forms of the player's containers and their records, laid out from
// their field tables byte by byte for expected-bytes tests. They share no code with the
// engine's writers. Record references are record names ("" for none); object references are
// the bytes of support/object_form_writer.h.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace testing_support {

// u32 size, u32 grow-by, then the records' bytes one after another.
std::vector<u8> ContainerBytes(u32 growBy, const std::vector<std::vector<u8>>& records);

struct MapPosForm {
  u16 x = 0, y = 0, layer = 0;
};

struct QueuedTalkEventForm {
  u32 eventIndex = 0;
  MapPosForm position;
  u32 delay = 0;
};
std::vector<u8> QueuedTalkEventBytes(const QueuedTalkEventForm& form);

// An object-reference array: u32 count, u32 grow-by, one reference per element.
std::vector<u8> ObjectRefArrayBytes(u32 growBy, const std::vector<std::vector<u8>>& references);

struct QueuedOrderForm {
  u32 skipFlag = 0;
  std::vector<u8> order;
  std::vector<u8> objects;  // an ObjectRefArrayBytes
};
std::vector<u8> QueuedOrderBytes(const QueuedOrderForm& form);

struct ActiveStrikeForm {
  u32 countdown = 0;
  u8 byteParameter = 0;
  MapPosForm target;
  std::string strikeRecord;
  u32 parameter = 0;
};
std::vector<u8> ActiveStrikeBytes(const ActiveStrikeForm& form);

struct StrikeSupplyForm {
  u32 id = 0;
  u32 charges = 0;
  std::string projectileRecord;
  std::string carrierRecord;
  u32 values[4] = {};
  u32 removeWhenUsedUp = 0;
  std::u16string caption;
  u32 warningEvent = 0;
};
std::vector<u8> StrikeSupplyBytes(const StrikeSupplyForm& form);

struct TypeCountLimitForm {
  std::string typeRecord;
  u32 limit = 0;
  u32 count = 0;
};
std::vector<u8> TypeCountLimitBytes(const TypeCountLimitForm& form);

struct ObjectJobForm {
  u32 jobId = 0;
  u32 settled = 0;
  std::vector<u8> owner;
  u32 parameter = 0;
  std::vector<u8> watched;     // an ObjectRefArrayBytes
  std::vector<u8> successors;  // an ObjectRefArrayBytes
};
std::vector<u8> ObjectJobBytes(const ObjectJobForm& form);

struct StandingOrderSetForm {
  std::string typeRecord;
  u32 growBy = 0;
  std::vector<std::pair<u32, u32>> orders;  // command id, value
};
std::vector<u8> StandingOrderSetBytes(const StandingOrderSetForm& form);

struct ScriptCommandInfoForm {
  std::string record;
  u32 offersCommand13 = 0;
  u32 offersCommand54 = 0;
};
std::vector<u8> ScriptCommandInfoBytes(const ScriptCommandInfoForm& form);

struct PurchaseOrderForm {
  u32 serial = 0;
  u32 siteFlag = 0;
  u32 secondDeliveryFlag = 0;
  std::string record;
  MapPosForm site;
  u8 direction = 0;
  u64 occupiedMask = 0;
  u64 secondMask = 0;
  u32 footprintX = 0;
  u32 footprintY = 0;
  u32 price = 0;
  u32 productionTicks = 0;
  u32 progress = 0xFFFFFFFF;
};
std::vector<u8> PurchaseOrderBytes(const PurchaseOrderForm& form);

struct ProductionQueueForm {
  std::string typeRecord;
  u32 buildingFlag = 0;
  u32 noProductionPointFlag = 0;
  u32 productionTicks = 0;
  u32 ordersGrowBy = 0;
  std::vector<PurchaseOrderForm> orders;
};
std::vector<u8> ProductionQueueBytes(const ProductionQueueForm& form);

struct PrototypeFootprintForm {
  u64 occupiedMask = 0;
  u64 secondMask = 0;
  u32 x = 0;
  u32 y = 0;
};
struct PrototypeEntryForm {
  std::string record;
  std::vector<u8> templateObject;
  PrototypeFootprintForm directions[4];
};
std::vector<u8> PrototypeEntryBytes(const PrototypeEntryForm& form);

struct BuildingTypeCountForm {
  std::string typeRecord;
  std::string record;
  u32 count = 0;
};
// u32 node count, then key, value record and count per node in the order given.
std::vector<u8> BuildingTypeCountsBytes(const std::vector<BuildingTypeCountForm>& nodes);

// A saved human: record, hit points, experience, level, ammunition.
struct SavedHumanForm {
  std::string record;
  u32 values[4] = {};
};
struct SavedCargoForm {
  std::string record;
  u32 membersGrowBy = 0;
  std::vector<SavedHumanForm> members;
  u32 value = 0xFFFFFFFF;
};
struct SavedUnitForm {
  std::string record;
  u32 hitPoints = 0, maxHitPoints = 1, experienceLevel = 0, mines = 0;
  u32 ammo[4] = {};
  SavedHumanForm crew[9];
  u32 cargoGrowBy = 0;
  std::vector<SavedCargoForm> cargo;
};
struct SavedUnitBufferForm {
  u32 bufferId = 0;
  u32 unitsGrowBy = 0;
  std::vector<SavedUnitForm> units;
};
// The slot's buffers: u32 count, u32 grow-by, per buffer its id and units.
std::vector<u8> SavedUnitBuffersBytes(u32 growBy, const std::vector<SavedUnitBufferForm>& buffers);

// An absent list is u8 0; an existing one u8 1 and its ObjectRefArrayBytes.
std::vector<u8> ObjectListBytes(const std::vector<u8>* array);

}  // namespace testing_support

namespace testing_support {

// The technology state: owner reference, race, the two research lists and seven record lists
// as names ("" for an index or id that names nothing), then the unit flags with their grow-by.
struct TechnologyForm {
  std::vector<u8> owner;
  u32 race = 0;
  std::vector<std::string> invented, available;
  std::vector<std::string> buildingLines, unitLines, weaponLines, kindSixLines, ammunitionLines;
  std::vector<std::string> productionBuildings, productionUnits;
  u32 flagsGrowBy = 0;
  std::vector<u32> productionUnitFlags;
};
std::vector<u8> TechnologyBytes(const TechnologyForm& form);

}  // namespace testing_support
