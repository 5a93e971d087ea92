// CProductionItem: what the units and buildings pages keep per item beside the page base's
// lists: the required buildings with whether each stands, and the markers shown for the
// player's pending orders of the item's record group. The operations here keep an item in
// step with the player at every tab-bar tick and touch the page only where something changed.
#pragma once

#include <vector>

#include "core/strings.h"
#include "platform/types.h"
#include "players/production_queues.h"

class CPlayer;
class CProductionTab;

inline constexpr i32 kItemRequirements = 3;

// One shown pending order: its key, its progress (-1 while waiting) and its marker's index on
// the item's bar (-1 while the progress is -1).
struct CItemMarkerEntry {
  u32 orderKey = 0;
  i32 value = -1;
  i32 marker = -1;
};

struct CProductionItem {
  i32 productionTime = 0;  // the bar's maximum once the first marker comes
  i32 requirementCount = 0;  // filled positions; 0 while the player requires no buildings
  i32 requiredBuildings[kItemRequirements] = {-1, -1, -1};
  i32 requirementMet[kItemRequirements] = {1, 1, 1};
  std::vector<CItemMarkerEntry> markers;  // ascending order keys
  i32 holdPosition = 0;  // units page only
  i32 lights = 0;
};

using CProductionItemArray = std::vector<CProductionItem>;

// The player's pending purchases of the record's group; null when it has none.
const CProductionQueue* FindPendingQueue(const CPlayer& player, i32 recordId);

// The record's production time and its required buildings as the player sees them now.
CProductionItem MakeProductionItem(const CPlayer& player, i32 recordId);

// The record's title and description by the page's rules: the title format (a key) applied to
// the translated record name, the description from the first translated description key; both
// followed by the required-building lines of item.
void BuildItemTexts(const char* titleFormatKey, i32 recordId, const CProductionItem& item, CWideString& title,
                    CWideString& description);
// The required-building lines for the stored met flags; empty without a filled position.
CWideString RequiredBuildingLines(const CProductionItem& item);
// One line of a requirement list: the required record and whether the player owns one.
struct CRequirementLine {
  i32 recordId = -1;
  i32 met = 1;
};
// The title, then each line in the available or not-available format, the separator between
// two lines in the format of the line before it; empty for no lines.
CWideString FormatRequirementLines(const CRequirementLine* lines, i32 count);
// Appends line after "<br>" when text holds "<p/>", else after "\n".
void AppendTextLine(CWideString& text, const CWideString& line);

// Re-tests the item's required buildings; when one changed, sets the item's texts anew.
void RefreshItemRequirements(CProductionTab& page, const CPlayer& player, const char* titleFormatKey, i32 recordId,
                             CProductionItemArray& items, i32 item);
// In a full rebuild, after the page added item: its bar and markers for the pending queue (null
// when the group has none).
void StartItemMarkers(CProductionTab& page, const CProductionQueue* queue, CProductionItemArray& items, i32 item);
// The item's markers and bar in step with the queue's orders (null: the group has none).
void SyncItemMarkers(CProductionTab& page, const CProductionQueue* queue, CProductionItemArray& items, i32 item);
