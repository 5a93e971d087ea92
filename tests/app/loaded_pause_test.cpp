// A person's pause kept through a save and its load, in this process on the demo duel with its
// interface: the loaded game is paused as the saved one was and shows it on the status line, so
// the restart question, which pauses the game around itself only when it finds it running,
// leaves it paused when answered No, and the pause key resumes it. A load that rebuilt the
// interface without its record of the shown pause had the question's No resume the game.
// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include <string>
#include <vector>

#include "app/saved_game_body.h"
#include "demo_data/demo_interface.h"
#include "demo_duel_session.h"
#include "frontend/player_profiles.h"
#include "hud/game_interface.h"
#include "hud/interface_windows.h"
#include "hud/game_interface_restart_question.h"
#include "hud/status_text.h"
#include "support/interface_fonts.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"

namespace {

using session_test::Still;

constexpr u32 kPauseCommand = 160;

class LoadedPauseTest : public session_test::DemoDuelInterfaceTest {
 protected:
  void SetUp() override {
    DemoDuelInterfaceTest::SetUp();
    if (HasFatalFailure()) return;
    // The interface's skins, which the status line and the question's box are made of.
    ASSERT_EQ(LoadSkinSet(demo_data::kDemoSkinSet), SkinSetResult::Ok);
    Still([] {
      BuildGameInterface(640, 480, GetInterfaceSchemeName(-1), 0);
      return 0;
    });
  }

  // What the status line shows once the frame has handed it the pending text.
  static std::u16string StatusLine() {
    return Still([] {
      ApplyPendingStatusText();
      return std::u16string(GetShownStatusText().Text());
    });
  }

  // The restart question, asked through the in-game menu's command, answered No as a click on
  // its button answers it.
  static void AskRestartAndAnswerNo() {
    CDialog* box = Still([] { return LocalInterface() ? LocalInterface()->ConfirmRestart() : nullptr; });
    ASSERT_NE(box, nullptr);
    CUIElement* no = box->GetItem(kBoxNo);
    ASSERT_NE(no, nullptr);
    const i32 x = (no->rect.left + no->rect.right) / 2, y = (no->rect.top + no->rect.bottom) / 2;
    Still([&] {
      CUIManager::OnLButtonDown(x, y, 0);
      return CUIManager::OnLButtonUp(x, y, 0);
    });
    EXPECT_EQ(GetRestartAnswer(), kBoxNo);
  }

  static void PressPause() {
    Still([] {
      LocalInterface()->ExecuteCommand(kPauseCommand, 1, 0);
      return 0;
    });
  }

  // The held game as a person sees it: paused, the pause on the status line, and still so
  // after the question was asked and answered No.
  void ExpectHeldThroughTheQuestion(const char* game) {
    SCOPED_TRACE(game);
    const std::u16string paused = Translate("translatePauseMode").Text();
    ASSERT_FALSE(paused.empty());
    EXPECT_TRUE(IsGamePaused());
    EXPECT_EQ(StatusLine(), paused);
    AskRestartAndAnswerNo();
    EXPECT_TRUE(IsGamePaused()) << "the question found the game paused and left it so";
    EXPECT_EQ(StatusLine(), paused);
  }

  std::vector<u8> SavedBody(const char* name) const {
    return testing_support::SavedGameBody(DiskBytes(std::string("Save\\") + name));
  }
};

TEST_F(LoadedPauseTest, APausedGameLoadsPausedAndStaysSoAsTheSavedOneDid) {
  // The start left the logic held as the console's start does: running, then a person's pause.
  SetLogicPaused(false);
  ASSERT_TRUE(Still([] { return PauseGame(1); }));
  ExpectHeldThroughTheQuestion("the game paused");
  ASSERT_EQ(Still([] { return Save("Save\\paused.sav"); }), 1);
  ASSERT_EQ(Load("Save\\paused.sav"), 1);
  ASSERT_NE(LocalInterface(), nullptr);
  ExpectHeldThroughTheQuestion("the game loaded");
  ASSERT_EQ(Still([] { return Save("Save\\loaded.sav"); }), 1);
  const std::vector<u8> saved = SavedBody("paused.sav"), loaded = SavedBody("loaded.sav");
  ASSERT_FALSE(saved.empty());
  EXPECT_TRUE(loaded == saved || testing_support::DiffersOnlyInTheSoundSection(saved, loaded))
      << "the save after the load holds the game saved";

  // The pause key resumes the loaded game and takes the pause off the line; again, it pauses.
  PressPause();
  EXPECT_FALSE(IsGamePaused());
  EXPECT_EQ(StatusLine(), u"");
  PressPause();
  EXPECT_TRUE(IsGamePaused());
  EXPECT_EQ(StatusLine(), std::u16string(Translate("translatePauseMode").Text()));
}

}  // namespace
