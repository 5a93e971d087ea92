// CStrikesTab: the last page of the tab bar. It lists one item per type of the local player's
// strike buildings (and per strike-building type of the production list not owned yet), with a
// charge bar while the type's building charges, active when it is ready and its action paid for;
// then one item per callable strike the player was granted, with the strikes left. A click fires
// a building's action or begins a strike's targeting through the interface. Update and Rebuild
// run in the interface's tick on the logic thread, the clicks on the main thread, both under the
// frame semaphore.
#pragma once

#include <vector>

#include "core/strings.h"
#include "hud/tabs/production_tab.h"
#include "hud/tabs/purchase_tab.h"
#include "hud/tabs/strike_entries.h"
#include "platform/types.h"

class CBuilding;
class CPlayer;

inline constexpr i32 kStrikesPageKind = 6;
inline constexpr i32 kStrikesBarSkin = 174;

// The page's copy of one of the player's callable strikes.
struct CStrikeItem {
  i32 strikeId = 0;
  i32 count = 0;
  i32 iconRecordId = -1;
  CWideString name;
};

class CStrikesTab : public CItemGridTab {
 public:
  i32 GetWindowKind() override { return kStrikesPageKind; }
  i32 UsesExtendedTooltips() override;
  i32 HasRightTexts() override { return 1; }
  i32 HasItemBars() override { return 1; }
  i32 OnItemClick(i32 item, i32 doubleClick) override;
  const u32* GetItemMeshes(i32 item, CPortraitMeshes& meshes) override;
  i32 GetBarSkin() override;
  i32 GetItemButtonSkin() override;

  void Rebuild();
  void Update();
  // The title of building entry e: the type's control name, the required buildings and the
  // action's cost.
  CWideString BuildBuildingEntryText(i32 e) const;
  CStrikeBuildingArray& GetBuildingEntries() { return entries; }

  CStrikeBuildingArray entries;
  std::vector<CStrikeItem> strikes;

 private:
  // The entry's item active: ready, paid for, the type owned and every requirement met.
  i32 IsAvailable(const CPlayer& player, const CStrikeBuildingEntry& entry, i32 allMet) const;
  // A new entry for the record, of the building or (null) only offered.
  CStrikeBuildingEntry MakeEntry(const CPlayer& player, u32 recordId, CBuilding* building) const;
  void SetItemActive(i32 item, i32 active);
  void StartChargeBar(i32 item, const CStrikeBuildingEntry& entry);
  void StopChargeBar(i32 item);
  // The state, charge and limit of the entry in step with its building, the bar with them.
  void FollowCharge(i32 item, CStrikeBuildingEntry& entry);
  // The strike counts in step; a changed strike list rebuilds the page.
  void UpdateStrikes(const CPlayer& player);
};

// The player's live strike buildings of its own race, in list order.
std::vector<CBuilding*> StrikeBuildingsOf(CPlayer& player);
