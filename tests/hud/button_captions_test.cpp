// Standing command buttons kept in step with their entries: captions and pictures that follow
// a mixed entry, buttons made again only when their picture changes, and tooltips with or
// without the key line.
#include <gtest/gtest.h>

#include "hud/command_panel_fixture.h"
#include "hud/interface_options.h"
#include "hud/panel/button_captions.h"
#include "hud/shortcuts.h"

namespace {

using namespace testing_support;

// Shown gives a panel with two standing buttons. The tests change the panel's own entries through
// EntryOf, call a refresh, and read the outcome through SlotOf.
class ButtonCaptionsTest : public CommandPanelTest {
 protected:
  // The switch is global and one test turns it off, so it is set back here or later tests would
  // run without tooltips.
  ~ButtonCaptionsTest() override { ShowCommandTooltips = 1; }
  // A panel showing one unit with a text entry (command 5) and a picture entry (command 8).
  TPanelDialog* Shown() {
    // The title differs from the caption, and the title picture 231 from the picture 230, so a
    // change to the mixed state can be seen on either button.
    CCommandEntry text = PanelEntry(5, -1, 0, u"Stop");
    text.title = CWideString(u"Halt");
    text.optionDescription = CWideString(u"Stops");
    CCommandEntry picture = PanelEntry(8, 230, 1, u"");
    picture.titleSkin = 231;
    picture.optionDescription = CWideString(u"Moves");
    unit = Unit(local, {text, picture});
    TPanelDialog* panel = Panel({0, 0, 120, 400});
    Select({unit});
    panel->Update(1);
    return panel;
  }
  // A slot holds an index into the command list, not the command itself. When no slot matches, the
  // test is marked as failed and a shared empty slot is returned, so the reference stays valid.
  static CCommandSlot& SlotOf(CCommandPanel& panel, u32 command) {
    for (CCommandSlot& slot : panel.slots)
      if ((*panel.commandList)[slot.entry].command == command) return slot;
    static CCommandSlot none;
    ADD_FAILURE() << "no slot for " << command;
    return none;
  }
  // Returns the entry in the panel's list, not a copy, so a write is seen by the next refresh. An
  // unknown command gives a shared blank entry and records no failure.
  static CCommandEntry& EntryOf(CCommandPanel& panel, u32 command) {
    for (i32 i = 0; i < panel.commandList->GetSize(); ++i)
      if (panel.commandList->At(i).command == command) return panel.commandList->At(i);
    static CCommandEntry none;
    return none;
  }
  TPanelUnit* unit = nullptr;
};

TEST_F(ButtonCaptionsTest, AMixedEntryShowsItsTitleOrTitlePictureOnAButtonWithTheSameId) {
  TPanelDialog* panel = Shown();
  CButton* picture = SlotOf(*panel, 8).button.Get();
  // The id is copied before the refresh, which replaces this button. Afterwards the old pointer is
  // only compared, not read through.
  const i32 id = picture->controlId;
  EntryOf(*panel, 5).mixed = 1;
  EntryOf(*panel, 8).mixed = 1;
  panel->RefreshCommandButtons();
  EXPECT_EQ(Narrow(SlotOf(*panel, 5).button->caption), "Halt");
  CCommandSlot& remade = SlotOf(*panel, 8);
  EXPECT_EQ(remade.skin, 231);
  EXPECT_NE(remade.button.Get(), picture) << "a new picture is a new button";
  EXPECT_EQ(remade.button->controlId, id) << "a click still reaches the same slot";
  EXPECT_EQ(remade.button->skin, GetSkin(231));
  EXPECT_EQ(Narrow(remade.tooltipText), "Moves");

  CButton* kept = remade.button.Get();
  panel->RefreshCommandButtons();
  EXPECT_EQ(SlotOf(*panel, 8).button.Get(), kept) << "an unchanged picture is left alone";
  // Both pictures are now 230. Leaving the mixed state changes 231 to 230 and makes a new button;
  // entering it again asks for 230 once more, so that button must stay.
  EntryOf(*panel, 8).titleSkin = 230;
  EntryOf(*panel, 8).mixed = 0;
  panel->RefreshCommandButton(SlotOf(*panel, 8).entry);
  CButton* back = SlotOf(*panel, 8).button.Get();
  EntryOf(*panel, 8).mixed = 1;  // its title picture is its own picture
  panel->RefreshCommandButton(SlotOf(*panel, 8).entry);
  EXPECT_EQ(SlotOf(*panel, 8).button.Get(), back);
  panel->RefreshCommandButton(999);  // no slot shows it: nothing happens
}

TEST_F(ButtonCaptionsTest, WithoutCommandTooltipsCaptionsStillFollowAndNoTextIsKept) {
  // Turned off before Shown, so the buttons are already made without tooltips and the refresh must
  // not add them.
  ShowCommandTooltips = 0;
  TPanelDialog* panel = Shown();
  EntryOf(*panel, 5).mixed = 1;
  EntryOf(*panel, 8).mixed = 1;
  panel->RefreshCommandButtons();
  EXPECT_EQ(Narrow(SlotOf(*panel, 5).button->caption), "Halt");
  EXPECT_EQ(SlotOf(*panel, 8).skin, 231);
  for (CCommandSlot& slot : panel->slots) {
    EXPECT_TRUE(slot.tooltipText.IsEmpty());
    EXPECT_FALSE(slot.tooltip);
  }
}

TEST_F(ButtonCaptionsTest, OnlyAnAvailableCommandWithAKeyGetsTheKeyLine) {
  const CKeyBinding* binding = FindKeyBinding(160);
  ASSERT_NE(binding, nullptr);
  ASSERT_NE(binding->key, 0u);
  CCommandEntry entry = PanelEntry(160, -1, 0, u"Go");
  entry.optionDescription = CWideString(u"Goes");
  entry.available = 1;
  const std::string withKey = Narrow(CommandTooltipText(entry, 400));
  // Finding the text at position 0 means it starts with the description and a line break. Those
  // are 5 characters, so a size above 5 proves that something follows.
  EXPECT_EQ(withKey.rfind("Goes\n", 0), 0u);
  EXPECT_GT(withKey.size(), 5u) << "the key line follows";
  entry.available = 0;
  EXPECT_EQ(Narrow(CommandTooltipText(entry, 400)), "Goes");
  // Available again, so the missing binding alone accounts for the missing key line.
  entry.available = 1;
  entry.command = 7;  // without a binding
  EXPECT_EQ(Narrow(CommandTooltipText(entry, 400)), "Goes");

  TPanelDialog* panel = Shown();
  // The two texts go to different places: optionDescription to the tooltip, optionText to the
  // caption. One refresh of the slot's entry must update both.
  EntryOf(*panel, 5).optionDescription = CWideString(u"Stops now");
  EntryOf(*panel, 5).optionText = CWideString(u"Stop!");
  panel->RefreshCommandButton(SlotOf(*panel, 5).entry);
  ASSERT_TRUE(SlotOf(*panel, 5).tooltip);
  EXPECT_EQ(Narrow(*SlotOf(*panel, 5).tooltip->GetText()), "Stops now");
  EXPECT_EQ(Narrow(SlotOf(*panel, 5).button->caption), "Stop!");
}

}  // namespace
