// Writes the demo data folder (parameter database, meshes, textures, level, missions, scripts,
// the renderer's files and the language table) from the descriptions in data/demo/. Run with
// --help for the options and the list of what is written.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "demo_data/demo_folder.h"

namespace {

// Goes to stdout for --help and to stderr, after the problem, from Usage. It is printed as plain
// text and never as a format string, so a percent sign in it would need no doubling.
constexpr const char* kUsage =
    "usage: make_demo_data [options] DATA_FOLDER\n"
    "Writes the demo data set into DATA_FOLDER (made when missing).\n"
    "  --source DIR       the descriptions to read (default: those installed with the tool,\n"
    "                     or in its build tree the repository's data/demo)\n"
    "  --settings DIR     also write DIR/machine.reg naming DATA_FOLDER as DataPath, so that\n"
    "                     ORVANTA_CONFIG_DIR=DIR orvanta plays the demo data\n"
    "  --output-dir DIR   the OutputDir that machine.reg names (saves, trace log; default\n"
    "                     DATA_FOLDER)\n"
    "  --copy-of DIR      copies DIR, a data folder this tool wrote from the same descriptions,\n"
    "                     instead of writing the set anew (the settings are written as usual)\n"
    "  --help             prints this and writes nothing\n"
    "What is written, from the descriptions in the source folder:\n"
    "  Parameters\\VLT.par               the records (records.txt)\n"
    "  Meshes\\*.aod, Textures\\*.tex     the meshes and their textures (meshes.txt, textures.txt)\n"
    "  Levels\\DemoLand.lnd, *.mis       the level and its missions DemoDuel and DemoSkirmish\n"
    "  Terrains\\Teren1.dat              the terrain set's tile table (terrain.txt)\n"
    "  Scripts\\GameTypes\\Single         the duel's game type, its mission script (DemoDuel.s)\n"
    "  Scripts\\Units                    the unit scripts (PlayerUnit.s, the carrier's Carrier.s, the\n"
    "                                   construction unit's BuildRobot.s)\n"
    "  Scripts\\AIPlayers\\Rivals.ubx     the computer players' script (Rivals.s)\n"
    "  Scripts\\GameTypes\\Skirmish.ubx   the skirmish game type (Skirmish.s), which\n"
    "                                   Parameters\\gamescripts.txt lists\n"
    "  Scripts\\GameTypes\\Single\\DemoBattle.ubx  the setup screen's game type (DemoBattle.s)\n"
    "  Scripts\\AIPlayers\\DemoAI.ubx     the setup screen's computer player (DemoAI.s)\n"
    "  shaders\\*.sha                    every effect file the renderer loads (shaders/)\n"
    "  Terrains\\Teren1.col, Teren1.tex  the environment's day (terrain/), the ground tiles\n"
    "                                   (terrain.txt)\n"
    "  WaterResources\\CubeTexture.dds   the water's reflection (terrain/surfaces.txt)\n"
    "  Interface\\Camera.dat             the camera settings (interface/)\n"
    "  Interface\\CursorsMM.tex          the cursor (interface/cursor.txt)\n"
    "  Language\\*.lan                   the language tables (language/*.txt)\n"
    "  Language\\subtitles.txt           the cut-scenes' subtitles, UTF-16 (subtitles.txt)\n"
    "  Wave22KH\\, Wave44KH\\, sounds\\*.wpk the waves and wave packs (sounds.txt)\n"
    "  Video\\intro0.kvq                  the start-up intro, drawn and encoded (intro.txt)\n"
    "  Video\\Demo.kvq, Demo.ksq          the video dialogs play, with its sound (video.txt, music.txt)\n"
    "  Video\\cutscene01.kvq              the cut-scene, drawn and encoded (cutscene_video.txt)\n"
    "  Video\\credits.kvq                 the end credits' looping video (credits_video.txt)\n"
    "  LobbyBanners\\*.tex                the lobby server's banners (banners.txt)\n";

// An installed tool finds the descriptions installed beside it; one run from its build tree has
// none there and reads the repository's.
std::string DefaultSource() {
  char self[4096];
  // readlink adds no terminating zero, so the string below is built from the returned length. A
  // result of 0 or -1 leads to the fallback at the end.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    // Joined to the executable's own folder and not to the current one, so the result does not
    // depend on where the tool is started.
    const std::filesystem::path installed =
        std::filesystem::path(std::string(self, size_t(length))).parent_path() / ORVANTA_DEMO_INSTALLED;
    // With an error code the test returns false for a missing or unreadable path instead of
    // throwing. The code itself is not looked at, since either case means the fallback.
    std::error_code error;
    if (std::filesystem::is_regular_file(installed / "records.txt", error)) return installed.lexically_normal();
  }
  return ORVANTA_DEMO_SOURCE;
}

// Returns the exit status, so that main can report a problem and leave in one statement. Wrong
// arguments give 2, a failed write gives 1.
int Usage(const char* problem) {
  std::fprintf(stderr, "make_demo_data: %s\n%s", problem, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  demo_data::DemoFolderOptions options;
  // Set before the arguments are read, so that --source replaces it.
  options.source = DefaultSource();
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Points at the field that the next argument fills, or is null when this argument is no option
    // with a value. A repeated option overwrites the earlier folder.
    std::string* value = argument == "--source"       ? &options.source
                         : argument == "--settings"   ? &options.settings
                         : argument == "--output-dir" ? &options.outputDir
                         : argument == "--copy-of"    ? &options.copyOf
                                                      : nullptr;
    // Writing starts only after the loop, so nothing has been written yet, whatever came before
    // --help. A mistake earlier on the line is reported first, though, with status 2.
    if (argument == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (value) {
      // The joined string is a temporary that lives until the whole return expression is done, so
      // the pointer stays valid while Usage prints it. The next argument is taken as it stands:
      // "--source --help" reads from a folder named "--help".
      if (i + 1 >= argc) return Usage((argument + " wants a folder").c_str());
      *value = argv[++i];
    } else if (argument.size() > 1 && argument[0] == '-') {
      // A single "-" does not come here, because its size is 1; it is taken as a folder name.
      return Usage(("no option " + argument).c_str());
    } else if (options.data.empty()) {
      options.data = argument;
    } else {
      return Usage("one data folder only");
    }
  }
  // Also catches an empty argument, which the loop stores as the folder and which leaves data
  // empty.
  if (options.data.empty()) return Usage("no data folder given");
  std::string error;
  // The reason for a failure comes back in error, which is printed only in that case.
  if (!demo_data::WriteDemoFolder(options, error)) {
    std::fprintf(stderr, "make_demo_data: %s\n", error.c_str());
    return 1;
  }
  std::printf("demo data written to %s\n", options.data.c_str());
  return 0;
}
