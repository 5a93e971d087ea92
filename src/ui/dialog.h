// CDialog: the window every screen is built from. A dialog owns its child controls, sends
// what happens to its procedure as messages, and is run on top of the window stack without
// blocking; modality is the exclusive keyboard focus. Created empty (Create) or from a
// compiled template (LoadFromResource), run (Run), ended (EndDialog). Showing, hiding and
// sliding animations, key routing and mnemonics arrive with their issues: a dialog here is
// shown at once and keys go to its procedure.
#pragma once

#include "core/ref_ptr_array.h"
#include "core/strings.h"
#include "platform/types.h"
#include "ui/dialog_template.h"
#include "ui/ui_element.h"

class CDialog;
class CSkin;

using DialogProc = i32 (*)(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

// Procedure messages of the program's own (the others keep their window-message numbers).
enum DialogMessage : u32 {
  kDialogCommand = 0,      // a control was activated: wParam its id, lParam the notification
  kDialogCreate = 1,       // Run: lParam the user parameter; 0 refuses
  kDialogDestroy = 2,      // EndDialog: lParam the result
  kDialogShown = 0x14,     // shown and settled: wParam the result word
  kDialogKeyDown = 0x100,
  kDialogKeyUp = 0x101,
  kDialogTimer = 0x113,
  kDialogMouseMove = 0x200,
};

// Dialog state bits.
enum DialogState : u32 {
  kDialogPartMask = 0x1FFF,
  kDialogOwnerFlag = 0x2000,
  kDialogHidden = 0x4000,
  kDialogOpen = 0x8000,
  kDialogModal = 0x10000,
  kDialogSliding = 0x40000,
  kDialogMouseTransparent = 0x100000,
  kDialogOpaque = 0x200000,
  kDialogChildCapture = 0x400000,
  kDialogOwnFocus = 0x800000,
  kDialogAnimationMask = 0xFF000000,
};

// Window and dialog style bits the dialog reads.
enum DialogStyle : u32 {
  kStyleAbsAlign = 0x1,
  kStyleRunning = 0x20,
  kStyleSetFont = 0x40,
  kStyleMaySlide = 0x100,
  kStyleControl = 0x400,
  kStyleCenter = 0x800,
  kStyleFullScreen = 0x10000,
  kStyleThickFrame = 0x40000,
  kStyleDialogFrame = 0x400000,
  kStyleBorder = 0x800000,
  kStyleShown = 0x10000000,
};

// System metrics of the frame model: frame 4 pixels, border 1.
inline constexpr i32 kSystemFrameSize = 4;
inline constexpr i32 kSystemBorderSize = 1;

class CDialog : public CUIElement {
 public:
  CDialog() = default;
  ~CDialog() override;

  using CUIElement::Create;
  // An empty dialog; the rectangle in dialog units. Without a skin, skin 0.
  i32 Create(u32 style, const UIRect& rect, CSkin* skin);
  // A dialog and its items from a compiled template, by name or "#id"; returns the open bit.
  u32 LoadFromResource(const char* name, CSkin* skin);
  u32 LoadFromTemplate(const u8* data, u32 size, CSkin* skin);
  // 1 running; 2 not created, or the procedure refused message 1.
  i32 Run(DialogProc procedure, u32 userParameter, i32 modal, i32 opaque);
  // 0 when not open.
  i32 EndDialog(i32 result);
  static i32 DefaultProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

  // The factory: one control of the template's item. 0 for a class it does not make.
  i32 CreateControl(const DialogTemplateItem& item);

  i32 AddChild(CUIElement* child);
  i32 RemoveChild(CUIElement* child);
  i32 GetChildCount() const { return children.GetSize(); }

  i32 OnRemove() override;
  i32 IsOpen() override { return (dialogState & kDialogOpen) ? 1 : 0; }
  CUIElement* GetChild(i32 index) override;
  i32 IsOpaque() override { return (dialogState & kDialogOpaque) ? 1 : 0; }
  i32 GetSkinPartId() override { return (dialogState & kDialogHidden) ? -1 : i32(dialogState & kDialogPartMask); }
  i32 HitTest(i32 x, i32 y) override;
  CUIElement* ChildFromPoint(i32 x, i32 y) override;
  i32 GetCursor(i32 x, i32 y, u32 keyState) override;
  i32 OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState) override;
  i32 OnLButtonDown(i32 x, i32 y, u32 k) override;
  i32 OnLButtonUp(i32 x, i32 y, u32 k) override;
  i32 OnRButtonDown(i32 x, i32 y, u32 k) override;
  i32 OnRButtonUp(i32 x, i32 y, u32 k) override;
  i32 OnMButtonDown(i32 x, i32 y, u32 k) override;
  i32 OnMButtonUp(i32 x, i32 y, u32 k) override;
  i32 OnLButtonClick(i32 x, i32 y, u32 k) override;
  i32 OnLButtonDblClk(i32 x, i32 y, u32 k) override;
  i32 OnRButtonClick(i32 x, i32 y, u32 k) override;
  i32 OnRButtonDblClk(i32 x, i32 y, u32 k) override;
  i32 OnMButtonClick(i32 x, i32 y, u32 k) override;
  i32 OnMButtonDblClk(i32 x, i32 y, u32 k) override;
  i32 OnKeyDown(u32 key, u32 keyState) override;
  i32 OnKeyUp(u32 key, u32 keyState) override;
  i32 OnFocus(i32 gained) override;
  i32 OnTimer(u32 tick) override;
  CUIElement* GetFocusedChild(i32* capture) override;
  void SetFocusedChild(CUIElement* child, i32 capture) override;
  i32 IsDialog() override { return 1; }

  virtual i32 Show(i32 show);
  virtual CUIElement* GetItem(i32 id);
  virtual i32 SendMessage(u32 message, u32 wParam, u32 lParam);
  // What kind of window this is for the in-game interface (0: none of its kinds).
  virtual i32 GetWindowKind() { return 0; }

  CWideString title;
  u32 style = 0;
  DialogProc procedure = nullptr;
  u32 dialogState = 0;  // the dialog's own state word (DialogState), beside the element's
  u32 resultWord = 0;
  CRefPtr<CUIElement> focusedChild;
  CRefPtrArray<CUIElement> children;

 private:
  i32 RouteButton(i32 (CUIElement::*operation)(i32, i32, u32), u32 message, i32 kind, i32 x, i32 y, u32 keyState);
};

// Dialog units to screen pixels for a dialog of that style and skin.
UIRect ConvertDialogRect(const UIRect& rect, const CSkin* skin, u32 style);
// x in the low 16 bits, y in the high 16 bits.
u32 PackPoint(i32 x, i32 y);
