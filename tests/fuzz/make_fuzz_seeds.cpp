// Writes the fuzz targets' seed corpora (fuzz/seeds/<target>/) from the fixture builders, or
// with --check compares them with the files there, so the committed seeds stay reproducible.
// Usage: make_fuzz_seeds [--check] <seed folder>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/game_tick.h"
#include "app/save_game.h"
#include "core/archive_stream.h"
#include "core/base_objects.h"
#include "core/memory_stream.h"
#include "fuzz_demo_game.h"
#include "fuzz_session.h"
#include "network_reader_seeds.h"
#include "mesh/mesh.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"
#include "mesh/special_effect.h"
#include "platform/files.h"
#include "platform/peer_control.h"
#include "platform/voice_frames.h"
#include "saved_script_state.h"
#include "script/script_stream.h"
#include "data_writers/skin_set_writer.h"
#include "demo_data/counted_guids.h"
#include "demo_data/demo_effects.h"
#include "demo_data/demo_interface.h"
#include "demo_data/demo_render_files.h"
#include "gamedata/level_files.h"
#include "gamedata/parameter_database.h"
#include "players/player.h"
#include "hud/game_interface.h"
#include "objects/target_command_table.h"
#include "gamedata/terrain_set.h"
#include "script_pack/script_assembly.h"
#include "support/command_entry_bytes.h"
#include "support/command_message_bytes.h"
#include "support/transfer_message_bytes.h"
#include "support/dialog_template_bytes.h"
#include "support/menu_resource_bytes.h"
#include "support/font_cache_bytes.h"
#include "support/layer2_frame_bytes.h"
#include "layer2_encoder/layer2_encoder.h"
#include "support/interface_record_bytes.h"
#include "support/minimap_record_bytes.h"
#include "support/placement_cursor_bytes.h"
#include "support/lobby_block_bytes.h"
#include "support/lobby_line_builder.h"
#include "lobby_server/lobby_server.h"
#include "data_writers/lan_writer.h"
#include "frontend_screens/setup_registry.h"
#include "frontend/statistics.h"
#include "support/room_message_bytes.h"
#include "support/mesh_files.h"
#include "support/patch_mesh_files.h"
#include "data_writers/object_line_writer.h"
#include "data_writers/bitmap_file_writer.h"
#include "data_writers/dds_writer.h"
#include "support/par_records.h"
#include "support/profile_bytes.h"
#include "data_writers/sound_file_bytes.h"
#include "support/source_tree.h"
#include "support/stream_buffers.h"
#include "data_writers/tex_file_writer.h"
#include "support/video_fixtures.h"

namespace {

using Bytes = std::vector<u8>;
using Corpus = std::map<std::string, Bytes>;  // "<target>/<seed>" -> bytes

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A file of the installation as it lies on disk, compressed as it was written.
Bytes FileBytes(const char* name) {
  const char* path = FileSystem().Lookup(name);
  platform::File file;
  i64 size = 0;
  if (!path || !file.Open(path, platform::FileAccess::Read, &size) || size <= 0) return {};
  Bytes bytes;
  bytes.resize(size_t(size));
  u32 got = 0;
  if (!file.Read(bytes.data(), u32(size), &got) || got != u32(size)) return {};
  return bytes;
}

// The fixture session's own saves, as the saved-game target's session makes them.
void AddSaves(Corpus& corpus) {
  if (!fuzz_support::EnsureGame()) return;
  const CWideString description(u"seed");
  for (i32 ticks : {1, 100}) {
    for (i32 i = 0; i < ticks; ++i) GameTick(0);
    const std::string name = "Save\\seed" + std::to_string(ticks) + ".sav";
    if (SaveGame(name.c_str(), &description, 0) == 1)
      corpus["fuzz_saved_game/fixture_after_" + std::to_string(ticks) + "_ticks.sav"] =
          FileBytes(name.c_str());
  }
  // Tabs a mission script made: its own with a group and user values, a preset, the sort.
  CStatistics& tables = MissionEndStatistics().table;
  const i32 own = tables.AddTab("translateSeedTab", 9, 0);
  tables.AddGroupColumn(own, "translateSeedGroup", 2);
  const i32 column = tables.AddPlayerColumn(own, 1, kStatisticsUserValue, 0x2c, 0);
  tables.SetUserData(own, column, 1, 250);
  tables.AddNamedColumn(own, "translateSeedColumn", 4, 0x97, column);
  tables.AddTab(nullptr, 1, 1);
  tables.SetSortOrder(own, column, 0);
  if (SaveGame("Save\\script_tabs.sav", &description, 0) == 1)
    corpus["fuzz_saved_game/fixture_with_script_tabs.sav"] = FileBytes("Save\\script_tabs.sav");
  tables.Reset();
  // The save list reads a save's first fields only; a whole save and one cut after them.
  const Bytes save = corpus["fuzz_saved_game/fixture_after_1_ticks.sav"];
  if (save.empty()) return;
  corpus["fuzz_save_description/fixture.sav"] = save;
  corpus["fuzz_save_description/cut.sav"] = Bytes(save.begin(), save.begin() + long(save.size() / 3));
}

// The whole-game tests' battle of two computer players, saved at tick 6,000 while their armies
// fight: both sides get what the tests' mission gives them (money, production lists, their
// production points, their script and each other as the enemy).
void AddRivalsSave(Corpus& corpus) {
  demo_data::CCountedGuids guids{ai_game::kGuidStem};
  if (!ai_game::StartRivalsGame(fuzz_support::RivalsWorld()).empty()) return fuzz_support::EndDemoGame();
  const CWideString description(u"seed");
  if (session_fixture::Still([&] {
        for (i32 i = 0; i < 6000; ++i) GameTick(0);
        return SaveGame("Save\\rivals.sav", &description, 0);
      }) == 1)
    corpus["fuzz_demo_save/rivals_battle_at_6000_ticks.sav"] = FileBytes("Save\\rivals.sav");
  fuzz_support::EndDemoGame();
}

// The demo duel's saves as the whole-game target's game makes them: early, its armies on the
// march, and later, the battle at the bridge under way (crews, squads, shots in flight).
void AddDemoSaves(Corpus& corpus) {
  fuzz_support::EndDemoGame();  // the fixture's, before the demo's installation replaces it
  if (!fuzz_support::StartDemoGame()) return;
  const CWideString description(u"seed");
  i32 ticked = 0;
  for (i32 ticks : {100, 2000}) {
    session_fixture::Still([&] {
      for (; ticked < ticks; ++ticked) GameTick(0);
      return 0;
    });
    const std::string name = "Save\\demo" + std::to_string(ticks) + ".sav";
    if (session_fixture::Still([&] { return SaveGame(name.c_str(), &description, 0); }) == 1)
      corpus["fuzz_demo_save/demo_after_" + std::to_string(ticks) + "_ticks.sav"] =
          FileBytes(name.c_str());
  }
  // North's artillery post bought and waiting for its kit: the pending purchase and the
  // callable strike in the saved player.
  CGameInterface* local = GameSession().localGameInterface;
  CPlayer* north = local != nullptr ? local->player : nullptr;
  if (north != nullptr &&
      session_fixture::Still([&] { return north->BuyBuilding(GetRecordIdByName("ARTYPOST"), 32, 38, 0, 0); }) == 1) {
    session_fixture::Still([&] {
      for (i32 i = 0; i < 40; ++i) GameTick(0);
      return 0;
    });
    if (session_fixture::Still([&] { return SaveGame("Save\\purchase.sav", &description, 0); }) == 1)
      corpus["fuzz_demo_save/demo_pending_purchase.sav"] = FileBytes("Save\\purchase.sav");
  }
  fuzz_support::EndDemoGame();
  AddRivalsSave(corpus);
}

Bytes SourceFile(const std::string& path) {
  std::ifstream file(testing_support::SourceTreePath(path), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The files beside the fixture mission that the terrain set and the interface read, as the
// fixture writes them, and the demo data's own from their text.
void AddEnvironmentFiles(Corpus& corpus) {
  if (!fuzz_support::FixtureMission().ok || !session_fixture::WriteEnvironmentFiles()) return;
  corpus["fuzz_terrain_set/fixture.dat"] = FileBytes("Terrains\\Teren1.dat");
  corpus["fuzz_level_environment/fixture.col"] = FileBytes("Terrains\\Teren1.col");
  corpus["fuzz_level_environment/demo.col"] = SourceFile("data/demo/terrain/Teren1.col");
  corpus["fuzz_camera_settings/fixture.dat"] = FileBytes("Interface\\Camera.dat");
  corpus["fuzz_camera_settings/demo.dat"] = SourceFile("data/demo/interface/Camera.dat");
  corpus["fuzz_interface_scheme/demo.int"] = SourceFile("data/demo/interface/Default.int");
  corpus["fuzz_background_links/demo.dat"] = SourceFile("data/demo/interface/BkgLinks.dat");
  corpus["fuzz_background_links/outside.dat"] =
      FromText("Interface\\Bkg0001.tex ..\\Secret.tex\nInterface\\BKG0002.TEX   C:\\Picture.tex\n"
               "  // a comment\nInterface\\Bkg0003.tex Interface\\Bkg0000.tex\nlonely\n \n");
  corpus["fuzz_main_menu_layout/demo.dat"] = SourceFile("data/demo/interface/MainMenuDef.dat");
  corpus["fuzz_main_menu_layout/items.dat"] = FromText(
      "scaleX = 320\nscaleY=240\nvideoitem 0x114, 0X115 Video\\Loop.kvq 100, 20, 300, 120\n"
      "videoitem 0x1 ..\\..\\Away.kvq 1, 2, 3, 4\nvideoitem 0x2 Short 1, 2\n");
  corpus["fuzz_main_menu_layout/zero_scale.dat"] = FromText("videoitem 0x1 A 1, 2, 3, 4\nscaleX = 0\n");
  corpus["fuzz_interface_scheme/outside.int"] =
      FromText("..\\Fonts\nC:Cursor\n// a comment\n\n\\Compass\nSub\\..\\..\\Lights\n");
  corpus["fuzz_light_set/fixture.ild"] = FileBytes(session_fixture::kFixtureLightSet);
  corpus["fuzz_light_set/short.ild"] = FromText(
      "Lights\n{\nLight 1\n{\nColorAndPos 0.5,0.5,0.5,1,1,1\n}\nLight 2\n{\nColor 1,0,0\n}\n}\n");
  // The older form, which names itself after its tag, with tile transitions.
  u8 guid[16] = {0x44, 0x54, 4};
  CVirtualFile file("Terrains\\Older.dat", kModeWrite);
  file.WriteStreamHeader(guid, "Older", kTerrainSetTagV4, false);
  file.WriteU32(kTerrainSetTagV4);
  WriteNarrowString(file, CNarrowString("Older"));
  file.WriteU8(1);
  for (u16 key : {u16(0x0102), u16(0x0304), u16(0x0102), u16(0xFFFF)}) file.WriteU16(key);
  WriteNarrowString(file, CNarrowString("Teren1"));
  file.WriteU32(0x0000FFFF);
  if (file.Close()) corpus["fuzz_terrain_set/older.dat"] = FileBytes("Terrains\\Older.dat");
}

// Tunnel files: one tunnel with a point and its head lights, and gaps the reader fills.
void AddTunnels(Corpus& corpus) {
  corpus["fuzz_tunnels_file/one_tunnel.atd"] = FromText(
      "TUNNELS\r\n{\r\n  tunnel 2\r\n{\r\npoint 0,1,2,3,4,0.5\r\n}\r\n}\r\n");
  corpus["fuzz_tunnels_file/lights_and_points.atd"] = FromText(
      "// two tunnels\nTUNNELS\n{\ntunnel 0\n{\npoint 0,1,2,3,4,1\npoint 5,6,7,8,9,0\n"
      "light1 1,2,3,4,5\nlight2 0.5,0.5,0.5,0.5,0.5\n}\ntunnel 63\n{\npoint 3,1,1,1,1,0.25\n}\n}\n");
}

// Console scripts on the target's entries: every kind, the scheduling forms and nesting.
void AddConsoleScripts(Corpus& corpus) {
  corpus["fuzz_console_script/entries.con"] = FromText(
      "limit 7\n\n  bogus\nsetlevel 2\nping\nword 0x20\nscale 1.5\nflags 3\nsay hello\n"
      "answer\ntwice 21\ntwicedef\nlength some text\ngreet you\nlimit\n");
  corpus["fuzz_console_script/schedule.con"] = FromText(
      "5:ping\n+2:setlevel 4\n++3,2,3:twice 8\n1,1:ping\n0:say too late\n@missing.con\n");
  corpus["fuzz_console_script/nested.con"] = FromText("ping\r\n@Fuzz.con\r\nlimit 9\r\n");
}

// Compiled scripts from the demo data's assembly, as the demo folder packs them.
void AddCompiledScripts(Corpus& corpus) {
  for (const char* name : {"DemoDuel", "Unit"}) {
    const Bytes text = SourceFile(std::string("data/demo/") + name + ".s");
    const ScriptAssembly script =
        AssembleScript(std::string(text.begin(), text.end()), {}, testing_support::SourceTreePath("data/demo"));
    if (!script.Ok()) {
      std::fprintf(stderr, "%s.s: %s\n", name, script.error.c_str());
      continue;
    }
    corpus[std::string("fuzz_ubx_link/") + name + ".ubx"] = script.ToUbxBytes();
  }
}

void AddParameterFiles(Corpus& corpus) {
  using namespace testing_support;
  ParFile sounds;
  ParGroup group{0, 8, {}};
  ParRecord pack = DataRecord("SoundsTank", 3);
  pack.fields[0] = Str("Engine");
  pack.fields[2] = Str("Shot");
  group.records.push_back(pack);
  group.records.push_back(DataRecord("SoundsQuiet", 1));
  sounds.groups.push_back(group);
  for (const char* target : {"fuzz_parameter_file", "fuzz_sound_packs"}) {
    corpus[std::string(target) + "/vlt.par"] = WriteParFile(VltFixture());
    corpus[std::string(target) + "/sounds.par"] = WriteParFile(sounds);
  }
}

// Waves and wave packs: good ones and one of each refusal.
void AddSoundFiles(Corpus& corpus) {
  using namespace testing_support;
  WaveFields tone;
  tone.chunks.push_back({"LIST", {1, 2, 3, 4}});
  tone.samples = ToneSamples(22050, 1000, 64, 8000);
  corpus["fuzz_wave_file/tone.wav"] = WaveFileBytes(tone);
  WaveFields stereo = tone;
  stereo.channels = 2;
  stereo.sampleRate = 44100;
  corpus["fuzz_wave_file/stereo.wav"] = WaveFileBytes(stereo);
  WaveFields longer = tone;
  longer.dataBytes = 0xFFFFFFF0u;
  corpus["fuzz_wave_file/data_past_end.wav"] = WaveFileBytes(longer);
  WaveFields eighteen = tone;
  eighteen.formatBytes = 18;
  corpus["fuzz_wave_file/format_18.wav"] = WaveFileBytes(eighteen);
  WavePackFields pack;
  pack.groupCounts[0] = 1;
  pack.entries.push_back({80, 256, 7680, 3, 0, 5, 1, 0, "shots\\tank1.wav"});
  pack.entries.push_back({100, 0, 0, 1, 0, 0, 0, 0, "hits\\hit.wav"});
  corpus["fuzz_wave_pack/two_groups.wpk"] = WavePackBytes(pack);
  pack.version = 0;
  corpus["fuzz_wave_pack/version_0.wpk"] = WavePackBytes(pack);
  WavePackFields many = pack;
  many.groupCounts[1] = 0xFFFFFFFFu;
  corpus["fuzz_wave_pack/counts_too_high.wpk"] = WavePackBytes(many);
  WavePackFields cut = pack;
  cut.blockBytes = 30;
  corpus["fuzz_wave_pack/entry_past_block.wpk"] = WavePackBytes(cut);
}

void AddLanguageFiles(Corpus& corpus) {
  using testing_support::LanguageFile;
  corpus["fuzz_language_file/two_entries.lan"] =
      LanguageFile({{"two_entries.lan", u"Keys that are the file's own start"}, {"Menu", u"Menu"}});
  testing_support::LanFileParts lying;
  lying.entries = {{"Quit", u"Quit"}};
  lying.count = 3;
  corpus["fuzz_language_file/count_too_high.lan"] = LanguageFile(lying);
}

// The editor palette: the demo's file and a fixture of two races, merged blocks, subgroups,
// markers and switches, ending inside a group.
void AddEditorPalettes(Corpus& corpus) {
  corpus["fuzz_editor_palette/demo.txt"] = SourceFile("data/demo/editorDef.txt");
  const std::string fixture =
      "TabTunnels 0\nLava=1\n// a comment\nRACE translateRaceNorth extra\n{\ngroup Army\n{\nTANK 5\nDEPOT\n"
      "subgroup Pine Forest, more\n{\nTREE\nTREE 2\nsubgroup Inner\n{\nTREE\n}\n}\n}\ngroup Starts\n{\nEDSTART\n}\n"
      "group Marks\n{\nEDMARK\n}\ngroup Bridges\n{\nBRIDGE\n}\n}\nrace translateRaceSouth\n{\ngroup Points\n{\n"
      "EDPRODUCTION\n}\n}\nrace translateRaceNorth\n{\ngroup More\n{\nEDLEVELPOINT\nNOSUCH\n}\ngroup Cut\n{\nTANK\n";
  corpus["fuzz_editor_palette/fixture.txt"] = Bytes(fixture.begin(), fixture.end());
}

// The height-map import: 8-bit images smaller than, as large as and larger than a level, a
// 24-bit one, a run-length one and one cut inside its rows.
void AddHeightMaps(Corpus& corpus) {
  using namespace testing_support;
  auto image = [](i32 width, i32 height, u16 bits, u32 compression) {
    BitmapLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bits = bits;
    layout.compression = compression;
    for (i32 i = 0; i < width * height; ++i) {
      if (bits == 8) layout.indices.push_back(u8(i * 7));
      else layout.pixels.push_back(u32(i * 0x010203));
    }
    if (bits == 8)
      for (u32 i = 0; i < 256; ++i) layout.palette.push_back(i * 0x010101u);
    return BuildBitmapFile(layout);
  };
  corpus["fuzz_height_map/small.bmp"] = image(3, 2, 8, 0);
  corpus["fuzz_height_map/level.bmp"] = image(4, 3, 8, 0);
  corpus["fuzz_height_map/large.bmp"] = image(9, 7, 8, 0);
  corpus["fuzz_height_map/deep.bmp"] = image(4, 3, 24, 0);
  corpus["fuzz_height_map/run_length.bmp"] = image(4, 3, 8, 1);
  const Bytes whole = image(6, 5, 8, 0);
  corpus["fuzz_height_map/cut.bmp"] = Bytes(whole.begin(), whole.end() - 9);
}

// Rich text: two bytes of flags and width, then the text in UTF-16.
Bytes RichTextSeed(u8 flags, u8 widthAndAlign, const std::u16string& text) {
  Bytes out = {flags, widthAndAlign};
  for (char16_t c : text) out.push_back(u8(c)), out.push_back(u8(c >> 8));
  return out;
}

void AddRichText(Corpus& corpus) {
  const u8 markup = 0x04, wrap = 0x01, edit = 0x10;
  const std::pair<const char*, std::u16string> tags[] = {
      {"colours", u"<<><0xFFFFFF00>a<*><r0><g12><b255>b<f1>c<f-><f>d<f12>"},
      {"characters", u"<a65><ac2>e<aw10,'Sounds\\Key.wav'> f g<a0><ax3>"},
      {"images", u"<ico16b0b,'Interface\\Icons.tex'><icoj2l,'Interface\\Icons.tex'>"
                 u"<ico8t4b,0,0,16,16,'Interface\\Icons.tex'><ico16b0b,'..\\x.tex'>"},
      {"blinking", u"<l>a<l10>b<l10,3>c<l10,3,4>d<l0,1>"},
      {"tabs", u"<t1=0l><t2=50%r><t3=80c>name<t+>12<t+>x<t->y<t1>z<t2=101%>"},
      {"paragraph", u"x <pa,f=8,r=4,i=20>one two three four five six<br> seven<el>eight<sh>nine</p>y</p>"},
      {"mnemonics", u"&File &&Edit\tTab\fFeed\nNext line&"},
      {"unterminated", u"a<b c<p"},
  };
  for (const auto& [name, text] : tags) {
    corpus[std::string("fuzz_rich_text/") + name] = RichTextSeed(markup | wrap, 0x34, text);
  }
  corpus["fuzz_rich_text/edit"] = RichTextSeed(edit, 0x14, u"an edit line <br>\nwith two lines");

  testing_support::FontCacheFields fields;
  corpus["fuzz_font_cache/arial_13"] = testing_support::FontCacheBytes(fields);
  Bytes cut = testing_support::FontCacheBytes(fields);
  cut.resize(100);
  corpus["fuzz_font_cache/cut"] = cut;
}

void AddInterface(Corpus& corpus) {
  data_writers::SkinSetParts set;
  set.fonts.push_back({"Arial", 13, 700, 0, 1, 1, 0xFFFFFFFF, 0xFF000000});
  data_writers::SkinParts skin;
  skin.number = 3;
  skin.flags = 0x301;
  skin.parts = {data_writers::FramedPart(0, 0, 0, 0, 4, 24, 24, {0, 0xFFFFFFFF, 0x00000001, 0xFFFFFFFF}),
                data_writers::FramedPart(4, 0, 0, 0, 4, 24, 24, {0, 0, 0x00000001, 0xFFFFFF80, 0x00020000})};
  set.skins.push_back(skin);
  Bytes body = data_writers::WriteSkinSetBody(set);
  body.insert(body.begin(), 1);  // version 2
  corpus["fuzz_skin_set/one_skin"] = body;
  // The demo data's set: skins of every piece kind the interface draws, and its fonts.
  demo_data::DemoInterface demo;
  std::string error;
  const Bytes description = SourceFile("data/demo/interface.txt");
  if (demo_data::BuildDemoInterface(std::string(description.begin(), description.end()), demo, error)) {
    Bytes demoBody = data_writers::WriteSkinSetBody(demo.skinSet);
    demoBody.insert(demoBody.begin(), 1);
    corpus["fuzz_skin_set/demo_set"] = demoBody;
  } else {
    std::fprintf(stderr, "interface.txt: %s\n", error.c_str());
  }

  testing_support::TemplateFields dialog;
  dialog.style = 0x90000840;
  dialog.cx = 200, dialog.cy = 72;
  dialog.title = u"translateCaption";
  dialog.font = true;
  dialog.items = {{0, 0x50020000, 0, 8, 8, 184, 28, 100, 0x82, u"", -1, u"translateText", {}},
                  {0, 0x50010001, 0, 40, 46, 50, 16, 1, 0x80, u"", -1, u"translateOk", {}},
                  {0, 0x50000000, 0, 4, 4, 20, 20, 8, -1, u"AnimButton", -1, u"", {1, 2, 3}}};
  corpus["fuzz_dialog_template/extended"] = testing_support::TemplateBytes(dialog);
  dialog.extended = false;
  corpus["fuzz_dialog_template/classic"] = testing_support::TemplateBytes(dialog);
  // The scrolling controls: a sorted list of extended selection with both bars kept, a
  // vertical scroll bar and a track bar.
  dialog.extended = true;
  dialog.items = {{0, 0x50B01802, 0, 8, 8, 120, 50, 41, 0x83, u"", -1, u"", {}},
                  {0, 0x50000005, 0, 140, 8, 20, 50, 42, 0x84, u"", -1, u"", {}},
                  {0, 0x50010000, 0, 8, 60, 120, 10, 43, -1, u"msctls_trackbar32", -1, u"", {}}};
  corpus["fuzz_dialog_template/scrolling"] = testing_support::TemplateBytes(dialog);

  // The interface tests' menu (tests/ui/templates), and one with every item option and a
  // submenu beside a column item.
  corpus["fuzz_menu_resource/test_menu"] = testing_support::MenuResourceBytes(
      {{0, 0, u"translateTestFile", {{0, 101, u"translateTestOpen", {}}, {0, 0, u"", {}}, {0, 102, u"translateTestQuit", {}}}},
       {0, 103, u"translateTestHelp", {}}});
  corpus["fuzz_menu_resource/options"] = testing_support::MenuResourceBytes(
      {{0, 0, u"Game",
        {{0x20, 1, u"Grid", {}}, {0x1, 2, u"Save", {}}, {0x8, 3, u"Music", {}}, {0x800, 0, u"", {}},
         {0, 0, u"Speed", {{0, 4, u"Slow", {}}, {0x40, 5, u"Fast", {}}}}}},
       {0x2, 6, u"Help", {}}});
}

void AddSettings(Corpus& corpus) {
  corpus["fuzz_settings_file/file_system.reg"] = FromText(
      "REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]\n"
      "\"DataPath\"=\"Z:\\\\tmp\\\\data/>\"\n\"OutputDir\"=\"Z:\\\\tmp\\\\out\"\n"
      "\"Count\"=dword:0000002a\n@=\"default\"\n");
  corpus["fuzz_settings_file/drives.reg"] = FromText(
      "REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\Drives]\n\"D\"=\"/tmp\"\n"
      "; a comment\n[Other\\Key]\n\"Text\"=\"quoted \\\"inner\\\" text\"\n");
}

void AddPlayerProfiles(Corpus& corpus) {
  using testing_support::BuildOptionsRecord;
  using testing_support::BuildProfileBody;
  testing_support::ProfileBodyFields profile;
  profile.name = u"Anna";
  profile.onlineUser = "anna";
  profile.watchedVideos = {"intro"};
  profile.defaultScheme = "Default";
  profile.raceSchemes = {"", "Allied"};
  profile.enabledCampaigns = {"DemoCampaign"};
  profile.disabledCampaigns = {"Hidden"};
  testing_support::OptionsRecordFields options;
  options.generalFlags = 0xF;
  options.generalVolume = 255;
  options.interfaceFlags = 0x11;
  options.keys[70][0] = 26;
  for (i32& volume : options.volumes) volume = 200;
  profile.options = BuildOptionsRecord(options);
  corpus["fuzz_player_profile/anna.dat"] = BuildProfileBody(profile);
  testing_support::ProfileBodyFields damaged = profile;
  damaged.watchedVideos.clear();
  options.gameSpeed = 0;
  options.autosaveTime = 0;
  options.keys[3][0] = 300;
  options.scheme = std::string(127, 's');
  damaged.options = BuildOptionsRecord(options);
  corpus["fuzz_player_profile/corrected_options.dat"] = BuildProfileBody(damaged);
  Bytes huge = BuildProfileBody(profile);
  const size_t watched = testing_support::ProfileFieldOffsets(profile)[4];
  for (size_t i = 0; i < 4; ++i) huge[watched + i] = u8(0x7FFFFFFF >> (8 * i));
  corpus["fuzz_player_profile/count_too_high.dat"] = huge;
}

void AddSettingsCommands(Corpus& corpus) {
  const char* const lines[][2] = {
      {"volume.txt", "GeneralVolume 100"},          {"key_binding.txt", "KeyBinding 155 30 0"},
      {"selections.txt", "SetSelections 1 2 3 4 5 6"}, {"scheme.txt", "InterfaceScheme Desert 0 1 0"},
      {"auto_zoom.txt", "SetAutoZoom 1 0.5 0.25 8"},   {"campaign.txt", "EnableCampaign DemoCampaign"},
      {"details.txt", "detailslevel x"},               {"game_rate.txt", "GameRate 0"},
  };
  for (const auto& line : lines) corpus[std::string("fuzz_settings_command/") + line[0]] = FromText(line[1]);
}

void AddSkirmishConfigs(Corpus& corpus) {
  CSkirmishRecord record;
  std::strcpy(record.map, "Levels\\DemoDuel.mis");
  std::strcpy(record.gameType, "Scripts\\GameTypes\\Single\\DemoBattle.ubx");
  record.options[0] = 1;
  record.participants[0] = 2;
  record.participants[1] = 1;
  record.races[0] = 0;
  record.randomPositions = 8;
  Bytes bytes(kSkirmishRecordBytes);
  EncodeSkirmishRecord(record, bytes.data());
  corpus["fuzz_skirmish_config/duel.bin"] = bytes;
  // Names without their terminator, numbers far out of every list.
  for (size_t i = 0; i < 2 * kSkirmishNameBytes; ++i) bytes[i] = 'a';
  for (size_t i = 2 * kSkirmishNameBytes; i < bytes.size(); ++i) bytes[i] = 0x7F;
  corpus["fuzz_skirmish_config/unterminated.bin"] = bytes;
}

void AddGameTypeLists(Corpus& corpus) {
  corpus["fuzz_game_type_list/list.txt"] =
      FromText("// The game types that come with the game, by file id.\n 0a0b0c0d-0e0f-1a1b-2a2b-3a3b4a4b5a5b \n"
               "0a0b0c0d-0e0f-1a1b-2a2b\n4456524F-4D45-4000-8000-00000A000000 trailing text");
  corpus["fuzz_game_type_list/long_line.txt"] = FromText(std::string(600, '0') + "\n0a0b0c0d-0e0f-1a1b-2a2b-3a3b4a4b5a5b");
}

void AddMeshes(Corpus& corpus) {
  Bytes text{0};
  const std::string tank = fixture::TankMeshText();
  text.insert(text.end(), tank.begin(), tank.end());
  corpus["fuzz_mesh_load/tank_text"] = text;
  CMesh mesh;
  mesh.footprintMask = 0x0F00;
  mesh.variant = 5;
  u8* buffer = nullptr;
  u32 size = 0;
  {
    CMemoryStream out(&buffer, &size, kModeWrite);
    mesh.SaveBinary(out);
  }
  Bytes binary{1};
  binary.insert(binary.end(), buffer, buffer + size);
  delete[] buffer;
  corpus["fuzz_mesh_load/footprint_binary"] = binary;
  // Patch texts for the text parser, each after the byte that chooses its level.
  const struct {
    const char* seed;
    u8 levelByte;
    std::string text;
  } patched[] = {{"patch_row_level3", 4, fixture::PatchRowMeshText(3)},
                 {"patch_row_flat", 0, fixture::PatchRowMeshText(2)},
                 {"skinned_helmet_level2", 3, fixture::SkinnedHelmetMeshText()},
                 {"tank_flat", 0, fixture::TankMeshText()}};
  for (const auto& p : patched) {
    Bytes seed{p.levelByte};
    seed.insert(seed.end(), p.text.begin(), p.text.end());
    corpus[std::string("fuzz_mesh_text/") + p.seed] = seed;
  }
  Bytes patchLoad{0};
  const std::string helmet = fixture::SkinnedHelmetMeshText();
  patchLoad.insert(patchLoad.end(), helmet.begin(), helmet.end());
  corpus["fuzz_mesh_load/skinned_helmet_text"] = patchLoad;
  const std::pair<const char*, std::string> models[] = {{"tank", fixture::TankMeshText()},
                                                         {"gunship", fixture::GunshipMeshText()},
                                                         {"soldier", fixture::SoldierMeshText()}};
  for (const auto& [seed, modelText] : models) {
    CMeshObject model;
    CNarrowString message;
    if (!ParseMeshTextMemory(model, modelText.data(), u32(modelText.size()), "Meshes\\Seed.aod", -1, message))
      continue;
    u8* bytes = nullptr;
    u32 length = 0;
    {
      CMemoryStream out(&bytes, &length, kModeWrite);
      model.SaveBinary(out);
    }
    corpus[std::string("fuzz_mesh_binary/") + seed + ".msh"] = Bytes(bytes, bytes + length);
    delete[] bytes;
  }
}

// Guest code after the target's prologue (EBX: the native table, ESI and EDI: variables).
void AddGuestCode(Corpus& corpus) {
  corpus["fuzz_script_guest/counting_loop"] = {
      0xB9, 0x64, 0, 0, 0,  // mov $100, %ecx
      0xFF, 0x06,           // incl (%esi)
      0xE2, 0xFC,           // loop back to the increment
      0xC3};
  corpus["fuzz_script_guest/native_call"] = {
      0x56,              // push %esi
      0xFF, 0x53, 0x0C,  // call *12(%ebx)
      0x83, 0xC4, 0x04,  // add $4, %esp
      0xC3};
  corpus["fuzz_script_guest/array_create_and_release"] = {
      0x8D, 0x46, 0x10,  // lea 16(%esi), %eax
      0x50,              // push %eax
      0xFF, 0x13,        // call *(%ebx)
      0xFF, 0x53, 0x04,  // call *4(%ebx)
      0x83, 0xC4, 0x04,  // add $4, %esp
      0xC3};
  corpus["fuzz_script_guest/string_fill"] = {
      0xB9, 0x40, 0, 0, 0,  // mov $64, %ecx
      0xB0, 0x41,           // mov $'A', %al
      0xF3, 0xAA,           // rep stosb
      0xC3};
  corpus["fuzz_script_guest/arithmetic"] = {
      0x8B, 0x06,           // mov (%esi), %eax
      0x6B, 0xC0, 0x07,     // imul $7, %eax, %eax
      0x89, 0x47, 0x04,     // mov %eax, 4(%edi)
      0x31, 0xD2,           // xor %edx, %edx
      0xB9, 0x03, 0, 0, 0,  // mov $3, %ecx
      0xF7, 0xF1,           // div %ecx
      0xC3};
  // Longer programs on a UnitCommandArray, whose natives sit in the table at words 8 (Copy),
  // 10 (SetAt), 24 (SetAtGrow), 25 (Create), 40 (GetSize), 41 (GetAt), 54 (SortWithKeys)
  // and 56 (ReleaseArray); the natives remove their own arguments.
  corpus["fuzz_script_guest/object_array_grow_and_read"] = {
      0x8D, 0x46, 0x10,                    // lea 16(%esi), %eax
      0x6A, 0x05, 0x50,                    // push $5; push %eax
      0xFF, 0x53, 0x64,                    // call *100(%ebx): Create
      0x6A, 0x00, 0x6A, 0x09,              // push $0; push $9
      0xFF, 0x76, 0x10,                    // push 16(%esi)
      0xFF, 0x53, 0x60,                    // call *96(%ebx): SetAtGrow
      0xFF, 0x76, 0x10,                    // push 16(%esi)
      0xFF, 0x93, 0xA0, 0, 0, 0,           // call *160(%ebx): GetSize
      0x89, 0x47, 0x04,                    // mov %eax, 4(%edi)
      0x6A, 0x03, 0xFF, 0x76, 0x10,        // push $3; push 16(%esi)
      0xFF, 0x93, 0xA4, 0, 0, 0,           // call *164(%ebx): GetAt
      0x8D, 0x46, 0x10, 0x50,              // lea 16(%esi), %eax; push %eax
      0xFF, 0x93, 0xE0, 0, 0, 0,           // call *224(%ebx): ReleaseArray
      0xC3};
  corpus["fuzz_script_guest/object_array_copy_and_sort"] = {
      0x8D, 0x46, 0x10, 0x6A, 0x03, 0x50,  // lea 16(%esi), %eax; push $3; push %eax
      0xFF, 0x53, 0x64,                    // call *100(%ebx): Create a
      0x8D, 0x46, 0x14, 0x6A, 0x00, 0x50,  // lea 20(%esi), %eax; push $0; push %eax
      0xFF, 0x53, 0x64,                    // call *100(%ebx): Create b
      0x6A, 0x00, 0x6A, 0x01,              // push $0; push $1
      0xFF, 0x76, 0x10,                    // push 16(%esi)
      0xFF, 0x53, 0x28,                    // call *40(%ebx): SetAt
      0xFF, 0x76, 0x10, 0xFF, 0x76, 0x14,  // push 16(%esi); push 20(%esi)
      0xFF, 0x53, 0x20,                    // call *32(%ebx): Copy a into b
      0x6A, 0x00, 0x6A, 0x01,              // push $0; push $1
      0xFF, 0x76, 0x10, 0xFF, 0x76, 0x10,  // push 16(%esi); push 16(%esi)
      0xFF, 0x93, 0xD8, 0, 0, 0,           // call *216(%ebx): SortWithKeys
      0x8D, 0x46, 0x10, 0x50,              // lea 16(%esi), %eax; push %eax
      0xFF, 0x93, 0xE0, 0, 0, 0,           // call *224(%ebx): ReleaseArray a
      0x8D, 0x46, 0x14, 0x50,              // lea 20(%esi), %eax; push %eax
      0xFF, 0x93, 0xE0, 0, 0, 0,           // call *224(%ebx): ReleaseArray b
      0xC3};
  corpus["fuzz_script_guest/outside_memory"] = {0xA1, 0x10, 0, 0, 0, 0xC3};  // mov 0x10, %eax
  corpus["fuzz_script_guest/endless"] = {0xEB, 0xFE};
}

// The fixture mission's files as the file system holds them, each after the byte that
// chooses its kind.
void AddLevelFiles(Corpus& corpus) {
  if (!fuzz_support::FixtureMission().ok) return;
  for (const auto& [seed, file, kind] :
       {std::tuple{"smoke_level", "Levels\\Smoke.lnd", u8(0)},
        std::tuple{"smoke_mission", "Levels\\Smoke.mis", u8(1)}}) {
    Bytes bytes{kind};
    const Bytes body = FileBytes(file);
    if (body.empty()) continue;
    bytes.insert(bytes.end(), body.begin(), body.end());
    corpus[std::string("fuzz_level_files/") + seed] = bytes;
  }
}

// One line of each form, naming the records the target's parameter set holds.
void AddObjectLines(Corpus& corpus) {
  using testing_support::GenericLine;
  using testing_support::KeywordLine;
  const std::string lines[] = {
      GenericLine({4, 5, 0, 0, 0, 100, 0, 0, -1, false, "Tank"}),
      GenericLine({8, 8, 0, 64, 0, 50, 0, 0, -1, false, "Depot"}),
      GenericLine({9, 2, 0, 0, 0, 100, 0, 0, -1, false, "Mine"}),
      GenericLine({4, 9, 0, 0, 15, 100, 0, 0, -1, false, "Rock"}),
      KeywordLine("bridge", "Bridge", {4, 5, 0, 0, 0}),
      KeywordLine("CornerOrEdge", "Rock", {6, 5, 1, 0, 0}),
      KeywordLine("railroad", "Rail", {10, 10, 0, 0, 0, 0, 0}),
      KeywordLine("train", "Loco", {12, 12, 0, 0, 0, 0, -1, -1, 0}),
      KeywordLine("train", "Wagon", {14, 12, 0, 0, 0, 0, -1, -1}),
  };
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  corpus["fuzz_object_lines/every_form"] = FromText(all);
  corpus["fuzz_object_lines/one_tank"] = FromText(lines[0]);
}

// Saved script states through the engine's own serialising natives: arrays of every type
// naming two units (one of them several times, and null), a long int array to sort, single
// references; once with the units' counts covering every holder, once with a count of 1 that
// three elements and two variables claim, and once with nothing saved.
void AddScriptStates(Corpus& corpus) {
  using namespace fuzz_support;
  if (!StateNativesReady()) return;
  sandbox::Machine machine;
  const u32 variables = machine.Memory().Map(sandbox::kPageSize, sandbox::kRead | sandbox::kWrite);
  if (!variables) return;
  auto variable = [&](u32 slot) { return variables + 4 * slot; };
  auto word = [&](u32 slot) {
    u32 value = 0;
    machine.Memory().Read32(variable(slot), value);
    return value;
  };
  auto save = [&] {
    testing_support::OwnedBuffer buffer;
    {
      CArchiveStream writer(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
      CScriptStreamScope scope(writer);
      SerializeScriptState(machine, variables);
      writer.Close();
    }
    return buffer.Bytes();
  };
  testing_support::TUnit* units[2] = {new testing_support::TUnit, new testing_support::TUnit};
  units[0]->value = 17;
  units[1]->value = 4;
  const u32 first = ScriptObjectHandle(machine, units[0]);
  const u32 second = ScriptObjectHandle(machine, units[1]);
  for (u32 slot = 0; slot < kStateArraySlots; ++slot) {
    CallStateNative(machine, StateArrayNative(slot, kCreate), {variable(slot), 0});
    const u32 array = word(slot);
    const bool ints = slot % kScriptArrayTypes == 0;
    std::vector<u32> values;
    if (ints && slot == 0) values = {7, u32(-3), 12, 0, 5};
    if (ints && slot != 0) {
      for (u32 i = 0; i < 300; ++i) values.push_back((i * 7919u) % 1000u - 500u);
    }
    if (!ints && slot < kScriptArrayTypes) values = {first, first, second, 0, first};
    if (!ints && slot >= kScriptArrayTypes) values = {second};
    for (u32 value : values) CallStateNative(machine, StateArrayNative(slot, kAdd), {array, value});
  }
  const u32 referenced[] = {first, second, first, 0};
  for (u32 i = 0; i < 4; ++i) {
    machine.Memory().Write32(variable(kStateArraySlots + i), referenced[i]);
    if (referenced[i]) CallStateNative(machine, kAddReferenceNative, {referenced[i]});
  }
  corpus["fuzz_script_arrays/every_kind"] = save();
  const u32 held = units[0]->GetRefCount();
  units[0]->refCount = 1;
  corpus["fuzz_script_arrays/forged_count"] = save();
  units[0]->refCount = held;
  for (u32 slot = 0; slot < kStateArraySlots; ++slot) {
    CallStateNative(machine, StateArrayNative(slot, kReleaseArray), {variable(slot)});
  }
  for (u32 i = 0; i < 4; ++i) {
    CallStateNative(machine, kReleaseReferenceNative, {referenced[i]});
    machine.Memory().Write32(variable(kStateArraySlots + i), 0);
  }
  corpus["fuzz_script_arrays/nothing_saved"] = save();
  for (testing_support::TUnit* unit : units) {
    machine.Handles().Unregister(static_cast<CSerializable*>(unit));
    unit->Release();
  }
}

bool SameFile(const std::string& path, const Bytes& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const Bytes found((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return found == bytes;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(file);
}

void AddTextures(Corpus& corpus) {
  using namespace testing_support;
  TexFileParts mipmapped;
  mipmapped.flags = 0x03000006;
  mipmapped.images.push_back(RgbaImage(4, 4, 3));
  corpus["fuzz_texture_file/mipmapped"] = WriteTexFile(mipmapped);
  TexFileParts grid;
  grid.flags = 0x90000002;
  grid.countA = 2;
  grid.countB = 2;
  for (int i = 0; i < 4; ++i) grid.images.push_back(RgbaImage(2, 2, 1));
  grid.images[3].flags = 0x08000000;
  grid.images[3].repeatOf = 1;
  TexImageParts jpeg;
  jpeg.flags = 0x03000002;
  jpeg.format = 0x20000888;
  jpeg.width = 8;
  jpeg.height = 8;
  jpeg.data = SolidJpeg(8, 8, 200, 100, 50);
  grid.images[2] = jpeg;
  corpus["fuzz_texture_file/grid_with_jpeg"] = WriteTexFile(grid);
}

void AddCubeMaps(Corpus& corpus) {
  using namespace testing_support;
  DdsCubeLayout argb;
  argb.edge = 4;
  argb.levels = 3;
  for (u32 face = 0; face < 6; ++face) {
    argb.faces[face] = DdsFacePixels(4, 3, [face](u32 level, u32 x, u32 y) { return face << 20 | level << 16 | y << 8 | x; });
  }
  corpus["fuzz_dds_cube/argb_mipmapped"] = WriteDdsCube(argb);
  DdsCubeLayout dxt5;
  dxt5.kind = DdsKind::kDxt5;
  for (auto& face : dxt5.faces) face = {255, 0, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
  corpus["fuzz_dds_cube/dxt5"] = WriteDdsCube(dxt5);
}

// The demo's droplet bitmap whole, cut inside its rows and flipped to top-down rows, and small
// palette and 32-bit files.
void AddBitmaps(Corpus& corpus) {
  using namespace testing_support;
  std::vector<demo_data::DemoFile> files;
  std::string error;
  if (!demo_data::BuildRenderFiles(SourceTreePath("data/demo"), files, error)) return;
  for (const demo_data::DemoFile& file : files) {
    if (file.path != demo_data::kDemoWaterDroplet) continue;
    corpus["fuzz_bitmap_image/droplet"] = file.bytes;
    corpus["fuzz_bitmap_image/droplet_cut"] = std::vector<u8>(file.bytes.begin(), file.bytes.begin() + file.bytes.size() / 2);
    std::vector<u8> flipped = file.bytes;
    const u32 height = u32(-i32(flipped[22] | flipped[23] << 8 | flipped[24] << 16 | flipped[25] << 24));
    for (u32 i = 0; i < 4; ++i) flipped[22 + i] = u8(height >> (8 * i));
    corpus["fuzz_bitmap_image/droplet_flipped"] = flipped;
  }
  BitmapLayout palette;
  palette.width = 3;
  palette.height = 2;
  palette.bits = 8;
  palette.palette = {0x102030, 0x405060, 0x708090};
  palette.indices = {0, 1, 2, 2, 1, 0};
  corpus["fuzz_bitmap_image/palette"] = BuildBitmapFile(palette);
  corpus["fuzz_bitmap_image/argb"] = BuildBitmapFile({2, 2, 32, 0, {}, {}, {0x112233, 0x445566, 0x778899, 0xAABBCC}});
}

// The fixture effects beside the platform tests, as they are.
void AddEffects(Corpus& corpus) {
  for (const char* name : {"lit_quad.sha", "states.sha", "water.sha"}) {
    std::ifstream file(testing_support::SourceTreePath("tests/platform/effects/") + name, std::ios::binary);
    corpus[std::string("fuzz_effect_text/") + name] =
        Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
}

// The demo's effect definitions behind their kind byte: as written, in their binary form, and
// the explosion's binary form cut short.
void AddSpecialEffects(Corpus& corpus) {
  std::vector<demo_data::DemoFile> files;
  std::string error;
  if (!demo_data::BuildDemoEffects(testing_support::SourceTreePath("data/demo"), files, error)) return;
  for (const demo_data::DemoFile& file : files) {
    if (file.path.rfind("Meshes\\", 0) != 0) continue;
    const std::string seed = file.path.substr(7, file.path.size() - 11);
    Bytes text{0};
    text.insert(text.end(), file.bytes.begin(), file.bytes.end());
    corpus["fuzz_special_effect/" + seed + "_text"] = text;
    Bytes copy = file.bytes;
    u8* source = copy.data();
    u32 length = u32(copy.size());
    CMemoryStream in(&source, &length, kModeRead);
    CMeshTextReader reader(in, file.path.c_str());
    reader.Next();
    CSpecialEffect effect;
    if (!effect.ParseDefinition(reader)) continue;
    u8* bytes = nullptr;
    u32 size = 0;
    {
      CMemoryStream out(&bytes, &size, kModeWrite);
      effect.SaveBinary(out);
    }
    Bytes binary{1};
    binary.insert(binary.end(), bytes, bytes + size);
    delete[] bytes;
    corpus["fuzz_special_effect/" + seed + "_binary"] = binary;
    if (seed == "Explosion") corpus["fuzz_special_effect/Explosion_binary_cut"] = Bytes(binary.begin(), binary.begin() + binary.size() / 2);
  }
}

// Shader texts behind their kind byte, and one token stream.
void AddShaders(Corpus& corpus) {
  corpus["fuzz_shader_text/skinned_vertex"] = FromText(
      "vvs.1.1\ndef c95, 1, 0.5, 0.25, 0\nmov a0.x, v3.x\nm4x4 oPos, v0, c[a0.x + 9]\nm3x3 r0.xyz, v1, c4\n"
      "dp3 r1.x, r0, c2\nlit r2, r1\nmad oD0, r2.y, c1, c0\nrcp r3.w, v0.w\nmov oFog, r3.w\nmov oT0, v2\n");
  corpus["fuzz_shader_text/pixel_1_1"] = FromText(
      "pps.1.1\ntex t0\ntexbem t1, t0\nmul_x2_sat r0.rgb, t1_bx2, 1-v0\n+add_d2 r0.a, -t0_bias.a, c7\n"
      "lrp r1, c0, t1, v1\ncnd r0, r0.a, r1, r0\n");
  corpus["fuzz_shader_text/pixel_1_4"] = FromText(
      "aps.1.4\ndef c0, 0.5, 0.5, 0.5, 1\ntexld r0, t0\ntexcrd r1.rgb, t1_dz\nbem r3.rg, r1, r0\nphase\n"
      "texld r1, r3\nmad_d8 r0, r1_x2, v0, -v1\ncmp r0, r0, c0, c1\n");
  const std::vector<u32> words = {0xFFFE0101, 0x201, 0x000F0600, 0x00E40100, 0xFFFF};  // mov oPos, v0
  Bytes tokens = {'t'};
  for (u32 word : words)
    for (int i = 0; i < 4; ++i) tokens.push_back(u8(word >> (8 * i)));
  corpus["fuzz_shader_text/tokens"] = tokens;
}

// A short video with strong motion as our encoder writes it, cut inside its last picture, and
// with a bit flipped in its header, its first slice and its last picture.
void AddVideos(Corpus& corpus) {
  VideoEncoderSettings settings;
  settings.width = 48;
  settings.height = 32;
  settings.intraPeriod = 3;
  const Bytes video = testing_support::EncodeMovingScene(settings, 4).kvq;
  corpus["fuzz_kvq_video/moving.kvq"] = video;
  corpus["fuzz_kvq_video/cut.kvq"] = Bytes(video.begin(), video.begin() + std::ptrdiff_t(video.size() * 7 / 8));
  for (std::size_t at : {std::size_t(11), std::size_t(30), video.size() - 40}) {
    Bytes flipped = video;
    flipped[at] ^= 0x10;
    corpus["fuzz_kvq_video/flipped_" + std::to_string(at) + ".kvq"] = flipped;
  }
}

// Layer II streams as libtwolame writes them in three modes and rates, one cut inside its last
// frame, one whose allocations ask for more bits than the frame holds, and a frame with a
// grouped codeword past its table.
void AddLayer2Streams(Corpus& corpus) {
  using layer2_encoder::Mode;
  std::vector<i16> pairs, single;
  for (u32 n = 0; n < 4 * 1152; ++n) {
    const double t = double(n) / 44100.0;
    const i16 left = i16(8000.0 * std::sin(6.2831853 * 440.0 * t));
    pairs.push_back(left);
    pairs.push_back(i16(6000.0 * std::sin(6.2831853 * 660.0 * t)));
    single.push_back(left);
  }
  const Bytes stereo = layer2_encoder::Encode(pairs, {.rate = 44100, .kbps = 192, .crc = true});
  corpus["fuzz_layer2_stream/stereo_crc.ksq"] = stereo;
  corpus["fuzz_layer2_stream/joint_48k.ksq"] =
      layer2_encoder::Encode(pairs, {.rate = 48000, .kbps = 64, .mode = Mode::kJointStereo});
  corpus["fuzz_layer2_stream/mono_32k.ksq"] =
      layer2_encoder::Encode(single, {.rate = 32000, .kbps = 96, .mode = Mode::kSingleChannel});
  corpus["fuzz_layer2_stream/cut.ksq"] = Bytes(stereo.begin(), stereo.end() - 300);
  Bytes greedy = stereo;
  for (std::size_t at = 626 + 6; at < 626 + 22; ++at) greedy[at] = 0xFF;
  corpus["fuzz_layer2_stream/greedy.ksq"] = greedy;
  corpus["fuzz_layer2_stream/grouped_31.ksq"] = testing_support::Layer2GroupedCodewordFrame(31);
}

}  // namespace

// One of each control message and enumeration datagram of the peer session.
void AddPeerControl(Corpus& corpus) {
  using namespace platform;
  PeerGuid application;
  for (u8 i = 0; i < 16; ++i) application.bytes[i] = u8(0x10 + i);
  WireSession session{kSessionMigrateHost, 8, application, u"Game", {'R', '1'}};
  WirePlayer host{0x1234, {}, 2300, 0, u"Ann"};
  WirePlayer joiner{0x5678, {0x7F000001, 40000}, 40000, 1, u"Bob"};
  JoinRequest request;
  request.application = application;
  request.listenPort = 40000;
  request.name = u"Bob";
  request.password = PeerPassword(u"seed");
  Welcome welcome{joiner.id, host.id, session, {host, joiner}};
  const u8 game[] = {11, 0, 0, 0, 1, 2, 3};
  const std::map<std::string, Bytes> messages = {
      {"join_request", WriteJoinRequest(request)},
      {"welcome", WriteWelcome(welcome)},
      {"player_added", WritePlayerAdded(joiner)},
      {"player_removed", WritePlayerId(ControlKind::PlayerRemoved, joiner.id)},
      {"hello", WriteHello(joiner.id, application)},
      {"hello_ack", WritePlayerId(ControlKind::HelloAck, host.id)},
      {"data", WriteDataFrame(game, sizeof game)},
      {"session_changed", WriteSessionChanged(session)},
      {"enum_query", WriteEnumQuery({application, 7, 1000})},
      {"enum_answer", WriteEnumAnswer({7, 1000, application, 2300, 2, session})},
  };
  for (const auto& [name, bytes] : messages) corpus["fuzz_peer_control/" + name] = bytes;
}

// Voice frames as a client hears them: (talker, u16 size, bytes) records behind a codec byte;
// a talk spurt in order, one out of order with a duplicate and a gap, and frames the reader
// refuses.
void AddVoiceFrames(Corpus& corpus) {
  using namespace platform::voice;
  auto record = [](Bytes& out, u8 talker, const Bytes& frame) {
    out.push_back(talker);
    out.push_back(u8(frame.size()));
    out.push_back(u8(frame.size() >> 8));
    out.insert(out.end(), frame.begin(), frame.end());
  };
  u8 gsm[kGsmFrameBytes];
  for (u32 i = 0; i < kGsmFrameBytes; ++i) gsm[i] = u8(0xD0 + i % 16);
  u8 pcm[kPcmFrameBytes];
  for (u32 i = 0; i < kPcmFrameBytes; ++i) pcm[i] = u8(i * 7);
  Bytes ordered = {0};
  for (u16 n = 0; n < 6; ++n) record(ordered, u8(n & 1), WriteAudioFrame(CodecId::kGsm, n, gsm));
  corpus["fuzz_voice_frames/gsm_spurt"] = ordered;
  Bytes shuffled = {1};
  for (u16 n : {2, 0, 1, 1, 5, 4, 40}) record(shuffled, 3, WriteAudioFrame(CodecId::kPcm, n, pcm));
  record(shuffled, 5, WriteAudioFrame(CodecId::kPcm, 0xFFFF, pcm));
  record(shuffled, 5, WriteAudioFrame(CodecId::kPcm, 0, pcm));
  corpus["fuzz_voice_frames/pcm_reordered"] = shuffled;
  Bytes refused = {0};
  record(refused, 1, WriteCodecQuery());
  record(refused, 1, WriteCodecAnswer(kCodecGsm));
  Bytes shortAudio = WriteAudioFrame(CodecId::kGsm, 1, gsm);
  shortAudio.pop_back();
  record(refused, 1, shortAudio);
  record(refused, 1, WriteAudioFrame(CodecId::kPcm, 2, pcm));
  record(refused, 1, {9, 9});
  corpus["fuzz_voice_frames/refused"] = refused;
}

// Subtitles files (UTF-16): a section of the fuzzer's video beside another, with every kind of
// line, and one cut in the middle of a line.
void AddSubtitles(Corpus& corpus) {
  const std::u16string file =
      u"\xFEFF// cut-scenes\r\ncutscene other\n{\ntext 1 \"x\"\n}\ncutscene intro01\r\n{\r\n  PosY 0.1\r\n"
      u"TEXT 1.5 \"a subtitle long enough to break into several lines at narrow widths\"\n"
      u"text 2 \"inner \"quotes\" stay\"\ntext 3\nposy 1.0\ntext 4 \"averyveryverylongwordwithoutanyspace\"\n}\n";
  auto utf16 = [](const std::u16string& text) {
    Bytes bytes;
    for (char16_t c : text) {
      bytes.push_back(u8(c & 0xFF));
      bytes.push_back(u8(c >> 8));
    }
    return bytes;
  };
  corpus["fuzz_subtitles/sections"] = utf16(file);
  corpus["fuzz_subtitles/cut_mid_line"] = utf16(file.substr(0, file.size() / 2));
}

// "NetConfig.cfg": the lines its reader checks, long lines and a last line without a line feed.
void AddNetConfig(Corpus& corpus) {
  corpus["fuzz_net_config/lines"] = FromText(
      "LocalPort = 80\nLocalPort=4000\nLocalPort = 65535\nlocalport = 5000\nx LocalPort = 6000\n");
  corpus["fuzz_net_config/long_lines"] =
      FromText(std::string(2000, 'x') + "\n" + std::string(1020, ' ') + "LocalPort = 3002\nLocalPort = 3000\n");
  corpus["fuzz_net_config/no_final_line_feed"] = FromText("# local port\n  LocalPort =\t1024");
}

// Runs of received messages, each a u16 length and its bytes: one of each kind's frame, a chat
// with and without its terminator, and a stranger's chat.
void AddNetMessages(Corpus& corpus) {
  auto message = [](Bytes& out, u32 header, u32 size, bool stranger = false) {
    const u32 word = size | (stranger ? 0x8000 : 0);
    out.push_back(u8(word));
    out.push_back(u8(word >> 8));
    for (int i = 0; i < 4; ++i) out.push_back(u8(header >> (8 * i)));
    for (u32 i = 4; i < size; ++i) out.push_back(u8(0x20 + i % 64));
  };
  Bytes kinds;
  const u32 frames[][2] = {{1, 13}, {2, 23}, {3, 4},  {5, 27},  {6, 6},  {7, 14},  {8, 8},
                           {11, 20}, {12, 20}, {13, 12}, {14, 8}, {15, 8}, {17, 8}, {0x00010010, 12},
                           {0x00020010, 8}};
  for (const auto& frame : frames) message(kinds, frame[0], frame[1]);
  corpus["fuzz_net_messages/kinds"] = kinds;
  Bytes chat = {10, 0, 0, 0, 0, 0, 'h', 0, 'i', 0, 0, 0};
  message(chat, 0, 9);
  message(chat, 0, 12, true);
  corpus["fuzz_net_messages/chat"] = chat;
}

// Data-channel runs, framed as for the dispatcher (the length's top bit: to the sending side):
// the framing checks' messages in order, an early block before the open, a window's gaps and
// its acknowledgement, and resend requests and acknowledgements for the sender.
void AddTransferMessages(Corpus& corpus) {
  using testing_support::TransferBlockBytes;
  auto frame = [](Bytes& out, const Bytes& message, bool toSender = false) {
    const u32 word = u32(message.size()) | (toSender ? 0x8000 : 0);
    out.push_back(u8(word));
    out.push_back(u8(word >> 8));
    out.insert(out.end(), message.begin(), message.end());
  };
  auto data = [](u32 s) { return testing_support::DeflatedBytes(Bytes(64, u8(s))); };
  const u16 channel = 0xF0F0;
  Bytes framing;
  frame(framing, testing_support::TransferOpenBytes(channel, 100, data(0)));
  for (u32 s : {1u, 3u, 2u}) frame(framing, TransferBlockBytes(channel, s, data(s)));
  for (u32 s = 4; s < 100; ++s) frame(framing, TransferBlockBytes(channel, s, data(s)));
  frame(framing, TransferBlockBytes(channel, 99, data(99)));
  frame(framing, testing_support::TransferNextWindowBytes(channel, 0, 100, data(100)));
  corpus["fuzz_transfer_messages/framing"] = framing;
  Bytes early;
  frame(early, TransferBlockBytes(channel, 1, data(1)));
  frame(early, testing_support::TransferOpenBytes(channel, 100, data(0)));
  frame(early, TransferBlockBytes(channel, 1, data(1)));
  corpus["fuzz_transfer_messages/early_block"] = early;
  Bytes control;
  frame(control, testing_support::TransferResendBytes(channel, {0}, 97), true);
  frame(control, testing_support::TransferResendBytes(channel, {0, 5, 7}, 3), true);
  frame(control, testing_support::TransferAckBytes(channel, 0, 100), true);
  frame(control, testing_support::TransferAckBytes(channel, 5, 105), true);
  corpus["fuzz_transfer_messages/control"] = control;
}

// Payload streams for the file receiver: a block-size byte, then payloads: a map and an empty
// file, then names that must be refused and a name longer than the header holds.
void AddTransferPayloads(Corpus& corpus) {
  using testing_support::TransferPayloadBytes;
  auto stream = [](u8 blockSize, std::initializer_list<Bytes> payloads) {
    Bytes out = {blockSize};
    for (const Bytes& p : payloads) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  corpus["fuzz_transfer_payload/maps"] =
      stream(63, {TransferPayloadBytes("Editor\\MyMap.mis", Bytes(100, 'm')), TransferPayloadBytes("Levels\\Map01.mis", {}),
                  TransferPayloadBytes("Download\\MyMap.mis", Bytes(3, 'd'))});
  corpus["fuzz_transfer_payload/hostile_names"] =
      stream(7, {TransferPayloadBytes("..\\..\\autoexec.con", Bytes(4, 'x')), TransferPayloadBytes("C:\\x", Bytes(4, 'x')),
                 TransferPayloadBytes("\\x", Bytes(4, 'x')), TransferPayloadBytes("Editor\\Good.mis", Bytes(2, 'g')),
                 TransferPayloadBytes(std::string(300, 'n'), Bytes(4, 'x'))});
  corpus["fuzz_transfer_payload/sizes"] =
      stream(0, {TransferPayloadBytes("Editor\\Huge.mis", Bytes(8, 'h'), 1, 0xFFFFFFFFu),
                 TransferPayloadBytes("Editor\\Typed.mis", Bytes(8, 't'), 2)});
}

// The lock-step's messages for its target: a role byte (1 host), then messages framed as for the
// dispatcher, the length's top bit marking the host as sender. A player's commands, a pause, a
// gap and requests to a host; the host's steps, a gap and requests to a player; a hand-over's
// position and state answer.
void AddCommandMessages(Corpus& corpus) {
  using testing_support::CommandMessageBytes;
  using testing_support::EntryBytes;
  constexpr u32 kHostId = 0x00470011;
  constexpr u32 kPlayerId = 0x00470012;
  auto frame = [](Bytes& out, const std::vector<u8>& message, bool fromHost) {
    const u32 word = u32(message.size()) | (fromHost ? 0x8000 : 0);
    out.push_back(u8(word));
    out.push_back(u8(word >> 8));
    out.insert(out.end(), message.begin(), message.end());
  };
  Bytes host = {1};
  frame(host, CommandMessageBytes(11, 0, 0, {{kPlayerId, {0xFC}}}, 0x6000), false);
  frame(host, CommandMessageBytes(11, 1, 0, {{kPlayerId, {0, 1, 2}}, {kPlayerId, {0xFC}}}, 0x6000), false);
  frame(host, CommandMessageBytes(11, 5, 2, {{kPlayerId, {0xFD}}, {kPlayerId, {0, 9}}, {kPlayerId, {0, 8}}}, 0x6000),
        false);
  frame(host, testing_support::ResendRequestBytes(0, 7), false);
  frame(host, testing_support::LogPositionBytes(3), false);
  corpus["fuzz_command_messages/host"] = host;
  Bytes player = {0};
  frame(player, CommandMessageBytes(12, 0, 0, {{kHostId, {0, 1}}}, 0x6000), true);
  frame(player, CommandMessageBytes(12, 2, 0, {{kHostId, {0xFF}}, {kPlayerId, {0, 5}}, {kHostId, {0, 1}}}, 0x6000),
        true);
  frame(player, CommandMessageBytes(12, 9, 0, {{kHostId, {0xFF}}, {kHostId, {0xFF}}, {kHostId, {0xFD}}}, 0x6000), true);
  frame(player, testing_support::ResendRequestBytes(0, 0xFFFFFFFF), true);
  frame(player, testing_support::LogPositionBytes(0), true);
  corpus["fuzz_command_messages/player"] = player;
  Bytes state = {1};
  frame(state, testing_support::LogPositionBytes(0xFFFFFFFF), false);
  frame(state, testing_support::StateAnswerBytes({{kHostId, {0, 7}}, {kHostId, {0xFF}}}, 0x6000), false);
  corpus["fuzz_command_messages/state"] = state;
}

// The room's messages for its target: a role byte (1 host), then messages framed as for the
// dispatcher, the length's top bit marking the host as sender. Each kind from the host and from
// the joiner, then hostile ones: slot index 9, state 7, an unknown player, a forged ready state,
// a start from the joiner, hellos announcing a million ids or inflating without end.
void AddRoomMessages(Corpus& corpus) {
  using testing_support::ReadyBytes;
  using testing_support::SlotSetBytes;
  constexpr u32 kHostId = 0x00470011;
  constexpr u32 kPlayerId = 0x00470012;
  auto frame = [](Bytes& out, const std::vector<u8>& message, bool fromHost) {
    const u32 word = u32(message.size()) | (fromHost ? 0x8000 : 0);
    out.push_back(u8(word));
    out.push_back(u8(word >> 8));
    out.insert(out.end(), message.begin(), message.end());
  };
  testing_support::GameStartFields start;
  start.seed = 1;
  start.state[0] = 3;
  start.player[0] = kHostId;
  start.state[1] = 3;
  start.player[1] = kPlayerId;
  start.state[2] = 2;
  start.player[2] = 3;
  start.race[2] = 4;
  for (u8 role : {u8(0), u8(1)}) {
    Bytes run = {role};
    frame(run, SlotSetBytes(0, 0, 3, kHostId), true);
    frame(run, SlotSetBytes(3, 2, 3, kPlayerId), true);
    frame(run, ReadyBytes(kPlayerId, 8), true);
    frame(run, SlotSetBytes(5, 1, 3, kPlayerId), false);
    frame(run, ReadyBytes(kPlayerId, 0), false);
    frame(run, SlotSetBytes(2, 0, 2, 4), true);
    testing_support::RoomSnapshotFields snapshot;
    snapshot.state[0] = 3;
    snapshot.player[0] = kHostId;
    snapshot.state[4] = 3;
    snapshot.player[4] = kPlayerId;
    snapshot.readyMask = 0x10;
    frame(run, testing_support::RoomSnapshotBytes(snapshot), true);
    frame(run, testing_support::GameStartBytes(start), true);
    frame(run, testing_support::HelloBytes(testing_support::HelloListBytes({{1, 2, 3}, {4, 5, 6}})), false);
    corpus[role ? "fuzz_room_messages/host" : "fuzz_room_messages/joiner"] = run;
  }
  Bytes hostile = {1};
  frame(hostile, SlotSetBytes(9, 0, 3, kHostId), true);
  frame(hostile, SlotSetBytes(1, 0, 7, 0), true);
  frame(hostile, SlotSetBytes(1, 0, 3, 0x999), true);
  frame(hostile, SlotSetBytes(0, 0, 3, kHostId), false);
  frame(hostile, ReadyBytes(kHostId, 8), false);
  frame(hostile, testing_support::GameStartBytes(start), false);
  // A hello of a million ids, and one whose list inflates far past its one id.
  Bytes million;
  for (u32 word : {1000000u, 0u})
    for (u32 k = 0; k < 4; ++k) million.push_back(u8(word >> (8 * k)));
  frame(hostile, testing_support::HelloBytes(million), false);
  std::vector<u8> bomb = testing_support::HelloListBytes({{7}});
  bomb.resize(bomb.size() + (1u << 20), 0);
  frame(hostile, testing_support::HelloBytes(bomb), false);
  corpus["fuzz_room_messages/hostile"] = hostile;
  // Chat lines as the rooms show them: "CHAT" and UTF-16 text, one whose single pass of the
  // markup rule would join a new image tag, one with conversions, one past the 255 cap.
  Bytes chat = {0};
  auto chatLine = [](const std::u16string& text) {
    std::vector<u8> message = {'C', 'H', 'A', 'T'};
    for (char16_t c : text) {
      message.push_back(u8(c));
      message.push_back(u8(c >> 8));
    }
    message.push_back(0);
    message.push_back(0);
    return message;
  };
  frame(chat, chatLine(u"<<p>x<p/>ico 5>y"), true);
  frame(chat, chatLine(u"50%d %s %n"), false);
  frame(chat, chatLine(std::u16string(300, u'<')), false);
  corpus["fuzz_room_messages/chat"] = chat;
  // The same paths through the rooms on screen: the joiner's hello seats Bob in the host's room,
  // then chat lines as the session sends them (kind 0 and UTF-16 text), a format, markup and
  // one past the field's 255 characters each way; the joining room takes the host's slot sets.
  auto sessionChat = [](const std::u16string& text) {
    std::vector<u8> message = {0, 0, 0, 0};
    for (char16_t c : text) {
      message.push_back(u8(c));
      message.push_back(u8(c >> 8));
    }
    message.push_back(0);
    message.push_back(0);
    return message;
  };
  Bytes hostScreen = {2};
  frame(hostScreen, testing_support::HelloBytes(testing_support::HelloListBytes({{1, 2, 3}})), false);
  frame(hostScreen, sessionChat(u"50%d %s %n"), false);
  frame(hostScreen, sessionChat(u"<ico 3><p>bold<p/>hello"), true);
  frame(hostScreen, sessionChat(std::u16string(400, u'x')), false);
  frame(hostScreen, SlotSetBytes(2, 0, 1, 1), true);
  corpus["fuzz_room_messages/host_screen"] = hostScreen;
  Bytes joinScreen = {3};
  frame(joinScreen, SlotSetBytes(0, 0, 3, kHostId), true);
  frame(joinScreen, SlotSetBytes(1, 0, 3, kPlayerId), true);
  frame(joinScreen, SlotSetBytes(2, 0, 2, 3), true);
  frame(joinScreen, ReadyBytes(kPlayerId, 8), true);
  frame(joinScreen, sessionChat(u"%s%s%s%s<<p>x<p/>ico 5>"), true);
  frame(joinScreen, sessionChat(std::u16string(1023, u'%')), true);
  corpus["fuzz_room_messages/join_screen"] = joinScreen;
}

// Runs of order packets, each a sender byte (slot + 1), a u16 length and the packet: a full
// list, the same list unchanged, an append, a removal and a one-off; the game-wide orders
// (pause, faster, voice, player left, map sign); and hostile ones (a stranger slot, ids beyond
// the bytes, a player info packet).
void AddOrderPackets(Corpus& corpus) {
  auto packet = [](Bytes& out, i32 sender, u16 command, u8 mode, std::vector<u32> ids,
                   std::vector<u8> parameters = {}, u32 parameter = 0, u32 target = 0) {
    Bytes p(40 + (mode == 1 ? 0 : 4 * ids.size()), 0);
    const u32 length = u32(p.size());
    for (int i = 0; i < 4; ++i) p[4 + i] = u8(length >> (8 * i));
    p[8] = u8(sender);
    p[12] = u8(command);
    p[13] = u8(command >> 8);
    std::copy(parameters.begin(), parameters.end(), p.begin() + 14);
    for (int i = 0; i < 4; ++i) {
      p[20 + i] = u8(parameter >> (8 * i));
      p[24 + i] = p[28 + i] = 0xFF;  // no records
      p[32 + i] = u8(target >> (8 * i));
    }
    p[36] = mode;
    p[38] = u8(ids.size());
    p[39] = u8(ids.size() >> 8);
    if (mode != 1)
      for (size_t k = 0; k < ids.size(); ++k) {
        const size_t low = 40 + 2 * k, high = 40 + 2 * (ids.size() + k);
        p[low] = u8(ids[k]);
        p[low + 1] = u8(ids[k] >> 8);
        p[high] = u8(ids[k] >> 16);
        p[high + 1] = u8(ids[k] >> 24);
      }
    out.push_back(u8(sender + 1));
    out.push_back(u8(p.size()));
    out.push_back(u8(p.size() >> 8));
    out.insert(out.end(), p.begin(), p.end());
  };
  Bytes lists;
  packet(lists, 0, 7, 0, {0x10001, 0x10002, 0x10003});
  packet(lists, 0, 7, 1, {});
  packet(lists, 0, 7, 2, {0x10004});
  packet(lists, 0, 7, 3, {0x10002});
  packet(lists, 0, 5, 4, {0x10001});
  corpus["fuzz_order_packets/lists"] = lists;
  Bytes game;
  packet(game, 0, 160, 1, {}, {1});
  packet(game, 0, 160, 1, {}, {0});
  packet(game, 0, 161, 1, {});
  packet(game, 0, 167, 1, {}, {0, 0, 0, 1});
  packet(game, 0, 247, 1, {}, {10, 12, 0});
  packet(game, 0, 168, 1, {}, {9});
  corpus["fuzz_order_packets/game_orders"] = game;
  Bytes hostile;
  packet(hostile, 15, 7, 0, {0x10001});
  packet(hostile, 0, 7, 0, {0x10001, 0x10002});
  hostile[hostile.size() - 48 + 38] = 9;  // more ids than the packet holds
  packet(hostile, 0, 286, 1, {}, {1}, 0);
  Bytes info(20, 0);
  info[0] = 1;
  hostile.push_back(1);
  hostile.push_back(u8(info.size()));
  hostile.push_back(0);
  hostile.insert(hostile.end(), info.begin(), info.end());
  corpus["fuzz_order_packets/hostile"] = hostile;
}

// The interface's record as the field table lays it out: fresh, and holding selections,
// groups, a binding, a view mark, a console line and toolbar texts.
void AddInterfaceRecords(Corpus& corpus) {
  using testing_support::InterfaceRecord;
  using testing_support::UnitReference;
  InterfaceRecord fresh;
  const CTargetCommandTable defaults;
  for (i32 i = 0; i < kTargetKinds; ++i) fresh.cursorKinds[size_t(i)] = defaults.commandCodes[i];
  corpus["fuzz_interface_record/fresh"] = testing_support::InterfaceRecordBytes(fresh);
  InterfaceRecord held = fresh;
  const UnitReference aFirst{1, true, kFlagInitialized, 3, 11};
  const UnitReference bFirst{2, true, kFlagInitialized, 3, 22};
  const UnitReference aAgain{1, false}, bAgain{2, false};
  held.flags = 0x80000011;
  held.playerNumber = 3;
  held.selections[0] = std::vector<UnitReference>{aFirst, bFirst};
  held.selections[2] = std::vector<UnitReference>{bAgain};
  held.rememberedBuilders[3] = aAgain;
  held.groups = {{0xFFFFFFFF, {}, {}}, {0, {bAgain}, {}}};
  held.viewMarks = {{1, 0x1200, 0x3400, 0, {0, 0, 7}}};
  held.consoleLines[1] = {{{0, 0, 0, 0, 0, 9}, u"hi"}};
  held.toolbarTexts[7] = u"Gold";
  held.toolbarTooltips[0] = u"Map";
  held.newUnitGroups = {{1, {{"", 3}, {"", 12}}}};
  held.tabValues[14] = 5;
  held.cursorObject = aAgain;
  corpus["fuzz_interface_record/held"] = testing_support::InterfaceRecordBytes(held);
  // The tab bar's memory as a save may hold it: first items past any page, in every world, a
  // selected tab that names no page, and new-unit groups of two worlds.
  InterfaceRecord tabs = fresh;
  for (size_t i = 0; i < tabs.tabValues.size(); ++i) tabs.tabValues[i] = i % 3 == 0 ? 0xFFFFFFFFu : u32(i * 7);
  tabs.currentTab = 9;
  tabs.newUnitGroups = {{0, {{"", 1}, {"", 9}}}, {3, {{"", 0}}}};
  corpus["fuzz_interface_record/tabs"] = testing_support::InterfaceRecordBytes(tabs);
}

// The mini-map's record with nothing shown, and one of a world's rectangle and its view in it.
void AddMiniMapRecords(Corpus& corpus) {
  testing_support::MiniMapRecord empty;
  empty.viewerBit = 1;
  corpus["fuzz_minimap_record/empty"] = testing_support::MiniMapRecordBytes(empty);
  testing_support::MiniMapRecord shown;
  shown.viewRect[0] = 3, shown.viewRect[1] = 4, shown.viewRect[2] = 20, shown.viewRect[3] = 30;
  shown.shownPlayerMask = 0x0F01;
  shown.viewerBit = 1;
  shown.worldRect[0] = 16, shown.worldRect[1] = 32, shown.worldRect[2] = 80, shown.worldRect[3] = 96;
  corpus["fuzz_minimap_record/shown"] = testing_support::MiniMapRecordBytes(shown);
}

// The placement cursor's form as its field table lays it out: fresh, drawing a wall line, and
// with a robot's work cells, a queued move and a mine area in its entries.
void AddPlacementCursors(Corpus& corpus) {
  using namespace testing_support;
  Bytes fresh;
  PutCursorForm(fresh, CursorForm{});
  corpus["fuzz_placement_cursor/fresh"] = fresh;
  CursorForm line;
  line.mode = 1;
  line.state = 3;
  line.layerMask = 3;
  line.ruleKind = 1;
  line.ruleFlags = 0x11;
  line.validMarker = 20;
  line.invalidMarker = 21;
  line.position = {30, 49, 0};
  line.secondPoint = {30, 55, 0};
  for (u16 y = 49; y <= 55; ++y) line.cells.push_back({30, y, u16(y == 52 ? 0 : 1)});
  Bytes lineBytes;
  PutCursorForm(lineBytes, line);
  corpus["fuzz_placement_cursor/line"] = lineBytes;
  CursorForm entries;
  CursorMarkForm wall;
  wall.kind = 1;
  wall.stage = 1;
  wall.markerA = 20;
  wall.markerB = 21;
  wall.cells = {{50, 50, 1}, {51, 50, 0}};
  CursorMarkForm move;
  move.kind = 7;
  move.stage = 2;
  move.point = {70, 71, 0};
  move.markerA = 10;
  CursorMarkForm area;
  area.kind = 4;
  area.stage = 1;
  area.ruleKind = 1;
  area.ruleFlags = 0x07;
  area.markerA = 27;
  area.markerB = 28;
  area.cornerA = {40, 40, 0};
  area.cornerB = {44, 46, 0};
  area.progressCell = {42, 43, 0};
  area.progressIndex = 2;
  entries.entries = {{2, 0, {}, -1, -1, 0, {wall}}, {0, 0, {}, -1, -1, 0, {}}, {1, 3, {}, 0, 2, 1, {move, area}}};
  Bytes entryBytes;
  PutCursorForm(entryBytes, entries);
  corpus["fuzz_placement_cursor/entries"] = entryBytes;
}

// The blocks our lobby server sends; the frames' first byte sets the size of the chunks the
// socket gives (1 + 64 n bytes).
void AddLobbyBlocks(Corpus& corpus) {
  using testing_support::LobbyFrame;
  const lobby_server::Server server{lobby_server::Options{}};
  const Bytes accepted = server.LoginAnswer("Ann", {});
  corpus["fuzz_lobby_login_answer/accepted"] = accepted;
  corpus["fuzz_lobby_login_answer/refused"] =
      lobby_server::Server::LoginRefusal(2, "translateWrongPassword");
  testing_support::LobbyLoginAnswerFields banner;
  banner.lists[0] = {{0, "Skirmish"}, {3, "Conquest"}};
  banner.lists[2] = {{0, "Overall"}};
  banner.banners[0].sent = true;
  banner.banners[0].bytes = testing_support::BannerFileBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  banner.banners[1].guid = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  corpus["fuzz_lobby_login_answer/banner"] =
      testing_support::LobbyDeflate(testing_support::AcceptedLoginAnswerPlain(banner));

  Bytes exchange = {63};
  for (const Bytes& frame : {LobbyFrame(lobby_server::Server::ClientInfoAnswer(0, "")),
                             LobbyFrame(accepted)}) {
    exchange.insert(exchange.end(), frame.begin(), frame.end());
  }
  const std::string lines("/login ok\0/send \"#Lobby\" \"Ann\" \"hi\"\0/info\0", 42);
  exchange.insert(exchange.end(), lines.begin(), lines.end());
  corpus["fuzz_lobby_frames/exchange"] = exchange;
  Bytes bytewise = exchange;
  bytewise[0] = 0;
  corpus["fuzz_lobby_frames/bytewise"] = bytewise;
  Bytes refused = {1};
  const Bytes refusal = LobbyFrame(lobby_server::Server::ClientInfoAnswer(3, "translateOldClient"));
  refused.insert(refused.end(), refusal.begin(), refusal.end());
  corpus["fuzz_lobby_frames/refused"] = refused;
  Bytes loginRefused = {63};
  for (const Bytes& frame : {LobbyFrame(lobby_server::Server::ClientInfoAnswer(0, "")),
                             LobbyFrame(lobby_server::Server::LoginRefusal(1, "translateUnknownAccount"))}) {
    loginRefused.insert(loginRefused.end(), frame.begin(), frame.end());
  }
  corpus["fuzz_lobby_frames/login_refused"] = loginRefused;
}

// The lines of a lobby server, each ended by its zero byte, behind the byte that chooses the
// client's situation (bit 0 in a game room, bit 1 a join pending).
void AddLobbyLines(Corpus& corpus) {
  using lobby_lines::Number;
  using lobby_lines::ServerLine;
  using lobby_lines::Text;
  const std::string guid = "01234567-89ab-cdef-0123-456789abcdef";
  auto seed = [&](const char* name, u8 situation, const std::vector<std::string>& lines) {
    Bytes bytes = {situation};
    for (const std::string& line : lines) {
      bytes.insert(bytes.end(), line.begin(), line.end());
      bytes.push_back(0);
    }
    corpus[std::string("fuzz_lobby_lines/") + name] = bytes;
  };
  seed("channel", 1,
       {ServerLine("/login", {Number(1), Text("lobby"), Text("Welcome"), lobby_lines::Bare("1.5"),
                              Number(1), Number(2), Number(3), Number(4), Number(5),
                              Text("#Lobby")}),
        "$channel \"#Lobby\"", "/join \"#Lobby\"", "$user \"Ann\" 1",
        lobby_lines::UserEntered("Bob", 3, "#Lobby"), "/&user \"Bob\" \"$Game1\"",
        ServerLine("/send", {Text("Ann"), Text("50% \"off\"")}),
        ServerLine("/msg", {Text("Ann"), Text("Bob"), Text(""), Text("psst")}),
        ServerLine("/msgc", {Text("Bob"), Text("psst")}), "/error notExist Foo",
        "/admin Server going down", "/info \"Maintenance\"", "/syncstats 10 20 3 4 5 6 7",
        "/&channel \"#Fun\"", "/bin 16"});
  seed("games", 2,
       {lobby_lines::GameListed("Game1", 0x0100007F, guid), lobby_lines::GameListed("Game2", 1, "x"),
        "/&play \"Game2\"", ServerLine("/plays", {Text("Game1"), Text("")}),
        ServerLine("/playc", {Text(guid), Text("Game1"), Text("Ann"), Number(1)}),
        ServerLine("/playc", {Text(lobby_lines::kNullGuid), Text("Game9"), Text(""), Number(0)})});
  lobby_lines::WhoisTokens whois;
  whois.name = "Bob";
  whois.status = "#Lobby";
  whois.email = "bob@example.org";
  whois.entries.resize(2);
  whois.entries[1].index = 1;
  seed("records", 0,
       {lobby_lines::Ladder("/ladder", 0, {{"Ann", "37257.5", 8, 3, 1, 120, 0},
                                           {"Bob", "37257.75", 2, 5, 0, -5, 0}}),
        lobby_lines::Ladder("/ladderw", 2, {{"Bob"}}), "/ladderx 0", lobby_lines::Whois(whois)});
}

// Arguments and server lists as the lobby tests' tables have them.
void AddLobbyArguments(Corpus& corpus) {
  const std::pair<const char*, std::string> seeds[] = {
      {"quoted", "\"a%22b\" c \"50%25\" \"%41%62\" \"%2a%2A\""},
      {"literal", "\"a%00b\" \"%zz%4g%g4\" \"50%4\" %22 x \"abc"},
      {"servers", "\"Alpha\"\"host-a\"\"Beta\"\"10.0.0.2\""},
      {"unquoted", "Alpha host-a"},
      {"escaped_name", "\"Q%22uote %25\"\"h\"\"A\"\"a\"\"\"\"b\""},
  };
  for (const auto& [name, text] : seeds) {
    corpus[std::string("fuzz_lobby_arguments/") + name] = Bytes(text.begin(), text.end());
  }
}

// Command-entry lists as the interface saves them: a picture entry with options and texts, a
// text entry with an empty title, and a list whose count runs past its bytes.
void AddCommandEntries(Corpus& corpus) {
  testing_support::CommandEntryFields lights;
  lights.words[0] = 54;
  lights.words[1] = 1;
  lights.words[6] = 1;
  lights.caption = u"On";
  lights.title = u"Lights";
  lights.keyBinding = 7;
  lights.description = u"Lights on";
  lights.extraText = u"Switch the lights";
  lights.icon = 230;
  lights.extraValue = 232;
  testing_support::CommandEntryFields stop;
  stop.words[0] = 5;
  stop.caption = u"Stop";
  corpus["fuzz_command_entries/two"] = testing_support::CommandEntryListBytes(4, {lights, stop});
  corpus["fuzz_command_entries/empty"] = testing_support::CommandEntryListBytes(0xFFFFFFFF, {});
  Bytes past = testing_support::CommandEntryListBytes(0, {stop});
  past[0] = 9;
  corpus["fuzz_command_entries/past_the_end"] = past;
}

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: make_fuzz_seeds [--check] <seed folder>\n");
    return 2;
  }
  const std::string folder = argv[argc - 1];
  if (!check) mkdir(folder.c_str(), 0755);
  // The fixture's files carry the GUIDs made for them and the saves their stamps: both fixed,
  // so that every run writes the same seeds.
  const u8 stem[12] = {'f', 'u', 'z', 'z', 's', 'e', 'e', 'd', 's'};
  demo_data::CCountedGuids guids(stem);
  fixedSaveStamps = 1;
  Corpus corpus;
  AddLevelFiles(corpus);
  AddObjectLines(corpus);
  AddSaves(corpus);
  AddEnvironmentFiles(corpus);
  AddTunnels(corpus);
  AddConsoleScripts(corpus);
  AddCompiledScripts(corpus);
  AddParameterFiles(corpus);
  AddLanguageFiles(corpus);
  AddEditorPalettes(corpus);
  AddHeightMaps(corpus);
  AddSoundFiles(corpus);
  AddInterface(corpus);
  AddRichText(corpus);
  AddCommandEntries(corpus);
  AddSettings(corpus);
  AddPlayerProfiles(corpus);
  AddSettingsCommands(corpus);
  AddSkirmishConfigs(corpus);
  AddGameTypeLists(corpus);
  AddMeshes(corpus);
  AddGuestCode(corpus);
  AddTextures(corpus);
  AddCubeMaps(corpus);
  AddBitmaps(corpus);
  AddEffects(corpus);
  AddSpecialEffects(corpus);
  AddShaders(corpus);
  AddPeerControl(corpus);
  AddVideos(corpus);
  AddLayer2Streams(corpus);
  AddNetConfig(corpus);
  AddSubtitles(corpus);
  AddVoiceFrames(corpus);
  AddNetMessages(corpus);
  AddTransferMessages(corpus);
  AddTransferPayloads(corpus);
  AddCommandMessages(corpus);
  AddRoomMessages(corpus);
  AddLobbyBlocks(corpus);
  AddLobbyLines(corpus);
  AddLobbyArguments(corpus);
  AddNetworkReaderSeeds(corpus);
  AddOrderPackets(corpus);
  AddInterfaceRecords(corpus);
  AddMiniMapRecords(corpus);
  AddPlacementCursors(corpus);
  AddDemoSaves(corpus);
  AddScriptStates(corpus);  // last: it installs the runtime's own natives over the game's
  int differing = 0;
  for (const auto& [name, bytes] : corpus) {
    const std::string path = folder + "/" + name;
    if (check ? !SameFile(path, bytes) : !WriteFile(path, bytes)) {
      std::fprintf(stderr, "%s: %s\n", check ? "differs" : "cannot write", path.c_str());
      ++differing;
    }
  }
  std::printf("%zu seeds %s\n", corpus.size(), check ? "checked" : "written");
  return differing == 0 ? 0 : 1;
}
