// The background screen: the picture a number chooses through the link, the number, the
// fallback, its screen and picture 0; the named picture; the kind it answers; and its timer,
// which tears a campaign down on a pending end of the game and leaves other games alone.
#include "frontend_screens/background_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "front_end_fixture.h"
#include "gamedata/session_state.h"
#include "hud/status_text.h"
#include "support/scoped_service.h"

namespace background_screen_test {

using front_end_test::Text;

// The mode is a plain field so that one session object, installed once, can stand for each kind of
// game between timer messages.
class TModeSession : public ISessionState {
 public:
  i32 GameMode() override { return mode; }
  i32 mode = kGameModeFrontEnd;
};

class BackgroundScreenTest : public front_end_test::FrontEndTest {
 protected:
  void Put(const char* name) { PutFile(std::string("Interface\\") + name, testing_support::SmallTexFile()); }
  // Returning a std::string makes EXPECT_EQ compare the characters of the path, not two pointers.
  static std::string Chosen(i32 number, i32 fallback) { return ResolveBackgroundPicture(u32(number), fallback).Text(); }
};

TEST_F(BackgroundScreenTest, ANumberFallsBackThroughItsFallbackAndItsScreenToPictureZero) {
  // Read at the first lookup: a link to a missing file is ignored.
  PutFile("Interface\\BkgLinks.dat", Text("Interface\\Bkg0321.tex Interface\\Missing.tex\n"
                                           "Interface\\Bkg0421.tex Interface\\Shared.tex\n"));
  // No picture has been put yet, so the path of picture 0 comes back without a check that its file
  // exists.
  EXPECT_EQ(Chosen(0x0321, -1), "Interface\\Bkg0000.tex") << "picture 0 untested";
  EXPECT_EQ(Chosen(0x0321, 0x0001), "Interface\\Bkg0000.tex");
  Put("Bkg0300.tex");
  // The fallback 0x0001 still has no file, so the number's low byte is dropped: 0x0321 gives
  // 0x0300.
  EXPECT_EQ(Chosen(0x0321, 0x0001), "Interface\\Bkg0300.tex");
  Put("Bkg0001.tex");
  // Both files exist now, and the fallback comes before the screen's picture.
  EXPECT_EQ(Chosen(0x0321, 0x0001), "Interface\\Bkg0001.tex");
  // A fallback of -1 means none, so the choice goes straight to the screen's picture.
  EXPECT_EQ(Chosen(0x0321, -1), "Interface\\Bkg0300.tex");
  Put("Bkg0321.tex");
  EXPECT_EQ(Chosen(0x0321, 0x0001), "Interface\\Bkg0321.tex");
  // The link's target is absent, as are Bkg0421 and Bkg0400, which leaves picture 0.
  EXPECT_EQ(Chosen(0x0421, -1), "Interface\\Bkg0000.tex");
  Put("Shared.tex");
  // The same link works once its target exists, so the target is looked for at each choice.
  EXPECT_EQ(Chosen(0x0421, -1), "Interface\\Shared.tex");
}

TEST_F(BackgroundScreenTest, ANamedPictureIsLinkedOrItselfElsePictureZero) {
  EXPECT_STREQ(ChooseNamedBackgroundPicture(nullptr).Text(), "Interface\\Bkg0000.tex");
  EXPECT_STREQ(ChooseNamedBackgroundPicture("").Text(), "Interface\\Bkg0000.tex");
  EXPECT_STREQ(ChooseNamedBackgroundPicture("Textures\\Missing.tex").Text(), "Interface\\Bkg0000.tex");
  // A named picture is given by its whole path and may lie outside the Interface folder.
  PutFile("Textures\\Scene.tex", testing_support::SmallTexFile());
  EXPECT_STREQ(ChooseNamedBackgroundPicture("Textures\\Scene.tex").Text(), "Textures\\Scene.tex");
}

TEST_F(BackgroundScreenTest, ItRunsModalWithItsPictureAndItsTimerEndsOnlyACampaign) {
  CRefPtr<CBackgroundScreen> screen;
  screen.Attach(new CBackgroundScreen);
  EXPECT_EQ(screen->Create(UIRect{0, 0, 640, 480}, 0x0321, -1, 0), 1);
  EXPECT_TRUE(screen->IsOpen());
  EXPECT_EQ(screen->GetWindowKind(), kBackgroundScreenKind);
  EXPECT_NE(screen->GetItem(kBackgroundPictureId), nullptr);
  TModeSession session;
  testing_support::ScopedService<ISessionState> sessionService(sessionState, session);
  // The rows depend on their order, because game.returns is never reset and counts up: 0, 0, 0, 1,
  // 2. Only requests 6 and 1 in a campaign are acted on and cleared to -1; request 3 stays
  // pending.
  const struct {
    i32 mode, request;
    i32 returns, after;
  } cases[] = {{kGameModeSinglePlayer, 6, 0, 6}, {kGameModeMultiplayer, 1, 0, 1}, {kGameModeCampaign, 3, 0, 3},
               {kGameModeCampaign, 6, 1, -1},    {kGameModeCampaign, 1, 2, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode * 10 + c.request);
    session.mode = c.mode;
    SetMissionResultState(c.request);
    screen->SendMessage(kDialogTimer, 0, 0);
    EXPECT_EQ(game.returns, c.returns);
    EXPECT_EQ(GetMissionResultState(), c.after);
  }
  // The pending result outlives the screen, so it is cleared here even if a row above failed.
  SetMissionResultState(-1);
  screen->EndDialog(-1);
}

}  // namespace background_screen_test
