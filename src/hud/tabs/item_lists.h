// What a production tab page keeps per item (one entry per item, in the order they were
// added) and per visible slot (one entry per slot; entries may be null). Items and slots are
// different indexes: slot = item - first visible item. Every operation checks an index
// against the list it reads.
#pragma once

#include <vector>

#include "core/base_objects.h"
#include "core/strings.h"
#include "hud/panel/portrait_meshes.h"
#include "objects/object_mesh.h"  // the meshes the lists hold
#include "platform/types.h"
#include "ui/text_element.h"

class CAnimButton;
class CButton;
class CControl;
class CStatic;

inline constexpr i32 kNoIcon = -1;

// The marker values of an item's marker bar and the maximum they are fractions of.
struct CItemMarkers {
  i32 maximum = 0;
  std::vector<i32> values;
};

// Two corner icons: skin numbers, negative (or naming no skin) for none.
struct CItemIcons {
  i32 icon[2] = {kNoIcon, kNoIcon};
};

struct CItemLists {
  std::vector<i32> checkStates;  // on pages with toggle items: the stored state, 0 or 1
  std::vector<CWideString> names, descriptions;
  std::vector<CWideString> captions;    // on pages with captions
  std::vector<CWideString> leftTexts;   // on pages with left texts
  std::vector<CWideString> rightTexts;  // on pages with right texts
  std::vector<i32> activeFlags;
  std::vector<CItemIcons> icons;  // on pages with corner icons
  std::vector<i32> barFlags, barMaxima, barPositions;  // on pages with item bars
  std::vector<CItemMarkers> markers;                   // on pages with marker bars
  std::vector<CPortraitMeshes> meshes;
  std::vector<const u32*> viewRecords;  // the button-data records (view values), or null
  std::vector<i32> meshesCreated;
};

// The widgets of a slot stand in its item button's caption window, so they are drawn over it.
struct CSlotWidgets {
  std::vector<CRefPtr<CAnimButton>> buttons;
  std::vector<CRefPtr<CStatic>> captions, rightLabels;
  std::vector<CRefPtr<CControl>> bars;
  std::vector<CRefPtr<CButton>> icons;  // two per slot: 2 x slot + k
  std::vector<CRefPtr<CTextElement>> tooltips;  // extended or plain, one per slot with an item
};

// index is a valid position of list.
template <class List>
bool InList(const List& list, i32 index) {
  return index >= 0 && size_t(index) < list.size();
}
