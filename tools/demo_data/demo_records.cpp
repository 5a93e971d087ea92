// Records by class, sized from the engine's record-type table so that they load as they are.
#include "demo_data/demo_records.h"

#include <bit>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "buildings/building.h"
#include "effects/attached_effect.h"
#include "effects/effect.h"
#include "demo_data/demo_text.h"
#include "aircraft/player_structure.h"
#include "gamedata/class_ids.h"
#include "gamedata/field_descriptors.h"
#include "gamedata/record_types.h"
#include "gamedata/record_values.h"
#include "objects/owned_object.h"
#include "projectiles/projectile.h"
#include "render_world/player_banners.h"
#include "humans/human.h"
#include "subobjects/weapon.h"
#include "units/construction_placement.h"
#include "units/unit_record.h"

namespace demo_data {

using data_writers::Num;
using data_writers::ParFile;
using data_writers::ParGroup;
using data_writers::ParRecord;
using data_writers::Str;

namespace {

constexpr u32 kAnimationValues = 41;  // the named-data animation record
constexpr u32 kSoundPackValues = 8;   // the named-data sound pack record: a wave pack per slot
// The music pack: the shared and the race's menu music, the mission won and lost tracks, then
// eight track patterns each for day, night and battle.
constexpr u32 kMusicPackValues = 28;
constexpr u32 kButtonViewValues = 5;      // the named-data view record: five floats
constexpr u32 kSpecialUpdateValues = 2;   // a special-update link: a record's name, then its id

// Group kinds that the players' technology keeps a current version of; other object groups
// are of kind 0.
constexpr u32 kGroupKindUnits = 1;
constexpr u32 kGroupKindWeapons = 2;
constexpr u32 kGroupKindAmmunition = 3;
constexpr u32 kGroupKindBuildings = 4;

struct CClassName {
  const char* name;
  u32 classId;  // for named data the group kind
  u32 groupKind;
  u32 namedValues = 0;  // named data: its value count
};

const CClassName kClasses[] = {
    {"projectile", kClassProjectile, kGroupKindAmmunition},
    {"weapon", kClassWeapon, kGroupKindWeapons},
    {"human", kClassHuman, 0},
    {"humanSquad", kClassHumanSquad, kGroupKindUnits},
    {"basicUnit", kClassBasicUnit, kGroupKindUnits},
    {"transport", kClassTransport, kGroupKindUnits},
    {"buildRobot", kClassBuildRobot, kGroupKindUnits},
    {"building", kClassBuilding, kGroupKindBuildings},
    {"passive", kClassPassive, 0},
    {"mine", kClassMine, 0},
    {"artefact", kClassArtefact, 0},
    {"productionPoint", kClassProductionPoint, 0},
    // The editor's markers of a level's points.
    {"playerStructure", kClassPlayerStructure, 0},
    {"effect", kClassEffect, 0},
    {"boundEffect", kClassBoundEffect, 0},
    {"attachedEffect", kClassAttachedEffect, 0},
    {"animation", kGroupKindNamedData, kGroupKindNamedData, kAnimationValues},
    {"soundPack", kGroupKindNamedData, kGroupKindNamedData, kSoundPackValues},
    {"musicPack", kGroupKindNamedData, kGroupKindNamedData, kMusicPackValues},
    {"buttonView", kGroupKindNamedData, kGroupKindNamedData, kButtonViewValues},
    // The construction-unit entries' look: two mesh names, two view indices.
    {"robotEntryLook", kGroupKindNamedData, kGroupKindNamedData, kRobotEntryLookValues},
    {"specialUpdate", kGroupKindSpecialUpdates, kGroupKindSpecialUpdates, kSpecialUpdateValues},
};

// Value names: the index of the first value a line sets.
const std::map<std::string, i32>& ValueNames() {
  static const std::map<std::string, i32> names = {
      {"mesh", kValueFirstMesh},
      {"soundPack", kValueSoundPack - 1},
      {"voices", kValueVoicePack - 1},
      {"hitPoints", kValueMaxHitPoints},
      {"regeneration", kValueRegeneration},
      {"armour", kValueArmour},
      {"armourThreshold", kValueArmourThreshold},
      {"crewProtection", kValueCrewProtection},
      {"recordFlags", kValueRecordFlags},
      {"shadowKind", kValueShadowKind},
      // The look in the interface: the portrait's and production buttons' own mesh, and the
      // index of their view record in the groups that special-update links 1 and 2 name.
      {"interfaceMesh", kValueInterfaceMesh},
      {"buttonData", kValueButtonData},
      // The construction site a piece is built in (-1 none: a construction unit lays it at once).
      {"site", kValueSiteRecord},
      {"price", kValuePrice},
      {"buildTime", kValueBuildTime},
      // Owned objects and units; a name field lies just before the id it resolves into.
      {"sight", kValueSightRange},
      // The three buildings a purchase requires, and the flags of the purchase (its tab).
      {"required1", kValueFirstLinked - 1},
      {"required2", kValueFirstLinked + 1},
      {"required3", kValueFirstLinked + 3},
      {"buyFlags", kValueBuyFlags},
      {"weapon1", kValueFirstWeapon - 1},
      {"weapon2", kValueFirstWeapon + 1},
      {"weapon3", kValueFirstWeapon + 3},
      {"weapon4", kValueFirstWeapon + 5},
      {"ownedFlags", kValueOwnedFlags},
      {"seats", kValueFirstSeat},
      {"crew1", kValueFirstCrew - 1},
      {"crew2", kValueFirstCrew + 1},
      {"crew3", kValueFirstCrew + 3},
      {"crew4", kValueFirstCrew + 5},
      {"unitFlags", kValueUnitFlags},
      {"mineDetection", kValueMineDetectionRadius},
      {"terrainAccess", kValueTerrainAccess},
      {"movement", kValueMovementWord},
      // How a vehicle follows the ground it stands on: 1 a ground vehicle, settled on the
      // terrain where it is placed; 0 (unlisted) follows none.
      {"movementClass", kValueMovementClass},
      {"buildingKind", kValueBuildingKind},
      {"buildingFlags", kValueBuildingFlags},
      {"maxStore", kValueMaxStore},
      // Buildings on the production tabs (0x40 buildings, 0x80 constructions) and strike
      // buildings: the ticks of a charge, the action's price, its range in cells, the shell it
      // fires (a name field before the id), how many with their spread and delays, and the
      // record whose icon the strike page shows.
      {"tabMask", kValueBuildingTabMask},
      {"chargeTime", kValueChargeTime},
      {"actionPrice", kValueActionPrice},
      {"strikeRange", kValueStrikeRange},
      {"strikePayload", kValueStrikePayload - 1},
      {"strikeShells", kValueStrikeCount},
      {"strikeIcon", kValueStrikeIconRecord},
      // Construction units: the wall and bridge pieces they lay, their work times and the
      // start, work and end frame ranges of each work group (building, wall, road, terrain).
      {"wallPiece", kBuildRobotValueWallPiece - 1},
      {"bridgePiece", kBuildRobotValueBridgePiece - 1},
      {"roadTicks", kBuildRobotValueRoadTicks},
      {"trenchTicks", kBuildRobotValueTrenchTicks},
      {"flattenFactor", kBuildRobotValueFlattenFactor},
      {"facingOffsets", kBuildRobotValueFacingOffsets},
      {"frameRanges", kBuildRobotValueFrameRanges},
      // Weapons, and the humans that are their own weapon.
      {"turnRate", kSubObjectValueTurnRate},
      {"elevationRate", kSubObjectValueElevationRate},
      {"traverse", kWeaponValueTraverseTolerance},
      {"elevationLimit", kWeaponValueElevationLimit},
      {"elevationMode", kWeaponValueElevationMode},
      {"barrels", kWeaponValueBarrelCount},
      {"projectile", kWeaponValueAmmoType - 1},
      {"type", kWeaponValueType},
      {"targets", kWeaponValueTargetClasses},
      {"priorities", kWeaponValueTargetPriorities},
      {"range", kWeaponValueRange},
      {"minRange", kWeaponValueMinRange},
      {"salvo", kWeaponValueSalvoMode},
      {"reload", kWeaponValueReloadTicks},
      {"usesAmmo", kWeaponValueUsesAmmo},
      {"regen", kWeaponValueRegenTicks},
      {"maxAmmo", kWeaponValueMaxAmmo},
      // Shots: how one flies (1 strikes at once where it was aimed, 2 a shell that curves onto
      // its aim, 8 an arc, 11 a straight line), its speed in fine units a tick, whether its end
      // is a blast and the blast's radius in cells.
      {"flight", kFieldFlightType},
      {"shotSpeed", kFieldSpeed},
      {"blast", kFieldAreaFlag},
      {"blastRadius", kFieldBlastRadius},
      {"flightTime", kProjectileValueFlightTime},
      {"rangeBonus", kProjectileValueRangeBonus},
      {"hardDamage", 50},
      {"softDamage", 51},
      {"armourPiercing", 52},
      {"squad", kHumanValueSquadRecord - 1},
      {"kinds", kHumanValueSeatKinds},
      {"humanHitPoints", kHumanValueHitPoints},
      {"standingArmour", kHumanValueArmourStanding},
      {"humanRange", kHumanValueRange},
      {"steps", kHumanValueFirstStep},
      {"speed", kHumanValueStartSpeed},
      {"animation", kHumanValueAnimation - 1},
      // Passives, mines, artefacts.
      {"passiveFlags", kValuePassiveFlags},
      {"placement", kValuePlacementFlags},
      {"trigger", kValueMineTrigger},
      {"damage", kValueMineDamage},
      {"crewDamage", kValueMineCrewDamage},
      {"piercing", kValueMinePiercing},
      {"artefactFlags", kValueArtefactFlags},
      {"artefactAmount", kValueArtefactAmount},
      {"artefactRespawn", kValueArtefactRespawnTicks},
      // The editor's markers: 0 a player's start point, 1 a mark point, 2 a player's production
      // point, 3 a level production point.
      {"structureKind", kMarkerValueKind},
      // Effects, and the effects other records start.
      {"lifetime", kEffectValueLifetime},
      {"effectFlags", kEffectValueFlags},
      {"followUp", kEffectValueFollowUp - 1},
      {"damageEffect", kValueDamageEffect - 1},
      {"destructionEffect", kValueDestructionEffect - 1},
      {"impactEffect", kFieldImpactEffect - 1},
      {"trackMark", kValueFirstMotionEffect + 2 * kTrackMark - 1},
      // Trail emitters: three point meshes and their lifetimes, the ticks between points, the
      // rising, full and fading phases, each point's rise a tick.
      {"trailMeshes", kTrailValueMeshNames},
      {"trailLifetimes", kTrailValuePointLifetimes},
      {"trailInterval", kTrailValueInterval},
      {"trailPhases", kTrailValueRising},
      {"trailRise", kTrailValueRise},
  };
  return names;
}

// The value count the record-type table gives a class (byKind false) or a group kind exactly;
// 0 when it has none.
u32 TableValues(bool byKind, u32 match) {
  RegisterRecordTypes();
  for (i32 i = 0; i < GetRecordSizeDescriptorCount(); ++i) {
    const CRecordSizeDescriptor& size = GetRecordSizeDescriptor(i);
    if (bool(size.byKind) == byKind && size.match == match) return size.size / 4;
  }
  return 0;
}

u32 ValuesOfClass(const CClassName& kind) {
  return kind.namedValues != 0 ? kind.namedValues : TableValues(false, kind.classId);
}

struct CPendingRace {
  u32 race = 0;
  std::string name;
  std::string productionLook;
  std::string assemblyLook;
  std::string talkPack;
  std::string musicPack;
  // The records a race's values name beyond its looks, by value index; "-" names none.
  std::vector<std::pair<i32, std::string>> references;
  // The names of those records the race's name and id pairs carry, by value index.
  std::vector<std::pair<i32, std::string>> names;
  // The first and second campaign prefixes; empty leaves one out.
  std::string campaignPrefixes[2];
  // The race's banner in "Textures"; empty for none.
  std::string banner;
};

// The value lines a race line may be followed by, each naming a record or "-" for none.
struct CRaceReference {
  const char* key;
  i32 value;
  i32 nameValue = -1;  // where the race also names the record, for the engine to resolve; -1 none
};
constexpr CRaceReference kRaceReferences[] = {
    {"assemblyMarker", kValueRaceAssemblyMarker},
    {"infantryCarrier", kValueRaceInfantryCarrier},
    {"transport", kValueRaceTransport},
    {"deliveryAircraft", kValueRaceDeliveryAircraft},
    {"robotEntryLook", kValueRaceRobotEntryLook, kValueRaceRobotEntryLookName},
};

class CRecordReader {
 public:
  bool ReadLine(const std::vector<std::string>& words, std::string& why) {
    if (words[0] == "race") return ReadRace(words, why);
    if (words[0] == "record") return ReadRecord(words, why);
    if (!current && raceValues) return ReadRaceReference(words, why);
    if (!current) {
      why = "a value before the first record";
      return false;
    }
    if (words[0] == "variants") return ReadVariants(words, why);
    if (words[0] == "next") return ReadNext(words, why);
    return ReadValues(words, why);
  }

  // Each record is the only version of its type, a group of its own, in the order of the
  // description; the races last, their looks resolved.
  bool Finish(ParFile& file, std::string& why) {
    file.groups.assign(groups.begin(), groups.end());
    for (size_t g = 0; g < groups.size(); ++g) AddVariants(file.groups[g], variants[g]);
    std::map<std::string, u32> ids;
    for (size_t g = 0; g < groups.size(); ++g) ids.emplace(groups[g].records[0].name, u32(g) << 16);
    // Words that hold a record's id itself: the engine resolves no name there.
    for (const CPendingId& pending : pendingIds) {
      const auto found = ids.find(pending.name);
      if (found == ids.end()) {
        why = "no record " + pending.name;
        return false;
      }
      file.groups[pending.group].records[pending.record].fields[pending.value] = Num(found->second);
    }
    const u32 values = TableValues(true, kGroupKindRaces);
    for (const CPendingRace& race : races) {
      ParRecord info = data_writers::DataRecord(race.name, values);
      info.fields[kValueRaceName] = Str(race.name);
      const std::string* looks[] = {&race.productionLook, &race.assemblyLook, &race.talkPack};
      const i32 slots[] = {kValueRaceProductionPoint, kValueRaceAssemblyPoint, kValueRaceTalkSoundPack};
      for (int k = 0; k < 3; ++k) {
        u32 id = 0xFFFFFFFF;
        if (!looks[k]->empty()) {
          const auto found = ids.find(*looks[k]);
          if (found == ids.end()) {
            why = "race " + race.name + " names no record " + *looks[k];
            return false;
          }
          id = found->second;
        }
        info.fields[slots[k]] = Num(id);
      }
      if (!race.musicPack.empty()) {
        const auto found = ids.find(race.musicPack);
        if (found == ids.end()) {
          why = "race " + race.name + " names no music pack " + race.musicPack;
          return false;
        }
        info.fields[kValueRaceMusicPackName] = Str(race.musicPack);
        info.fields[kValueRaceMusicPack] = Num(found->second);
      }
      for (const auto& [value, name] : race.references) {
        const auto found = ids.find(name);
        if (name != "-" && found == ids.end()) {
          why = "race " + race.name + " names no record " + name;
          return false;
        }
        info.fields[size_t(value)] = Num(name == "-" ? 0xFFFFFFFF : found->second);
      }
      for (const auto& [value, name] : race.names) info.fields[size_t(value)] = Str(name);
      const i32 prefixValues[] = {kValueRaceFirstCampaignPrefix, kValueRaceSecondCampaignPrefix};
      for (int k = 0; k < 2; ++k)
        if (!race.campaignPrefixes[k].empty()) info.fields[size_t(prefixValues[k])] = Str(race.campaignPrefixes[k]);
      if (!race.banner.empty()) info.fields[size_t(kValueRaceBanner)] = Str(race.banner);
      file.groups.push_back(ParGroup{race.race, kGroupKindRaces, {info}});
    }
    return true;
  }

 private:
  bool ReadRace(const std::vector<std::string>& words, std::string& why) {
    CPendingRace race;
    if (words.size() < 3 || !ParseNumber(words[1], race.race)) {
      why = "race wants a number and a name";
      return false;
    }
    race.name = words[2];
    if (words.size() > 3) race.productionLook = words[3];
    if (words.size() > 4) race.assemblyLook = words[4];
    // "-" leaves a look or pack out.
    if (words.size() > 5 && words[5] != "-") race.talkPack = words[5];
    if (words.size() > 6) race.musicPack = words[6];
    races.push_back(race);
    current = nullptr;
    raceValues = true;
    return true;
  }

  bool ReadRaceReference(const std::vector<std::string>& words, std::string& why) {
    if (words[0] == "campaignPrefixes") {
      if (words.size() < 2 || words.size() > 3) {
        why = "campaignPrefixes wants one or two prefixes";
        return false;
      }
      if (words.size() == 3 && !races.back().banner.empty()) {
        why = "a race with a banner has no second campaign prefix";
        return false;
      }
      for (size_t i = 1; i < words.size(); ++i) races.back().campaignPrefixes[i - 1] = words[i];
      return true;
    }
    if (words[0] == "banner") {
      // The race's banner shares its value with the second campaign prefix.
      if (words.size() != 2 || !races.back().campaignPrefixes[1].empty()) {
        why = "banner wants one file name, and a race without a second campaign prefix";
        return false;
      }
      races.back().banner = words[1];
      return true;
    }
    for (const CRaceReference& reference : kRaceReferences)
      if (words[0] == reference.key) {
        if (words.size() != 2) {
          why = words[0] + " wants one record or -";
          return false;
        }
        races.back().references.emplace_back(reference.value, words[1]);
        if (reference.nameValue >= 0 && words[1] != "-") races.back().names.emplace_back(reference.nameValue, words[1]);
        return true;
      }
    why = "no race value " + words[0];
    return false;
  }

  bool ReadRecord(const std::vector<std::string>& words, std::string& why) {
    if (words.size() != 3 && !(words.size() == 5 && words[3] == "race")) {
      why = "record wants a name, a class and maybe race N";
      return false;
    }
    const CClassName* kind = nullptr;
    for (const CClassName& c : kClasses)
      if (words[2] == c.name) kind = &c;
    if (!kind) {
      why = "no class " + words[2];
      return false;
    }
    ParGroup group{0, kind->groupKind, {}};
    if (words.size() == 5 && !ParseNumber(words[4], group.race)) {
      why = "race " + words[4] + " is no number";
      return false;
    }
    const bool named = kind->namedValues != 0;
    const u32 values = ValuesOfClass(*kind);
    if (values == 0) {
      why = "the engine has no size for class " + words[2];
      return false;
    }
    ParRecord record = named ? data_writers::DataRecord(words[1], values)
                             : data_writers::ObjectRecord(words[1], kind->classId, values);
    group.records.push_back(record);
    groups.push_back(group);
    variants.push_back(1);
    current = &groups.back().records.back();
    raceValues = false;
    return true;
  }

  // A further record of the current named-data or special-update group, its index there one
  // past the last: the view records that an index picks out of their group, and the links.
  bool ReadNext(const std::vector<std::string>& words, std::string& why) {
    ParGroup& group = groups.back();
    if (words.size() != 2 || (group.kind != kGroupKindNamedData && group.kind != kGroupKindSpecialUpdates)) {
      why = "next wants a name, after a named-data or special-update record";
      return false;
    }
    group.records.push_back(data_writers::DataRecord(words[1], u32(group.records[0].fields.size())));
    current = &group.records.back();
    return true;
  }

  // The pieces of a connecting group (walls) are its variants, one record each at the index the
  // piece's links choose; the copies share every value and are named NAME1, NAME2 and so on.
  bool ReadVariants(const std::vector<std::string>& words, std::string& why) {
    u32 count = 0;
    if (words.size() != 2 || !ParseNumber(words[1], count) || count < 1 || count > kMaxVariants) {
      why = "variants wants a count of 1 to " + std::to_string(kMaxVariants);
      return false;
    }
    variants.back() = count;
    return true;
  }

  static void AddVariants(ParGroup& group, u32 count) {
    const ParRecord first = group.records[0];
    for (u32 k = 1; k < count; ++k) {
      ParRecord copy = first;
      copy.name = first.name + std::to_string(k);
      group.records.push_back(copy);
    }
  }

  bool ReadValues(const std::vector<std::string>& words, std::string& why) {
    i32 index = 0;
    if (words[0][0] == '@') {
      u32 number = 0;
      if (!ParseNumber(words[0].substr(1), number)) {
        why = words[0] + " is no index";
        return false;
      }
      index = i32(number);
    } else {
      const auto found = ValueNames().find(words[0]);
      if (found == ValueNames().end()) {
        why = "no value name " + words[0];
        return false;
      }
      index = found->second;
    }
    for (size_t w = 1; w < words.size(); ++w, ++index) {
      if (index < 0 || size_t(index) >= current->fields.size()) {
        why = words[0] + " runs past the record's " + std::to_string(current->fields.size()) +
              " values";
        return false;
      }
      u32 number = 0;
      float real = 0.0f;
      if (IsName(words[w]) && IsIdValue(index)) {
        pendingIds.push_back(CPendingId{groups.size() - 1, groups.back().records.size() - 1, size_t(index), words[w]});
      } else if (IsName(words[w])) {
        current->fields[size_t(index)] = Str(words[w]);
      } else if (words[w].find('.') != std::string::npos && ParseFloat(words[w], real)) {
        current->fields[size_t(index)] = Num(std::bit_cast<u32>(real));
      } else if (ParseNumber(words[w], number)) {
        current->fields[size_t(index)] = Num(number);
      } else {
        why = words[w] + " is no number";
        return false;
      }
    }
    return true;
  }

  // A number with a decimal point, stored as the float's bits.
  static bool ParseFloat(const std::string& token, float& value) {
    char* end = nullptr;
    value = std::strtof(token.c_str(), &end);
    return end != token.c_str() && *end == 0;
  }

  static constexpr u32 kMaxVariants = 16;

  // A record named in a word that holds its id, resolved once every record is known.
  struct CPendingId {
    size_t group = 0, record = 0, value = 0;
    std::string name;
  };
  static bool IsIdValue(i32 index) { return index == kValueStrikeIconRecord; }
  std::vector<CPendingId> pendingIds;

  std::deque<ParGroup> groups;
  std::vector<u32> variants;  // by group: the records it holds
  std::vector<CPendingRace> races;
  ParRecord* current = nullptr;
  bool raceValues = false;  // the lines after a race line name its records
};

}  // namespace

bool BuildParameterFile(const std::string& text, ParFile& file, std::string& error) {
  CRecordReader reader;
  const auto read = [&](const std::vector<std::string>& words, const std::string&,
                        std::string& why) { return reader.ReadLine(words, why); };
  return ReadLines(text, read, error) && reader.Finish(file, error);
}

}  // namespace demo_data
