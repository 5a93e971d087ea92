// The strike page of the tab bar as an empty page: it joins the tab control
// and lays out no items, so the bar passes over it when it chooses a tab.
// Its contents come with the strikes.
#pragma once

#include "core/strings.h"
#include "hud/tabs/production_tab.h"
#include "platform/types.h"

inline constexpr i32 kStrikesPageKind = 6;

// Lays out a page that lists nothing: the first visible item stays where it was asked.
void LayOutEmptyPage(CProductionTab& page);

class CStrikesTab : public CProductionTab {
 public:
  i32 GetWindowKind() override { return kStrikesPageKind; }
  void Rebuild() { LayOutEmptyPage(*this); }
  void Update() {}
};
