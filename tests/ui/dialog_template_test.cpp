// Dialog templates: the compiler's bytes against the field tables, its errors, the reader's
// checks and class codes, dialog units into pixels, and controls placed in their dialog.
#include "ui/dialog_template.h"

#include <gtest/gtest.h>

#include "resource_compiler/rc_compiler.h"
#include "support/dialog_template_bytes.h"
#include "support/source_tree.h"
#include "ui/anim_button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/resource_table.h"
#include "ui/skin_set.h"
#include "ui_fixture.h"

// Resource text goes through the compiler, and the bytes that come out are compared with bytes
// built from hand-filled fields. Bytes of the same kind then go to the reader whole, cut short and
// with one field changed. The later tests turn dialog units into pixels under a fixture that sets
// the screen size, a scale of 1.25 and a skin with a 6-pixel frame, globals it resets afterwards.
// The last test must call RegisterTestResources before it looks templates up or loads one by name.
void RegisterTestResources();

namespace {

using resource_compiler::CompileResourceText;
using testing_support::TemplateBytes;
using testing_support::TemplateFields;
using testing_support::TemplateItemFields;

constexpr u32 kChildVisible = 0x50000000;

// Searches by exact name and returns a pointer into the result, so the result must outlive it.
// Null means no match; the tests assert on that before they read a field.
const resource_compiler::CompiledResource* Compiled(const resource_compiler::CompileResult& result,
                                                   const std::string& name) {
  for (const auto& resource : result.resources) {
    if (resource.name == name) return &resource;
  }
  return nullptr;
}

TEST(ResourceCompiler, TemplatesCompileToTheirFieldTables) {
  const resource_compiler::CompileResult result =
      resource_compiler::CompileResourceFile(testing_support::SourceTreePath("tests/ui/templates/test_dialogs.rc"));
  ASSERT_TRUE(result.ok) << result.error;

  TemplateFields message;
  message.style = 0x90000800;
  message.cx = 200, message.cy = 72;
  // An item gives its class by atom, or by text with the atom at -1, and its title by ordinal, or
  // by text with the ordinal at -1. In the Win32 format 0x82 is the static class and 0x80 the
  // button class.
  message.items = {
      {0, kChildVisible | 0x20000, 0, 8, 8, 184, 28, 100, 0x82, u"", -1, u"translateTestText", {}},
      {0, kChildVisible | 0x10001, 0, 40, 46, 50, 16, 1, 0x80, u"", -1, u"translateTestOk", {}},
      {0, kChildVisible | 0x10000, 0, 110, 46, 50, 16, 2, 0x80, u"", -1, u"translateTestCancel", {}},
  };
  const auto* compiledMessage = Compiled(result, "IDD_TEST_MESSAGE");
  ASSERT_NE(compiledMessage, nullptr);
  EXPECT_TRUE(compiledMessage->numbered);
  // 0x200 is 512, the number that lookups by "#512" use.
  EXPECT_EQ(compiledMessage->id, 0x200u);
  EXPECT_EQ(compiledMessage->type, resource_compiler::kResourceDialog);
  EXPECT_EQ(compiledMessage->bytes, TemplateBytes(message));

  TemplateFields classic;
  classic.extended = false;
  // 0x90000000 for a visible popup, 0x00C00000 for the caption and 0x40 for the font add up to
  // this value.
  classic.style = 0x90C00040;  // the caption brings WS_CAPTION, the font DS_SETFONT
  classic.x = 10, classic.y = 20, classic.cx = 120, classic.cy = 60;
  classic.title = u"translateTestCaption";
  classic.font = true;
  classic.face = u"MS Sans Serif";
  // The first item has the ordinal 1 for its title instead of text. The third lacks the visible
  // bit 0x10000000 that kChildVisible carries, which the load test further down sees as the hidden
  // state.
  classic.items = {
      {0, kChildVisible | 0x3, 0, 4, 4, 20, 20, 7, 0x82, u"", 1, u"", {}},
      {0, kChildVisible, 0, 30, 4, 20, 20, 8, -1, u"animbutton", -1, u"", {}},
      {0, 0x40000001, 0, 4, 30, 100, 10, 9, 0x82, u"", -1, u"translateTestClick", {}},
  };
  const auto* compiledClassic = Compiled(result, "TestClassic");
  ASSERT_NE(compiledClassic, nullptr);
  EXPECT_FALSE(compiledClassic->numbered);
  EXPECT_EQ(compiledClassic->bytes, TemplateBytes(classic));

  const auto* menu = Compiled(result, "TestMenu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->type, resource_compiler::kResourceMenu);
  std::vector<u8> expectedMenu = {0, 0, 0, 0};
  // Appends one menu entry: the flag word, the id word, then the text as 16-bit units with a zero
  // at the end, low bytes first. A negative id writes no id word at all, while id 0 still writes
  // one. The "Quit" entry thus starts 80 00 66 00 74 00: flags 0x80, id 102, 't'.
  auto item = [&expectedMenu](u16 flags, i32 id, const std::u16string& text) {
    expectedMenu.push_back(u8(flags));
    expectedMenu.push_back(u8(flags >> 8));
    if (id >= 0) {
      expectedMenu.push_back(u8(id));
      expectedMenu.push_back(u8(id >> 8));
    }
    for (char16_t c : text) {
      expectedMenu.push_back(u8(c));
      expectedMenu.push_back(u8(c >> 8));
    }
    expectedMenu.push_back(0);
    expectedMenu.push_back(0);
  };
  // Flag 0x10 opens a popup, which has no id, and 0x80 marks the last entry of its level: Quit
  // closes the popup and Help closes the bar. The entry with id 0 and no text is the separator.
  item(0x10, -1, u"translateTestFile");
  item(0, 101, u"translateTestOpen");
  item(0, 0, u"");
  item(0x80, 102, u"translateTestQuit");
  item(0x80, 103, u"translateTestHelp");
  EXPECT_EQ(menu->bytes, expectedMenu);
}

TEST(ResourceCompiler, ABadStatementNamesItsFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"A DIALOGEX 0, 0, 10, 10\nBEGIN\n  FROB 1\nEND\n", "bad.rc:3: expected a control statement or END"},
      {"A DIALOGEX 0, 0, 10, 10\nSTYLE WS_NOSUCH\nBEGIN\nEND\n", "bad.rc:2: unknown name WS_NOSUCH"},
      {"A DIALOG 0, 0, 10\nBEGIN\nEND\n", "bad.rc:2: expected ','"},
      {"A DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"open, 1, 0, 0, 1, 1\nEND\n", "bad.rc:3: unterminated text"},
      {"#include \"missing.h\"\n", "bad.rc:1: cannot open missing.h"},
      {"A DIALOGEX 0, 0, 10, 10\nBEGIN\n", "bad.rc:2: expected END"},
      {"A BITMAP \"x.bmp\"\n", "bad.rc:1: expected DIALOG, DIALOGEX or MENU"},
  };
  for (const Case& c : cases) {
    const resource_compiler::CompileResult result = CompileResourceText(c.text, "bad.rc");
    EXPECT_FALSE(result.ok);
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a prefix test; the message may go on after the expected part.
    EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error;
  }
}

TEST(DialogTemplateReader, ClassesResolveAndDamagedTemplatesAreRefused) {
  TemplateFields fields;
  fields.style = 0x80000020;
  fields.cx = 100, fields.cy = 50;
  fields.exStyle = 0x12000;  // slides, through the left edge
  TemplateItemFields anim;
  anim.className = u"ANIMBUTTON";
  // The reader keeps the low 16 bits of an id: 0x10005 comes back as 5.
  anim.id = 0x10005;
  // Three bytes leave the next item off its 4-byte boundary, so the second item reads correctly
  // only if the reader skips both the data and the padding.
  anim.creationData = {1, 2, 3};
  TemplateItemFields ordinal;
  ordinal.classAtom = 0x82;
  ordinal.titleOrdinal = 4;
  TemplateItemFields longText;
  longText.classAtom = 0x80;
  longText.title = std::u16string(300, u'x');
  fields.items = {anim, ordinal, longText};
  const std::vector<u8> bytes = TemplateBytes(fields);

  DialogTemplate read;
  ASSERT_EQ(ReadDialogTemplate(bytes.data(), u32(bytes.size()), &read), TemplateResult::Ok);
  EXPECT_EQ(read.style, 0x80000000u) << "bit 0x20 is the running bit";
  EXPECT_EQ(read.slideEdge, 2);
  ASSERT_EQ(read.items.size(), 3u);
  EXPECT_EQ(read.items[0].classCode, u32(kClassAnimButton));
  EXPECT_EQ(read.items[0].id, 5u);
  EXPECT_EQ(read.items[1].ordinal, 4);
  EXPECT_EQ(read.items[1].text.Length(), 0);
  EXPECT_EQ(read.items[2].text.Length(), 259) << "texts are cut to 259 bytes";

  // Tries each length from 0 up to one byte short of the whole, so a cut inside the header, an
  // item or the last text has to be noticed.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_EQ(ReadDialogTemplate(bytes.data(), u32(cut), &read), TemplateResult::Truncated) << cut;
  }
  TemplateFields menu = fields;
  menu.menu = 7;
  const std::vector<u8> withMenu = TemplateBytes(menu);
  EXPECT_EQ(ReadDialogTemplate(withMenu.data(), u32(withMenu.size()), &read), TemplateResult::MenuOrClass);
  TemplateFields unknown = fields;
  // The atom has to go to -1 first, or the item would still be encoded as class 0x82 and the
  // unknown name would not count.
  unknown.items[1].classAtom = -1;
  unknown.items[1].className = u"NoSuchClass";
  const std::vector<u8> withUnknown = TemplateBytes(unknown);
  EXPECT_EQ(ReadDialogTemplate(withUnknown.data(), u32(withUnknown.size()), &read), TemplateResult::UnknownClass);

  CDialog* dialog = new CDialog;
  EXPECT_EQ(dialog->LoadFromTemplate(withUnknown.data(), u32(withUnknown.size()), nullptr), 0u);
  // The template's style was not zero, so a zero here shows that a refused template leaves the
  // dialog as it was.
  EXPECT_EQ(dialog->style, 0u);
  dialog->Release();
}

class DialogUnitsTest : public testing::Test {
 protected:
  void SetUp() override {
    SetUIScreenSize(800, 600);
    UIScaleX = UIScaleY = 1.25f;
    texture.Attach(CTexture::Create(64, 64, 1, 0, nullptr, -1));
    skin = new CSkin;
    ui_fixture::AddPart(*skin, 0, ui_fixture::FramePart(AddSkinTexture(texture.Get()), 6, 16, 8));
    SetSkin(0, skin);
  }
  void TearDown() override {
    FreeSkinSet();
    SetUIScreenSize(0, 0);
    UIScaleX = UIScaleY = 1.0f;
  }
  CRefPtr<CTexture> texture;
  CSkin* skin = nullptr;
};

TEST_F(DialogUnitsTest, DialogRectanglesFollowTheirStyle) {
  struct Case {
    u32 style;
    UIRect result;
  };
  const UIRect r{8, 8, 48, 28};
  // The first case, traced: {8, 8, 48, 28} times 1.25 is {10, 10, 60, 35}, and the 6-pixel frame
  // makes it {4, 4, 66, 41}. The last one keeps that size of 62 x 37 and centres it on 800 x 600:
  // left (800 - 62) / 2 = 369, top (600 - 37) / 2 = 281 with the half dropped.
  const Case cases[] = {
      {0x0, {4, 4, 66, 41}},                  // scaled, grown by the 6-pixel frame
      {0x800001, {3, 3, 53, 33}},             // border shrinks by 1, unscaled, grown
      {0x400000, {10, 10, 60, 35}},           // dialog frame: scaled, not grown
      {0x40000, {15, 15, 55, 30}},            // thick frame shrinks by 4 first
      {0x10000 | 0x800, {0, 0, 800, 600}},    // full screen, centring changes nothing
      {0x800, {369, 281, 431, 318}},          // centred: the grown size, on the screen
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertDialogRect(r, skin, c.style), c.result) << std::hex << c.style;
}

TEST_F(DialogUnitsTest, ControlsCountFromTheClientAreaInDialogUnits) {
  CDialog* dialog = new CDialog;
  ASSERT_EQ(dialog->Create(0x1, {100, 80, 400, 300}, skin), 1);  // absolute: the client starts there
  UIRect client;
  dialog->GetClientRect(&client);
  ASSERT_EQ(client.left, 100);
  ASSERT_EQ(client.top, 80);
  CStatic* text = new CStatic;
  text->Create(CWideString(u"x"), 0, {10, 10, 50, 20}, skin, dialog, 5, 0);
  // Scaling gives 12.5, 12.5, 62.5 and 25; added to the client corner (100, 80) with fractions
  // dropped, that is 112, 92, 162 and 105.
  EXPECT_EQ(text->rect, (UIRect{112, 92, 162, 105}));
  CStatic* pixels = new CStatic;
  // With kCreatePixels the rectangle is stored as given: neither scaled nor moved by the client
  // corner.
  pixels->Create(CWideString(u"x"), 0, {10, 10, 50, 30}, skin, dialog, 6, kCreatePixels);
  EXPECT_EQ(pixels->rect, (UIRect{10, 10, 50, 30}));
  EXPECT_EQ(dialog->GetItem(6), pixels);
  EXPECT_EQ(dialog->GetItem(7), nullptr);
  dialog->Release();
}

TEST_F(DialogUnitsTest, CompiledTemplatesAreFoundByIdOrByNameIgnoringCase) {
  RegisterTestResources();
  EXPECT_NE(FindResource(kResourceTypeDialog, "testclassic"), nullptr);
  EXPECT_NE(FindResource(kResourceTypeDialog, "#512"), nullptr);
  // "#512" is the decimal spelling of id 0x200, so both routes must end at the same entry.
  EXPECT_EQ(FindResource(kResourceTypeDialog, "#512"), FindResourceById(kResourceTypeDialog, 0x200));
  EXPECT_EQ(FindResource(kResourceTypeDialog, "TestMenu"), nullptr) << "a menu is not a dialog";
  EXPECT_NE(FindResource(kResourceTypeMenu, "TestMenu"), nullptr);

  CDialog* dialog = new CDialog;
  ASSERT_NE(dialog->LoadFromResource("TestClassic", nullptr), 0u);
  EXPECT_EQ(dialog->title, CWideString(u"translateTestCaption"));
  ASSERT_EQ(dialog->GetChildCount(), 2) << "the icon is skipped";
  EXPECT_NE(dynamic_cast<CAnimButton*>(dialog->GetItem(8)), nullptr) << "\"animbutton\" in lower case";
  auto* click = static_cast<CStatic*>(dialog->GetItem(9));
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->controlState & kControlHidden, u32(kControlHidden));
  EXPECT_EQ(click->GetTextFlags(), u32(kTextTop));
  EXPECT_EQ(dialog->LoadFromResource("TestClassic", nullptr), 0u) << "a dialog loads once";
  dialog->Release();
}

}  // namespace
