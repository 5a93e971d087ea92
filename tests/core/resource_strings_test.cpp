// The string table and the paths built from it.
#include "core/resource_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/strings.h"

namespace {

// The buffer has one byte more than the longest table text, so nothing is cut here. Ids without a
// text are expected to come back as "", which needs LoadResourceString to terminate the buffer for
// them too; otherwise the return would read uninitialised bytes.
std::string Text(u32 id) {
  char buffer[kResourceStringMaxLength + 1];
  LoadResourceString(id, buffer, sizeof buffer);
  return buffer;
}

std::string Str(const CNarrowString& s) { return std::string(s.Text()); }

TEST(ResourceStrings, TableTexts) {
  const struct {
    u32 id;
    const char* text;
  } cases[] = {
      {0x1000, "Textures"},
      {0x1302, "%s.mis"},
      {0x1304, "Levels\\*.mis"},
      {0x1601, "Dialog%04x"},
      {0x1804, "GameTypes\\Single\\%s.ubx"},
      {0x1B01, "Players\\*\\UserInfo.dat"},
      {0x1E01, "????????.tmp"},
      {0x1F00, "Software\\Carrowmede\\Kestrelbane\\BaseGame"},
      {0x1F40, "Game isn't properly installed.\nPlease reinstall program."},
      {0x1F41, "Error"},
      {7991, "Interface"},
      {7993, "TranslateNumKeys"},
      {0x1C00, ""},
      {0x1405, ""},
      {0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.id), c.text) << std::hex << c.id;
}

TEST(ResourceStrings, LoadTruncatesToTheBuffer) {
  char buffer[6];
  std::memset(buffer, 'x', sizeof buffer);
  // "Textures" has 8 characters, and 6 bytes leave room for 5 plus the terminator. The result
  // counts the characters stored, not the full length.
  EXPECT_EQ(LoadResourceString(0x1000, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "Textu");

  // One byte holds just the terminator. With size 0 not even that may be written, so the 'x' set
  // below has to survive.
  EXPECT_EQ(LoadResourceString(0x1000, buffer, 1), 0);
  EXPECT_STREQ(buffer, "");
  buffer[0] = 'x';
  EXPECT_EQ(LoadResourceString(0x1000, buffer, 0), 0);
  EXPECT_EQ(buffer[0], 'x');
}

TEST(ResourceStrings, MakeResourcePath) {
  CNarrowString out;
  // A null or empty pattern takes the table's own text for the id, here "%s.mis". A non-empty one,
  // as with 0x1301, replaces it and is formatted with the same trailing arguments.
  EXPECT_EQ(Str(MakeResourcePath(out, 0x1302, nullptr, "m1")), "Levels\\m1.mis");
  EXPECT_EQ(Str(MakeResourcePath(out, 0x1302, "", "*")), "Levels\\*.mis");
  EXPECT_EQ(Str(MakeResourcePath(out, 0x1301, "%s_%d.lnd", "x", 3)), "Levels\\x_3.lnd");
  EXPECT_EQ(Str(MakeResourcePath(out, 0x1609, nullptr, 0x2A)), "Interface\\Bkg002a.tex");
  EXPECT_EQ(Str(MakeResourcePath(out, 0x1801, nullptr, "Tank")), "Scripts\\Units\\Tank.ubx");
  EXPECT_EQ(Str(MakeResourcePath(out, 0x1204, nullptr, "Tank", 2)), "Meshes\\Tank_2");
}

TEST(ResourceStrings, MissingIdsGiveEmptyParts) {
  CNarrowString out;
  // A missing entry leaves the folder alone; a missing folder leaves the name alone.
  EXPECT_EQ(Str(MakeResourcePath(out, 0x1307, nullptr)), "Levels");
  EXPECT_EQ(Str(MakeResourcePath(out, 0x1C01, "%s.dat", "a")), "a.dat");
}

}  // namespace
