// The mini-map window: its place, the map picture, the button row and the display modes.
#include "hud/minimap_window.h"

#include "core/trace_log.h"
#include "core/translation.h"
#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "hud/campaign_interface_mask.h"
#include "hud/interface_bar.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/map_window.h"
#include "hud/minimap.h"
#include "hud/shortcut_texts.h"
#include "hud/shortcuts.h"
#include "hud/side_panels.h"
#include "hud/view_frames.h"
#include "objects/command_ids.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/text_element.h"
#include "ui/ui_manager.h"

namespace {

// Builds the mini-map dialog and keeps its buttons in step with the display flags of the shown
// level. CreateMiniMapWindow ends a previous window, places and runs the new dialog, then adds the
// map, the row background and as many buttons as fit. A press reaches ApplyMiniMapMode, which
// either zooms the map or sends the flags through NextMiniMapFlags to the level and remakes the
// pressed button. MiniMapWindow is the shared slot: it has to be set before a mode button is made,
// and the tooltip offset has to be worked out before a tooltip is attached.
constexpr u32 kMiniMapStyle = 0x400001;
constexpr u32 kButtonStyle = 0x90000000;
constexpr i32 kFrameSkin = 164, kZoomInSkin = 72, kZoomOutSkin = 73;
constexpr i32 kRowSkin = 74;
constexpr i32 kMapSide = 128;

// Both arrays are indexed by the mode value, so their order is tied to the mode enums in the
// header: kTerrainFlat is 2 and picks skin 77 in the terrain entry.
struct CModeButton {
  i32 skins[3];
  const char* tooltips[3];
};
// By the mode's value: terrain altitudes, rendered, flat; sides all, ours, enemy; types all,
// buildings, units.
constexpr CModeButton kModeButtons[3] = {
    {{75, 76, 77}, {"translateMapTerrainAltitudes", "translateMapTerrainRendered", "translateMapTerrainFlat"}},
    {{78, 79, 80}, {"translateMapUnitsSideAll", "translateMapUnitsSideOur", "translateMapUnitsSideEnemy"}},
    {{81, 82, 83}, {"translateMapUnitsTypeAll", "translateMapUnitsTypeBuildings", "translateMapUnitsTypeUnits"}},
};
constexpr const char* kZoomTooltips[2] = {"translateMapZoomIn", "translateMapZoomOut"};

constexpr u32 kSidesMask = kMapOwnObjects | kMapAlliedObjects | kMapNeutralObjects | kMapEnemyObjects;
// The three literal bits add up to 0x70000, the value NextMiniMapFlags sets when it leaves
// buildings out.
constexpr u32 kTypesMask = 0x10000 | 0x20000 | 0x40000 | kMapBuildings;

// Where the tooltips of a hidden window appear: beside it on the screen.
i32 tooltipOffset = 0;

i32 MapAbs(i32 v) { return v < 0 ? -v : v; }
// A missing skin counts as width 0, which later means that no button fits. The sign of a skin's
// fixed size is dropped.
i32 MapSkinWidth(const CSkin* s) { return s != nullptr ? MapAbs(s->fixedWidth) : 0; }
i32 MapSkinHeight(const CSkin* s) { return s != nullptr ? MapAbs(s->fixedHeight) : 0; }
// The vertical scale serves both sides, so the map stays square; at a scale of 1.5 the side is
// 192.
i32 MapSide() { return i32(UIScaleY * float(kMapSide)); }

CWideString TooltipText(const char* key, i32 commandId) {
  CWideString text = Translate(key);
  if (const CKeyBinding* binding = FindKeyBinding(commandId); binding != nullptr && binding->key != 0) {
    CWideString keyText;
    FormatShortcutText(ShortcutIndex[commandId], binding->key, binding->modifier, keyText, 1);
    if (!keyText.IsEmpty()) text += u"\n";
    text += keyText;
  }
  return text;
}

// The old tooltip is closed before the setting is looked at, so a refresh after tooltips were
// switched off also takes away those still attached.
void AttachTooltip(CControl* control, const char* key, i32 commandId) {
  control->CloseAttachedText();
  if (!TooltipsEnabled) return;
  UIRect where = control->rect;
  where.left += tooltipOffset, where.right += tooltipOffset;
  CTextElement* tip = new CTextElement;  // the window stack and the control hold it
  // On a result of 0 nothing has taken the new element over, so the reference made here is given
  // back.
  if (tip->AttachToControl(TooltipText(key, commandId), control, 0, nullptr, &where) == 0) tip->Release();
}

i32 ModeOf(i32 id, u32 flags) {
  switch (id) {
    case kMiniMapTerrain: return MiniMapTerrainModeOf(flags);
    case kMiniMapSides: return MiniMapSideModeOf(flags);
    default: return MiniMapTypeModeOf(flags);
  }
}

// The mode button of id for flags on r: made anew with the skin and tooltip of the mode in force.
void MakeModeButton(i32 id, const UIRect& r, u32 flags) {
  // The new button becomes a child of the window in the slot, so CreateMiniMapWindow fills the
  // slot before it gets here.
  if (!MiniMapWindow) return;
  const CModeButton& kind = kModeButtons[id - kMiniMapTerrain];
  const i32 mode = ModeOf(id, flags);
  CButton* button = new CButton;
  const CWideString noCaption;
  if (!button->Create(&noCaption, kButtonStyle, 0, r, MiniMapWindow.Get(), id, GetSkin(kind.skins[mode]))) {
    button->Release();
    return;
  }
  AttachTooltip(button, kind.tooltips[mode], kFirstMiniMapCommand + (id - kMiniMapZoomIn));
}

// Only a button that exists is replaced. One left out because the row was too narrow has no item
// to find, and a mode change does not bring it in.
void RemakeModeButton(i32 id, u32 flags) {
  auto* old = MiniMapWindow ? dynamic_cast<CControl*>(MiniMapWindow->GetItem(id)) : nullptr;
  if (old == nullptr) return;
  // The rectangle is copied first because the old control may be gone once it is closed.
  const UIRect r = old->rect;
  old->Close();
  MakeModeButton(id, r, flags);
}

}  // namespace

// Altitudes win when both terrain bits are set; with neither, the terrain is flat.
i32 MiniMapTerrainModeOf(u32 flags) {
  if (flags & kMapAltitudes) return kTerrainAltitudes;
  return (flags & kMapPicture) ? kTerrainRendered : kTerrainFlat;
}
// Only the own and enemy bits decide. Allied and neutral bits are not looked at, and a word with
// neither deciding bit counts as the enemy mode.
i32 MiniMapSideModeOf(u32 flags) {
  if ((flags & kMapOwnObjects) && (flags & kMapEnemyObjects)) return kSidesAll;
  return (flags & kMapOwnObjects) ? kSidesOurs : kSidesEnemy;
}
// Bit 0x10000 alone stands for the units here; 0x20000 and 0x40000 do not affect the answer.
// Without the buildings bit the result is units, even for 0.
i32 MiniMapTypeModeOf(u32 flags) {
  if ((flags & 0x10000) && (flags & kMapBuildings)) return kTypesAll;
  return (flags & kMapBuildings) ? kTypesBuildings : kTypesUnits;
}

// Terrain goes rendered, altitudes, flat and back to rendered; sides go all, ours, enemy; types go
// all, buildings, units. Bits outside the pressed button's group pass through unchanged, and an
// unknown id returns the word as it came.
u32 NextMiniMapFlags(i32 id, u32 flags) {
  switch (id) {
    case kMiniMapTerrain:
      switch (MiniMapTerrainModeOf(flags)) {
        case kTerrainRendered: return (flags | kMapAltitudes) & ~kMapPicture;
        case kTerrainAltitudes: return flags & ~(kMapAltitudes | kMapPicture);
        default: return (flags | kMapPicture) & ~kMapAltitudes;
      }
    case kMiniMapSides:
      switch (MiniMapSideModeOf(flags)) {
        case kSidesAll: return (flags & ~kSidesMask) | kMapOwnObjects | kMapAlliedObjects;
        case kSidesOurs: return (flags & ~kSidesMask) | kMapNeutralObjects | kMapEnemyObjects;
        default: return flags | kSidesMask;
      }
    case kMiniMapTypes:
      switch (MiniMapTypeModeOf(flags)) {
        case kTypesAll: return (flags & ~kTypesMask) | kMapBuildings;
        case kTypesBuildings: return (flags & ~kTypesMask) | 0x70000;
        default: return flags | kTypesMask;
      }
    default: return flags;
  }
}

void ApplyMiniMapMode(i32 id) {
  CLevel* level = CMapView::GetWorld();
  if (!MiniMapWindow || level == nullptr) return;
  switch (id) {
    case kMiniMapZoomIn: CMapView::ZoomIn(); return;
    case kMiniMapZoomOut: CMapView::ZoomOut(); return;
    case kMiniMapTerrain:
    case kMiniMapSides:
    case kMiniMapTypes: {
      level->SetDisplayFlags(NextMiniMapFlags(id, level->levelFlags));
      // The flags are read from the level again, so the button shows what the level holds after
      // the call rather than what was asked for.
      RemakeModeButton(id, level->levelFlags);
      WriteTraceLog("Mini-map mode %d: display flags 0x%X\n", id, level->levelFlags);
      return;
    }
    default: return;
  }
}

void RefreshMiniMapButtons(i32 all) {
  CLevel* level = CMapView::GetWorld();
  if (!MiniMapWindow || level == nullptr) return;
  if (all) {
    for (i32 id : {kMiniMapZoomIn, kMiniMapZoomOut})
      if (auto* c = dynamic_cast<CControl*>(MiniMapWindow->GetItem(id)))
        AttachTooltip(c, kZoomTooltips[id - kMiniMapZoomIn], kFirstMiniMapCommand + (id - kMiniMapZoomIn));
  }
  for (i32 id : {kMiniMapTerrain, kMiniMapSides, kMiniMapTypes}) RemakeModeButton(id, level->levelFlags);
}

void EndMiniMapWindow() {
  if (!MiniMapWindow) return;
  // This reference keeps the dialog alive while the slot is emptied, so code that runs during the
  // closing already finds no mini-map window.
  CRefPtr<CDialog> old = MiniMapWindow;
  MiniMapWindow.Release();
  old->SetAnchor(0, 0, 0);
  old->EndDialog(-1);
  // The dialog may outlive its slot while someone else still holds it; the map stops drawing
  // into it now.
  CMapWindow* map = CMapView::GetWindow();
  if (map != nullptr && map->parent == old.Get()) CMapView::ForgetWindow(map);
}

// Each way out returns 1, even when no window was made; callers have to look at MiniMapWindow to
// tell.
i32 CreateMiniMapWindow() {
  EndMiniMapWindow();
  const bool editor = GetInterfaceMode() == kGameModeEditor;
  if (!editor && (CurrentInterfaceMask() & kMaskNoMiniMap)) return 1;
  const bool shown = (InterfaceState & kStateMiniMapShown) != 0;
  // The window's place and slide anchors are the side panels'.
  const CPanelPlacement placed = editor ? GetEditorMiniMapRect(shown) : GetMiniMapRect(shown);
  CRefPtr<CDialog> window;
  window.Attach(new CDialog);
  CSkin* frame = GetSkinCount() > kFrameSkin ? GetSkin(kFrameSkin) : nullptr;
  if (!window->Create(kMiniMapStyle | (shown ? 0x10000000u : 0u), placed.rect, frame)) return 1;
  window->SetAnchor(placed.anchor, placed.shownPosition, placed.hiddenPosition);
  // No template makes it: scripts that drive the interface name it so.
  window->templateName = kMiniMapWindowName;
  MiniMapWindow = window;
  if (window->Run(&InterfaceDialogProc, 0, 0, 0) != 1) {
    MiniMapWindow.Release();
    return 1;
  }
  const CSkin* row = GetSkinCount() > kZoomInSkin ? GetSkin(kZoomInSkin) : nullptr;
  const i32 h = MapSkinHeight(row);
  const i32 side = MapSide();
  UIRect client{};
  window->GetClientRect(&client);
  // The square is centred across the client area, and vertically in what the button row leaves
  // free. With a client area of 200 by 200, a side of 128 and a row 20 high, left is 36 and top is
  // 26.
  const i32 left = client.left + (client.right - side - client.left) / 2;
  const i32 top = client.top + (client.bottom - side - client.top - h) / 2;
  const UIRect square{left, top, left + side, top + side};
  CMapWindow* map = new CMapWindow;
  // The dialog's list adopts the reference.
  if (!map->Create(square, window.Get())) map->Release();
  // The number of zoom-button widths that fit across the map, at most five: a map of 128 and a
  // button of 30 give 4. The guard avoids a division by zero when the skin is missing.
  const i32 n = MapSkinWidth(row) > 0 ? std::min(5, square.Width() / MapSkinWidth(row)) : 0;
  tooltipOffset = 0;
  // A hidden window's controls lie off by one panel width, so their tooltips are moved by that
  // much, to the left in the mirrored layout.
  if (!shown) tooltipOffset = (InterfaceState & kStateMirroredLayout) ? -placed.rect.Width() : placed.rect.Width();
  const UIRect w = window->rect;
  if (GetSkinCount() > kRowSkin && GetSkin(kRowSkin) != nullptr) {
    CStatic* background = new CStatic;
    if (!background->Create(CWideString(), 0, UIRect{w.left, w.bottom - h, w.right, w.bottom}, GetSkin(kRowSkin),
                            window.Get(), kMiniMapButtonRow, kCreatePixels))
      background->Release();
  }
  // Without a world the flags are 0, which gives the flat, enemy and units buttons until
  // RefreshMiniMapButtons finds a world.
  const u32 flags = CMapView::GetWorld() != nullptr ? CMapView::GetWorld()->levelFlags : 0;
  const i32 w72 = MapSkinWidth(GetSkin(kZoomInSkin)), w73 = MapSkinWidth(GetSkin(kZoomOutSkin));
  const i32 w75 = MapSkinWidth(GetSkin(75)), w78 = MapSkinWidth(GetSkin(78)), w81 = MapSkinWidth(GetSkin(81));
  // The field least is the button count from which an entry appears, so a narrow row loses terrain
  // first, then sides, then types. With n at 4 all but terrain are made; with 2 only the zoom
  // buttons remain.
  const struct {
    i32 id, least, left, width;
  } buttons[] = {
      {kMiniMapZoomIn, 1, w.left, w72},
      {kMiniMapZoomOut, 2, w.left + w72, w73},
      {kMiniMapTerrain, 5, w.left + w.Width() / 2 - w75 / 2, w75},
      {kMiniMapSides, 4, w.right - w81 - w78, w78},
      {kMiniMapTypes, 3, w.right - w81, w81},
  };
  i32 lastRight = w.left;
  for (const auto& b : buttons) {
    if (lastRight > client.right) break;
    if (n < b.least) continue;
    const UIRect r{b.left, w.bottom - h, b.left + b.width, w.bottom};
    if (b.id >= kMiniMapTerrain) {
      MakeModeButton(b.id, r, flags);
    } else {
      CButton* button = new CButton;
      const CWideString noCaption;
      if (!button->Create(&noCaption, kButtonStyle, 0, r, window.Get(), b.id, GetSkin(b.id == kMiniMapZoomIn ? kZoomInSkin : kZoomOutSkin))) {
        button->Release();
        // lastRight keeps its value here, so a button that failed does not count as taking up
        // room.
        continue;
      }
      AttachTooltip(button, kZoomTooltips[b.id - kMiniMapZoomIn], kFirstMiniMapCommand + (b.id - kMiniMapZoomIn));
    }
    lastRight = r.right;
  }
  if (editor) {
    if (InterfaceBarWindow) CUIManager::MoveBelow(window.Get(), InterfaceBarWindow.Get());
  } else if (ViewFrame2Window) {
    CUIManager::MoveAbove(window.Get(), ViewFrame2Window.Get());
  }
  return 1;
}
