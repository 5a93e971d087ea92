// CUnitsTab: the tab bar's page through which the local player buys units, one for armed units
// (tab mask 64) and one for civil units (128). It lists the player's production list entries
// that belong on its tab, with the price, the pending count, the required buildings, the group
// new units of the kind join, the standing-option icons and one marker per pending purchase.
// The per-tick update compares copies of the player's lists and touches only what changed; a
// changed production list rebuilds the page whole. Update and Rebuild run in the interface's
// tick on the logic thread, the clicks on the main thread, both under the frame semaphore.
#pragma once

#include <vector>

#include "hud/tabs/production_items.h"
#include "hud/tabs/production_tab.h"
#include "hud/tabs/purchase_tab.h"
#include "objects/command_ids.h"
#include "platform/types.h"
#include "players/player_containers_types.h"

class CPlayer;

// The page's copy of one entry of the player's standing orders.
struct CStandingCopy {
  u32 typeKey = 0;
  std::vector<CStandingOrder> pairs;
};

inline constexpr i32 kUnitsPageKind = 4;
inline constexpr i32 kArmedTabMask = 0x40, kCivilTabMask = 0x80;
inline constexpr i32 kUnitsPageSkin = 167;
inline constexpr i32 kArmedTabSkin = 169, kCivilTabSkin = 170;
inline constexpr i32 kUnitsBarSkin = 194, kUnitsItemButtonSkin = 179;
// The record flag that buys a unit for a point on the map (order 289).
inline constexpr u32 kBuyForTargetFlag = 0x100;
inline constexpr i32 kHoldPositionIcon = 4, kLightsIcon = 5;

// Which page lists a production entry: its record's tab bits, else its armed flag.
i32 UnitTabMaskOf(i32 recordId, u32 armedFlag);

class CUnitsTab : public CPurchaseTab {
 public:
  CUnitsTab() = default;

  i32 GetWindowKind() override { return kUnitsPageKind; }
  i32 UsesExtendedTooltips() override;
  i32 HasCaptions() override { return 1; }
  i32 HasCornerIcons() override { return 1; }
  i32 OnItemClick(i32 item, i32 doubleClick) override;
  i32 OnItemRightClick(i32 item) override;
  const u32* GetItemMeshes(i32 item, CPortraitMeshes& meshes) override;
  i32 GetBarSkin() override;
  i32 GetItemButtonSkin() override { return kUnitsItemButtonSkin; }

  // Joins the tab control as tab index; filled at once when the mission has started, else
  // only laid out. The result of AddToTabControl.
  i32 Init(CTabControl& tabs, i32 index, i32 mask, i32 missionStarted);
  void Rebuild();
  void Update();
  CWideString GetTabName() const;
  // The record and item under the mouse; -1, -1 (and -1 answered) for none.
  i32 GetItemUnderMouse(i32& recordId, i32& item);
  // The new-unit group shown on the item; -1 shows none.
  void SetItemGroupCaption(i32 recordId, i32 item, i32 group);
  // The standing options of the record's group as the page last copied them.
  void GetStandingOrderFlags(i32 recordId, i32& holdPosition, i32& lights) const;

  std::vector<CStandingCopy> standingCopy;  // ascending type keys, as the player's

 private:
  void AddRecordItem(const CPlayer& player, i32 recordId);
  // Whether the player's standing orders differ from the copy; a change is copied.
  bool TakeStandingOrders(const CPlayer& player);
};
