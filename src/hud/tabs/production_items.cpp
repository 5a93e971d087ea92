// The production items of the units and buildings pages: their required buildings and the
// texts that list them, and the markers of the pending orders kept in step with the player.
#include "hud/tabs/production_items.h"

#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "hud/interface_options.h"
#include "hud/panel/kept_text.h"
#include "hud/panel/object_names.h"
#include "hud/tabs/production_tab.h"
#include "objects/owned_object.h"
#include "players/player.h"

namespace {

// This text and the three below are function statics, set up at their first use and kept from then
// on.
CKeptTranslation& RequirementsTitle() {
  static CKeptTranslation text("translateRequiredBuildingsTitle");
  return text;
}
CKeptTranslation& AvailableFormat() {
  static CKeptTranslation text("translateRequiredBuildingAvailableFormat");
  return text;
}
CKeptTranslation& NotAvailableFormat() {
  static CKeptTranslation text("translateRequiredBuildingNotAvailableFormat");
  return text;
}
CKeptTranslation& RequirementsSeparator() {
  static CKeptTranslation text("translateRequiredBuildingsSeparator");
  return text;
}

// A record's required building at position i, -1 for none; a record too short names none.
i32 RequiredBuilding(const CRecordEntry& record, i32 i) {
  // Linked values are read in steps of two: i = 2 reads the field 4 past the first one.
  const i32 index = kValueFirstLinked + 2 * i;
  return index < record.GetFieldCount() ? i32(record.GetValue(index)) : -1;
}

CWideString FormatWith(const CWideString& format, const CWideString& argument) {
  CWideString out;
  out.Format(format.Text(), argument.Text());
  return out;
}

bool Contains(const CWideString& text, const char16_t* part) {
  const std::u16string_view whole(text.Text(), size_t(text.Length()));
  return whole.find(part) != std::u16string_view::npos;
}

// The first description key with a translation: the record's own, then its group's first
// record's; else the translated record name.
CWideString RecordDescription(i32 recordId) {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  if (!ShowBuildBuildingTooltipsEx || entry == nullptr || entry->GetName() == nullptr) return CWideString();
  CWideString out;
  // For a record named X whose group starts with Y the keys tried are translateDescriptionX, then
  // translateDescriptionY. GetTranslation tells by its result whether out was filled.
  CNarrowString own("translateDescription");
  own += entry->GetName();
  if (GetTranslation(out, own.Text())) return out;
  const CRecordEntry* first = GetRecordEntry(i32(TypeKeyOf(recordId)));
  if (first != nullptr && first->GetName() != nullptr) {
    CNarrowString group("translateDescription");
    group += first->GetName();
    if (GetTranslation(out, group.Text())) return out;
  }
  return RecordDisplayName(recordId);
}

bool MarkersListed(const CProductionTab& page, i32 item) { return InList(page.items.barFlags, item); }

// The item's bar is set up for its first marker: its flag, maximum and an empty marker list;
// a visible item shows it.
void StartBar(CProductionTab& page, const CProductionItem& info, i32 item) {
  // The stored list and the visible bar both start without markers, so the numbers AddItemMarker
  // hands out next agree for the two.
  if (!MarkersListed(page, item)) return;
  page.items.barFlags[size_t(item)] = 1;
  if (InList(page.items.markers, item)) page.items.markers[size_t(item)] = CItemMarkers{info.productionTime, {}};
  const i32 slot = page.VisibleSlot(item, page.slots.bars.size());
  if (slot >= 0) page.CreateItemBar(slot, info.productionTime, 0, {});
}

// Undoes StartBar: with the flag at 0, RecreateItemBars passes the item over when the window
// moves.
void ClearBar(CProductionTab& page, i32 item) {
  if (!MarkersListed(page, item)) return;
  page.items.barFlags[size_t(item)] = 0;
  if (InList(page.items.markers, item)) page.items.markers[size_t(item)] = CItemMarkers{};
  const i32 slot = page.VisibleSlot(item, page.slots.bars.size());
  if (slot >= 0) page.RemoveItemBar(slot);
}

// Adds one order to the item's stored entries, starting the bar with the first. An order with
// negative progress gets no marker (-1) but still an entry, so that SyncItemMarkers can match it
// by its serial later.
void AppendMarker(CProductionTab& page, CProductionItem& info, i32 item, const CPurchaseOrder& order) {
  if (info.markers.empty()) StartBar(page, info, item);
  const i32 marker = order.progress >= 0 ? page.AddItemMarker(item, order.progress) : -1;
  info.markers.push_back(CItemMarkerEntry{order.serial, order.progress, marker});
}

// Drops the stored entry at, its marker with it; the markers after it move down one.
void DropMarker(CProductionTab& page, CProductionItem& info, i32 item, size_t at) {
  // With marker numbers 0, -1, 1 and 2, dropping the first leaves -1, 0 and 1. Entries without a
  // marker stay at -1, because -1 is never above the removed number.
  const i32 removed = info.markers[at].marker;
  if (removed >= 0) {
    page.RemoveItemMarker(item, removed);
    for (CItemMarkerEntry& entry : info.markers)
      if (entry.marker > removed) --entry.marker;
  }
  info.markers.erase(info.markers.begin() + std::ptrdiff_t(at));
  // The last entry takes the bar with it, so a later AppendMarker finds the list empty and starts
  // a new one.
  if (info.markers.empty()) ClearBar(page, item);
}

}  // namespace

// The result points into the player's own array, so it should be used at once and not kept while
// orders change. Null means that no queue exists for the record's type.
const CProductionQueue* FindPendingQueue(const CPlayer& player, i32 recordId) {
  const CProductionQueueArray& queues = player.GetPendingOrders();
  const i32 at = queues.Find(TypeKeyOf(recordId));
  return at >= 0 ? &queues[at] : nullptr;
}

// An unknown record gives a default item. The production time is read before the check of
// requiresBuildings, so it is filled in also for a player who needs no buildings.
CProductionItem MakeProductionItem(const CPlayer& player, i32 recordId) {
  CProductionItem item;
  const CRecordEntry* entry = GetRecordEntry(recordId);
  if (entry == nullptr) return item;
  item.productionTime = i32(entry->GetValue(kValueProductionTicks));
  if (player.requiresBuildings == 0) return item;
  for (i32 i = 0; i < kItemRequirements; ++i) {
    const i32 required = RequiredBuilding(*entry, i);
    // The position i is kept even where no building is named, so requiredBuildings and
    // requirementMet stay parallel; requirementCount counts just the named ones.
    item.requiredBuildings[i] = required;
    if (required == -1) continue;
    ++item.requirementCount;
    item.requirementMet[i] = player.HasBuildingOfType(required) ? 1 : 0;
  }
  return item;
}

CWideString FormatRequirementLines(const CRequirementLine* lines, i32 count) {
  if (count <= 0) return CWideString();
  CWideString text = RequirementsTitle().Get();
  const CWideString* previousFormat = nullptr;
  for (i32 n = 0; n < count; ++n) {
    // The separator is formatted like the line before it. An available building followed by a
    // missing one gives the title, the first name and the separator in the available format, then
    // the second name in the other. previousFormat is null only at n = 0, where no separator is
    // added.
    if (n > 0) text += FormatWith(*previousFormat, RequirementsSeparator().Get());
    previousFormat = lines[n].met ? &AvailableFormat().Get() : &NotAvailableFormat().Get();
    text += FormatWith(*previousFormat, RecordDisplayName(lines[n].recordId));
  }
  return text;
}

// Text with paragraph markup is continued with a markup break, other text with a newline
// character.
void AppendTextLine(CWideString& text, const CWideString& line) {
  text += Contains(text, u"<p/>") ? u"<br>" : u"\n";
  text += line;
}

// Closes the gaps: required buildings 7, -1 and 9 become two lines, 7 and 9, in their stored
// order.
CWideString RequiredBuildingLines(const CProductionItem& item) {
  CRequirementLine lines[kItemRequirements];
  i32 n = 0;
  for (i32 i = 0; i < kItemRequirements; ++i)
    if (item.requiredBuildings[i] != -1) lines[n++] = CRequirementLine{item.requiredBuildings[i], item.requirementMet[i]};
  return FormatRequirementLines(lines, n);
}

// The title takes its requirement lines after a plain newline, while the description goes through
// AppendTextLine because it may hold markup.
void BuildItemTexts(const char* titleFormatKey, i32 recordId, const CProductionItem& item, CWideString& title,
                    CWideString& description) {
  title.Format(Translate(titleFormatKey).Text(), RecordDisplayName(recordId).Text());
  description = RecordDescription(recordId);
  if (item.requirementCount == 0) return;
  const CWideString lines = RequiredBuildingLines(item);
  title += u"\n";
  title += lines;
  AppendTextLine(description, lines);
}

// Asks the player again for each required building and builds the texts only if an answer changed,
// since SetItemTexts closes and remakes the tooltip of a visible item.
void RefreshItemRequirements(CProductionTab& page, const CPlayer& player, const char* titleFormatKey, i32 recordId,
                             CProductionItemArray& items, i32 item) {
  if (!InList(items, item)) return;
  CProductionItem& info = items[size_t(item)];
  if (info.requirementCount == 0) return;
  bool changed = false;
  for (i32 i = 0; i < kItemRequirements; ++i) {
    const i32 met = info.requiredBuildings[i] == -1 || player.HasBuildingOfType(info.requiredBuildings[i]) ? 1 : 0;
    if (met == info.requirementMet[i]) continue;
    info.requirementMet[i] = met;
    changed = true;
  }
  if (!changed) return;
  CWideString title, description;
  BuildItemTexts(titleFormatKey, recordId, info, title, description);
  page.SetItemTexts(item, title, description);
}

// Fills an item that has no entries yet, in queue order. For one that already has entries
// SyncItemMarkers is the call to use, as this one appends without comparing.
void StartItemMarkers(CProductionTab& page, const CProductionQueue* queue, CProductionItemArray& items, i32 item) {
  if (queue == nullptr || queue->orders.GetSize() == 0 || !InList(items, item)) return;
  CProductionItem& info = items[size_t(item)];
  for (i32 k = 0; k < queue->orders.GetSize(); ++k) AppendMarker(page, info, item, queue->orders[k]);
}

// Brings the stored entries into line with the queue by walking both in step, which relies on
// serials rising in each. Stored 3, 5, 7 against queued 5, 7, 9 drops 3, matches 5 and 7 and
// appends 9.
void SyncItemMarkers(CProductionTab& page, const CProductionQueue* queue, CProductionItemArray& items, i32 item) {
  if (!InList(items, item)) return;
  CProductionItem& info = items[size_t(item)];
  if (queue == nullptr) {
    if (info.markers.empty()) return;
    // Without a queue everything goes at once; ClearBar empties the page's marker list, so no
    // marker needs removing singly.
    info.markers.clear();
    ClearBar(page, item);
    return;
  }
  const CPurchaseOrderArray& orders = queue->orders;
  size_t stored = 0;
  i32 walked = 0;
  while (stored < info.markers.size() && walked < orders.GetSize()) {
    CItemMarkerEntry& entry = info.markers[stored];
    const CPurchaseOrder& order = orders[walked];
    const i32 storedKey = i32(entry.orderKey), orderKey = i32(order.serial);
    if (storedKey == orderKey) {
      if (entry.value != order.progress) {
        // The order had no progress when it was stored and so has no marker yet; it gets one now,
        // and its number is kept in the entry.
        if (entry.value == -1) entry.marker = page.AddItemMarker(item, order.progress);
        else page.SetItemMarker(item, entry.marker, order.progress);
        entry.value = order.progress;
      }
      ++stored;
      ++walked;
    } else if (storedKey < orderKey) {
      // A smaller stored serial means that its order has left the queue. stored is not advanced,
      // as the erase moves the next entry to this position.
      DropMarker(page, info, item, stored);
    } else {
      break;
    }
  }
  // All stored entries are matched, so the remaining orders are new. If stored 3 met queued 5,
  // dropping 3 cleared the bar and appending 5 starts it again. If the orders run out first, the
  // unmatched stored entries are dropped instead.
  if (stored == info.markers.size()) {
    for (; walked < orders.GetSize(); ++walked) AppendMarker(page, info, item, orders[walked]);
    return;
  }
  while (info.markers.size() > stored) DropMarker(page, info, item, stored);
}
