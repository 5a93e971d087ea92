// The animated button over a recording interfaceMeshes: its rotation stored and grown by the
// ticks, the animation map's replacement, order, results and storage, the background quad of
// its skin part, the order of its drawing with the light of property 4 and the depth switch,
// the meshes it holds, and the factory's "AnimButton" items.
#include "ui/anim_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/interface_render_state.h"
#include "support/dialog_template_bytes.h"
#include "support/interface_fonts.h"
#include "support/scoped_service.h"
#include "ui/ui_clock.h"
#include "ui/ui_game.h"
#include "ui/ui_manager.h"
#include "ui_fixture.h"

namespace anim_button_tests {

// Renders CAnimButton into recorders and compares what they logged. The fixture builds a skin with
// parts 0 to 4, opens a dialog to hold the buttons, puts CRecordedMeshes in the interfaceMeshes
// slot and replaces the depth function with one that logs. A test makes a button with Button(),
// gives it frames or animations, calls Render and then reads the calls, the drawn meshes, the
// depth switches or the quads. Logs grow with every render, so a test comparing a whole log clears
// it first or relies on it still being empty. UITickCount and InterfacePhase are globals that feed
// the drawing.
constexpr u32 kShown = 0x10000000;
constexpr u32 kPixels = 0x80000000;
constexpr UIRect kButtonRect{100, 100, 228, 196};
constexpr u32 kLight = 0xFFEEDD, kAmbient = 0x203040;

// Global because QuietProc is a plain function with nowhere to keep state; a test that reads it
// must clear it first.
std::vector<u32> commands;
i32 QuietProc(CDialog*, u32 message, u32 wParam, u32) {
  if (message == kDialogCommand) commands.push_back(wParam);
  return 1;
}

// The mesh is kept as a bare pointer for comparing addresses. Taking a reference would upset the
// counts the tests check.
struct DrawnMesh {
  CRefCounted* main;
  UIRect client;
  InterfaceMeshView view;
  u32 selector1, selector2, ambient;
};

// What the button asked of the renderer, in order, and the meshes it was given.
class CRecordedMeshes final : public IInterfaceMeshes {
 public:
  bool BeginInterfaceMeshes() override {
    calls.push_back("begin");
    return true;
  }
  void SetInterfaceMeshLight(u32 lightColour, u32 ambientColour, float x, float y, float z) override {
    // Coordinates are cut to whole numbers so that the expected strings are exact.
    calls.push_back("light " + std::to_string(lightColour) + " " + std::to_string(ambientColour) + " " +
                    std::to_string(i32(x)) + " " + std::to_string(i32(y)) + " " + std::to_string(i32(z)));
  }
  void SetInterfaceMeshContext(u32 low, u32 high) override {
    calls.push_back("context " + std::to_string(low) + " " + std::to_string(high));
  }
  void SetMeshRotationPhase(u32 phase) override { calls.push_back("phase " + std::to_string(phase)); }
  i32 DrawInterfaceMesh(CRefCounted* const meshes[kInterfaceMeshSlots], const UIRect& client,
                        const InterfaceMeshView& view, u32 selector1, u32 selector2, u32 ambient) override {
    calls.push_back("mesh");
    // Only the mesh in slot 0 is recorded; the other slots are seen through their reference
    // counts.
    drawn.push_back({meshes[0], client, view, selector1, selector2, ambient});
    return 1;
  }
  u32 DrawInterfaceAnimation(CRefCounted*, const float parameters[kInterfaceAnimationParameters]) override {
    // The first parameter serves as the animation's name in the log. It also shapes the result:
    // parameter 2 returns 1002, which cannot be mistaken for the 0 of an animation not yet drawn.
    calls.push_back("animation " + std::to_string(i32(parameters[0])));
    return u32(parameters[0]) + 1000;
  }
  void EndInterfaceMeshes(const UIRect&) override { calls.push_back("end"); }

  std::vector<std::string> calls;
  std::vector<DrawnMesh> drawn;
};

class CTickingGame final : public IUiGame {
 public:
  u32 TickCounter() override { return ticks; }
  u32 ticks = 0;
};

// Global because the depth hook is a function pointer, so its lambda cannot capture.
std::vector<std::string> depthCalls;

class AnimButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    // Every state part: a frame with a picture, the light of property 4.
    ui.Skin(kDefaultAnimButtonSkin, {0, 1, 2, 3, 4}, LightRecord());
    // Each part carries its own number in the last byte of its colour, part 3 having 0xFFFFFF03.
    for (i32 part = 1; part <= 4; ++part) {
      ui_fixture::AddPart(*GetSkin(kDefaultAnimButtonSkin), part,
                          ui_fixture::FramePart(ui.textureNumber, 2, 16, 8, Properties(part)));
    }
    ui.Skin(0, {0});
    ui.Skin(2, {0});
    dialog = ui_fixture::RunScreenDialog(kShown, &QuietProc);
    ASSERT_NE(dialog, nullptr);
    // Cleared after the dialog is opened, so that only later depth switches are logged.
    depthCalls.clear();
    RenderDriver.RenderSetDepthFunc = [](u32 on) {
      depthCalls.push_back(on ? "depth on" : "depth off");
      return platform::gfx::kGfxOk;
    };
    UITickCount = 0;
  }
  void TearDown() override {
    // The interface is shut down while the skins, the recorder and its slot still exist, since the
    // fixture's members are destroyed only after TearDown.
    CUIManager::Shutdown();
    UITickCount = 0;
  }
  static std::vector<u32> LightRecord() {
    // The first word holds the property in its high half and the number of words after it, 5, in
    // its low half: two colours, then x, y and z. The -2 is stored as its u32 bit pattern and must
    // come out signed in the log.
    return {(kPropertyMeshLight << 16) | 5, kLight, kAmbient, 1, u32(-2), 3};
  }
  static std::vector<u32> Properties(i32 part) {
    // The word 0x00000001 heads a record of one word, the part's colour; the light record follows
    // it. The background test's bare part stops after the first two words and so has neither.
    std::vector<u32> words = {0, u32(-1), 0x00000001, 0xFFFFFF00u + u32(part)};
    for (u32 w : LightRecord()) words.push_back(w);
    return words;
  }
  CAnimButton* Button(u32 style = 0, i32* result = nullptr) {
    CAnimButton* button = new CAnimButton;
    // The id 5 is what a click reports to the dialog's procedure.
    const i32 created = button->Create(style | kShown | kPixels, kButtonRect, dialog, 5, nullptr);
    if (result != nullptr) *result = created;
    return button;
  }

  testing_support::ScopedFixedGlyphs glyphs;
  ui_fixture::ScopedInterface ui;
  ui_fixture::ScopedQuadLog quads;
  CRecordedMeshes meshes;
  // Declared after meshes, so the slot is given back before the recorder it points to is
  // destroyed.
  testing_support::ScopedService<IInterfaceMeshes> slot{interfaceMeshes, meshes};
  CDialog* dialog = nullptr;
};

TEST_F(AnimButtonTest, TheRotationIsTenthsOfAHalfTurnGrownByTheTicksWhenSpinning) {
  CTickingGame game;
  testing_support::ScopedService<IUiGame> gameSlot{uiGame, game};
  // GetRotation multiplies by this counter while Render uses UITickCount. Holding it at 3 while
  // the renders run at 10 and 11 shows which of the two was read.
  game.ticks = 3;
  for (const bool spin : {true, false}) {
    CAnimButton* button = Button(spin ? 0 : kAnimStyleNoSpin);
    ASSERT_TRUE(button->IsOpen());
    float x = 0, y = 0, z = 0;
    button->GetRotation(&x, &y, &z);
    // The stored start value is 0.125, and three ticks of spin make it 0.375.
    EXPECT_FLOAT_EQ(x, spin ? 0.375f : 0.125f) << "the start rotation";
    button->SetRotation(1, 0, 2);
    button->GetRotation(&x, &y, &z);
    // SetRotation(1, 0, 2) stores 1 and 2 tenths of pi, 0.31415925 and 0.6283185. GetRotation then
    // returns three times that when spinning.
    const float k = spin ? 3.0f : 1.0f;
    EXPECT_FLOAT_EQ(x, 0.31415925f * k) << spin;
    EXPECT_FLOAT_EQ(y, 0.0f);

    CRefPtr<CRefCounted> mesh;
    mesh.Attach(new CRefCounted);
    CRefCounted* set[kInterfaceMeshSlots] = {mesh.Get()};
    // The frames are set after the rotation, and the renders below still expect that rotation, so
    // SetFrames must leave it alone.
    button->SetFrames(set, 0, 10, 0, 0, 0, 0);
    meshes.drawn.clear();
    for (const u32 tick : {10u, 11u}) {
      UITickCount = tick;
      button->Render(0);
    }
    ASSERT_EQ(meshes.drawn.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      // At tick 10 a spinning button turns by 10 × 0.31415925 about x, at tick 11 by 11 times.
      // Without spin both frames show the stored angle.
      const float ticks = spin ? float(10 + i) : 1.0f;
      EXPECT_FLOAT_EQ(meshes.drawn[i].view.rotation[0], 0.31415925f * ticks) << spin << " frame " << i;
      EXPECT_FLOAT_EQ(meshes.drawn[i].view.rotation[2], 0.6283185f * ticks) << spin << " frame " << i;
    }
    button->Close();
  }
}

// Keys 0x00 and 0x110 share bucket 0, the latest at the head; 0x10 is in bucket 1.
TEST_F(AnimButtonTest, AnimationsByKeyReplaceDrawInBucketOrderAndFreeTheirStorage) {
  CAnimButton* button = Button();
  const float first[6] = {1, 0, 0, 0, 0, 0}, second[6] = {2, 0, 0, 0, 0, 0};
  const float third[6] = {3, 0, 0, 0, 0, 0}, fourth[6] = {4, 0, 0, 0, 0, 0};
  EXPECT_FALSE(button->HasAnimationStorage());
  button->AddAnimation(0x10, nullptr, first);
  // The same key again replaces the entry, so the count stays 1 and the draw below shows parameter
  // 2, not 1.
  button->AddAnimation(0x10, nullptr, second);
  EXPECT_EQ(button->GetAnimationCount(), 1);
  button->AddAnimation(0x00, nullptr, third);
  button->AddAnimation(0x110, nullptr, fourth);
  button->SetAnimationParams(0x999, 9, 9, 9);
  EXPECT_EQ(button->GetAnimationCount(), 3) << "an absent key changes nothing";
  EXPECT_EQ(button->GetAnimationResult(0x10), 0u) << "nothing drawn yet";
  meshes.calls.clear();
  button->Render(0);
  std::vector<std::string> drawn;
  for (const std::string& call : meshes.calls) {
    // rfind with position 0 tests for a prefix; the begin, phase, light and end calls are left out
    // of the comparison.
    if (call.rfind("animation", 0) == 0 || call.rfind("context", 0) == 0) drawn.push_back(call);
  }
  // Bucket 0 gives 4, added last, and then 3; bucket 1 gives 2. The context is set to zero before
  // each animation.
  EXPECT_EQ(drawn, (std::vector<std::string>{"context 0 0", "animation 4", "context 0 0", "animation 3",
                                             "context 0 0", "animation 2"}))
      << "no mesh in slot 0: only the animations";
  EXPECT_EQ(button->GetAnimationResult(0x10), 1002u);
  EXPECT_EQ(button->GetAnimationResult(0x110), 1004u);
  EXPECT_EQ(button->GetAnimationResult(0x20), 0u);
  button->SetAnimationParams(0x00, 7, 8, 9);
  // New parameters reach the result only through another draw: 7 becomes 1007.
  button->Render(0);
  EXPECT_EQ(button->GetAnimationResult(0x00), 1007u);

  // 0x777 was never added and is ignored, so 0x110 is still in the map and the storage must
  // remain.
  for (const u32 key : {0x10u, 0x00u, 0x777u}) button->RemoveAnimation(key);
  EXPECT_TRUE(button->HasAnimationStorage());
  button->RemoveAnimation(0x110);
  EXPECT_FALSE(button->HasAnimationStorage()) << "the last entry frees the map";
  // A map that was freed is made again by the next add.
  button->AddAnimation(0x5, nullptr, first);
  EXPECT_TRUE(button->HasAnimationStorage());
  EXPECT_EQ(button->GetAnimationCount(), 1);
}

TEST_F(AnimButtonTest, ItDrawsFrameBackgroundLitMeshAnimationsThenItsCaptionWindow) {
  CAnimButton* button = Button();
  CRefPtr<CRefCounted> main, weapon;
  main.Attach(new CRefCounted);
  weapon.Attach(new CRefCounted);
  CRefCounted* set[kInterfaceMeshSlots] = {main.Get(), weapon.Get()};
  button->SetFramesEx(set, 6, 9, 12.0f, 0.5f, -0.5f, 0.25f, 0.75f);
  // One reference is the test's own and one the button's.
  EXPECT_EQ(main->GetRefCount(), 2u);
  button->SetMeshContext(0x10002, 0x30004);
  const float parameters[6] = {5, 0, 0, 0, 0, 0};
  button->AddAnimation(1, weapon.Get(), parameters);
  // The weapon is held by the test, by slot 1 and by the animation entry, so Close has to drop two
  // references.
  EXPECT_EQ(weapon->GetRefCount(), 3u);
  // Rendering the button alone must pass this phase on unchanged; the stepping belongs to
  // RenderAll, tested last.
  InterfacePhase = 44;
  meshes.calls.clear();
  button->Render(0);
  // The context values are 0x10002 and 0x30004 in decimal. The mesh is drawn with them, and they
  // return to zero before the animation, so it does not inherit the mesh's context.
  EXPECT_EQ(meshes.calls,
            (std::vector<std::string>{"phase 44", "begin",
                                      "light " + std::to_string(kLight) + " " + std::to_string(kAmbient) + " 1 -2 3",
                                      "context 65538 196612", "mesh", "context 0 0", "animation 5", "end"}));
  ASSERT_EQ(meshes.drawn.size(), 1u);
  const DrawnMesh& drawn = meshes.drawn[0];
  EXPECT_EQ(drawn.main, main.Get());
  EXPECT_EQ(drawn.selector1, 6u);
  EXPECT_EQ(drawn.selector2, 9u);
  EXPECT_EQ(drawn.ambient, kAmbient);
  EXPECT_FLOAT_EQ(drawn.view.distance, 12.0f);
  EXPECT_FLOAT_EQ(drawn.view.offsetX, 0.5f);
  EXPECT_FLOAT_EQ(drawn.view.offsetY, -0.5f);
  EXPECT_FLOAT_EQ(drawn.view.cameraYaw, 0.25f);
  EXPECT_FLOAT_EQ(drawn.view.cameraPitch, 0.75f);
  UIRect client;
  button->GetClientRect(&client);
  EXPECT_EQ(drawn.client.left, client.left);
  EXPECT_EQ(drawn.client.bottom, client.bottom);
  EXPECT_EQ(button->GetChild(0), button->GetCaptionWindow());
  EXPECT_EQ(button->GetChild(1), nullptr);
  EXPECT_EQ(button->GetCaptionWindow()->GetParent(), button);

  button->Close();
  EXPECT_EQ(main->GetRefCount(), 1u) << "the button lets its meshes go";
  EXPECT_EQ(weapon->GetRefCount(), 1u);
}

TEST_F(AnimButtonTest, TheBackgroundIsClearOverAPictureElseThePartsColourElseBlack) {
  CSkin* skin = GetSkin(kDefaultAnimButtonSkin);
  CRefPtr<CSkinPart> coloured = ui_fixture::FramePart(ui.textureNumber, 2, 16, 8, Properties(0));
  // An empty centre rectangle means the part has no picture there, so the background falls back to
  // the colour property.
  coloured->source[kPieceCentre] = UIRect{};
  CRefPtr<CSkinPart> bare = ui_fixture::FramePart(ui.textureNumber, 2, 16, 8, {0, u32(-1)});
  bare->source[kPieceCentre] = UIRect{};
  struct Case {
    CRefPtr<CSkinPart> part;
    u32 colour;
  };
  const Case cases[] = {{ui_fixture::FramePart(ui.textureNumber, 2, 16, 8, Properties(0)), 0},
                        {coloured, SwapRedBlue(0xFFFFFF00u)},
                        {bare, 0xFF000000u}};
  for (const Case& c : cases) {
    // Part 0 is the one a button at rest draws with, so replacing it before each new button
    // selects the case.
    ui_fixture::AddPart(*skin, 0, c.part);
    CAnimButton* button = Button();
    ui_fixture::DrawnQuads().clear();
    button->Render(0);
    UIRect client;
    button->GetClientRect(&client);
    const ui_fixture::DrawnQuad* background = nullptr;
    for (const ui_fixture::DrawnQuad& quad : ui_fixture::DrawnQuads()) {
      // The background is recognised by covering the client area exactly; if several quads do, the
      // last one drawn is taken.
      if (quad.x0 == float(client.left) && quad.x1 == float(client.right) && quad.y0 == float(client.top) &&
          quad.y1 == float(client.bottom))
        background = &quad;
    }
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->colour, c.colour);
    EXPECT_FLOAT_EQ(background->depth, InterfaceRenderState.interfaceDepth - 0.001f);
    button->Close();
  }
}

TEST_F(AnimButtonTest, TheDepthBitSwitchesTheDepthTestOffAroundTheMeshes) {
  for (const bool noDepth : {false, true}) {
    CAnimButton* button = Button(noDepth ? kAnimStyleNoDepth : 0);
    CRefPtr<CRefCounted> mesh;
    mesh.Attach(new CRefCounted);
    CRefCounted* set[kInterfaceMeshSlots] = {mesh.Get()};
    button->SetFrames(set, 0, 10, 0, 0, 0, 0);
    depthCalls.clear();
    button->Render(0);
    std::vector<std::string> expected = {"depth off", "depth on"};  // the background quad
    // The background's own pair comes with either style. The bit adds a second pair, around the
    // meshes.
    if (noDepth) expected.insert(expected.end(), {"depth off", "depth on"});
    EXPECT_EQ(depthCalls, expected) << noDepth;
    button->Close();
  }
}

TEST_F(AnimButtonTest, TheFactoryMakesAnimatedButtonsAndRefusesChecksWithoutTheirBit) {
  testing_support::TemplateFields fields;
  fields.style = kShown;
  fields.cx = 300, fields.cy = 200;
  auto item = [](const char16_t* className, u32 style, u32 id) {
    testing_support::TemplateItemFields f;
    f.className = className, f.title = u"ignored";
    f.style = kShown | style, f.id = id;
    f.cx = 60, f.cy = 40;
    return f;
  };
  // The three spellings show that the class name is matched without regard to case. The low style
  // bits choose the kind: 0x3 needs 0x1000 beside it, and 0x7 is refused.
  fields.items = {item(u"AnimButton", 0, 10), item(u"animbutton", 0x3, 11), item(u"ANIMBUTTON", 0x3 | 0x1000, 12),
                  item(u"AnimButton", 0x7, 13), item(u"AnimButton", 0x2000 | 0x4000, 14)};
  const std::vector<u8> bytes = testing_support::TemplateBytes(fields);
  CDialog* loaded = new CDialog;
  // Refused items do not fail the load: items 12 and 14 are still created after 11 and 13 were
  // turned down.
  ASSERT_NE(loaded->LoadFromTemplate(bytes.data(), u32(bytes.size()), nullptr), 0u);
  auto* plain = dynamic_cast<CAnimButton*>(loaded->GetItem(10));
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->controlState & kAnimButtonSpin);
  EXPECT_TRUE(plain->GetTextChars().Length() == 0) << "the item text is not used";
  EXPECT_EQ(loaded->GetItem(11), nullptr) << "a check box without 0x1000";
  EXPECT_NE(dynamic_cast<CAnimButton*>(loaded->GetItem(12)), nullptr);
  EXPECT_EQ(loaded->GetItem(13), nullptr) << "a group frame";
  auto* still = dynamic_cast<CAnimButton*>(loaded->GetItem(14));
  ASSERT_NE(still, nullptr);
  // Item 14 carries both 0x2000 and 0x4000, so it neither spins nor uses the depth test; item 10
  // has neither bit and spins.
  EXPECT_FALSE(still->controlState & kAnimButtonSpin);
  EXPECT_TRUE(still->controlState & kAnimButtonNoDepth);
  loaded->Release();
}

TEST_F(AnimButtonTest, AClickOnTheMeshIsTheButtonsNotItsCaptionWindows) {
  CAnimButton* button = Button();
  commands.clear();
  // The centre, (164, 148), lies over the mesh. If the caption window took the press, the button's
  // pressed bit would stay clear.
  const i32 x = (kButtonRect.left + kButtonRect.right) / 2, y = (kButtonRect.top + kButtonRect.bottom) / 2;
  CUIManager::OnLButtonDown(x, y, 0);
  EXPECT_TRUE(button->controlState & kButtonPressed);
  CUIManager::OnLButtonUp(x, y, 0);
  // Exactly one command with the button's id is expected after the release.
  EXPECT_EQ(commands, (std::vector<u32>{5}));
}

TEST_F(AnimButtonTest, EveryInterfaceRenderStepsThePhaseByTwentyTwo) {
  InterfacePhase = 250;
  meshes.calls.clear();
  CUIManager::RenderAll();
  // 250 + 22 = 272, which wraps at 256 to 16.
  EXPECT_EQ(InterfacePhase, 16);
  ASSERT_FALSE(meshes.calls.empty());
  // No animated button is open here, so the call comes from RenderAll's own pass, and it already
  // carries the stepped value.
  EXPECT_EQ(meshes.calls[0], "phase 16");
}

}  // namespace anim_button_tests
