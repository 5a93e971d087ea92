// The chat entry: outside multiplayer a console line with the console's history, in a
// multiplayer game a chat line to the recipients its label names, cycled with Up and Down.
#include "hud/chat_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console.h"
#include "core/console_entry.h"
#include "core/memory_stream.h"
#include "core/translation.h"
#include "hud/interface_windows_fixture.h"
#include "hud/order_packets.h"
#include "hud/side_colours.h"
#include "net/net_voice.h"
#include "players/computer_player.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"
#include "ui/edit.h"

namespace {

using namespace testing_support;

struct TChatShell : IInterfaceShell {
  u32 TickRate() override { return rate; }
  void SetTickRate(u32 newRate, i32) override { rate = newRate; }
  u32 rate = 20;
};

struct TChatSession : IOrderSession {
  bool SendChatToPlayers(const CWideString& text, u16 mask) override {
    sent.push_back(Narrow(text) + " -> " + std::to_string(mask));
    return true;
  }
  bool IsVoiceConnected() override { return voiceConnected; }
  u16 VoiceTargets() override { return voiceTargets; }
  void SetVoiceTargets(u16 mask) override {
    voiceTargets = mask;
    targetChanges.push_back(mask);
  }
  std::vector<std::string> sent;
  bool voiceConnected = false;
  u16 voiceTargets = 0;
  std::vector<u16> targetChanges;
};

// The shell's tick-rate command, as the console of the game has it.
i32 SetRateCommand(i32 rate) {
  interfaceShell->SetTickRate(u32(rate), 0);
  return 1;
}

u32 Char(char c) {
  const u32 upper = (c >= 'a' && c <= 'z') ? u32(c - 32) : u32(u8(c));
  return upper | u32(u8(c)) << 8;
}

constexpr u32 kEnter = 0x0D | 13 << 8, kEscape = 0x1B, kUp = 0x26, kDown = 0x28;

class ChatEntryTest : public InterfaceWindowsTest {
 protected:
  ChatEntryTest() {
    LoadSkins();
    CConsoleEntry entry;
    entry.InitIntFunction("TickRate", &SetRateCommand);
    RegisterConsoleEntries(&entry, 1);
    ClearTranslationTable();
    OwnedBuffer buffer(LanguageFile({{"translateChatToAll", u"To all"},
                                     {"translateChatToAllies", u"To allies"},
                                     {"translateChatToNeutral", u"To allies and neutrals"},
                                     {"translateChatToUser", u"To %s"},
                                     {"translateChatAndNetVoiceToAll", u"Say to all"},
                                     {"translateChatAndNetVoiceToAllies", u"Say to allies"},
                                     {"translateChatAndNetVoiceToNeutral", u"Say to allies and neutrals"},
                                     {"translateChatAndNetVoiceToUser", u"Say to %s"}}));
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    EXPECT_TRUE(LoadLanguageFile(stream));
  }
  ~ChatEntryTest() override {
    UseNetVoice = 0;
    ClearTranslationTable();
    ResetChatRecipient();
  }
  // The open entry: the dialog that holds the keyboard.
  static CDialog* Entry() {
    CUIElement* focus = CUIManager::GetFocus();
    while (focus != nullptr && !focus->IsDialog()) focus = focus->GetParent();
    return static_cast<CDialog*>(focus);
  }
  static std::string Typed() {
    CDialog* entry = Entry();
    auto* edit = entry != nullptr ? static_cast<CEdit*>(entry->GetItem(kChatEditId)) : nullptr;
    return edit != nullptr ? Narrow(edit->text) : "<no entry>";
  }
  static std::string Label() {
    CDialog* entry = Entry();
    return entry != nullptr ? Narrow(ItemText(entry, kChatLabelId)) : "<no entry>";
  }
  static void Type(const std::string& text) {
    for (char c : text) CUIManager::OnKeyDown(Char(c), 0);
  }
  static void Press(u32 key) { CUIManager::OnKeyDown(key, 0); }
  static std::string PlayerLabel(i32 sideColour, const char* name) {
    char label[64];
    std::snprintf(label, sizeof label, "<0x%08x>To %s<*>", SideColour(sideColour), name);
    return label;
  }

  TChatShell shell;
  ScopedService<IInterfaceShell> shellSlot{interfaceShell, shell};
  TChatSession chat;
  ScopedService<IOrderSession> chatSlot{orderSession, chat};
};

// In a single-player game the line is a console command: "TickRate 25" entered sets the rate,
// the next entry's Up recalls it and Escape closes the entry.
TEST_F(ChatEntryTest, InASinglePlayerGameTheEntryRunsConsoleCommands) {
  BuildWindows();
  OpenChatEntry();
  ASSERT_NE(Entry(), nullptr);
  EXPECT_EQ(Label(), "") << "no recipients outside multiplayer";
  Type("TickRate 25");
  EXPECT_EQ(Typed(), "TickRate 25");
  Press(kEnter);
  EXPECT_EQ(shell.rate, 25u);
  EXPECT_EQ(Entry(), nullptr) << "Enter closes the entry";
  OpenChatEntry();
  Press(kUp);
  EXPECT_EQ(Typed(), "TickRate 25");
  Press(kDown);
  EXPECT_EQ(Typed(), "TickRate 25") << "nothing newer";
  Press(kEscape);
  EXPECT_EQ(Entry(), nullptr);
  EXPECT_TRUE(chat.sent.empty());
}

// Slot 1 plays here, allied with slot 2 ("Ann"); slot 3 is out of the game and slot 4 ("Cy")
// an enemy. Up walks all, allies, allies and neutrals, each eligible player, and wraps; Down
// walks back; a single player's label is in his side colour; a new recipient empties the line
// and Enter sends to the recipients with the sender's own bit.
TEST_F(ChatEntryTest, InMultiplayerTheRecipientsCycleAndTheLineGoesToThem) {
  CPlayer& ann = AddPlayer(2);
  ann.globalPlayer->SetName(u"Ann");
  ann.globalPlayer->position = 5;
  AddPlayer(3).GetAIPlayer()->featureWord &= ~kAIInGameBit;
  AddPlayer(4).globalPlayer->SetName(u"Cy");
  MakeAllies(*local, ann);
  for (i32 slot : {2, 4}) GetSlot(slot)->GetWorldPlayer(0)->GetAIPlayer()->featureWord |= kAIInGameBit;
  BuildWindows(kGameModeMultiplayer);
  const std::string annLabel = PlayerLabel(5, "Ann"), cyLabel = PlayerLabel(4, "Cy");
  OpenChatEntry();
  EXPECT_EQ(Label(), "To all");
  const std::vector<std::string> forward = {"To allies", "To allies and neutrals", annLabel, cyLabel, "To all"};
  std::vector<std::string> walked;
  for (size_t i = 0; i < forward.size(); ++i) {
    Press(kUp);
    walked.push_back(Label());
  }
  EXPECT_EQ(walked, forward);
  Press(kDown);
  EXPECT_EQ(Label(), cyLabel) << "Down from all wraps to the last player";
  Type("hi");
  Press(kDown);
  EXPECT_EQ(Label(), annLabel);
  EXPECT_EQ(Typed(), "") << "a new recipient starts a new line";
  Type("gg");
  Press(kEnter);
  EXPECT_EQ(chat.sent, (std::vector<std::string>{"gg -> " + std::to_string((1 << 2) | (1 << 1))}));
}

// Without allies the allies' kinds are skipped; with nobody else eligible there is no label and
// the line goes to the sender's own bit alone.
TEST_F(ChatEntryTest, RecipientKindsWithoutPlayersAreSkipped) {
  AddPlayer(4).globalPlayer->SetName(u"Cy");
  GetSlot(4)->GetWorldPlayer(0)->GetAIPlayer()->featureWord |= kAIInGameBit;
  local->globalPlayer->neutralMask = 0;
  BuildWindows(kGameModeMultiplayer);
  OpenChatEntry();
  EXPECT_EQ(Label(), "To all");
  Press(kUp);
  EXPECT_EQ(Label(), PlayerLabel(4, "Cy"));
  Press(kEscape);
  GetSlot(4)->GetWorldPlayer(0)->GetAIPlayer()->featureWord &= ~kAIInGameBit;
  OpenChatEntry();
  EXPECT_EQ(Label(), "");
  Type("alone");
  Press(kEnter);
  EXPECT_EQ(chat.sent, (std::vector<std::string>{"alone -> 2"}));
}

// With the net voice switch on, the labels say that the voice goes along while the voice runs;
// a new recipient takes the voice with it, and a line sent brings the voice back to its
// recipient when something else moved it. With the switch off the voice is left alone.
TEST_F(ChatEntryTest, TheNetVoiceFollowsTheRecipientWhileItsSwitchIsOn) {
  CPlayer& ann = AddPlayer(2);
  ann.globalPlayer->SetName(u"Ann");
  ann.globalPlayer->position = 5;
  MakeAllies(*local, ann);
  GetSlot(2)->GetWorldPlayer(0)->GetAIPlayer()->featureWord |= kAIInGameBit;
  BuildWindows(kGameModeMultiplayer);
  const struct {
    i32 useVoice;
    bool connected;
    const char* all;
    const char* allies;
    std::vector<u16> changes;
  } cases[] = {
      {1, true, "Say to all", "Say to allies", {1u << 2, 1u << 2}},
      {1, false, "To all", "To allies", {1u << 2, 1u << 2}},
      {0, true, "To all", "To allies", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.useVoice << " " << c.connected);
    UseNetVoice = c.useVoice;
    chat.voiceConnected = c.connected;
    chat.voiceTargets = 0;
    chat.targetChanges.clear();
    ResetChatRecipient();
    OpenChatEntry();
    EXPECT_EQ(Label(), c.all);
    Press(kUp);
    EXPECT_EQ(Label(), c.allies);
    // Something else sends the voice elsewhere before the line goes.
    if (c.useVoice) chat.voiceTargets = 0xFFFF;
    Type("go");
    Press(kEnter);
    EXPECT_EQ(chat.targetChanges, c.changes);
  }
}

}  // namespace
