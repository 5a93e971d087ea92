// CBuildingsTab: the tab bar's pages through which the local player buys buildings, one for
// building types (tab mask 64) and one for construction types (128). A page lists the
// player's building production entries whose record shares a tab bit with it, with the price,
// the pending count, the required buildings and one marker per pending purchase; the
// constructions page adds, after them, the construction unit's wall and narrow-bridge entries.
// A click begins the placement of the building (the purchase is ordered when it is placed), a
// right click cancels one pending purchase. Update and Rebuild run in the interface's tick on
// the logic thread, the clicks on the main thread, both under the frame semaphore.
#pragma once

#include <vector>

#include "core/strings.h"
#include "hud/tabs/production_items.h"
#include "hud/tabs/production_tab.h"
#include "hud/tabs/purchase_tab.h"
#include "platform/types.h"

class CPlayer;

inline constexpr i32 kBuildingsPageKind = 5;
inline constexpr i32 kRobotEntries = 2;
// The command each construction-unit entry starts: the wall line and the narrow bridge.
inline constexpr i32 kRobotEntryCommands[kRobotEntries] = {31, 34};

class CBuildingsTab : public CPurchaseTab {
 public:
  i32 GetWindowKind() override { return kBuildingsPageKind; }
  i32 UsesExtendedTooltips() override;
  i32 OnItemClick(i32 item, i32 doubleClick) override;
  i32 OnItemRightClick(i32 item) override;
  const u32* GetItemMeshes(i32 item, CPortraitMeshes& meshes) override;
  i32 GetBarSkin() override;
  i32 GetItemButtonSkin() override;

  void Rebuild();
  void Update();
  CWideString GetTabName() const;
  // The texts of the k-th listed construction-unit entry; all empty when it has no unit.
  void GetRobotEntryTexts(i32 k, CWideString& name, CWideString& description, CWideString& price);
  // The entry (0 wall, 1 narrow bridge) of the k-th listed construction-unit item, or -1.
  i32 RobotEntryOfItem(i32 k) const;

  i32 robotEntryCount = 0;
  u32 robotEntryMask = 0;

 private:
  void AddRecordItem(const CPlayer& player, i32 recordId);
  // The construction units the interface remembers for this page: count and bit mask.
  void CountRobotEntries(i32& count, u32& mask) const;
  void ClickRobotEntry(i32 k);
};
