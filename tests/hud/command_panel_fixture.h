// The command panel tests' world: the game windows' skins at scale 1 with the panel's own (the
// frame 7, the arrows, the separators, the picture size and pictures 230 to 232), the panel's
// texts translated, units of the local player and its enemy whose commands a test sets, and a
// panel dialog that holds its shown object itself.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "hud/interface_options.h"
#include "hud/interface_windows_fixture.h"
#include "hud/panel/command_panel.h"
#include "hud/panel/panel_settings.h"
#include "hud/shortcuts.h"
#include "objects/command_entries.h"
#include "players/player_fixture.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/progress_bar.h"
#include "ui/text_element.h"
#include "ui/ui_clock.h"

namespace testing_support {

// A unit of the local player (or another) that offers the entries a test gives it.
class TPanelUnit : public TObject {
 public:
  using TObject::TObject;
  void CollectCommands(CCommandEntryList* list) override {
    for (const CCommandEntry& entry : entries) list->Update(entry);
  }
  std::vector<CCommandEntry> entries;
};

// A panel in a dialog of its own, its shown object in a slot of its own.
class TPanelDialog : public CDialog, public CCommandPanel {
 public:
  TPanelDialog() { owner = this; }
  CObjectRef<>& ShownObjectSlot() override { return shown; }
  i32 KeepsArrowsVisible() override { return keepsArrows; }
  CObjectRef<> shown;
  i32 keepsArrows = 1;
};

inline CCommandEntry PanelEntry(u32 command, i32 skin, u32 hasOptions = 0, const char16_t* text = u"") {
  CCommandEntry entry;
  entry.command = command;
  entry.optionSkin = skin;
  entry.hasOptions = hasOptions;
  entry.sortKey = i32(command);
  entry.optionText = CWideString(text);
  return entry;
}

class CommandPanelTest : public InterfaceWindowsTest {
 protected:
  CommandPanelTest() {
    BuildDefaultCommandTable();
    LoadSkins({}, PanelSkins());
    OwnedBuffer buffer(LanguageFile({{"translateInterfaceButtonWidth", u"MMMMMMMMMMMM"},
                                     {"translateGroupDescrTitle", u"Group"},
                                     {"translateGroupDescrCountFormat", u"%d units"},
                                     {"translateCommandGroupDefault", u"Several"}}));
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    EXPECT_TRUE(LoadLanguageFile(stream));
    enemy = &AddPlayer(2);
  }
  ~CommandPanelTest() override {
    for (CRefPtr<TPanelDialog>& panel : panels)
      if (panel->IsOpen()) panel->EndDialog(-1);
    panels.clear();
    made.clear();
    ClearTranslationTable();
    SeveralAsList = 0;
    OnlyRequiredTooltips = 0;
    ShowHPProgress = 1;
    PanelPageSwitch = 1;
    UITickCount.store(tickBefore);  // a fresh interface reads the clock
  }

  // Skins at scale 1: 7 a frame 8 wide and high; 44 and 43 20 x 16 whose part 0 is 10 wide,
  // 42 and 41 16 x 20 whose part 0 is 10 high; 84 4 high, 85 4 wide; 100 and the pictures 230
  // to 232 32 x 32; 3 the text buttons, 20 high.
  static std::vector<data_writers::SkinParts> PanelSkins() {
    struct Made {
      u16 number;
      u32 flags;
      i16 edge, width, height;
    };
    const Made skins[] = {{7, 0, 4, 8, 8},     {44, 3, 5, 10, 6},   {43, 3, 5, 10, 6},  {42, 3, 5, 6, 10},
                          {41, 3, 5, 6, 10},   {84, 2, 0, 8, 4},    {85, 1, 0, 4, 8},   {100, 3, 0, 32, 32},
                          {230, 3, 0, 32, 32}, {231, 3, 0, 32, 32}, {232, 3, 0, 32, 32}, {3, 2, 0, 8, 20},
                          {52, 0, 0, 8, 8},    {19, 0, 0, 8, 8},    {69, 2, 0, 8, 6}};
    std::vector<data_writers::SkinParts> out;
    for (const Made& m : skins) {
      data_writers::SkinParts skin;
      skin.number = m.number;
      skin.flags = m.flags;
      skin.parts.push_back(data_writers::FramedPart(0, 0, 0, 0, m.edge, m.width, m.height, {0u, u32(-1)}));
      out.push_back(skin);
    }
    return out;
  }

  const u32 tickBefore = UITickCount.load();

  TPanelUnit* Unit(CPlayer* owner, std::vector<CCommandEntry> entries = {}, u32 classId = kClassBasicUnit) {
    auto* unit = new TPanelUnit(classId, owner);
    made.emplace_back();
    made.back().Attach(unit);
    unit->entries = std::move(entries);
    return unit;
  }
  void Select(std::initializer_list<CGeneric*> objects) {
    gameInterface->SelectSingle(nullptr);
    for (CGeneric* object : objects) gameInterface->AddToSelection(object, 0);
    gameInterface->OnSelectionChanged(1, 0, 0);
  }
  // A running panel dialog over rect, laid out.
  TPanelDialog* Panel(const UIRect& rect, i32 keepsArrows = 1) {
    panels.emplace_back();
    panels.back().Attach(new TPanelDialog);
    TPanelDialog* panel = panels.back().Get();
    panel->keepsArrows = keepsArrows;
    EXPECT_TRUE(panel->Create(kStyleAbsAlign | kStyleShown, rect, GetSkin(2)));
    EXPECT_EQ(panel->Run(&CDialog::DefaultProc, 0, 0, 0), 1);
    panel->Layout();
    return panel;
  }
  static CButton* Item(CDialog* panel, i32 id) { return static_cast<CButton*>(panel->GetItem(id)); }
  static bool Shown(CUIElement* control) {
    auto* c = static_cast<CControl*>(control);
    return c != nullptr && c->IsOpen() && !(c->controlState & kControlHidden);
  }
  static bool Active(CUIElement* control) {
    auto* c = static_cast<CControl*>(control);
    return c != nullptr && !(c->controlState & kControlDisabled);
  }
  static std::vector<u32> ButtonCommands(CCommandPanel& panel) {
    std::vector<u32> out;
    for (const CCommandSlot& slot : panel.slots) out.push_back((*panel.commandList)[slot.entry].command);
    return out;
  }

  CPlayer* enemy = nullptr;
  std::vector<CRefPtr<CGeneric>> made;
  std::vector<CRefPtr<TPanelDialog>> panels;
};

}  // namespace testing_support
