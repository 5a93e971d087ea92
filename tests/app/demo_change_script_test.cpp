// The change-script dialog over the demo duel's selection: North's two tanks of one script get
// the multiple title and their row selected; a tank with the construction unit lists both
// kinds' scripts with none selected; OK on another row gives the tanks that script through the
// order of a change of script, and a script that does not fit a tank is refused by the order's
// receiver, as is an id that names no unit script; OK on the row the units use already orders
// nothing; a dead first entry of the selection is passed over, leaving the single title; Esc
// closes the dialog on its release.
// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include <string>
#include <vector>

#include "core/object_list.h"
#include "frontend_screens/change_script_dialog.h"
#include "gamedata/class_ids.h"
#include "objects/commandable_object.h"
#include "players/player.h"
#include "ui/control.h"
#include "ui/list_box.h"
#include "demo_duel_session.h"

namespace {

using session_test::Tick;

class DemoChangeScriptTest : public session_test::DemoDuelSessionTest {
 protected:
  // North's units of the class, in the order of its unit list.
  std::vector<CCommandableObject*> Units(u32 classId) const {
    std::vector<CCommandableObject*> found;
    CObjectList* units = ui->player->GetUnits();
    for (i32 i = -1; NextLive(*units, i);) {
      CGeneric* unit = AsGenericOrNull((**units)[i].Get());
      if (unit != nullptr && unit->GetClassId() == classId) found.push_back(static_cast<CCommandableObject*>(unit));
    }
    return found;
  }
  void Select(const std::vector<CCommandableObject*>& units) {
    CObjectRefArray*& selection = ui->GetCurrentSelection();
    DeleteObjectList(selection);
    for (CCommandableObject* unit : units) AddToObjectList(selection, unit);
  }
  CRefPtr<CChangeScriptDialog> Open() {
    CRefPtr<CChangeScriptDialog> dialog;
    dialog.Attach(OpenChangeScriptDialog());
    return dialog;
  }
  static std::u16string Title(CDialog* dialog) {
    CUIElement* title = dialog->GetItem(kChangeScriptTitle);
    return title != nullptr && title->GetText() != nullptr ? std::u16string(title->GetText()->Text()) : u"";
  }
  static CListBox* List(CDialog* dialog) { return dynamic_cast<CListBox*>(dialog->GetItem(kChangeScriptList)); }
};

TEST_F(DemoChangeScriptTest, TheDialogListsTheFittingScriptsAndGivesTheChosenOneToTheSelection) {
  const std::vector<CCommandableObject*> tanks = Units(kClassBasicUnit);
  const std::vector<CCommandableObject*> robots = Units(kClassBuildRobot);
  ASSERT_GE(tanks.size(), 2u);
  ASSERT_EQ(robots.size(), 1u);
  ASSERT_TRUE(tanks[0]->GetScriptId() == tanks[1]->GetScriptId());

  Select({tanks[0], tanks[1]});
  CRefPtr<CChangeScriptDialog> dialog = Open();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(Title(dialog.Get()), u"Choose the units' script");
  ASSERT_NE(List(dialog.Get()), nullptr);
  const i32 rows = List(dialog.Get())->GetCount();
  ASSERT_GE(rows, 2) << "the computer's and the human player's tank scripts";
  ASSERT_GE(dialog->currentRow, 0) << "both tanks use one script";
  EXPECT_EQ(List(dialog.Get())->GetCurSel(), dialog->currentRow);
  EXPECT_TRUE(dialog->scriptIds[dialog->currentRow] == tanks[0]->GetScriptId());
  dialog->SendMessage(kDialogKeyUp, 0, 0x1B);
  EXPECT_FALSE(dialog->IsOpen()) << "Esc closes it on its release";

  Select({tanks[0], robots[0]});
  dialog = Open();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->currentRow, kMixedScriptsRow);
  EXPECT_EQ(List(dialog.Get())->GetCurSel(), -1);
  EXPECT_GT(List(dialog.Get())->GetCount(), rows) << "the construction unit's scripts join the tank's";
  std::vector<CInt4> mixed;
  for (i32 i = 0; i < dialog->scriptIds.GetSize(); ++i) mixed.push_back(dialog->scriptIds[i]);
  dialog->SendMessage(kDialogCommand, 2, 0);
  EXPECT_FALSE(dialog->IsOpen());

  // A script of the construction unit's, given to a tank by a peer's order: refused.
  CInt4 robotScript = robots[0]->GetScriptId();
  Select({tanks[0]});
  u8 bytes[16];
  robotScript.ToBytes(bytes);
  const CInt4 before = tanks[0]->GetScriptId();
  ui->IssueChangeScript(bytes);
  Tick(3);
  EXPECT_TRUE(tanks[0]->GetScriptId() == before) << "a script that does not fit the tank";

  Select({tanks[0], tanks[1]});
  dialog = Open();
  ASSERT_TRUE(dialog);
  const i32 other = dialog->currentRow == 0 ? 1 : 0;
  const CInt4 chosen = dialog->scriptIds[other];
  List(dialog.Get())->SetCurSel(other);
  dialog->SendMessage(kDialogCommand, 1, 0);
  EXPECT_FALSE(dialog->IsOpen());
  Tick(3);
  EXPECT_TRUE(tanks[0]->GetScriptId() == chosen);
  EXPECT_TRUE(tanks[1]->GetScriptId() == chosen);
}

TEST_F(DemoChangeScriptTest, TheUnitsOwnRowOrdersNothingAndADeadFirstEntryIsPassedOver) {
  const std::vector<CCommandableObject*> tanks = Units(kClassBasicUnit);
  const std::vector<CCommandableObject*> robots = Units(kClassBuildRobot);
  ASSERT_GE(tanks.size(), 2u);
  ASSERT_EQ(robots.size(), 1u);
  const CInt4 before = tanks[0]->GetScriptId();

  Select({tanks[0], tanks[1]});
  CRefPtr<CChangeScriptDialog> dialog = Open();
  ASSERT_TRUE(dialog);
  ASSERT_GE(dialog->currentRow, 0);
  ui->panelsDirty = 0;
  dialog->SendMessage(kDialogCommand, 1, 0);  // OK on the row they use
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_EQ(ui->panelsDirty, 0) << "no order of a change of script";

  // A peer's order naming no unit script at all changes nothing either.
  Select({tanks[0]});
  u8 unknown[16];
  for (u8 k = 0; k < 16; ++k) unknown[k] = u8(0xA0 + k);
  ui->IssueChangeScript(unknown);
  Tick(3);
  EXPECT_TRUE(tanks[0]->GetScriptId() == before);

  // The construction unit dead at the head of the selection: one tank is left.
  Select({robots[0], tanks[0]});
  robots[0]->Uninitialize();
  dialog = Open();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(Title(dialog.Get()), u"Choose the unit's script");
  ASSERT_GE(dialog->currentRow, 0) << "the tank's own row";
  EXPECT_TRUE(dialog->scriptIds[dialog->currentRow] == before);
  dialog->SendMessage(kDialogKeyUp, 0, 0x1B);
  EXPECT_FALSE(dialog->IsOpen());
}

}  // namespace
