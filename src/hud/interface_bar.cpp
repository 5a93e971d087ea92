// The interface bar: its controls laid out from both ends, the world label and the bar's buttons.
#include "hud/interface_bar.h"

#include "hud/briefing_dialog.h"
#include "objects/command_ids.h"

#include "core/trace_log.h"
#include "core/translation.h"
#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "hud/game_interface_command_dispatcher.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/shortcut_texts.h"
#include "hud/shortcuts.h"
#include "hud/side_panels.h"
#include "hud/view_frames.h"
#include "mesh/camera.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/popup_menu.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/text_element.h"
#include "ui/ui_font.h"
#include "ui/ui_manager.h"

i32 TooltipsEnabled = 1;

namespace {

constexpr u32 kBarStyle = 0x10400001;
constexpr u32 kBarCheckStyle = 0x90000003;
constexpr u32 kBarButtonStyle = 0x90000000;
constexpr u32 kBarFieldStyle = 0x90800201;
constexpr i32 kFieldCharacters = 10;
constexpr i32 kMapButtonSkin = 27, kPanelButtonSkin = 28, kModeSwitchSkin = 86, kTooltipSwitchSkin = 57;
constexpr i32 kAllianceSkin = 176, kGiveMoneySkin = 177, kObjectivesSkin = 178, kAssemblySkin = 26;
// The interface commands whose keys the buttons' tooltips name; the Objectives button has none.
constexpr i32 kNoShortcut = -1;

i32 Abs(i32 v) { return v < 0 ? -v : v; }

// The menu shown as the bar's strip, counted while it shows (a plain pointer: nothing is let
// go after the interface at the program's exit).
CPopupMenu* barMenuStrip = nullptr;

// The control's place: from the left or the right cursor, the client height.
class CBarCursor {
 public:
  explicit CBarCursor(const UIRect& client) : client_(client) {
    gap_ = (client.bottom - client.top) / 2;
    left_ = client.left + gap_;
    right_ = client.right - gap_;
  }
  UIRect Take(i32 width, bool atRight) {
    if (atRight) {
      const UIRect r{right_ - width, client_.top, right_, client_.bottom};
      right_ = r.left - gap_;
      return r;
    }
    const UIRect r{left_, client_.top, left_ + width, client_.bottom};
    left_ = r.right + gap_;
    return r;
  }
  // What the right cursor leaves, from the client's left edge.
  UIRect RightSpace() const { return UIRect{client_.left, client_.top, right_, client_.bottom}; }
  void TakeRightTo(i32 left) { right_ = left - gap_; }

 private:
  UIRect client_;
  i32 gap_ = 0, left_ = 0, right_ = 0;
};

// The strip's choice is the bar's menu command, as though the bar's own menu had sent it.
i32 MenuStripProc(CPopupMenu*, u32 message, u32 wParam, u32) {
  if (message != kMenuMessageCommand || !InterfaceBarWindow) return 1;
  CRefPtr<CDialog> bar = InterfaceBarWindow;
  bar->SendMessage(kMenuMessageCommand, wParam, 0);
  return 1;
}

// Shows the interface's menu in the space the right cursor leaves, laid out leftwards (and up
// from the bar's bottom edge when the bar lies at the bottom); the cursor moves past the items.
void ShowMenuStrip(CPopupMenu* menu, CBarCursor& cursor) {
  // A bar built again shows the strip again: the one it showed before goes first, with the
  // reference it kept.
  HideBarMenuStrip();
  const u32 flags = (InterfaceState & kStateBarAtBottom) ? kShowLeftwards | kShowUpwards : kShowLeftwards;
  if (!menu->Show(cursor.RightSpace(), &MenuStripProc, flags, 0)) return;
  menu->AddRef();
  barMenuStrip = menu;
  i32 left = cursor.RightSpace().right;
  for (i32 i = 0; i < menu->GetItemCount(); ++i) {
    const CMenu* item = menu->GetItem(i);
    if ((item->menuState & kMenuOpen) && item->rect.left < left) left = item->rect.left;
  }
  cursor.TakeRightTo(left);
}

CSkin* SkinOr(i32 wanted, i32 fallback) {
  CSkin* skin = GetSkin(wanted);
  return skin != nullptr ? skin : GetSkin(fallback);
}

void SetTooltipIfEnabled(i32 id, const char* key, i32 command) {
  if (TooltipsEnabled) SetBarTooltip(id, BarTooltipText(key, command));
}

CButton* AddButton(CDialog* bar, CBarCursor& cursor, i32 id, CSkin* skin, u32 style, bool atRight, i32 checked) {
  if (skin == nullptr) return nullptr;
  CButton* button = new CButton;
  const CWideString noCaption;
  const UIRect r = cursor.Take(Abs(skin->fixedWidth), atRight);
  if (!button->Create(&noCaption, style, 0, r, bar, id, skin)) {
    button->Release();
    return nullptr;
  }
  if (checked) button->SetCheck(1);
  return button;
}

void AddField(CDialog* bar, CBarCursor& cursor, i32 id, bool atRight) {
  CStatic* field = new CStatic;
  if (!field->CreateAligned(CWideString(), kBarFieldStyle, cursor.Take(InterfaceBarFieldWidth(), atRight), bar, id,
                            GetSkin(kBarFieldSkin)))
    field->Release();
}

const CWideString& ToolbarTooltip(const CGameInterface* local, i32 slot) {
  static const CWideString none;
  if (local == nullptr || local->currentWorldIndex < 0 || local->currentWorldIndex >= kInterfaceWorlds) return none;
  return local->toolbarTooltips[local->currentWorldIndex][slot];
}

}  // namespace

// Room for ten of the font's nominal characters inside the skin's frame: the text is drawn
// within the frame's margins, so a field only as wide as its text would lose its first
// characters under the frame. The nominal character is wider than a digit, so the money
// field's digits with their separator fit where ten digits alone would not.
i32 InterfaceBarFieldWidth() {
  CSkin* skin = GetSkin(kBarFieldSkin);
  const CUIFont* font = skin != nullptr ? skin->GetPartFont(0) : nullptr;
  if (font == nullptr) return 0;
  i32 width = kFieldCharacters * font->NominalWidth();
  if (const CSkinPart* zero = skin->GetPart(0)) {
    const UIRect frame = SkinPartInsets(*zero);
    width += frame.left + frame.right;
  }
  return width;
}

i32 CreateInterfaceBar() {
  const u32 mask = CurrentInterfaceMask();
  if (mask & kMaskNoBar) return 1;
  CSkin* barSkin = GetSkin(kBarSkin);
  if (barSkin == nullptr) return 1;
  const i32 width = GetDisplayModeWidth(), height = Abs(barSkin->fixedHeight);
  const i32 top = (InterfaceState & kStateBarAtBottom) ? GetDisplayModeHeight() - height : 0;
  CRefPtr<CDialog> bar;
  bar.Attach(new CDialog);
  if (!bar->Create(kBarStyle, UIRect{0, top, width, top + height}, barSkin)) return 1;
  bar->templateName = kInterfaceBarName;
  HideBarMenuStrip();
  InterfaceBarWindow = bar;
  if (bar->Run(&InterfaceDialogProc, 0, 0, 0) != 1) {
    InterfaceBarWindow.Release();
    return 1;
  }
  UIRect client{};
  bar->GetClientRect(&client);
  CBarCursor cursor(client);
  CGameInterface* local = LocalInterface();
  bool mapAtRight = false;
  if (!(mask & kMaskNoMapButton)) {
    mapAtRight = (InterfaceState & kStateMirroredLayout) != 0;
    AddButton(bar.Get(), cursor, kBarMapButton, GetSkin(kMapButtonSkin), kBarCheckStyle, mapAtRight,
              (InterfaceState & kStateMiniMapShown) ? 1 : 0);
    SetTooltipIfEnabled(kBarMapButton, "translateInterfaceBarMap", kCommandMiniMap);
  }
  if (!(mask & kMaskNoPanelButton)) {
    AddButton(bar.Get(), cursor, kBarPanelButton, GetSkin(kPanelButtonSkin), kBarCheckStyle, mapAtRight,
              (InterfaceState & kStateObjectPanelShown) ? 1 : 0);
    SetTooltipIfEnabled(kBarPanelButton, "translateInterfaceBarPanel", kCommandPanel);
  }
  if (!(mask & kMaskNoWorldLabel)) {
    AddField(bar.Get(), cursor, kBarWorldLabel, false);
    // The scripts' tooltip of the label does not wait for the switch.
    if ((mask & kMaskLabelByScripts) && !ToolbarTooltip(local, 0).IsEmpty())
      SetBarTooltip(kBarWorldLabel, ToolbarTooltip(local, 0));
  }
  if (GetInterfaceMode() <= kGameModeMultiplayer) {
    const struct {
      u32 removedBy;
      i32 id;
      CSkin* skin;
      const char* tooltip;
      i32 shortcut;
      i32 checked;
    } buttons[] = {
        {kMaskNoModeSwitch, kBarModeSwitch, SkinOr(kModeSwitchSkin, kMapButtonSkin),
         "translateInterfaceBarSwitchSimpleAdvMode", kCommandModeSwitch, local != nullptr && local->advancedMode ? 1 : 0},
        {kMaskNoTooltipSwitch, kBarTooltipSwitch, SkinOr(kTooltipSwitchSkin, kMapButtonSkin),
         "translateInterfaceBarSwitchBarMode", kCommandToggleTooltips, local != nullptr && local->cursorTooltipMode ? 1 : 0},
        {kMaskNoAlliance, kBarAllianceButton, GetSkin(kAllianceSkin), "translateInterfaceBarAlliance", kCommandAlliance, 0},
        {kMaskNoGiveMoney, kBarGiveMoneyButton, GetSkin(kGiveMoneySkin), "translateInterfaceBarGiveMoney",
         kCommandGiveMoneyDialog, 0},
        {kMaskNoObjectives, kBarObjectivesButton, GetSkin(kObjectivesSkin), "translateInterfaceBarObjectives",
         kNoShortcut, 0},
        {kMaskNoAssembly, kBarAssemblyButton, GetSkin(kAssemblySkin), "translateInterfaceBarAssemblyPoint",
         kCommandAssemblyPoint, 0},
    };
    for (const auto& b : buttons) {
      if (mask & b.removedBy) continue;
      AddButton(bar.Get(), cursor, b.id, b.skin, kBarButtonStyle, false, b.checked);
      SetTooltipIfEnabled(b.id, b.tooltip, b.shortcut);
    }
    if (!(mask & kMaskNoMoneyField)) {
      AddField(bar.Get(), cursor, kBarMoneyField, true);
      if (!(mask & kMaskMoneyByScripts)) SetTooltipIfEnabled(kBarMoneyField, "translateInterfaceBarMoney", kNoShortcut);
      else if (!ToolbarTooltip(local, 1).IsEmpty()) SetBarTooltip(kBarMoneyField, ToolbarTooltip(local, 1));
    }
  }
  // A loaded interface gets its menu here: the save holds none.
  if (!(mask & kMaskNoMenuStrip) && local != nullptr) local->BuildGameMenu();
  if (!(mask & kMaskNoMenuStrip) && local != nullptr && local->GetGameMenu() != nullptr)
    ShowMenuStrip(local->GetGameMenu(), cursor);
  if (ViewFrame2Window) CUIManager::MoveAbove(bar.Get(), ViewFrame2Window.Get());
  const CGameView* view = GetGameView(-1);
  if (view != nullptr && GetCameraWorld(view->currentCamera) != nullptr) RefreshWorldLabel();
  return 1;
}

void HideBarMenuStrip() {
  CPopupMenu* strip = barMenuStrip;
  if (strip == nullptr) return;
  barMenuStrip = nullptr;
  strip->Hide();
  strip->Release();
}

void RefreshWorldLabel() {
  if (!InterfaceBarWindow) return;
  const CGameView* view = GetGameView(-1);
  CLevel* world = view != nullptr ? GetCameraWorld(view->currentCamera) : nullptr;
  auto* label = static_cast<CStatic*>(InterfaceBarWindow->GetItem(kBarWorldLabel));
  if (!(CurrentInterfaceMask() & kMaskLabelByScripts) && label != nullptr && world != nullptr) {
    const CWideString name = world->displayName.IsEmpty() ? Translate(world->name.Text()) : world->displayName;
    label->SetText(name);
    SetBarTooltip(kBarWorldLabel, CWideString());
    CUIFont* font = label->skin != nullptr ? label->skin->GetPartFont(0) : nullptr;
    UIRect client{};
    label->GetClientRect(&client);
    if (TooltipsEnabled && MeasureRichText(name, 0, font, -1, nullptr).width > client.Width())
      SetBarTooltip(kBarWorldLabel, name);
  }
  CGameInterface* local = LocalInterface();
  if (local != nullptr && sessionState->GameMode() != kGameModeEditor) local->RefreshMoneyField();
}

bool HandleInterfaceBarCommand(i32 id) {
  CGameInterface* local = LocalInterface();
  switch (id) {
    case kBarMapButton: ShowMiniMapPanel((InterfaceState & kStateMiniMapShown) ? 0 : 1); break;
    case kBarPanelButton: ShowObjectPanel((InterfaceState & kStateObjectPanelShown) ? 0 : 1); break;
    case kBarModeSwitch:
      if (local == nullptr) break;
      ToggleAdvancedMode();
      WriteTraceLog("Interface bar: advanced commands %u\n", local->advancedMode);
      break;
    case kBarTooltipSwitch:
      if (local == nullptr) break;
      SetCursorTooltipModeAndSwitch(local->cursorTooltipMode ? 0 : 1);
      WriteTraceLog("Interface bar: tooltips at the cursor %u\n", local->cursorTooltipMode);
      break;
    case kBarAllianceButton:
      if (local != nullptr) local->ExecuteCommand(kCommandAlliance, 1, 0);
      break;
    case kBarGiveMoneyButton:
      if (local != nullptr) local->ExecuteCommand(kCommandGiveMoneyDialog, 1, 0);
      break;
    case kBarAssemblyButton:
      if (local != nullptr) local->ExecuteCommand(kCommandAssemblyPoint, 1, 0);
      break;
    case kBarObjectivesButton:
      ShowBriefing(0);
      break;
    case kBarWorldLabel:
      break;
    case kCycleWorldCommand:
      CycleViewWorld();
      break;
    default: return false;
  }
  return true;
}

CWideString BarTooltipText(const char* key, i32 command) {
  CWideString text = Translate(key);
  const CKeyBinding* binding = command >= 0 ? FindKeyBinding(command) : nullptr;
  if (binding == nullptr || binding->key == 0) return text;
  CWideString keyText;
  FormatShortcutText(ShortcutIndex[command], binding->key, binding->modifier, keyText, 1);
  if (keyText.IsEmpty()) return text;
  text += u"\n";
  text += keyText;
  return text;
}

void SetBarTooltip(i32 id, const CWideString& text) {
  auto* control = InterfaceBarWindow ? dynamic_cast<CControl*>(InterfaceBarWindow->GetItem(id)) : nullptr;
  if (control == nullptr) return;
  control->CloseAttachedText();
  if (text.IsEmpty()) return;
  // Markup on: the scripts' tooltips carry colour tags.
  CTextElement* tip = new CTextElement;  // the window stack and the control hold it
  if (tip->AttachToControl(text, control, kTipStyleMarkup, nullptr, nullptr) == 0) tip->Release();
}

CWideString GetBarTooltip(i32 id) {
  auto* control = InterfaceBarWindow ? dynamic_cast<CControl*>(InterfaceBarWindow->GetItem(id)) : nullptr;
  const CWideString* text = control != nullptr && control->attachedText ? control->attachedText->GetText() : nullptr;
  return text != nullptr ? *text : CWideString();
}
