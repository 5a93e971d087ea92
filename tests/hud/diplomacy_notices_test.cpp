// The diplomacy messages of the local player (slot 1): the kinds as player A or B, the other
// player's coloured name in the text, silence between two computer players or two other
// players, for a switched-off computer player, and for an alliance made while the alliance
// dialog is open.
#include <gtest/gtest.h>

#include <string>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "hud/diplomacy_dialogs.h"
#include "hud/diplomacy_fixture.h"
#include "hud/game_interface_diplomacy_notices.h"
#include "hud/message_log.h"
#include "players/player_interface.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"

namespace {

using namespace testing_support;

class DiplomacyNoticesTest : public DiplomacyTest {
 protected:
  DiplomacyNoticesTest() {
    ClearTranslationTable();
    OwnedBuffer buffer(LanguageFile({{"translateDialogPlayerBecomeAlly", u"ally %s"},
                                     {"translateDialogPlayerBecomeNeutral", u"neutral %s"},
                                     {"translateDialogPlayerBecomeEnemy", u"enemy %s"},
                                     {"translateDialogAllianceRequest", u"request %s"},
                                     {"translateDialogAllianceRejected", u"rejected %s"}}));
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    EXPECT_TRUE(LoadLanguageFile(stream));
    ClearGameMessages();
  }
  ~DiplomacyNoticesTest() override { ClearTranslationTable(); }
  // The message the change gives, "" for none.
  std::string Notice(i32 a, i32 b, i32 kind) {
    ClearGameMessages();
    playerInterfaces->AnnounceDiplomacyChange(a, b, kind);
    return GetGameMessageCount() ? Narrow(GetGameMessage(GetGameMessageCount() - 1)) : "";
  }
};

TEST_F(DiplomacyNoticesTest, TheLocalPlayerHearsOfTheChangesThatConcernHim) {
  // Slot 2 is Hugo in side colour 5, slot 3 the computer player Cora in colour 3.
  const std::string hugo = "<0xFFD9D42B>Hugo<*>", cora = "<0xFFD9110A>Cora<*>";
  struct Case {
    i32 a, b, kind;
    std::string message;
  };
  const Case cases[] = {
      {1, 3, 0, "ally " + cora},       {3, 1, 0, "ally " + cora},    {1, 2, 1, ""},
      {2, 1, 1, "neutral " + hugo},    {1, 2, 2, ""},                {3, 1, 2, "enemy " + cora},
      {1, 2, 3, ""},                   {2, 1, 3, "request " + hugo}, {1, 2, 4, "rejected " + hugo},
      {2, 1, 4, ""},                   {2, 1, 5, ""},                {2, 3, 2, ""} /* two others */,
      {3, 14, 2, ""} /* two computers */, {1, 9, 0, ""} /* no slot */,
  };
  for (const Case& c : cases)
    EXPECT_EQ(Notice(c.a, c.b, c.kind), c.message) << c.a << " " << c.b << " kind " << c.kind;

  globalPlayers[3]->GetWorldPlayer(0)->GetAIPlayer()->featureWord = 0;
  EXPECT_EQ(Notice(3, 1, 2), "") << "a computer player switched off says nothing";
}

TEST_F(DiplomacyNoticesTest, AnAllianceMadeWhileTheAllianceDialogIsOpenIsShownThere) {
  gameInterface->ExecuteCommand(149, 1, 0);
  ASSERT_NE(dynamic_cast<CAllianceDialog*>(gameInterface->openDialog), nullptr);
  EXPECT_EQ(Notice(1, 3, 0), "");
  EXPECT_EQ(Notice(3, 1, 0), "ally <0xFFD9110A>Cora<*>") << "only the own offer's answer is left to the dialog";
  gameInterface->openDialog->EndDialog(-1);
  EXPECT_EQ(Notice(1, 3, 0), "ally <0xFFD9110A>Cora<*>");
}

TEST(DiplomacyNoticeKey, TheKindsOfPlayersAAndB) {
  struct Case {
    i32 kind;
    const char* asA;
    const char* asB;
  };
  const Case cases[] = {{0, "translateDialogPlayerBecomeAlly", "translateDialogPlayerBecomeAlly"},
                        {1, nullptr, "translateDialogPlayerBecomeNeutral"},
                        {2, nullptr, "translateDialogPlayerBecomeEnemy"},
                        {3, nullptr, "translateDialogAllianceRequest"},
                        {4, "translateDialogAllianceRejected", nullptr},
                        {5, nullptr, nullptr}};
  for (const Case& c : cases) {
    const char* a = DiplomacyNoticeKey(c.kind, true, false);
    const char* b = DiplomacyNoticeKey(c.kind, false, true);
    EXPECT_EQ(std::string(a ? a : "-"), std::string(c.asA ? c.asA : "-")) << c.kind;
    EXPECT_EQ(std::string(b ? b : "-"), std::string(c.asB ? c.asB : "-")) << c.kind;
  }
}

}  // namespace
