// CDialog: the window every screen is built from. A dialog owns its child controls, sends
// what happens to its procedure as messages, and is run on top of the window stack without
// blocking; modality is the exclusive keyboard focus. Created empty (Create) or from a
// compiled template (LoadFromResource), run (Run), ended (EndDialog). Keys go to the focused
// child, then to the controls' mnemonics, then to the procedure. A dialog whose skin carries a
// slide table slides in from the nearest screen edge when shown and out when hidden or ended,
// one step per interface tick (dialog_slide.cpp); during a slide its children get no input.
#pragma once

#include "core/ref_ptr_array.h"
#include "core/strings.h"
#include "platform/types.h"
#include "ui/dialog_template.h"
#include "ui/ui_element.h"

class CDialog;
class CImeSupport;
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
  kDialogPausedGame = 0x20000,  // a message box paused the game
  kDialogSliding = 0x40000,
  kDialogVertical = 0x80000,  // the slide axis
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
  CDialog();
  ~CDialog() override;

  using CUIElement::Create;
  // An empty dialog; the rectangle in dialog units. Without a skin, skin 0.
  i32 Create(u32 style, const UIRect& rect, CSkin* skin);
  // A dialog and its items from a compiled template, by name or "#id"; returns the open bit.
  u32 LoadFromResource(const char* name, CSkin* skin);
  u32 LoadFromTemplate(const u8* data, u32 size, CSkin* skin);
  // Whether the dialog was loaded from the template of that name, or of that number ("165",
  // "#165", "0xA5"); scripts that drive the interface address dialogs so.
  bool IsFromTemplate(const char* name) const;
  // 1 running; 2 not created, or the procedure refused message 1.
  i32 Run(DialogProc procedure, u32 userParameter, i32 modal, i32 opaque);
  // 0 when not open.
  i32 EndDialog(i32 result);
  static i32 DefaultProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

  // The factory: one control of the template's item. 0 for a class it does not make.
  i32 CreateControl(const DialogTemplateItem& item);

  // Children are laid out for the shown position: a sliding dialog moves a child by its
  // distance from there when it is added, and back when it is removed.
  i32 AddChild(CUIElement* child);
  i32 RemoveChild(CUIElement* child);
  // Makes a child the first one, drawn beneath the others; 0 when it is not a child.
  i32 MoveChildToFront(CUIElement* child);
  i32 GetChildCount() const { return children.GetSize(); }
  // The first control of the radio group that holds child (the nearest at or before it with
  // the group bit), with its index; child 0 when there is none.
  CUIElement* FindGroupStart(CUIElement* child, i32* index);

  // Sliding: the axis and the shown and hidden positions (the left edge, or the top edge of a
  // vertical slide); equal positions switch sliding off.
  void SetAnchor(i32 vertical, i32 shown, i32 hidden);
  // Places the top-left corner; a sliding dialog also takes its hidden position from the edge
  // (-1: the nearest that is not the interface's own, ties to the earlier of top, bottom,
  // left, right) and, while hidden, stands there.
  void SetPosition(i32 x, i32 y, i32 edge);
  UIRect GetPlacementRect();
  // The coordinate that puts r just off the screen through the edge (-1: chosen); edge becomes
  // 1 for a vertical axis, 0 for a horizontal one.
  i32 ChooseHiddenPosition(const UIRect& r, i32* edge);
  // The moves of one step: table step k, or a fifth of the way left and at least a pixel.
  void GetSlideStepOffset(i32 k, i32 offsetX, i32 offsetY, i32* dx, i32* dy);
  void GetSlideEaseOffset(i32 offsetX, i32 offsetY, i32* dx, i32* dy);
  // The slide table of the skin's part 0: its N (clamped to the percentages present and to
  // 252), -1 without one; values points to p1.
  i32 GetSlideTable(const u32** values) const;
  i32 GetAnimationCounter() const { return i32(dialogState >> 24); }
  // Along the slide axis: how far the dialog stands from its shown position.
  void ChildOffset(i32* dx, i32* dy) const;
  // The slide step counter in the top byte of the state word (0: no slide runs); for dialogs
  // that step their own slides.
  void SetAnimationCounter(i32 counter);

  i32 OnRemove() override;
  i32 IsOpen() override { return (dialogState & kDialogOpen) ? 1 : 0; }
  CUIElement* GetChild(i32 index) override;
  // The children in their order, an open drop-down list over the others.
  void Render(u32 renderFlags) override;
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

  // The controls from the last to the first are offered the character; 1 when one took it.
  virtual i32 DispatchMnemonic(u32 character);
  // Animated: slides (or only shows or hides); the previous shown state.
  virtual i32 Show(i32 show);
  // At once, no animation started or stopped: 1 when now hidden, 0 when shown; with
  // onlyIfChanged an unchanged request answers the visible bit and does nothing.
  virtual i32 SetShown(i32 show, i32 onlyIfChanged);
  virtual CUIElement* GetItem(i32 id);
  virtual i32 SendMessage(u32 message, u32 wParam, u32 lParam);
  // One step of the animation (DefaultProc runs it on every timer message); with a reference
  // the dialog follows its bottom (vertical) or right edge instead.
  virtual void StepSlide(CUIElement* reference, i32 noTable, i32 offsetX, i32 offsetY);
  // What kind of window this is for the in-game interface (0: none of its kinds).
  virtual i32 GetWindowKind() { return 0; }
  // The input-method support, made at the first call; null when it cannot be made.
  CImeSupport* GetImeSupport();

  CWideString title;
  // The template LoadFromResource read: its name, or its number when it is numbered (-1: none);
  // a dialog built in code may carry a name of its own.
  CNarrowString templateName;
  i32 templateNumber = -1;
  u32 style = 0;
  DialogProc procedure = nullptr;
  u32 dialogState = 0;  // the dialog's own state word (DialogState), beside the element's
  i32 shownPosition = 0, hiddenPosition = 0;
  u32 resultWord = 0;
  i32* resultVariable = nullptr;  // a message box's caller's result, while the box is open
  u32 lastStepTick = 0;
  CRefPtr<CUIElement> focusedChild;
  CRefPtrArray<CUIElement> children;
  // Serves the dialog's edits while an input method composes; its two windows are children.
  // Made when an edit of the dialog first takes the focus, so that its windows follow the
  // dialog's own items and never shift their order (radio groups, lookups by index).
  CRefPtr<CImeSupport> imeSupport;

 private:
  // What a mouse event at (x, y) goes to: the capturing child, else the child under the point;
  // null while an animation runs or when the dialog takes it itself.
  CUIElement* MouseTarget(i32 x, i32 y);
  i32 RouteButton(i32 (CUIElement::*operation)(i32, i32, u32), u32 message, i32 kind, i32 x, i32 y, u32 keyState);
  // The end of a hide or of any animation.
  void EndHide();
  void FinishAnimation();
  void ShowGameViewsAsShown();
  // WS_VISIBLE at creation: placed for sliding (through the template's edge, -1 the nearest),
  // then shown.
  void ShowAtCreation(i32 slideEdge);
  void DetachImeSupport();
};

// Dialog units to screen pixels for a dialog of that style and skin.
UIRect ConvertDialogRect(const UIRect& rect, const CSkin* skin, u32 style);
// x in the low 16 bits, y in the high 16 bits.
u32 PackPoint(i32 x, i32 y);
// The slot lets its dialog go first, then the dialog ends: whatever its end runs finds the slot
// empty. Nothing for an empty slot.
void EndAndRelease(CRefPtr<CDialog>& slot);
