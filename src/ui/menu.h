// CMenu: one item of a menu tree drawn by the interface itself. Its state word is its skin
// part (greyed, highlighted, check mark, checked, first and last of its column) plus the
// hidden, open, popup and separator bits; the item is a window of its own on the stack while
// its menu is open. The mouse reaches the tree through the item that holds the focus with
// capture, which hands every event to the item under the pointer (popup_menu.h holds the tree).
#pragma once

#include "core/strings.h"
#include "platform/types.h"
#include "ui/ui_element.h"

class CPopupMenu;
class CSkin;

enum MenuState : u32 {
  kMenuGreyed = 0x1,
  kMenuHighlighted = 0x2,
  kMenuHasCheck = 0x4,
  kMenuChecked = 0x8,  // on a popup item in a column: it opens beside itself
  kMenuColumnFirst = 0x10,
  kMenuColumnLast = 0x20,
  kMenuPartMask = 0x3FFF,
  kMenuHidden = 0x4000,
  kMenuOpen = 0x8000,
  kMenuPopup = 0x10000,  // on a root: a vertical context menu rather than a strip
  kMenuSeparator = 0x20000,
};

// Flags of InsertItem and of menu resources.
enum MenuFlag : u32 {
  kMenuFlagGreyed = 0x1,
  kMenuFlagDisabled = 0x2,
  kMenuFlagChecked = 0x8,
  kMenuFlagPopup = 0x10,
  kMenuFlagCheckMark = 0x20,
  kMenuFlagByPosition = 0x400,
  kMenuFlagSeparator = 0x800,
};

// What the root's procedure receives.
inline constexpr u32 kMenuMessageShown = 1;
inline constexpr u32 kMenuMessageCommand = 273;
inline constexpr u32 kMenuMessageClosed = 16;
inline constexpr i32 kDefaultMenuSkin = 1;

class CMenu : public CUIElement {
 public:
  CMenu() = default;
  ~CMenu() override;

  i32 OnRemove() override;
  i32 IsOpen() override { return (menuState & kMenuOpen) ? 1 : 0; }
  i32 GetSkinPartId() override;
  const CWideString* GetText() override { return &text; }
  i32 GetCursor(i32 x, i32 y, u32 keyState) override;
  i32 OnLButtonDown(i32 x, i32 y, u32 keyState) override;
  i32 OnLButtonUp(i32 x, i32 y, u32 keyState) override;
  i32 OnFocus(i32 gained) override;

  // Off the window stack; a popup menu closes its items first and lets them go.
  virtual void Close();
  // Off the window stack, 1 when it was open; a popup menu hides its items first.
  virtual i32 Hide();
  // Opens the item on rect with the layout bits of flags (0x4000 hidden, 0x10 and 0x20 its
  // column marks, 0x8 beside itself for a popup item); without a skin the default menu skin.
  // A fixed-size skin takes only a rectangle of its size. A root strip updates rect.
  virtual i32 Open(UIRect& rect, u32 flags, CSkin* skin);
  virtual void Highlight(CMenu* from);
  // Clears the highlight up the parents, stopping at from.
  virtual void Unhighlight(CMenu* from);
  // Command 5 shows the item, anything else hides it; returns command.
  virtual i32 EnableItem(i32 command);

  // The state word from the insertion flags, the text from the language tables.
  void Init(CPopupMenu* parent, u32 flags, u32 commandId, const char* textKey);
  // Null when the chain does not end at a menu (an item whose tree is gone).
  CPopupMenu* GetRoot();
  void SetMenuBits(u32 bits, bool on);

  u32 menuState = 0;
  CWideString text;
  u32 commandId = 0;
  CPopupMenu* parent = nullptr;  // holds the item

 protected:
  // The popup menu's hook: a popup item shows its items when it becomes the active one.
  virtual void OnActivated() {}
};
