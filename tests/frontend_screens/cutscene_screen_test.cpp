// The cut-scene screen: a missing video shows nothing (or only the kept picture) and is still
// watched; a video's subtitles come one a timer message at their times; only Esc ends a
// cut-scene, any key or button release the credits, whose text is padded to enter from the
// bottom and rolls back to its start; a kept picture stays after the screen until
// CloseCutscene, and in a game the game pauses beneath the screen and resumes after it. The
// watched videos screen lists them and plays one again, without being watched or saved again.
#include "frontend_screens/cutscene_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cpu_clock.h"
#include "core/memory_stream.h"
#include "core/translation.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/credits_text.h"
#include "frontend_screens/subtitle_lines.h"
#include "frontend_screens/watched_videos_screen.h"
#include "ui/list_box.h"
#include "hud/background_files.h"
#include "hud/interface_manager.h"
#include "hud/interface_scheme.h"
#include "hud/interface_windows.h"
#include "hud/screen_switcher.h"
#include "hud/tabs/tab_bar.h"
#include "front_end_fixture.h"
#include "screens_fixture.h"
#include "support/interface_fonts.h"
#include "support/kvq_stream_builder.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"
#include "support/scoped_service.h"
#include "support/texture_files.h"
#include "ui/resource_table.h"
#include "ui/ui_manager.h"

namespace {

using testing_support::ScopedService;

u64 testNow = 0;
u64 TestClock() { return testNow; }
void AdvanceMs(u64 ms) { testNow += ms * GetCpuClock(); }

fixture::Bytes Utf16(const std::u16string& text) {
  fixture::Bytes bytes;
  for (char16_t c : text) {
    bytes.push_back(u8(c & 0xFF));
    bytes.push_back(u8(c >> 8));
  }
  return bytes;
}

fixture::Bytes OnePictureVideo() {
  const std::vector<u8> clip = testing_support::CKvqStreamBuilder(16, 16, 25u << 16)
                                   .Picture(1)
                                   .Slice(0, 8)
                                   .Bits("1 1 100 10 100 10 100 10 100 10 00 10 00 10")
                                   .Align()
                                   .Bytes();
  return fixture::Bytes(clip.begin(), clip.end());
}

class CutsceneScreenTest : public front_end_test::FrontEndTest {
 protected:
  CutsceneScreenTest() {
    frontEndState.store(0x0201);
    PutFile("Interface\\Bkg0223.tex", testing_support::SmallTexFile());
    PutFile("Video\\cut.kvq", OnePictureVideo());
    PutFile("Video\\credits.kvq", OnePictureVideo());
    CutsceneClock = &TestClock;
    PlayerProfile().watchedVideos.RemoveAll();
  }
  ~CutsceneScreenTest() override {
    CloseCutscene(0, 1);
    CutsceneClock = &ReadTimeStampCounter;
  }

  static std::vector<std::string> Watched() {
    std::vector<std::string> names;
    const CNarrowStringArray& videos = PlayerProfile().watchedVideos;
    for (i32 i = 0; i < videos.GetSize(); ++i) names.emplace_back(videos[i].Text());
    return names;
  }
  static std::u16string Line(CDialog* screen, i32 k) {
    CUIElement* line = screen->GetItem(kSubtitleFirstLineId + k);
    if (line == nullptr || line->GetText() == nullptr) return u"(none)";
    return std::u16string(line->GetText()->Text());
  }

  screens_test::CModeSession session;
  ScopedService<ISessionState> sessionService{sessionState, session};
};

TEST_F(CutsceneScreenTest, AMissingVideoShowsNothingOrOnlyTheKeptPictureAndIsStillWatched) {
  EXPECT_EQ(PlayCutscene("missing", nullptr, 0, 1, -1, -1), nullptr);
  EXPECT_FALSE(KeptCutsceneBackground());
  EXPECT_EQ(Watched(), std::vector<std::string>{"missing"});
  EXPECT_EQ(PlayCutscene("missing", nullptr, 1, 0, -1, -1), nullptr);
  ASSERT_TRUE(KeptCutsceneBackground()) << "the picture alone is kept";
  EXPECT_TRUE(KeptCutsceneBackground()->IsOpen());
  EXPECT_EQ(Watched(), std::vector<std::string>{"missing"}) << "not added twice, nor without being asked";
  CloseCutscene(1, 1);
  EXPECT_FALSE(KeptCutsceneBackground());
}

// Two subtitles at one second: the first at the first timer message after it, the second at
// the next; a cut-scene ignores clicks and keys other than Esc.
TEST_F(CutsceneScreenTest, SubtitlesComeOneATimerMessageAndOnlyEscEndsACutscene) {
  PutFile("Language\\subtitles.txt",
          Utf16(u"cutscene cut\r\n{\r\ntext 1 \"A\"\r\ntext 1 \"B\"\r\ntext 2 \"\"\r\n}\r\n"));
  CRefPtr<CCutsceneScreen> screen;
  screen.Attach(PlayCutscene("cut", nullptr, 0, 1, -1, -1));
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->IsOpen());
  EXPECT_NE(screen->GetItem(kCutsceneVideoId), nullptr);
  EXPECT_NE(InterfaceState & kStateSlideShowing, 0u);
  ASSERT_EQ(screen->subtitles.size(), 3u);
  AdvanceMs(999);
  screen->SendMessage(kDialogTimer, 0, 0);
  EXPECT_EQ(Line(screen.Get(), 0), u"(none)");
  AdvanceMs(1);
  screen->SendMessage(kDialogTimer, 0, 0);
  EXPECT_EQ(Line(screen.Get(), 0), u"A");
  screen->SendMessage(kDialogTimer, 0, 0);
  EXPECT_EQ(Line(screen.Get(), 0), u"B");
  AdvanceMs(1000);
  screen->SendMessage(kDialogTimer, 0, 0);
  EXPECT_EQ(Line(screen.Get(), 0), u"(none)") << "an empty text clears the lines";
  for (const u32 message : {0x202u, 0x205u, 0x208u}) screen->SendMessage(message, 0, 0);
  screen->SendMessage(kDialogKeyDown, 0, 'A');
  EXPECT_TRUE(screen->IsOpen());
  screen->SendMessage(kDialogKeyDown, 0, 27);
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_EQ(InterfaceState & kStateSlideShowing, 0u);
}

// Every pause and resume of the game, in order.
class TPausingShell : public front_end_test::TShell {
 public:
  bool SetLogicPaused(bool pause) override {
    pauses.push_back(pause);
    return true;
  }
  std::vector<bool> pauses;
};

// A rebuild of the game's interface lifts the input lock; nothing else here does.
void LockInput() { InterfaceState |= kStateInputLocked; }
bool Rebuilt() { return (InterfaceState & kStateInputLocked) == 0; }

// In a game the screen pauses it; Esc resumes it. A kept picture stays over the game, not
// rebuilt, until the session's CloseCutscene removes it and rebuilds the interface; without
// one the interface is rebuilt at once.
TEST_F(CutsceneScreenTest, InAGameEscResumesItAndAKeptPictureStaysUntilTheSessionClosesIt) {
  session.mode = kGameModeCampaign;
  TPausingShell pausing;
  ScopedService<IInterfaceShell> pausingSlot{interfaceShell, pausing};
  for (const i32 keep : {0, 1}) {
    SCOPED_TRACE(keep);
    pausing.pauses.clear();
    CRefPtr<CCutsceneScreen> screen;
    screen.Attach(PlayCutscene("cut", nullptr, keep, 0, -1, -1));
    ASSERT_TRUE(screen);
    EXPECT_EQ(pausing.pauses, std::vector<bool>{true});
    EXPECT_EQ(FullScreenScreenOpen, 1);
    LockInput();
    screen->SendMessage(kDialogKeyDown, 0, 27);
    EXPECT_FALSE(screen->IsOpen());
    EXPECT_EQ(pausing.pauses, (std::vector<bool>{true, false})) << "the game resumes";
    EXPECT_EQ(FullScreenScreenOpen, 0);
    EXPECT_EQ(Rebuilt(), keep == 0);
    EXPECT_EQ(bool(KeptCutsceneBackground()), keep == 1);
    if (keep == 0) continue;
    const CRefPtr<CBackgroundScreen> picture(KeptCutsceneBackground().Get());
    EXPECT_TRUE(picture->IsOpen());
    CloseCutscene(1, 0);
    EXPECT_FALSE(KeptCutsceneBackground());
    EXPECT_FALSE(picture->IsOpen());
    EXPECT_TRUE(Rebuilt());
  }
}

// The credits end on any key, not Esc alone, and on the release of any mouse button.
TEST_F(CutsceneScreenTest, AnyKeyOrButtonReleaseEndsTheCredits) {
  const struct {
    u32 message;
    u32 key;
  } ways[] = {{kDialogKeyDown, 'A'}, {kDialogKeyDown, ' '}, {0x202, 0}, {0x205, 0}, {0x208, 0}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.message);
    CRefPtr<CCutsceneScreen> screen;
    screen.Attach(PlayCutscene("credits", nullptr, 0, 0, -1, -1));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->creditsText);
    screen->SendMessage(0x201, 0, 0);  // a press alone does not end them
    EXPECT_TRUE(screen->IsOpen());
    screen->SendMessage(way.message, 0, way.key);
    EXPECT_FALSE(screen->IsOpen());
  }
}

TEST_F(CutsceneScreenTest, TheCreditsRollAndEndOnAnyButtonReleaseAndAKeptPictureStays) {
  testing_support::OwnedBuffer language(
      testing_support::LanguageFile({{"translateCredits", u"Made by\nthe team\nof this game\nwith thanks"}}));
  CMemoryStream stream(&language.data, &language.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  PutFile("Interface\\Bkg0213.tex", testing_support::SmallTexFile());  // the credits' own picture, page 2
  CRefPtr<CCutsceneScreen> screen;
  screen.Attach(PlayCutscene("CREDITS", nullptr, 1, 0, 0x13, 0x201));
  ASSERT_TRUE(screen);
  ASSERT_TRUE(screen->creditsText) << "written in capitals it is still the credits";
  CCreditsText* text = screen->creditsText.Get();
  EXPECT_EQ(text->scrollPos, 0);
  EXPECT_GT(text->scrollLimit, 2);
  AdvanceMs(51);
  screen->SendMessage(kDialogTimer, 0, 0);
  EXPECT_EQ(text->scrollPos, 2);
  screen->SendMessage(kDialogTimer, 0, 0);
  EXPECT_EQ(text->scrollPos, 2) << "50 ms between steps";
  text->scrollPos = text->scrollLimit - 1;
  AdvanceMs(51);
  screen->SendMessage(kDialogTimer, 0, 0);
  EXPECT_EQ(text->scrollPos, 0) << "back to the start at the limit";
  screen->SendMessage(0x205, 0, 0);
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_TRUE(KeptCutsceneBackground()) << "kept after the screen closed";
  CloseCutscene(1, 1);
  EXPECT_FALSE(KeptCutsceneBackground());
  ClearTranslationTable();
}

// Every save of the player's profile.
class TCountingProfiles : public IPlayerProfiles {
 public:
  i32 SavePlayerProfile() override {
    ++saves;
    return 1;
  }
  i32 saves = 0;
};

// Rows in the order first watched, by their titles; Enter without a row does nothing; a row
// whose file is missing does not play; a played row comes back to the list, first row selected,
// without being watched again.
TEST_F(CutsceneScreenTest, TheWatchedVideosListThemAndPlayOneAgainComingBackToTheList) {
  testing_support::OwnedBuffer language(testing_support::LanguageFile(
      {{"translatecut", u"The bridge"}, {"translategone", u"Lost"}, {"translatecredits", u"Credits"}}));
  CMemoryStream stream(&language.data, &language.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  frontEndState.store(0x0011);
  TCountingProfiles counting;
  ScopedService<IPlayerProfiles> profilesSlot{playerProfiles, counting};
  for (const char* name : {"gone", "cut", "credits"}) playerProfiles->AddWatchedVideo(name);
  EXPECT_EQ(counting.saves, 3);
  counting.saves = 0;
  ShowFrontEndScreen(0x0011);
  auto* screen = dynamic_cast<CWatchedVideosScreen*>(BackgroundScreenWindow.Get());
  ASSERT_NE(screen, nullptr);
  CListBox* list = dynamic_cast<CListBox*>(screen->GetItem(kWatchedVideoList));
  ASSERT_NE(list, nullptr);
  std::vector<std::u16string> rows;
  for (i32 i = 0; i < list->GetCount(); ++i) {
    CWideString row;
    list->GetText(i, &row);
    rows.emplace_back(row.Text());
  }
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"Lost", u"The bridge", u"Credits"}));
  EXPECT_EQ(list->GetCurSel(), 0);
  screen->SendMessage(kDialogKeyUp, 0, 13);
  EXPECT_TRUE(screen->IsOpen()) << "the first row's file is missing";
  list->SetCurSel(-1);
  screen->SendMessage(kDialogCommand, kWatchedVideoPlay, 0);
  EXPECT_TRUE(screen->IsOpen()) << "no row";
  list->SetCurSel(1);
  screen->SendMessage(kDialogKeyUp, 0, 13);
  EXPECT_FALSE(screen->IsOpen());
  auto* playing = dynamic_cast<CCutsceneScreen*>(TopWindow());
  ASSERT_NE(playing, nullptr);
  EXPECT_EQ(std::string(playing->videoName.Text()), "cut");
  playing->SendMessage(kDialogKeyDown, 0, 27);
  auto* again = dynamic_cast<CWatchedVideosScreen*>(BackgroundScreenWindow.Get());
  ASSERT_NE(again, nullptr) << "back to the list";
  EXPECT_TRUE(again->IsOpen());
  EXPECT_EQ(dynamic_cast<CListBox*>(again->GetItem(kWatchedVideoList))->GetCurSel(), 0);
  EXPECT_EQ(Watched(), (std::vector<std::string>{"gone", "cut", "credits"}));
  EXPECT_EQ(counting.saves, 0) << "a replay is not saved as watched";
  ClearTranslationTable();
}

// Play clicked on the list's screen starts the video, whose screen then takes the rest of that
// click and leaves the video playing; only Esc ends it.
TEST_F(CutsceneScreenTest, PlayClickedByTheMouseStartsTheVideoAndClicksOnItLeaveItPlaying) {
  frontEndState.store(0x0011);
  TCountingProfiles counting;
  ScopedService<IPlayerProfiles> profilesSlot{playerProfiles, counting};
  playerProfiles->AddWatchedVideo("cut");
  ShowFrontEndScreen(0x0011);
  auto* screen = dynamic_cast<CWatchedVideosScreen*>(BackgroundScreenWindow.Get());
  ASSERT_NE(screen, nullptr);
  CUIElement* play = screen->GetItem(kWatchedVideoPlay);
  ASSERT_NE(play, nullptr);
  ClickMiddleOf(play->rect);
  CRefPtr<CCutsceneScreen> playing(dynamic_cast<CCutsceneScreen*>(TopWindow()));
  ASSERT_TRUE(playing);
  EXPECT_EQ(std::string(playing->videoName.Text()), "cut");
  ClickMiddleOf(playing->rect);
  EXPECT_TRUE(playing->IsOpen());
  playing->SendMessage(kDialogKeyDown, 0, 27);
  EXPECT_FALSE(playing->IsOpen());
}

TEST_F(CutsceneScreenTest, AMouseClickOnTheCreditsEndsThem) {
  CRefPtr<CCutsceneScreen> screen;
  screen.Attach(PlayCutscene("credits", nullptr, 0, 0, -1, -1));
  ASSERT_TRUE(screen);
  ClickMiddleOf(screen->rect);
  EXPECT_FALSE(screen->IsOpen());
}

// A client 300 pixels high with a 20-pixel font: 15 line feeds before, 18 after.
TEST(CreditsText, TheTextIsPaddedToEnterFromTheBottomAndLeaveAtTheTop) {
  const CWideString padded = PadCreditsText(CWideString(u"Thanks"), 300, 20);
  const std::u16string text(padded.Text());
  EXPECT_EQ(text, std::u16string(15, u'\n') + u"Thanks" + std::u16string(18, u'\n'));
  EXPECT_EQ(std::u16string(PadCreditsText(CWideString(u"x"), 12, 0).Text()), u"\n\nx\n\n") << "5 pixels without a font";
}

}  // namespace
