// The buildings and strike pages of the tab bar as empty pages: they join the tab control,
// name their tabs and lay out no items, so the bar passes over them when it chooses a tab.
// Their contents come with the building placement and the strikes.
#pragma once

#include "core/strings.h"
#include "hud/tabs/production_tab.h"
#include "platform/types.h"

inline constexpr i32 kBuildingsPageKind = 5, kStrikesPageKind = 6;

// Lays out a page that lists nothing: the first visible item stays where it was asked.
void LayOutEmptyPage(CProductionTab& page);

class CBuildingsTab : public CProductionTab {
 public:
  i32 GetWindowKind() override { return kBuildingsPageKind; }
  void Rebuild() { LayOutEmptyPage(*this); }
  void Update() {}
  CWideString GetTabName() const;
  i32 tabMask = 0;
};

class CStrikesTab : public CProductionTab {
 public:
  i32 GetWindowKind() override { return kStrikesPageKind; }
  void Rebuild() { LayOutEmptyPage(*this); }
  void Update() {}
};
