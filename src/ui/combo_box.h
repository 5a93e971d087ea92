// CComboBox: a one-line edit, a drop button and a list of rows that either stays below the
// edit (simple kind) or drops down over the dialog. The three parts leave the dialog's item
// list: the combo box holds, draws and routes them, copies the chosen row into the edit and
// reports to the top-level window's procedure as message kComboChanged (lParam the row for a
// mouse choice, -1 - row for a keyboard move, 0 after an edit notification).
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/edit.h"
#include "ui/list_box.h"

class CComboBox;

inline constexpr i32 kDefaultComboSkin = 54;
inline constexpr i32 kDefaultComboButtonSkin = 47;
inline constexpr u32 kComboChanged = 5;

enum ComboState : u32 {
  kComboKindMask = 0x30000,
  kComboSimple = 0x10000,
  kComboDropDown = 0x20000,
  kComboDropDownList = 0x30000,
  kComboCapture = 0x40000,
  kComboMarkup = 0x80000,
};

class CComboEdit : public CEdit {
 public:
  explicit CComboEdit(CComboBox* box) : owner(box) {}
  CUIElement* GetParent() override;
  i32 SendToParent(u32 message, u32 parameter) override;

  CComboBox* owner = nullptr;
};

class CComboButton : public CButton {
 public:
  explicit CComboButton(CComboBox* box) : owner(box) {}
  CUIElement* GetParent() override;
  i32 Notify(u32 message, u32 lParam) override;

  CComboBox* owner = nullptr;
};

// Its keep-focus bit marks the choice in progress as the mouse's.
class CComboListBox : public CListBox {
 public:
  explicit CComboListBox(CComboBox* box) : owner(box) {}
  CUIElement* GetParent() override;
  i32 OnLButtonDown(i32 x, i32 y, u32 keyState) override;
  // Enter closes the combo box.
  i32 OnKeyDown(u32 key, u32 modifiers) override;
  i32 Notify(u32 code, u32 argument) override;

  CComboBox* owner = nullptr;
};

class CComboBox : public CControl {
 public:
  ~CComboBox() override;

  using CControl::Create;
  // The kind from the style's low two bits (1 simple, 2 drop-down, 3 drop-down list); the
  // rectangle in dialog units unless the style has its top bit. A null skin is the default.
  i32 Create(u32 windowStyle, const UIRect& r, CDialog* newParent, i32 id, CSkin* comboSkin);

  CUIElement* GetChild(i32 index) override;
  i32 HitTest(i32 x, i32 y) override;
  CUIElement* ChildFromPoint(i32 x, i32 y) override;
  i32 GetCursor(i32 x, i32 y, u32 keyState) override;
  i32 OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState) override;
  i32 OnLButtonDown(i32 x, i32 y, u32 keyState) override;
  i32 OnLButtonUp(i32 x, i32 y, u32 keyState) override;
  i32 OnLButtonClick(i32 x, i32 y, u32 keyState) override;
  i32 OnKeyDown(u32 key, u32 keyState) override;
  i32 OnKeyUp(u32 key, u32 keyState) override;
  i32 OnFocus(i32 gained) override;
  CUIElement* GetFocusedChild(i32* capture) override;
  void SetFocusedChild(CUIElement* part, i32 capture) override;
  const CWideString& GetTextChars() override;
  i32 SetText(const CWideString& text) override;
  // The edit's previous disabled bit.
  i32 Enable(i32 enable) override;

  virtual i32 OnListNotify(u32 code, i32 argument);
  virtual i32 OnEditNotify(u32 code, u32 argument);
  virtual i32 OnButton(u32 code);
  // The list's answer; a row made current is copied into the edit.
  virtual i32 SetCurSel(i32 index);

  u32 Kind() const { return controlState & kComboKindMask; }
  bool IsDropDown() const { return Kind() == kComboDropDown || Kind() == kComboDropDownList; }
  bool IsListOpen() const { return list && !(list->controlState & kControlHidden); }
  // A drop-down list made inactive is locked: its list closes and does not open again until it
  // is made active, while the box is drawn and shows its row as an enabled one.
  void SetActive(i32 active);
  bool IsLocked() const { return locked; }
  CComboEdit* GetEdit() const { return edit.Get(); }
  CComboListBox* GetList() const { return list.Get(); }
  CComboButton* GetButton() const { return button.Get(); }

 private:
  bool EditDisabled() const { return !edit || (edit->controlState & kControlDisabled); }
  void HideList();
  void ShowRowInEdit(i32 row);

  CRefPtr<CComboEdit> edit;
  CRefPtr<CComboListBox> list;
  CRefPtr<CComboButton> button;
  CRefPtr<CUIElement> focusedPart;
  bool locked = false;
};
