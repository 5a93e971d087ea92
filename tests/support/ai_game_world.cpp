// The world's files, described as the demo data's are and written by its builders.
#include "support/ai_game_world.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "ai/ai_player.h"
#include "app/game_start.h"
#include "app/save_game.h"
#include "core/file_system.h"
#include "core/random.h"
#include "core/virtual_file.h"
#include "data_writers/par_writer.h"
#include "demo_data/demo_level.h"
#include "demo_data/demo_meshes.h"
#include "demo_data/demo_records.h"
#include "demo_data/demo_textures.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/level_console.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_types.h"
#include "gamedata/record_values.h"
#include "platform/guid.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "players/record_objects.h"
#include "script_pack/script_assembly.h"
#include "session_fixture/session_fixture.h"
#include "support/session_parameters.h"
#include "support/source_tree.h"

namespace ai_game {

namespace {

// Every owned record is of race 1, so the players' technology offers it and the computer
// players' key-building table finds the buildings. A building's values 86 and 87 name its slot.
// The shells' value 39, their flight, is 1: they strike where the gun aimed, so a shot hits what
// it was fired at rather than dropping at the muzzle onto the shooter's own side. A cannon's
// shell hurts a building enough that an attack which reaches a base tells. Guns aim at the top
// of a hull, and the two sides' attacks meet on the road between the bases: the units carry
// hit points enough that an attack lives through that meeting and breaks into the other's base.
constexpr const char* kRecords = R"(
race 0 Nobody POINT POINT
race 1 Rivals POINT POINT
record SHELL projectile
  mesh Shell
  @39 1
  flightTime 6
  hardDamage 200
  softDamage 30
record HOWITZERSHELL projectile
  mesh Shell
  @39 1
  flightTime 12
  hardDamage 90
  softDamage 40
record CANNON weapon
  mesh Gun
  hitPoints 100
  projectile SHELL
  type 3
  targets 1
  range 12
  turnRate 3
  elevationRate 2
  traverse 8
  elevationLimit 16
  barrels 1
  reload 30
  usesAmmo 1
  maxAmmo 400
record HOWITZER weapon
  mesh Gun
  hitPoints 100
  projectile HOWITZERSHELL
  type 3
  targets 1
  range 16
  minRange 3
  turnRate 2
  elevationRate 2
  traverse 8
  elevationLimit 40
  barrels 1
  reload 80
  usesAmmo 1
  maxAmmo 200
record LIGHTTANK basicUnit race 1
  mesh Tank
  hitPoints 1400
  armour 20 15 15 10 5
  price 300
  buildTime 150
  sight 10
  weapon1 CANNON
  ownedFlags 2
  terrainAccess 10 10 12 14 0 0
  mineDetection -1
record HEAVYTANK basicUnit race 1
  mesh Tank
  hitPoints 2450
  armour 30 20 20 15 10
  price 500
  buildTime 250
  sight 10
  weapon1 CANNON
  ownedFlags 2
  terrainAccess 12 12 14 16 0 0
  mineDetection -1
record SCOUTCAR basicUnit race 1
  mesh Car
  hitPoints 875
  armour 10 8 8 5 5
  price 200
  buildTime 100
  sight 12
  weapon1 CANNON
  ownedFlags 2
  terrainAccess 8 8 10 12 0 0
  mineDetection -1
record GUNCARRIAGE basicUnit race 1
  mesh Car
  hitPoints 875
  armour 10 8 8 5 5
  price 400
  buildTime 200
  sight 8
  weapon1 HOWITZER
  ownedFlags 2
  terrainAccess 14 14 16 0 0 0
  mineDetection -1
record KEEPER human
  mesh Shell
  hitPoints 50
  type 12
  kinds 1
  humanHitPoints 50
record CARRIER transport
  mesh Car
  hitPoints 300
  armour 20 15 15 10 5
  sight 6
  ownedFlags 2
  terrainAccess 8 8 10 12 0 0
  mineDetection -1
)";

// A keeper (a human without a weapon) mans each key building in a seat of kind 20, which
// neither drives nor serves a gun, out of harm's way inside, so the building counts as manned:
// the computer players only aim their attacks at manned buildings.
constexpr const char* kKeeperCrew = "  seats 0x140001\n  crew1 KEEPER\n  crewProtection 100 100 100 100 100\n";

// The armed key building; its crew and the records after it follow.
constexpr const char* kTowerRecord = R"(
record TOWER building race 1
  mesh Block
  hitPoints 1500
  armour 80 80 80 80 80
  price 300
  buildTime 100
  sight 9
  weapon1 CANNON
  ownedFlags 2
)";

constexpr const char* kRecordsAfterTowerCrew = R"(  buildingKind 0 12
  buildingFlags 16
record WELLHEAD building race 1
  mesh Block
  hitPoints 1200
  armour 60 60 60 60 60
  ownedFlags 2
  buildingKind 3 0
  buildingFlags 16
record POINT productionPoint
  mesh Point
  hitPoints 1
  passiveFlags 0x200
record MARKER productionPoint
  mesh Point
  hitPoints 1
  passiveFlags 0x40
)";

// The well's money: without end, kWellAmount every kWellInterval ticks.
constexpr i32 kWellValueTotal = 107, kWellValueInterval = 108, kWellValueAmount = 109;

// The key buildings without a weapon: name, hit points, armour, price and the values 86 and 87
// that name the slot.
struct CKeyBuilding {
  const char* name;
  i32 hitPoints, armour, price, kind, key;
};
constexpr CKeyBuilding kKeyBuildings[] = {
    {"HEADQUARTERS", 4500, 80, 300, 0, 1}, {"WORKSHOP", 3600, 60, 300, 0, 2},
    {"VAULT", 3600, 60, 200, 4, 4},        {"LAUNCHER", 3600, 60, 300, 5, 6},
    {"DEPOT", 3600, 60, 200, 1, 8},
};

std::string RecordsText() {
  std::string text = kRecords;
  for (const CKeyBuilding& b : kKeyBuildings) {
    const std::string armour = std::to_string(b.armour);
    text += std::string("record ") + b.name + " building race 1\n  mesh Block\n  hitPoints " +
            std::to_string(b.hitPoints) + "\n  armour " + armour + " " + armour + " " + armour + " " +
            armour + " " + armour + "\n  price " + std::to_string(b.price) +
            "\n  buildTime 100\n  ownedFlags 2\n" + kKeeperCrew + "  buildingKind " + std::to_string(b.kind) + " " +
            std::to_string(b.key) + "\n  buildingFlags 16\n";
  }
  return text + kTowerRecord + kKeeperCrew + kRecordsAfterTowerCrew;
}

// A unit stands as high as its hull and turret with its gun on top; the guns' mounts stand
// above that, as a gun stands over its carrier, so the cannons' arcs clear the friends beside
// them.
constexpr const char* kMeshes = R"(
mesh XXDEFAULT 1 1 1 Olive.tex
mesh Tank 2.4 1.6 0.8 Olive.tex
  node Turret 0 0 0.8 1.2 1 0.4
  slot BC1, 1.2,0,1.6, 1,0,0, 0
  slot MI1, 0,0,0.6
mesh Car 2 1.2 0.8 Olive.tex
  node Hatch 0 0 0.8 0.6 0.6 0.2
  slot BC1, 0,0,1.6, 1,0,0, 0
  slot MI1, 0.3,0,0.5
mesh Block 1 1 1.5 Olive.tex
  slot BC1, 0,0,1.6, 1,0,0, 0
mesh Gun 0.8 0.1 0.1 Olive.tex
mesh Shell 0.2 0.1 0.1 Olive.tex
mesh Point 1 1 0.05 Olive.tex
)";

constexpr const char* kTextures = "solid Olive 0x556B2F\n";

// Player 14 is nobody's: the point between is free to take. Each side starts with its well
// beside its start, behind it as seen from the other.
std::string MissionText() {
  std::string text = std::string("mission ") + kMissionName + " Two computer players\n";
  for (i32 p = 0; p < 2; ++p)
    text += "player " + std::to_string(p) + " race 1 start " + std::to_string(kStartX[p]) + " " +
            std::to_string(kStartY[p]) + "\n";
  for (i32 p = 0; p < 2; ++p)
    text += "object " + std::to_string(kWellX[p]) + " " + std::to_string(kWellY[p]) + " " +
            std::to_string(p) + " " + kWellRecord + "\n";
  return text;
}

// The level's production points, whose objects the game places: one beside each start, the
// last between them.
constexpr i32 kPointCells[3][2] = {{kStartX[0] + 4, kStartY[0] + 4}, {kStartX[1] - 4, kStartY[1] - 4}, {48, 48}};

bool AddProductionPoints(CLevel& level, std::string& error) {
  for (u32 n = 0; n < 3; ++n) level.SetProductionPoint(n, kPointCells[n][0], kPointCells[n][1], 0);
  const i32 savedFolderChoice = saveLevelsToDataFolder;
  saveLevelsToDataFolder = 1;
  const bool saved = level.SaveEditorLevel(kMissionName) == 1;
  saveLevelsToDataFolder = savedFolderChoice;
  if (!saved) error = "cannot write the level with its production points";
  return saved;
}

std::string FlatMap() {
  std::string map;
  for (i32 row = 0; row < 96; ++row) map += std::string(96, '.') + "\n";
  return map;
}

// Buildings and whatever else is made from a record keep this: it never takes an order.
constexpr const char* kIdleScript = R"(  .set instance_size, 16
  .text
  nop
state_0:
  movl $1000, %eax
  ret $4
)";

bool WriteFile(const std::string& path, const std::vector<u8>& bytes, std::string& error,
               const char* headerName = nullptr, const u8* guid = nullptr) {
  CVirtualFile file(path.c_str(), kModeWrite);
  u8 fresh[16] = {};
  if (headerName && !guid && !platform::NewGuid(fresh)) file.SetState(kStreamError);
  if (file.IsOpen() && headerName) file.WriteStreamHeader(guid ? guid : fresh, headerName, 0, false);
  if (file.IsOpen()) file.Write(bytes.data(), u32(bytes.size()));
  if (!file.Close()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// The demo's sources include their shared pieces from the demo folder.
bool WriteScript(const std::string& text, std::vector<u8>& bytes, std::string& error) {
  const ScriptAssembly script = AssembleScript(text, {}, testing_support::SourceTreePath("data/demo"));
  if (!script.Ok()) {
    error = script.error;
    return false;
  }
  bytes = script.ToUbxBytes();
  return true;
}

// The script under the key units of the class are created with, for both kinds of owner.
bool WriteUnitScript(u32 classId, i32 armed, const std::string& text, std::string& error) {
  std::vector<u8> bytes;
  if (!WriteScript(text, bytes, error)) return false;
  for (const i32 human : {0, 1}) {
    u8 key[kUnitScriptKeySize];
    SelectUnitScriptKey(classId, armed, key, human);
    const std::string name = "Unit" + std::to_string(key[15]) + (human ? "Human" : "Computer");
    if (!WriteFile("Scripts\\Units\\" + name + ".ubx", bytes, error, name.c_str(), key)) return false;
  }
  return true;
}

// A record's id: the index of its group, each record a group of its own.
u32 RecordIdOf(const data_writers::ParFile& file, const std::string& name) {
  for (size_t g = 0; g < file.groups.size(); ++g)
    if (file.groups[g].records[0].name == name) return u32(g) << 16;
  return 0xFFFFFFFF;
}

bool WriteParameters(WrittenWorld& world, std::vector<demo_data::MissionRecordClass>& classes) {
  data_writers::ParFile file;
  if (!demo_data::BuildParameterFile(RecordsText(), file, world.error)) return false;
  for (data_writers::ParGroup& group : file.groups)
    for (data_writers::ParRecord& record : group.records) {
      if (record.name == kWellRecord) {
        record.fields[kWellValueTotal] = data_writers::Num(0xFFFFFFFF);
        record.fields[kWellValueInterval] = data_writers::Num(kWellInterval);
        record.fields[kWellValueAmount] = data_writers::Num(kWellAmount);
      }
      if (group.kind == kGroupKindRaces) {
        record.fields[kValueRaceAssemblyMarker] = data_writers::Num(RecordIdOf(file, "MARKER"));
        record.fields[kValueRaceTransport] = data_writers::Num(RecordIdOf(file, "CARRIER"));
        record.fields[kValueRaceInfantryCarrier] = data_writers::Num(0xFFFFFFFF);
        record.fields[kValueRaceDeliveryAircraft] = data_writers::Num(0xFFFFFFFF);
      } else if (!record.fields.empty() && !record.fields[0].isString) {
        classes.push_back(demo_data::MissionRecordClass{record.name, record.fields[0].number});
      }
    }
  if (testing_support::WriteParameterFile("Rivals", file, world.parameterId)) return true;
  world.error = "cannot write the parameter file";
  return false;
}

bool WriteMeshes(std::string& error) {
  std::vector<demo_data::DemoMesh> meshes;
  if (!demo_data::BuildDemoMeshes(kMeshes, meshes, error)) return false;
  for (const demo_data::DemoMesh& mesh : meshes)
    if (!WriteFile("Meshes\\" + mesh.name + ".aod", std::vector<u8>(mesh.text.begin(), mesh.text.end()), error))
      return false;
  std::vector<demo_data::DemoTexture> textures;
  if (!demo_data::BuildDemoTextures(kTextures, textures, error)) return false;
  for (const demo_data::DemoTexture& texture : textures)
    if (!WriteFile("Textures\\" + texture.name + ".tex", texture.file, error)) return false;
  return true;
}

bool WriteLevel(WrittenWorld& world, const std::vector<demo_data::MissionRecordClass>& classes) {
  const std::string map = FlatMap();
  CLevel level;
  bool ok = demo_data::WriteDemoLevel(map, kMissionName, level, world.error) &&
            AddProductionPoints(level, world.error) &&
            demo_data::WriteDemoMission(MissionText(), map, level, classes, world.error);
  level.Uninitialize();
  CFileEntry entry;
  const std::string path = std::string("Levels\\") + kMissionName + ".mis";
  if (ok && FileSystem().Lookup(path.c_str(), &entry) && entry.hasGuid) {
    entry.guid.ToBytes(world.missionId);
    return true;
  }
  if (ok) world.error = "the mission has no id";
  return false;
}

// The computer players' script and the carrier's are the demo's own; an armed unit takes the
// commands the carrier's script ends with.
constexpr const char* kCarrierSource = "Carrier.s";
constexpr const char* kUnitCommandsStart = "\n# The commands a unit takes";

bool ReadDemoSource(const std::string& name, std::string& text, std::string& error) {
  const std::string path = testing_support::SourceTreePath("data/demo/" + name);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  if (in && !text.empty()) return true;
  error = "cannot read " + path;
  return false;
}

bool WriteScripts(std::string& error) {
  std::vector<u8> ai;
  std::string aiText, carrier;
  if (!ReadDemoSource(kCarrierSource, carrier, error)) return false;
  const size_t commands = carrier.find(kUnitCommandsStart);
  if (commands == std::string::npos) {
    error = "the carrier's script has no unit commands";
    return false;
  }
  return WriteUnitScript(kClassBasicUnit, 0, kIdleScript + carrier.substr(commands), error) &&
         WriteUnitScript(kClassTransport, 0, carrier, error) &&
         WriteUnitScript(kClassBuilding, 0, kIdleScript, error) &&
         ReadDemoSource(std::string(kAIScriptName) + ".s", aiText, error) && WriteScript(aiText, ai, error) &&
         WriteFile(std::string("Scripts\\AIPlayers\\") + kAIScriptName + ".ubx", ai, error,
                   kAIScriptName);
}

}  // namespace

WrittenWorld WriteAIGameWorld() {
  WrittenWorld world;
  std::vector<demo_data::MissionRecordClass> classes;
  world.ok = WriteParameters(world, classes) && WriteMeshes(world.error) &&
             WriteLevel(world, classes) && WriteScripts(world.error);
  return world;
}

std::string StartRivalsGame(const WrittenWorld& world) {
  if (!world.ok) return "the world was not written: " + world.error;
  CGameSetup setup;
  for (i32 i = 0; i < 16; ++i) setup.SetPlayerSlot(i, kSlotKindClosed, 0, false, nullptr, 0);
  for (i32 i = 0; i < 2; ++i) setup.SetPlayerSlot(i, kSlotKindComputer, 1, false, nullptr, 7);
  setup.SetLevel(world.missionId, nullptr, 0, 0, 0, 0, 0);
  CFileId parameters;
  std::memcpy(parameters.bytes, world.parameterId, 16);
  setup.parameterFiles.Add(parameters);
  // As the start-up does: without the sine tables no gun has a high arc.
  BuildMathTables();
  SeedRandomBank(kRandomSeed);
  if (session_fixture::Still([&] { return StartGameFromSetup(setup); }) != 1)
    return std::string("the game did not start: ") + LastLoadFailure().Text();
  for (i32 n = 0; n < 2; ++n) {
    CPlayer* side = globalPlayers[n] ? globalPlayers[n]->GetWorldPlayer(0) : nullptr;
    CAIPlayer* ai = side ? dynamic_cast<CAIPlayer*>(side->GetAIPlayer()) : nullptr;
    if (!ai) return "a player slot has no computer player";
    side->bankCapacity = 10 * kStartMoney;
    side->SetMoney(kStartMoney);
    for (const char* name : kUnitRecords) side->AddProductionUnit(GetRecordIdByName(name), -1);
    for (const char* name : kBuildingRecords) side->AddProductionBuilding(GetRecordIdByName(name), -1);
    side->CaptureProductionPoint(n);
    if (!ai->LoadScript(kAIScriptName)) return "the computer players' script did not load";
    ai->enemyPlayer = 1 - n;
  }
  return "";
}

}  // namespace ai_game
