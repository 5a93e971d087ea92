// The string table's texts and the paths built from them.
#include "core/resource_strings.h"

#include <cstdarg>
#include <cstring>

#include "core/file_paths.h"
#include "core/strings.h"

namespace {

// One text of the table. The id's low byte picks the text within a group, and the entry with low
// byte 0 is the one MakeResourcePath puts in front.
struct ResourceString {
  u32 id = 0;
  const char* text = nullptr;
};

// 0x1203 and 0x1204 are the mesh code's name formats: a base name, and a base name with a
// variant number.
constexpr ResourceString kResourceStrings[] = {
    {0x1000, "Textures"},
    {0x1001, "Hp.tex"},
    {0x1100, "Terrains"},
    {0x1103, "%s.tex"},
    {0x1104, "%s.dat"},
    {0x1105, "%s.tex"},
    {0x1200, "Meshes"},
    {0x1201, "%s.msh"},
    {0x1202, "%s.aod"},
    {0x1203, "%s"},
    {0x1204, "%s_%d"},
    {0x1300, "Levels"},
    {0x1301, "%s.lnd"},
    {0x1302, "%s.mis"},
    {0x1303, "%s.dat"},
    {0x1304, "Levels\\*.mis"},
    {0x1305, "Levels\\*.lnd"},
    {0x1400, "Parameters"},
    {0x1401, "%s.par"},
    {0x1402, "*.par"},
    {0x1403, "VLT.par"},
    {0x1404, "editorDef.txt"},
    {0x1406, "gamescripts.txt"},
    {0x1500, "Sound"},
    {0x1501, "%s.wpk"},
    {0x1502, "%s.wav"},
    {0x1600, "Interface"},
    {0x1601, "Dialog%04x"},
    {0x1602, "%s.dat"},
    {0x1603, "%s.int"},
    {0x1604, "Legend.tex"},
    {0x1605, "SideCols.tex"},
    {0x1606, "MapSign.tex"},
    {0x1608, "%s.tex"},
    {0x1609, "Bkg%04x.tex"},
    {0x160A, "%s.wav"},
    {0x160C, "Interface"},
    {0x160E, "ButtonLC.wav"},
    {0x160F, "Interface\\*.int"},
    {0x1610, "%s.ild"},
    {0x1611, "BkgLinks.dat"},
    {0x1612, "MainMenuDef.dat"},
    {0x1700, "Video"},
    {0x1701, "%s.kvq"},
    {0x1702, "Video\\*.kvq"},
    {0x1703, "%s.ksq"},
    {0x1704, "Video\\*.ksq"},
    {0x1705, "wdfiles\\spg.wd1"},
    {0x1706, "credits"},
    {0x1800, "Scripts"},
    {0x1801, "Units\\%s.ubx"},
    {0x1802, "Units\\*.ubx"},
    {0x1803, "GameTypes\\%s.ubx"},
    {0x1804, "GameTypes\\Single\\%s.ubx"},
    {0x1805, "AIPlayers\\%s.ubx"},
    {0x1806, "AIPlayers\\*.ubx"},
    {0x1900, "Music"},
    {0x1901, "%s.ksq"},
    {0x1A00, "Language"},
    {0x1A01, "subtitles.txt"},
    {0x1A02, "credits.txt"},
    {0x1B00, "Players"},
    {0x1B01, "Players\\*\\UserInfo.dat"},
    {0x1B02, "*.sav"},
    {0x1B03, "_files_.txt"},
    {0x1B04, "BannerUser.tex"},
    {0x1B05, "Players\\%s\\UserInfo.dat"},
    {0x1B06, "BannerUserStat.tex"},
    {0x1B07, "player_init.con"},
    {0x1D00, "Banners"},
    {0x1D01, "????????.tex"},
    {0x1D02, "BannerDef.tex"},
    {0x1D03, "BannerDefDemo.tex"},
    {0x1E00, "Temp"},
    {0x1E01, "????????.tmp"},
    {0x1F00, "Software\\Carrowmede\\Kestrelbane\\BaseGame"},
    {0x1F03, "FileSystem"},
    {0x1F10, "DataPath"},
    {0x1F11, "OutputDir"},
    {0x1F40, "Game isn't properly installed.\nPlease reinstall program."},
    {0x1F41, "Error"},
    {0x1F42, "The game cannot keep its settings: this folder cannot be written."},
    {7970, "Network"},
    {7986, "Palivex"},
    {7987, "AddressIP"},
    {7991, "Interface"},
    {7993, "TranslateNumKeys"},
};

// Scans from the start and returns the first match, so a duplicate id further down would never be
// found. A missing id gives an empty text instead of null, which lets LoadResourceString measure
// the result without a check.
const char* FindResourceText(u32 id) {
  for (const ResourceString& entry : kResourceStrings) {
    if (entry.id == id) return entry.text;
  }
  return "";
}

}  // namespace

int LoadResourceString(u32 id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const char* text = FindResourceText(id);
  size_t length = std::strlen(text);
  // One byte is kept for the terminator. A size of 5 gives a limit of 4, so "Textures" is cut to
  // "Text" and 4 is returned; a size of 256 or more gives 255. The cut is silent, and a caller can
  // notice it only by the returned length reaching the limit.
  const size_t limit = static_cast<size_t>(size - 1 < kResourceStringMaxLength ? size - 1
                                                                               : kResourceStringMaxLength);
  if (length > limit) length = limit;
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

CNarrowString& MakeResourcePath(CNarrowString& out, u32 id, const char* format, ...) {
  char folder[kResourceStringMaxLength + 1];
  char text[kResourceStringMaxLength + 1];
  // Clearing the low byte finds the group's folder: 0x1303 gives 0x1300, "Levels". The ids written
  // in decimal follow the same rule: 7970 is 0x1F22, so its group text is the product key path at
  // 0x1F00.
  LoadResourceString(id & ~0xFFu, folder, sizeof folder);
  const char* nameFormat = format;
  // Without a format of its own, the call uses the table's text as one, so the arguments must fit
  // that text: 0x1204 holds "%s_%d" and needs a string and then an int, which the compiler cannot
  // check from the id. The text buffer is declared at function level because nameFormat still
  // points into it when the path is formatted.
  if (nameFormat == nullptr || nameFormat[0] == '\0') {
    LoadResourceString(id, text, sizeof text);
    nameFormat = text;
  }
  va_list args;
  // va_start must name the last declared parameter, which is format, even when nameFormat has been
  // switched to the table's text.
  va_start(args, format);
  FormatFilePathV(out, folder, nameFormat, args);
  va_end(args);
  return out;
}
