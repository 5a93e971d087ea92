// The front end on a 640 x 480 screen for the screens' tests: the program's templates, a skin
// set with the skins the screens and their controls ask for, the screens' procedure in its slot,
// a shell that counts quits, a game that answers campaigns, difficulties and starts as the test
// sets them, and the data and output folders of the profile store. Everything is put back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data_writers/skin_set_writer.h"
#include "frontend/front_end_state.h"
#include "frontend_screens/front_end_game.h"
#include "frontend_screens/main_menu.h"
#include "frontend_screens/player_profile_store.h"
#include "frontend_screens/screens_services.h"
#include "gamedata/parameter_database.h"
#include "gamedata/race_table.h"
#include "gamedata/record_types.h"
#include "gamedata/record_values.h"
#include "hud/background_files.h"
#include "hud/background_screens.h"
#include "hud/interface_manager.h"
#include "hud/interface_scheme.h"
#include "hud/interface_windows.h"
#include "screens_fixture.h"
#include "support/interface_fonts.h"
#include "support/profile_folders.h"
#include "support/scoped_service.h"
#include "render/texture_cache.h"
#include "support/texture_files.h"
#include "ui/control.h"
#include "ui/resource_table.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"

namespace front_end_test {

struct TCampaign {
  TCampaign(std::string n, int d = 0, std::u16string text = u"")
      : name(std::move(n)), disabled(d), description(std::move(text)) {}
  std::string name;
  int disabled = 0;
  std::u16string description;  // for its state
};

// The game as the screens reach it: campaigns by prefix, difficulties by name, the starts.
class TGame : public IFrontEndGame {
 public:
  void ListCampaigns(const char* prefix, CNarrowStringArray& names, CWideStringArray& titles,
                     CWideStringArray& enabledTexts, CWideStringArray& disabledTexts, CIntArray& disabled) override {
    IFrontEndGame::ListCampaigns(prefix, names, titles, enabledTexts, disabledTexts, disabled);
    prefixes.push_back(prefix);
    for (const TCampaign& c : campaigns[prefix]) {
      names.Add(CNarrowString(c.name.c_str()));
      titles.Add(CNarrowString(("Title " + c.name).c_str()).ToWide());
      const CWideString description(c.description.c_str());
      enabledTexts.Add(c.disabled ? CWideString() : description);
      disabledTexts.Add(c.disabled ? description : CWideString());
      disabled.Add(c.disabled);
    }
  }
  void ListCampaignMissions(const char* name, CWideStringArray& names, i32* current) override {
    IFrontEndGame::ListCampaignMissions(name, names, current);
    const auto found = difficulties.find(name);
    if (found == difficulties.end()) return;
    for (const std::u16string& d : found->second.first) names.Add(CWideString(d.c_str()));
    *current = found->second.second;
  }
  i32 StartCampaign(const char* name, i32 difficulty) override {
    started.emplace_back(name, difficulty);
    return startAnswer;
  }
  i32 StartEditor() override {
    ++editorStarts;
    return editorAnswer;
  }
  i32 GetVersionText(std::string* text) override {
    *text = version;
    return version.empty() ? 0 : 1;
  }
  void ReturnToFrontEnd() override { ++returns; }
  i32 PassWindowCommand(u32 id) override {
    windowCommands.push_back(id);
    return windowCommandAnswer;
  }
  void RequestEditorEnd() override { ++editorEnds; }
  // Keeps what a start from the setup screen asked for; the instances are let go at once.
  i32 StartGameFromSetup(CGameSetup& setup) override {
    TSetupStart start;
    for (i32 i = 0; i < kGameSetupSlots; ++i) {
      start.slotWords[i] = setup.slotWords[i];
      start.hadScript[i] = setup.slotScripts[i] != nullptr;
    }
    start.flags = setup.flags;
    start.levelId = setup.levelId[0];
    start.hadGameType = setup.gameTypeInstance != nullptr;
    setupStarts.push_back(start);
    return IFrontEndGame::StartGameFromSetup(setup);
  }

  std::map<std::string, std::vector<TCampaign>> campaigns;
  std::map<std::string, std::pair<std::vector<std::u16string>, i32>> difficulties;
  std::vector<std::string> prefixes;
  std::vector<std::pair<std::string, i32>> started;
  struct TSetupStart {
    u32 slotWords[kGameSetupSlots] = {};
    bool hadScript[kGameSetupSlots] = {};
    u32 flags = 0;
    u8 levelId = 0;
    bool hadGameType = false;
  };
  std::vector<TSetupStart> setupStarts;
  i32 startAnswer = 1, editorAnswer = 1, editorStarts = 0, returns = 0;
  std::vector<u32> windowCommands;
  i32 windowCommandAnswer = 1, editorEnds = 0;
  std::string version;
};

class TShell : public IInterfaceShell {
 public:
  void RequestQuit() override { ++quits; }
  i32 quits = 0;
};

inline fixture::Bytes Text(const std::string& text) { return {text.begin(), text.end()}; }

// A race record of 39 values with its name and its two campaign prefixes (null: absent).
inline void AddCampaignRace(u32 race, const char* name, const char* first, const char* second) {
  screens_test::AddRace(race, name, nullptr, first, second);
}

class FrontEndTest : public testing::Test {
 protected:
  FrontEndTest() {
    ForgetInterfaceScheme();
    ForgetBackgroundFiles();
    SetUIScreenSize(640, 480);
    IInterfaceManager().SetDisplayModeSize(640, 480);
    InterfaceState = 0;
    frontEndState.store(0);
    ExitAnswer = -1;
    RegisterProgramResources();
    RegisterFrontEndScreenServices();
    PutFile("Interface\\Frame.tex", testing_support::SmallTexFile());
    data_writers::SkinSetParts set;
    set.textures = {"Frame"};
    set.fonts.push_back(data_writers::FontRecordParts{"Arial"});
    // 62 is the campaign scenes' animated buttons'.
    for (i32 number : {0, 2, 3, 6, 9, 22, 47, 54, 58, 62}) {
      data_writers::SkinParts skin;
      skin.number = u16(number);
      // Push buttons of one height, as the message box lays its row out by it.
      skin.flags = number == 3 ? 2 : 0;
      for (i16 part : {0, 1, 4, 8, 12})
        skin.parts.push_back(data_writers::FramedPart(part, 0, 0, 0, 4, 24, 24, {0u, u32(-1)}));
      set.skins.push_back(skin);
    }
    PutFile("Interface\\Skins.dat", data_writers::WriteSkinSetBody(set), data_writers::SkinSetTag(set.version));
    PutFile("Interface\\Demo.int", Text("Skins\n"));
    EXPECT_EQ(UseInterfaceScheme("Demo"), 1);
  }
  ~FrontEndTest() override {
    DestroyInterfaceWindows(0);
    ForgetInterfaceScheme();
    ForgetBackgroundFiles();
    CUIManager::Shutdown();
    // What a test's windows still held when they went is let go with the renderer's list too.
    for (CTexture* texture : KeptTextures) texture->Release();
    KeptTextures.clear();
    SetUIScreenSize(0, 0);
    InterfaceState = kDefaultInterfaceState;
    frontEndState.store(0);
    ExitAnswer = -1;
    GetMutableRecordGroups().RemoveAll();
    BuildRaceTable();
  }

  // The fixture's skins with a tab control (8) naming its header skin (20) and a tab page.
  void UseTabSkins() {
    data_writers::SkinSetParts set;
    set.textures = {"Frame"};
    set.fonts.push_back(data_writers::FontRecordParts{"Arial"});
    for (i32 number : {0, 2, 3, 6, 8, 9, 10, 15, 20, 21, 22, 47, 54, 58}) {
      data_writers::SkinParts skin;
      skin.number = u16(number);
      skin.flags = number == 3 ? 2 : 0;
      for (i16 part : {0, 1, 4, 8, 12})
        skin.parts.push_back(data_writers::FramedPart(part, 0, 0, 0, 4, 24, 24, {0u, u32(-1)}));
      if (number == 8) skin.parts[0] = data_writers::FramedPart(0, 0, 0, 0, 4, 24, 24, {0u, u32(-1), 0x00020001u, 20u});
      set.skins.push_back(skin);
    }
    PutFile("Interface\\Skins.dat", data_writers::WriteSkinSetBody(set), data_writers::SkinSetTag(set.version));
    ForgetInterfaceScheme();
    EXPECT_EQ(UseInterfaceScheme("Demo"), 1);
  }
  // A file of the data folder, known to the file system at once.
  void PutFile(const std::string& name, const fixture::Bytes& content, u32 tag = 0) {
    fixture::HeaderParts header;
    header.name = name;
    header.tag = tag;
    fixture::WriteHostFile(folders.data.HostOf(name), fixture::LooseFile(header, content),
                           fixture::FileTimeFromUnix(1600000000));
    FileSystem().AddFile(folders.data.Game().c_str(), name.c_str());
  }

  // The top window of the stack, and the text of a message box there (empty for none).
  static CDialog* TopWindow() {
    const i32 count = CUIManager::GetWindowCount();
    return count > 0 ? dynamic_cast<CDialog*>(CUIManager::GetWindow(count - 1)) : nullptr;
  }
  static std::u16string BoxText() {
    CDialog* top = TopWindow();
    if (top == nullptr || top == BackgroundScreenWindow.Get() || top == CurrentScreenDialog.Get()) return u"";
    CUIElement* text = top->GetChild(0);
    const CWideString* shown = text != nullptr ? text->GetText() : nullptr;
    return shown != nullptr ? std::u16string(shown->Text()) : u"";
  }
  // Presses a button of the message box on top.
  static void AnswerBox(i32 button) {
    CDialog* box = TopWindow();
    ASSERT_NE(box, nullptr);
    box->SendMessage(kDialogCommand, u32(button), 0);
  }
  // A click in the middle of an area by the mouse's whole route, as a player gives it: press,
  // release and the click that follows.
  static void ClickMiddleOf(const UIRect& area) {
    const i32 x = (area.left + area.right) / 2, y = (area.top + area.bottom) / 2;
    CUIManager::OnLButtonDown(x, y, 0);
    CUIManager::OnLButtonUp(x, y, 0);
    CUIManager::OnLClick(x, y, 0);
  }
  static CDialog* Screen() { return CurrentScreenDialog.Get(); }
  static u32 ScreenCode() { return frontEndState.load() & 0xFFFF; }

  testing_support::ScopedFixedGlyphs glyphs;
  testing_support::ProfileFolders folders;
  CPlayerProfileStore store;
  TGame game;
  TShell shell;
  testing_support::ScopedService<IPlayerProfiles> storeService{playerProfiles, store};
  testing_support::ScopedService<IFrontEndGame> gameService{frontEndGame, game};
  testing_support::ScopedService<IInterfaceShell> shellService{interfaceShell, shell};
};

}  // namespace front_end_test
