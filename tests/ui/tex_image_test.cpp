// Pictures in a dialog, over textures made in memory under their file names: how a name finds
// its file, the visible part from the extended style, the fixed layouts of six tiles and the
// refusal of other counts, a texture shared and kept once, clicks that reach what lies under
// the picture, and the factory's "Tex" and "msctls_progress32" items.
#include "ui/tex_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/texture_cache.h"
#include "support/dialog_template_bytes.h"
#include "support/interface_fonts.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/progress_bar.h"
#include "ui/ui_manager.h"
#include "ui_fixture.h"

namespace {

// Creates pictures in a running dialog over textures registered in memory, then checks which
// texture a name reaches, which part of it shows and how many quads the picture's look holds.
// Texture makes an image under a file name and keeps it alive in the fixture; Picture makes a
// control that has to find it by name. Pictures also put their texture in the global KeptTextures
// list, which holds a reference of its own. TearDown therefore shuts the interface down and
// releases that list before the next test.
constexpr u32 kPictureShown = 0x10000000;
constexpr u32 kPicturePixels = 0x80000000;
constexpr UIRect kPictureRect{0, 0, 640, 480};

i32 PictureProc(CDialog*, u32, u32, u32) { return 1; }

class TexImageTest : public testing::Test {
 protected:
  void SetUp() override {
    ui.Skin(0, {0});
    // The button in the sharing test is created without a skin of its own and needs this one for
    // its look.
    ui.Skin(3, {0, 1, 4});
    KeptTextures.clear();
    dialog = ui_fixture::RunScreenDialog(kPictureShown, &PictureProc);
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override {
    CUIManager::Shutdown();
    // The list holds plain pointers that each own a reference, so clearing it without this loop
    // would leave the textures alive.
    for (CTexture* texture : KeptTextures) texture->Release();
    KeptTextures.clear();
  }
  // A live texture of count images of 256 x 256 under that name, held by the test.
  CTexture* Texture(const char* name, i32 count) {
    CTexture* texture = CTexture::Create(256, 256, count, 0, name, 0);
    // The empty holder is added first and then given the texture, which stays alive until the
    // fixture goes, whatever the pictures release.
    held.push_back(CRefPtr<CTexture>());
    held.back().Attach(texture);
    return texture;
  }
  // The dialog takes over a picture whose creation succeeds. After a failure the caller still owns
  // it, so the test of seven tiles makes its picture by hand and releases it.
  CTexImage* Picture(const char* name, u32 style, u32 exStyle, i32* result = nullptr) {
    CTexImage* picture = new CTexImage;
    const i32 created = picture->CreateFromString(name, style | kPictureShown | kPicturePixels, exStyle, kPictureRect, dialog, 4);
    if (result != nullptr) *result = created;
    return picture;
  }
  static i32 QuadCount(const CTexImage* picture) {
    const CDisplayList* look = picture->GetCurrentLook();
    // -1 means there is no look at all, which keeps it apart from a look that holds no quads.
    return look != nullptr ? look->frameItems.GetSize() : -1;
  }

  testing_support::ScopedFixedGlyphs glyphs;
  ui_fixture::ScopedInterface ui;
  CDialog* dialog = nullptr;
  std::vector<CRefPtr<CTexture>> held;
};

TEST_F(TexImageTest, ANameFindsAPictureOfTheInterfaceFolderOrAFileThatStaysInTheData) {
  CTexture* interfacePicture = Texture("Interface\\Pic.tex", 1);
  CTexture* file = Texture("Pictures\\Other.tex", 1);
  CTexture* bare = Texture("Other.tex", 1);
  struct Case {
    const char* name;
    const CTexture* expected;
  };
  // A name without an extension is completed to Interface\Pic.tex, while one that has it is taken
  // as a path, so "Other.tex" finds the bare file. A parent step or a drive letter would lead out
  // of the data and yields no texture, as do an empty and a null name.
  const Case cases[] = {{"Pic", interfacePicture}, {"Pictures\\Other.tex", file}, {"Other.tex", bare},
                        {"..\\Pictures\\Other.tex", nullptr}, {"C:\\Other.tex", nullptr},
                        {"", nullptr},           {nullptr, nullptr}};
  for (const Case& c : cases) {
    i32 result = 0;
    // 0xFFFF shows the whole picture, so the visible part plays no role in this test.
    CTexImage* picture = Picture(c.name, 0, 0xFFFF, &result);
    EXPECT_EQ(result, 1) << (c.name != nullptr ? c.name : "null");
    EXPECT_EQ(picture->GetTexture(), c.expected) << (c.name != nullptr ? c.name : "null");
    EXPECT_TRUE(picture->IsOpen()) << "a control without a picture still counts as created";
  }
}

TEST_F(TexImageTest, TheExtendedStyleGivesTheVisiblePart) {
  Texture("Interface\\Pic.tex", 1);
  struct Case {
    u32 style, exStyle;
    float part[4];
    i32 quads;
  };
  // visiblePart is left, right, top, bottom, but the style packs left, top, right, bottom from the
  // high byte down, each over 255. 0x00FF80FF gives left 0, top 1, right 128 / 255 and bottom 1.
  // With kTexSixteenths a byte counts sixteenths: 0x08000810 gives left 8 / 16, right 8 / 16 and
  // bottom 16 / 16. Where two opposite edges meet there is no area and no quad.
  const Case cases[] = {
      {0, 0xFF00, {0, 1, 0, 0}, 0},
      {0, 0xFFFF, {0, 1, 0, 1}, 1},
      {0, 0, {0, 0, 0, 0}, 0},
      {0, 0x00FF80FF, {0, 128.0f / 255, 1, 1}, 0},
      {kTexSixteenths, 0x08000810, {0.5f, 0.5f, 0, 1}, 0},
      {kTexSixteenths, 0x00000810, {0, 0.5f, 0, 1}, 1},
  };
  for (const Case& c : cases) {
    CTexImage* picture = Picture("Pic", c.style, c.exStyle);
    for (i32 i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(picture->visiblePart[i], c.part[i]) << std::hex << c.exStyle;
    EXPECT_EQ(QuadCount(picture), c.quads) << std::hex << c.exStyle;
  }
}

TEST_F(TexImageTest, SixTilesMakeTheSixHundredFortyByFourHundredEightyPictureAndSevenFail) {
  Texture("Interface\\Bkg.tex", 6);
  Texture("Interface\\Seven.tex", 7);
  // The extended style is 0, which would show nothing in the plain case, so the visible part below
  // comes from the fixed layout.
  CTexImage* background = Picture("Bkg", kTexFixedLayout, 0);
  EXPECT_EQ(background->grid[0], 3);
  EXPECT_EQ(background->grid[1], 2);
  EXPECT_EQ(background->grid[2], 1);
  // Three tiles of 252 texels make 756 across and two make 504 down; the picture shows the first
  // 640 x 480 of them. The last column thus shows 136 texels and the lower row 228, and all six
  // tiles still have a quad.
  const float expected[4] = {0.0f, 640.0f / 756.0f, 0.0f, 480.0f / 504.0f};
  for (i32 i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(background->visiblePart[i], expected[i]);
  ASSERT_EQ(QuadCount(background), 6);
  // The tiles cover the control edge to edge: 252 texels of each at 640 / 640 pixels a texel.
  i32 left = 640, right = 0, top = 480, bottom = 0;
  for (const CDisplayItem* quad : background->GetCurrentLook()->frameItems) {
    // The bounds start inside out, at the far edges, so the first quad replaces them all.
    left = std::min(left, quad->rect.left), right = std::max(right, quad->rect.right);
    top = std::min(top, quad->rect.top), bottom = std::max(bottom, quad->rect.bottom);
  }
  EXPECT_EQ((UIRect{left, top, right, bottom}), kPictureRect);

  const i32 children = dialog->GetChildCount();
  CTexImage* seven = new CTexImage;
  EXPECT_EQ(seven->CreateFromString("Seven", kTexFixedLayout | kPictureShown | kPicturePixels, 0, kPictureRect, dialog, 5), 0);
  EXPECT_EQ(seven->GetTexture(), nullptr);
  // The count is unchanged, so the dialog never adopted the failed picture and the release below
  // is the test's to make.
  EXPECT_EQ(dialog->GetChildCount(), children);
  seven->Release();
}

TEST_F(TexImageTest, TwoPicturesShareTheTextureKeptOnceAndClicksReachWhatLiesUnder) {
  CButton* button = new CButton;
  const CWideString caption(u"Under");
  // The button is made before the pictures, which cover the whole screen on top of it. A hit test
  // that stopped at a picture would never reach it.
  button->Create(&caption, kPictureShown | kButtonStylePixels, 0, {100, 100, 200, 140}, dialog, 7, nullptr);
  CTexture* texture = Texture("Interface\\Pic.tex", 1);
  // Counted before the first picture, so the reference held by the test is already in it.
  const u32 references = texture->GetRefCount();
  CTexImage* first = Picture("Pic", 0, 0xFFFF);
  // The full path and the short name lead to the same texture object, not to a second copy.
  CTexImage* second = Picture("Interface\\Pic.tex", 0, 0xFFFF);
  EXPECT_EQ(first->GetTexture(), texture);
  EXPECT_EQ(second->GetTexture(), texture);
  EXPECT_EQ(std::count(KeptTextures.begin(), KeptTextures.end(), texture), 1);
  // Two pictures, two quads and one entry in the list: 2 + 2 + 1 = 5. A list that took the texture
  // once per picture would give 6.
  EXPECT_EQ(texture->GetRefCount(), references + 5) << "each picture, its quad and the kept list";
  EXPECT_EQ(CUIManager::ElementFromPoint(150, 120), button);
  CUIManager::OnLButtonDown(150, 120, 0);
  EXPECT_TRUE(button->controlState & kButtonPressed);
}

TEST_F(TexImageTest, TheFactoryMakesPicturesAndProgressBarsAndDropsAPictureItCannotLayOut) {
  Texture("Interface\\Pic.tex", 1);
  Texture("Interface\\Seven.tex", 7);
  testing_support::TemplateFields fields;
  fields.style = kPictureShown;
  fields.cx = 300, fields.cy = 200;
  // The title carries the picture's name and the extended style its visible part, the same two
  // values that Picture passes by hand.
  auto item = [](const char16_t* className, const char16_t* title, u32 style, u32 exStyle, u32 id) {
    testing_support::TemplateItemFields f;
    f.className = className, f.title = title;
    f.style = kPictureShown | style, f.exStyle = exStyle, f.id = id;
    f.cx = 100, f.cy = 20;
    return f;
  };
  fields.items = {item(u"Tex", u"Pic", 0, 0xFFFF, 10), item(u"Tex", u"Seven", kTexFixedLayout, 0, 11),
                  item(u"msctls_progress32", u"", 0, 0, 12)};
  ui.Skin(kDefaultProgressSkin, {0});
  const std::vector<u8> bytes = testing_support::TemplateBytes(fields);
  CDialog* loaded = new CDialog;
  // The load succeeds although item 11 cannot be laid out: that item is left out and the one after
  // it is still made.
  ASSERT_NE(loaded->LoadFromTemplate(bytes.data(), u32(bytes.size()), nullptr), 0u);
  const auto* picture = dynamic_cast<CTexImage*>(loaded->GetItem(10));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetTexture()->GetName(), CNarrowString("Interface\\Pic.tex"));
  EXPECT_EQ(loaded->GetItem(11), nullptr);
  EXPECT_NE(dynamic_cast<CProgressBar*>(loaded->GetItem(12)), nullptr);
  // The dialog was made here and handed to nobody, so the test has to release it.
  loaded->Release();
}

}  // namespace
