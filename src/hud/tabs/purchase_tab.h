// The shared layers of the tab bar's item pages. CItemGridTab: a page of three columns by two
// rows, filled column by column, whose gaps follow its item area. CPurchaseTab: a grid page
// that lists records the local player buys (units or buildings), each with its price as the
// left text, its pending purchases as the right text and their markers, and keeps the lists the
// per-tick upkeep compares; its subclasses choose the records, the texts' keys and the clicks.
#pragma once

#include <vector>

#include "core/strings.h"
#include "hud/tabs/production_items.h"
#include "hud/tabs/production_tab.h"
#include "platform/types.h"

class CKeptTranslation;
class CPlayer;
struct CProductionQueue;

// The player of the local interface, whose lists the pages show; null without one.
CPlayer* ProductionPagePlayer();
// A number in a kept format of the language table.
CWideString FormatKeptNumber(CKeptTranslation& format, i32 value);
// The pending purchases' count as a right text ("translateProducedUnitsCountFormat"); empty
// below 1.
CWideString PendingCountText(i32 count);

class CItemGridTab : public CProductionTab {
 public:
  i32 GetWantedFillOrder() override { return 1; }
  i32 GetWantedRows() override { return 2; }
  i32 GetWantedColumns() override { return 3; }
  i32 GetGridMarginX() override;
  i32 GetGridMarginY() override;
  i32 GetItemMargin() override { return 0; }
  // Applies the tooltip options changed since the last tick: the required-only tooltips, and
  // the descriptions as tooltips, which make the buttons again.
  void FollowTooltipOptions();

  i32 gridGapX = -1, gridGapY = -1;  // computed from the item area at the first layout
};

class CPurchaseTab : public CItemGridTab {
 public:
  i32 HasLeftTexts() override { return 1; }
  void FormatLeftText(const CWideString& text, CWideString& result) override { result = text; }
  i32 HasRightTexts() override { return 1; }
  i32 HasItemBars() override { return 1; }
  i32 UsesMarkerBars() override { return 1; }

  i32 tabMask = 0;
  std::vector<i32> productionCopy;
  std::vector<i32> itemRecords;
  std::vector<i32> canBuy;
  std::vector<i32> pendingCounts;
  CProductionItemArray itemInfos;

 protected:
  // Appends the record's item: the title and description from titleKey, the price in
  // priceFormat, the pending count of queue and its markers, caption and the corner icons.
  // Answers the item index.
  i32 AddPurchaseItem(i32 recordId, i32 can, const CProductionQueue* queue,
                      CProductionItem info, const char* titleKey, CKeptTranslation& priceFormat,
                      const CWideString& caption, i32 icon0, i32 icon1);
  // The upkeep of item i at a tick: its active state from can, the pending count from queue,
  // the requirement lines and the markers; only what changed is touched.
  void RefreshPurchaseItem(const CPlayer& player, i32 i, i32 can, const CProductionQueue* queue,
                           const char* titleKey);
};
