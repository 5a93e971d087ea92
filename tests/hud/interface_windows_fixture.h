// The game windows on a 640 x 480 screen for the bar, status window, message log, console text
// and chat tests: a skin set whose bar buttons have widths of their own (so a control's place
// names it), one fixed-advance font for every text, a session whose mode, mission mask, tick
// and pause the test sets, and the local interface of slot 1 on world 0.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_writers/skin_set_writer.h"
#include "gamedata/session_state.h"
#include "hud/game_views.h"
#include "hud/interface_bar.h"
#include "hud/interface_fixture.h"
#include "hud/interface_manager.h"
#include "hud/interface_scheme.h"
#include "hud/interface_windows.h"
#include "hud/message_log.h"
#include "hud/side_panels.h"
#include "hud/status_text.h"
#include "mesh/camera.h"
#include "support/interface_fonts.h"
#include "support/scoped_service.h"
#include "support/texture_files.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"
#include "ui/ui_manager.h"

namespace testing_support {

inline constexpr i32 kScreenWidth = 640, kScreenHeight = 480;

class TWindowsSession : public ISessionState {
 public:
  i32 GameMode() override { return mode; }
  u32 GameTick() override { return tick; }
  bool IsGamePaused() override { return paused; }
  u32 CampaignInterfaceMask() override { return mask; }
  i32 mode = kGameModeSinglePlayer;
  u32 tick = 0;
  bool paused = false;
  u32 mask = 0;
};

// Bar skin widths: Map 16, Panel 20, the mode switches 24 and 28, Alliance 32, Give money 36,
// Objectives 40, Assembly point 44; the bar 20 high. Every text skin uses font 0. The bar's
// field skin has a 3-pixel frame, so a field sized by its text alone shows the fault of the
// frame covering the text.
struct TBarSkin {
  u16 number;
  u32 flags;
  i16 width, height;
  i16 edge = 0;
};
inline constexpr TBarSkin kWindowSkins[] = {
    {0, 0, 24, 24},  {2, 0, 24, 24},  {23, 2, 24, 20},  {24, 0, 24, 24, 3},  {27, 1, 16, 16},  {28, 1, 20, 16},
    {86, 1, 24, 16}, {57, 1, 28, 16}, {176, 1, 32, 16}, {177, 1, 36, 16}, {178, 1, 40, 16}, {26, 1, 44, 16},
    {50, 0, 24, 24}, {9, 0, 24, 24},
};

class InterfaceWindowsTest : public InterfaceTest {
 protected:
  InterfaceWindowsTest() {
    ForgetInterfaceScheme();
    CCamera::InitCameras();
    SetUIScreenSize(kScreenWidth, kScreenHeight);
    IInterfaceManager().SetDisplayModeSize(kScreenWidth, kScreenHeight);
    InterfaceState = 0;
    files.Put("Interface\\Scheme.int", Text("Skins\n\nCursor\nCompass\nLights\n"));
    localSlot = gameInterface.get();
    SetLocalInterfaceSlot(&localSlot);
    ClearGameMessages();
  }
  ~InterfaceWindowsTest() override {
    DestroyInterfaceWindows(0);
    IInterfaceManager().CreateGameViews(4, 0);
    CCamera::InitCameras();
    SetLocalInterfaceSlot(nullptr);
    ForgetInterfaceScheme();
    CUIManager::Shutdown();
    InterfaceState = kDefaultInterfaceState;
    OutputLines = 8;
    OutputTime = 20;
    TooltipsEnabled = 1;
    ClearGameMessages();
    IInterfaceManager().SetDisplayModeSize(0, 0);
    SetUIScreenSize(0, 0);
  }
  static fixture::Bytes Text(const std::string& text) { return {text.begin(), text.end()}; }
  // The skin set without the skins named, with the extra ones; read as the interface's scheme.
  void LoadSkins(std::initializer_list<u16> without = {}, const std::vector<data_writers::SkinParts>& extra = {}) {
    data_writers::SkinSetParts set;
    set.textures = {"Frame"};
    set.fonts.push_back(data_writers::FontRecordParts{"Arial"});
    files.Put("Interface\\Frame.tex");
    for (const TBarSkin& s : kWindowSkins) {
      bool skipped = false;
      for (u16 n : without) skipped = skipped || n == s.number;
      if (skipped) continue;
      data_writers::SkinParts skin;
      skin.number = s.number;
      skin.flags = s.flags;
      for (i16 part : {0, 1, 4, 8, 12})
        skin.parts.push_back(data_writers::FramedPart(part, 0, 0, 0, s.edge, s.width, s.height, {0u, u32(-1)}));
      set.skins.push_back(skin);
    }
    set.skins.insert(set.skins.end(), extra.begin(), extra.end());
    files.Put("Interface\\Skins.dat", data_writers::WriteSkinSetBody(set), data_writers::SkinSetTag(set.version));
    // A scheme in use is not read again.
    ForgetInterfaceScheme();
    ASSERT_TRUE(UseInterfaceScheme("Scheme"));
  }
  // The views and the interface mode for a game mode, then the windows from the state word.
  void BuildWindows(i32 mode = kGameModeSinglePlayer) {
    session.mode = mode;
    IInterfaceManager().CreateGameViews(mode, 0);
    CCamera::OnGameModeChange(mode);
    SelectGameView(0);
    ASSERT_EQ(CreateGameWindows(), 1);
  }
  static CUIFont* Font() { return GetSkin(50)->GetPartFont(0); }
  static i32 LineHeight() { return InterfaceLineHeight(Font()); }
  static UIRect ItemRect(CDialog* window, i32 id) {
    CUIElement* item = window != nullptr ? window->GetItem(id) : nullptr;
    return item != nullptr ? item->rect : UIRect{};
  }
  static CWideString ItemText(CDialog* window, i32 id) {
    CUIElement* item = window != nullptr ? window->GetItem(id) : nullptr;
    const CWideString* text = item != nullptr ? item->GetText() : nullptr;
    return text != nullptr ? *text : CWideString();
  }

  ScopedFixedGlyphs glyphs;
  fixture::TextureFiles files;
  CGameInterface* localSlot = nullptr;
  TWindowsSession session;
  ScopedService<ISessionState> sessionSlot{sessionState, session};
};

inline std::string Narrow(const CWideString& text) {
  std::string out;
  for (const char16_t* c = text.Text(); *c; ++c) out += char(*c);
  return out;
}

}  // namespace testing_support
