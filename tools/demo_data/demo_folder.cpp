// The demo folder, each file written through the engine's file system into the data folder.
#include "demo_data/demo_folder.h"

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/startup.h"
#include "core/file_system.h"
#include "core/virtual_file.h"
#include "data_writers/par_writer.h"
#include "demo_data/counted_guids.h"
#include "demo_data/demo_atlases.h"
#include "demo_data/demo_effects.h"
#include "demo_data/demo_file.h"
#include "demo_data/demo_language.h"
#include "demo_data/demo_level.h"
#include "demo_data/demo_meshes.h"
#include "demo_data/demo_records.h"
#include "demo_data/demo_render_files.h"
#include "demo_data/demo_music.h"
#include "demo_data/demo_players.h"
#include "demo_data/demo_sounds.h"
#include "demo_data/demo_interface.h"
#include "demo_data/demo_minimap.h"
#include "demo_data/demo_intro.h"
#include "demo_data/demo_terrain.h"
#include "demo_data/demo_textures.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "platform/guid.h"
#include "platform/registry.h"
#include "objects/unit_script_catalogue.h"
#include "players/record_objects.h"
#include "script_pack/script_assembly.h"

namespace demo_data {

namespace {

constexpr u32 kParameterFileTag = 0x0300;
// Game types are listed and started only with the mission-script class's tag.
constexpr u32 kMissionScriptTag = 15;
constexpr const char* kScriptSource = "DemoDuel.s";
constexpr const char* kComputerPlayerSource = "Rivals.s";
constexpr const char* kGameTypeSource = "Skirmish.s";
constexpr const char* kCarrierSource = "Carrier.s";
// Every player's units, a person's and a computer player's, carry out their owner's orders.
constexpr const char* kPlayerUnitScriptSource = "PlayerUnit.s";
// The construction unit carries out the orders of any owner.
constexpr const char* kConstructionUnitSource = "BuildRobot.s";
constexpr const char* kSetupGameTypeSource = "DemoBattle.s";
constexpr const char* kSetupComputerPlayerSource = "DemoAI.s";
constexpr const char* kCampaignSource = "DemoCampaign.s";
// The campaign selection lists a race's campaigns only with the campaign script class's tag.
constexpr u32 kCampaignScriptTag = 13;

bool MakeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

std::string Absolute(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  const std::string result = resolved ? resolved : path;
  std::free(resolved);
  return result;
}

// A host folder as a game path through drive Z:, as the settings hold it.
std::string GameFolder(const std::string& host) {
  std::string path = "Z:" + host;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string RegText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

bool WriteMachineScope(const std::string& folder, const std::string& data,
                       const std::string& output) {
  if (!MakeFolders(folder)) return false;
  // The output folder is searched too, so the next run finds the profiles and saves it holds.
  std::string dataPath = GameFolder(data) + "/>";
  if (output != data) dataPath += ";" + GameFolder(output) + "/>";
  std::ofstream out(folder + "/machine.reg", std::ios::binary | std::ios::trunc);
  out << "REGEDIT4\n\n[" << platform::kProductKey << "\\FileSystem]\n"
      << "\"DataPath\"=\"" << RegText(dataPath) << "\"\n"
      << "\"OutputDir\"=\"" << RegText(GameFolder(output)) << "\"\n"
      // The demo plays at 44,100 Hz, its music's own rate (the music ring follows a track's
      // rate at either output rate; its waves come in both).
      << "\n[" << platform::kProductKey << "\\Sound]\n"
      << "\"Frequency\"=dword:0000ac44\n";
  return bool(out.flush());
}

// The files' GUIDs follow from the order they are made in, so every run writes the same
// folder and games on it save the same files.
constexpr u8 kDemoGuidStem[12] = {0x4F, 0x52, 0x56, 0x44, 0x45, 0x4D, 0x00, 0x40, 0x80, 0x00, 0x00, 0x00};

// The settings pointed at a temporary folder while the files are written, and the GUIDs
// counted; both put back after.
class CWritingSettings {
 public:
  bool Start(const std::string& data) {
    if (const char* old = std::getenv("ORVANTA_CONFIG_DIR")) previous = old;
    char pattern[] = "/tmp/orvanta_demo_XXXXXX";
    if (!mkdtemp(pattern)) return false;
    folder = pattern;
    if (!WriteMachineScope(folder, data, data)) return false;
    setenv("ORVANTA_CONFIG_DIR", folder.c_str(), 1);
    platform::RegistryReload();
    guids.emplace(kDemoGuidStem);
    StartVirtualFileSystem(kModuleName, kProductTitle, kApplicationGuidText, kProgramTag);
    return true;
  }
  ~CWritingSettings() {
    if (folder.empty()) return;
    guids.reset();
    ResetVirtualFileSystem();
    if (previous)
      setenv("ORVANTA_CONFIG_DIR", previous->c_str(), 1);
    else
      unsetenv("ORVANTA_CONFIG_DIR");
    platform::RegistryReload();
    nftw(folder.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); },
         8, FTW_DEPTH | FTW_PHYS);
  }

 private:
  std::string folder;
  std::optional<std::string> previous;
  std::optional<CCountedGuids> guids;
};

// headerName: a stream header goes first, with the GUID given or a new one.
bool WriteFile(const std::string& path, const void* bytes, size_t size, std::string& error,
               u32 tag = 0, const char* headerName = nullptr, const u8* fixedGuid = nullptr) {
  CVirtualFile file(path.c_str(), kModeWrite);
  if (file.IsOpen() && headerName) {
    u8 guid[16];
    if (fixedGuid)
      std::memcpy(guid, fixedGuid, 16);
    else if (!platform::NewGuid(guid))
      file.SetState(kStreamError);
    file.WriteStreamHeader(guid, headerName, tag, false);
  }
  if (file.IsOpen()) file.Write(bytes, u32(size));
  const bool good = file.IsOpen() && file.IsGood();
  if (!file.Close() || !good) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool WriteParameters(const std::string& source, std::vector<MissionRecordClass>& classes,
                     std::string& error) {
  std::string text;
  data_writers::ParFile file;
  if (!ReadSourceText(source + "/records.txt", text, error)) return false;
  if (!BuildParameterFile(text, file, error)) {
    error = "records.txt: " + error;
    return false;
  }
  for (const data_writers::ParGroup& group : file.groups)
    for (const data_writers::ParRecord& record : group.records)
      if (!record.fields.empty() && !record.fields[0].isString)
        classes.push_back(MissionRecordClass{record.name, record.fields[0].number});
  const std::vector<u8> bytes = data_writers::WriteParFile(file);
  return WriteFile(kDemoParameterFile, bytes.data(), bytes.size(), error, kParameterFileTag, "VLT");
}

bool WriteMeshesAndTextures(const std::string& source, std::string& error) {
  std::string text;
  std::vector<DemoMesh> meshes;
  if (!ReadSourceText(source + "/meshes.txt", text, error)) return false;
  if (!BuildDemoMeshes(text, meshes, error)) {
    error = "meshes.txt: " + error;
    return false;
  }
  for (const DemoMesh& mesh : meshes)
    if (!WriteFile("Meshes\\" + mesh.name + ".aod", mesh.text.data(), mesh.text.size(), error))
      return false;
  std::vector<DemoTexture> textures;
  if (!ReadSourceText(source + "/textures.txt", text, error)) return false;
  if (!BuildDemoTextures(text, textures, error)) {
    error = "textures.txt: " + error;
    return false;
  }
  for (const DemoTexture& texture : textures)
    if (!WriteFile("Textures\\" + texture.name + ".tex", texture.file.data(), texture.file.size(),
                   error))
      return false;
  return true;
}

bool WriteAtlases(const std::string& source, std::string& error) {
  std::string text;
  std::vector<DemoTexture> atlases;
  if (!ReadSourceText(source + "/atlases.txt", text, error)) return false;
  if (!BuildDemoAtlases(text, atlases, error)) {
    error = "atlases.txt: " + error;
    return false;
  }
  for (const DemoTexture& atlas : atlases)
    if (!WriteFile("Textures\\" + atlas.name + ".tex", atlas.file.data(), atlas.file.size(), error)) return false;
  return true;
}

// The interface: its skin set, the textures the skins cut and its texts.
bool WriteInterface(const std::string& source, std::string& error) {
  std::string text;
  DemoInterface interface;
  if (!ReadSourceText(source + "/interface.txt", text, error)) return false;
  if (!BuildDemoInterface(text, interface, error)) {
    error = "interface.txt: " + error;
    return false;
  }
  for (const DemoInterface::Texture& texture : interface.textures)
    if (!WriteFile(texture.name, texture.file.data(), texture.file.size(), error)) return false;
  for (const DemoMiniMapTexture& texture : BuildMiniMapTextures())
    if (!WriteFile(texture.name, texture.file.data(), texture.file.size(), error)) return false;
  const std::vector<u8> skins = data_writers::WriteSkinSetBody(interface.skinSet);
  if (!WriteFile(kDemoSkinSet, skins.data(), skins.size(), error, data_writers::SkinSetTag(interface.skinSet.version),
                 "Demo"))
    return false;
  std::vector<u8> texts;
  if (!ReadSourceText(source + "/interface_texts.txt", text, error)) return false;
  if (!BuildDemoInterfaceTexts(text, texts, error)) {
    error = "interface_texts.txt: " + error;
    return false;
  }
  return WriteFile(kDemoInterfaceTexts, texts.data(), texts.size(), error);
}

bool WriteLevelAndMissions(const std::string& source,
                           const std::vector<MissionRecordClass>& classes, std::string& error) {
  std::string map;
  if (!ReadSourceText(source + "/level.txt", map, error)) return false;
  DemoTerrain terrain;
  if (!ReadDemoTerrain(source, terrain, error)) return false;
  CLevel level;
  bool ok = WriteDemoLevel(map, kDemoLevelName, level, error, &terrain);
  if (!ok) error = "level.txt: " + error;
  for (const char* mission : kDemoMissionSources) {
    std::string text;
    if (!ok || !ReadSourceText(source + "/" + mission, text, error)) {
      ok = false;
      break;
    }
    if (!WriteDemoMission(text, map, level, classes, error)) {
      error = std::string(mission) + ": " + error;
      ok = false;
    }
  }
  level.Uninitialize();
  return ok;
}

// The prelude goes before the file's text: symbols one source tests with .ifdef to be built
// two ways. The pieces that sources share are files of the source folder, which `.include` finds.
bool AssembleSource(const std::string& source, const char* name, std::vector<u8>& bytes,
                    std::string& error, const char* prelude = "") {
  std::string text;
  if (!ReadSourceText(source + "/" + name, text, error)) return false;
  const ScriptAssembly script = AssembleScript(prelude + text, {}, source);
  if (!script.Ok()) {
    error = std::string(name) + ": " + script.error;
    return false;
  }
  bytes = script.ToUbxBytes();
  return true;
}

// A unit script under the id of the unit class, armed or not, for each kind of owner, which
// units are created with; its content tag is the class's script type code, so that the
// change-script dialog offers it and a change of script to it is taken.
bool WriteUnitScript(const std::vector<u8>& computer, const std::vector<u8>& human, u32 classId, i32 armed,
                     std::string& error) {
  for (const i32 humanOwner : {0, 1}) {
    const std::vector<u8>& bytes = humanOwner ? human : computer;
    u8 key[kUnitScriptKeySize];
    SelectUnitScriptKey(classId, armed, key, humanOwner);
    const std::string name = "Unit" + std::to_string(key[15]) + (humanOwner ? "Human" : "Computer");
    if (!WriteFile("Scripts\\Units\\" + name + ".ubx", bytes.data(), bytes.size(), error,
                   UnitScriptCodeOfClass(classId), name.c_str(), key))
      return false;
  }
  return true;
}

// The duel's game type, and the unit scripts of the armed units and squads the records hold:
// each unit heads for the river on its own until its owner orders it, a computer player as a
// person (a computer player's unit that took no orders would drop every order it is given).
bool WriteScripts(const std::string& source, std::string& error) {
  std::vector<u8> bytes, playerBytes;
  return AssembleSource(source, kScriptSource, bytes, error) &&
         WriteFile(kDemoScriptFile, bytes.data(), bytes.size(), error, kMissionScriptTag,
                   "translateGameTypeDemoDuel") &&
         AssembleSource(source, kPlayerUnitScriptSource, playerBytes, error) &&
         WriteUnitScript(playerBytes, playerBytes, kClassBasicUnit, 1, error) &&
         WriteUnitScript(playerBytes, playerBytes, kClassHumanSquad, 1, error);
}

// The banners our lobby server sends (lobby_server --banners DATA/LobbyBanners): texture files
// behind a stream header with a GUID, as the client keeps them and names them to the server;
// and the lobby screen's own banner, Banners\BannerDef.tex.
// Written last, so the GUIDs of every other file stay as they were.
bool WriteLobbyBanners(const std::string& source, std::string& error) {
  std::string text;
  std::vector<DemoTexture> banners;
  if (!ReadSourceText(source + "/banners.txt", text, error)) return false;
  if (!BuildDemoTextures(text, banners, error)) {
    error = "banners.txt: " + error;
    return false;
  }
  for (const DemoTexture& banner : banners) {
    // The game's own banner is a plain texture file, as those under Textures are.
    if (banner.name == "BannerDef") {
      if (!WriteFile("Banners\\BannerDef.tex", banner.file.data(), banner.file.size(), error)) return false;
      continue;
    }
    const std::string name = "LobbyBanners\\" + banner.name + ".tex";
    if (!WriteFile(name, banner.file.data(), banner.file.size(), error, 0, name.c_str()))
      return false;
  }
  return true;
}

// The id of a file written before, for the game-type list.
bool FileIdOf(const char* path, u8 id[16], std::string& error) {
  CFileEntry entry;
  if (!FileSystem().Lookup(path, &entry) || !entry.hasGuid) {
    error = std::string(path) + " has no id";
    return false;
  }
  entry.guid.ToBytes(id);
  return true;
}

// A GUID in the form the game-type list holds: the 32-bit and 16-bit groups little-endian.
std::string GuidLine(const u8 id[16]) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                u32(id[0]) | u32(id[1]) << 8 | u32(id[2]) << 16 | u32(id[3]) << 24, u32(id[4]) | u32(id[5]) << 8,
                u32(id[6]) | u32(id[7]) << 8, id[8], id[9], id[10], id[11], id[12], id[13], id[14], id[15]);
  return text;
}

// The computer players' script, the script of the carrier that brings their buildings, the
// skirmish's game type and the list of the game types that come with the game, which names it. Written after the banners, so the GUIDs of every file
// before stay as they were.
bool WriteNetworkGameScripts(const std::string& source, std::string& error) {
  std::vector<u8> bytes;
  if (!AssembleSource(source, kComputerPlayerSource, bytes, error) ||
      !WriteFile(kDemoComputerPlayerFile, bytes.data(), bytes.size(), error, 0, "Rivals") ||
      !AssembleSource(source, kCarrierSource, bytes, error) || !WriteUnitScript(bytes, bytes, kClassTransport, 0, error) ||
      !AssembleSource(source, kGameTypeSource, bytes, error) ||
      !WriteFile(kDemoGameTypeFile, bytes.data(), bytes.size(), error, kMissionScriptTag,
                 "translateGameTypeSkirmish"))
    return false;
  u8 id[16];
  if (!FileIdOf(kDemoGameTypeFile, id, error)) return false;
  const std::string list = "// The game types that come with the game, by file id.\n" + GuidLine(id) + "\n";
  return WriteFile(kDemoGameTypeList, list.data(), list.size(), error);
}

// The construction unit's script, under the unarmed construction class's ids. Written last, so
// the GUIDs of every file before stay as they were.
bool WriteConstructionUnitScript(const std::string& source, std::string& error) {
  std::vector<u8> bytes;
  return AssembleSource(source, kConstructionUnitSource, bytes, error) &&
         WriteUnitScript(bytes, bytes, kClassBuildRobot, 0, error);
}

// The game type the setup screen offers, and the game-type list again, which then names the
// skirmish's, the duel's and the battle's. Written last, so the GUIDs of every file before
// stay as they were.
bool WriteSetupGameType(const std::string& source, std::string& error) {
  std::vector<u8> bytes;
  if (!AssembleSource(source, kSetupGameTypeSource, bytes, error) ||
      !WriteFile(kDemoSetupGameTypeFile, bytes.data(), bytes.size(), error, kMissionScriptTag,
                 "translateGameTypeDemoBattle"))
    return false;
  std::string list = "// The game types that come with the game, by file id.\n";
  for (const char* file : {kDemoGameTypeFile, kDemoScriptFile, kDemoSetupGameTypeFile}) {
    u8 id[16];
    if (!FileIdOf(file, id, error)) return false;
    list += GuidLine(id) + "\n";
  }
  return WriteFile(kDemoGameTypeList, list.data(), list.size(), error);
}

// The computer player the setup screen offers, its shown name in the header. Written last, so
// the GUIDs of every file before stay as they were.
bool WriteSetupComputerPlayer(const std::string& source, std::string& error) {
  std::vector<u8> bytes;
  return AssembleSource(source, kSetupComputerPlayerSource, bytes, error) &&
         WriteFile(kDemoSetupComputerPlayerFile, bytes.data(), bytes.size(), error, 0,
                   "translateComputerPlayerDemoAI");
}

// North's campaign and the scripts of its two world-map missions (the duel's and the skirmish's
// game types, each named by its mission's title key; the duel won ends its mission rather than
// the game, and the skirmish offers the person its end on the mission button). Written last, so
// the GUIDs of every file before stay as they were.
bool WriteDemoCampaign(const std::string& source, std::string& error) {
  constexpr const char* kCampaignMission = "  .set campaign_mission, 1\n";
  std::vector<u8> bytes;
  if (!AssembleSource(source, kScriptSource, bytes, error, kCampaignMission) ||
      !WriteFile(kDemoCampaignDuelFile, bytes.data(), bytes.size(), error, kMissionScriptTag,
                 "translateDemoCampaignDuel") ||
      !AssembleSource(source, kGameTypeSource, bytes, error, kCampaignMission) ||
      !WriteFile(kDemoCampaignSkirmishFile, bytes.data(), bytes.size(), error, kMissionScriptTag,
                 "translateDemoCampaignSkirmish"))
    return false;
  return AssembleSource(source, kCampaignSource, bytes, error) &&
         WriteFile(kDemoCampaignFile, bytes.data(), bytes.size(), error, kCampaignScriptTag, "translateDemoCampaign");
}

// What the renderer draws with and the language tables, each file as its builder made it.
bool WriteBuiltFiles(bool (*build)(const std::string&, std::vector<DemoFile>&, std::string&),
                     const std::string& source, std::string& error) {
  std::vector<DemoFile> files;
  if (!build(source, files, error)) return false;
  for (const DemoFile& file : files)
    if (!WriteFile(file.path, file.bytes.data(), file.bytes.size(), error)) return false;
  return true;
}

}  // namespace

bool WriteDemoFolder(const DemoFolderOptions& options, std::string& error) {
  if (!MakeFolders(options.data)) {
    error = "cannot make " + options.data;
    return false;
  }
  const std::string data = Absolute(options.data);
  if (!options.copyOf.empty()) {
    std::error_code failure;
    if (!std::filesystem::is_directory(options.copyOf, failure) ||
        std::filesystem::equivalent(options.copyOf, data, failure)) {
      error = options.copyOf + " is no other data folder to copy";
      return false;
    }
    std::filesystem::copy(options.copyOf, data,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          failure);
    if (failure) {
      error = "cannot copy " + options.copyOf + " to " + data + ": " + failure.message();
      return false;
    }
  } else {
    CWritingSettings settings;
    if (!settings.Start(data)) {
      error = "cannot make a temporary settings folder";
      return false;
    }
    std::vector<MissionRecordClass> classes;
    if (!WriteParameters(options.source, classes, error) ||
        !WriteMeshesAndTextures(options.source, error) || !WriteAtlases(options.source, error) ||
        !WriteInterface(options.source, error) ||
        !WriteLevelAndMissions(options.source, classes, error) || !WriteScripts(options.source, error) ||
        !WriteBuiltFiles(BuildRenderFiles, options.source, error) ||
        !WriteBuiltFiles(BuildDemoEffects, options.source, error) ||
        !WriteBuiltFiles(BuildLanguageFiles, options.source, error) ||
        !WriteBuiltFiles(BuildSubtitlesFile, options.source, error) ||
        !WriteBuiltFiles(BuildDemoSounds, options.source, error) ||
        !WriteBuiltFiles(BuildDemoMusic, options.source, error) ||
        !WriteBuiltFiles(BuildPlayerFiles, options.source, error) ||
        (options.introVideo && !WriteBuiltFiles(BuildIntroVideo, options.source, error)) ||
        (options.introVideo && !WriteBuiltFiles(BuildDialogVideo, options.source, error)) ||
        (options.introVideo && !WriteBuiltFiles(BuildMenuVideo, options.source, error)) ||
        (options.introVideo && !WriteBuiltFiles(BuildCutsceneVideo, options.source, error)) ||
        (options.introVideo && !WriteBuiltFiles(BuildCreditsVideo, options.source, error)) ||
        !WriteLobbyBanners(options.source, error) || !WriteNetworkGameScripts(options.source, error) ||
        !WriteConstructionUnitScript(options.source, error) || !WriteSetupGameType(options.source, error) ||
        !WriteSetupComputerPlayer(options.source, error) || !WriteDemoCampaign(options.source, error))
      return false;
  }
  if (options.settings.empty()) return true;
  const std::string output = options.outputDir.empty() ? data : options.outputDir;
  if (!MakeFolders(output) || !WriteMachineScope(options.settings, data, Absolute(output))) {
    error = "cannot write " + options.settings + "/machine.reg";
    return false;
  }
  return true;
}

}  // namespace demo_data
