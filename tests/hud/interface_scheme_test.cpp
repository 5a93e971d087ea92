// The interface scheme: its four names read past comments and empty lines, cut at 259
// characters; its font set started once per name, a missing file remembered as such; and the
// front end's stand-in dialog run in those skins.
#include "hud/interface_scheme.h"

#include <gtest/gtest.h>

#include <string>

#include "data_writers/skin_set_writer.h"
#include "hud/compass.h"
#include "hud/front_end_stand_in.h"
#include "render/screen_drawing.h"
#include "render_world/light_sets.h"
#include "render_world/software_cursor.h"
#include "support/interface_fonts.h"
#include "support/texture_files.h"
#include "ui/resource_table.h"
#include "ui/skin_set.h"
#include "ui/ui_element.h"
#include "ui/ui_manager.h"

namespace {

fixture::Bytes Text(const std::string& text) { return {text.begin(), text.end()}; }

class InterfaceSchemeTest : public testing::Test {
 protected:
  void SetUp() override {
    ForgetInterfaceScheme();
    SetUIScreenSize(640, 480);
    files.Put("Interface\\Frame.tex");
  }
  void TearDown() override {
    CloseFrontEndStandIn();
    ForgetInterfaceScheme();
    CUIManager::Shutdown();
    SetUIScreenSize(0, 0);
  }
  void PutSkinSet(const std::string& name) {
    data_writers::SkinSetParts set;
    set.textures = {"Frame"};
    set.skins = data_writers::FramedSkins({0, 2, 3});
    files.Put("Interface\\" + name + ".dat", data_writers::WriteSkinSetBody(set), data_writers::SkinSetTag(set.version));
  }

  testing_support::ScopedFixedGlyphs glyphs;
  fixture::TextureFiles files;
};

TEST_F(InterfaceSchemeTest, FourNamesPastCommentsAndEmptyLinesCutAt259) {
  const std::string longName(300, 'x');
  files.Put("Interface\\Full.int", Text("// the demo's\n\nSkins// its font set\n" + longName + "\n\nCompass\nLights\nMore\n"));
  const CInterfaceScheme full = ReadInterfaceScheme("Full");
  EXPECT_STREQ(full.fontSet.Text(), "Skins");
  EXPECT_EQ(std::string(full.cursor.Text()), std::string(259, 'x'));
  EXPECT_STREQ(full.compass.Text(), "Compass");
  EXPECT_STREQ(full.lights.Text(), "Lights");
  files.Put("Interface\\Short.int", Text("Skins \nCursor"));
  const CInterfaceScheme shortOne = ReadInterfaceScheme("Short");
  EXPECT_STREQ(shortOne.fontSet.Text(), "Skins ") << "no trimming";
  EXPECT_STREQ(shortOne.cursor.Text(), "Cursor");
  EXPECT_EQ(shortOne.compass.Length(), 0);
  EXPECT_EQ(ReadInterfaceScheme("Missing").fontSet.Length(), 0);
}

// The names come from a data file: one that would leave the interface folder is no name, and
// the lines after it are still read.
TEST_F(InterfaceSchemeTest, NamesThatLeaveTheFolderAreEmpty) {
  files.Put("Interface\\Outside.int", Text("..\\Fonts\nC:Cursor\n\\Compass\nSub\\Lights\n"));
  const CInterfaceScheme scheme = ReadInterfaceScheme("Outside");
  EXPECT_EQ(scheme.fontSet.Length(), 0);
  EXPECT_EQ(scheme.cursor.Length(), 0);
  EXPECT_EQ(scheme.compass.Length(), 0);
  EXPECT_STREQ(scheme.lights.Text(), "Sub\\Lights");
  files.Put("Interface\\Parent.int", Text("Sub\\..\\..\\x\n/abs\nFine\n"));
  const CInterfaceScheme parent = ReadInterfaceScheme("Parent");
  EXPECT_EQ(parent.fontSet.Length(), 0);
  EXPECT_EQ(parent.cursor.Length(), 0);
  EXPECT_STREQ(parent.compass.Text(), "Fine");
}

TEST_F(InterfaceSchemeTest, TheFontSetStartsOncePerNameAndAMissingSchemeIsNotTriedAgain) {
  EXPECT_EQ(UseInterfaceScheme("Late"), 0);
  PutSkinSet("Skins");
  files.Put("Interface\\Late.int", Text("Skins\n"));
  EXPECT_EQ(UseInterfaceScheme("Late"), 0) << "the name was asked already";
  files.Put("Interface\\Demo.int", Text("Skins\n"));
  EXPECT_EQ(UseInterfaceScheme("Demo"), 1);
  EXPECT_NE(GetSkin(3), nullptr);
  CUIManager::PushWindow(new CUIElement);
  EXPECT_EQ(UseInterfaceScheme("Demo"), 1);
  EXPECT_EQ(CUIManager::GetWindowCount(), 1) << "read once: the stack was not emptied again";
}

// A scheme's build takes its cursor, its compass and its light set beside the font set; a later
// scheme whose cursor and light set cannot be read leaves those in use.
TEST_F(InterfaceSchemeTest, TheSchemeBringsItsCursorCompassAndLightSet) {
  PutSkinSet("Skins");
  files.Put("Interface\\Pointer.tex");
  files.Put("Interface\\Dial.tex");
  std::string block = "{\n";
  for (i32 i = 0; i < 8; ++i) block += "ColorAndPos 0.5,0.25,1,0.1,0.2,0.3\n";
  files.Put("Interface\\Lamps.ild", Text("Lights\n{\nLight1\n" + block + "}\n}\n"));
  files.Put("Interface\\Full.int", Text("Skins\nPointer\nDial\nLamps\n"));
  files.Put("Interface\\Partial.int", Text("Skins\nNoPointer\nDial\nNoLamps\n"));
  CursorTexture.Release();
  ReleaseCompassTexture();
  LoadEnvironmentLights(nullptr);
  ASSERT_EQ(UseInterfaceScheme("Full"), 1);
  ASSERT_TRUE(CursorTexture);
  const CTexture* cursor = CursorTexture.Get();
  EXPECT_TRUE(HasCompassTexture());
  EXPECT_STREQ(CurrentLightSetPath().Text(), "Interface\\Lamps.ild");
  EXPECT_FLOAT_EQ(screenLights[0].colour[0], 0.5f);
  ASSERT_EQ(UseInterfaceScheme("Partial"), 1);
  EXPECT_EQ(CursorTexture.Get(), cursor);
  EXPECT_STREQ(CurrentLightSetPath().Text(), "Interface\\NoLamps.ild");
  EXPECT_FLOAT_EQ(screenLights[0].colour[0], 0.5f) << "the lights in use stay";
  CursorTexture.Release();
  ReleaseCompassTexture();
  LoadEnvironmentLights(nullptr);
}

// The stand-in runs the program's first template once, and its buttons end it.
TEST_F(InterfaceSchemeTest, TheStandInRunsOnceInTheSchemesSkinsAndAButtonEndsIt) {
  RegisterProgramResources();
  EXPECT_EQ(ShowFrontEndStandIn(), 0) << "no skins yet";
  PutSkinSet("Skins");
  files.Put("Interface\\Demo.int", Text("Skins\n"));
  ASSERT_EQ(UseInterfaceScheme("Demo"), 1);
  ASSERT_EQ(ShowFrontEndStandIn(), 1);
  ASSERT_EQ(ShowFrontEndStandIn(), 1);
  ASSERT_EQ(CUIManager::GetWindowCount(), 1);
  EXPECT_TRUE(IsFrontEndStandInOpen());
  CloseFrontEndStandIn();
  EXPECT_FALSE(IsFrontEndStandInOpen());
  EXPECT_EQ(CUIManager::GetWindowCount(), 0);
}

}  // namespace
