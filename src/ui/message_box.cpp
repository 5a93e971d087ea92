// Message boxes: their labels, their measures and their procedure.
#include "ui/message_box.h"

#include "core/string_arrays.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_game.h"

namespace {

// Turns the low four flag bits into a row of buttons through a table, measures the labels and the
// message with their skins, and derives the layout from those sizes with the button height as the
// unit of spacing. ShowMessageBox returns while the box is still up, so what the end of the box
// needs travels on the dialog: the paused-game bit and the address of the result. MessageBoxProc
// uses both when a button command arrives; a caller's own procedure takes its place, and with it
// that resume and store.
constexpr const char* kLabelsKey = "translateInterfaceStandardButtons";
// What a language table without all seven labels lacks.
constexpr const char16_t* kBuiltInLabels[7] = {u"&OK", u"&Cancel", u"&Yes", u"&No", u"&Retry", u"&Abort", u"&Ignore"};
// Indexes into the label list, so the order has to match kBuiltInLabels and the
// semicolon-separated list of the language table.
enum : i32 { kLabelOk, kLabelCancel, kLabelYes, kLabelNo, kLabelRetry, kLabelAbort, kLabelIgnore };
constexpr i32 kTextSkin = 2;
constexpr u32 kBoxStyle = 0x10400801;      // shown, no frame growth, centred, in pixels
constexpr u32 kMessageState = 0x44000000;  // centred horizontally, at the top
constexpr u32 kButtonStyle = 0x90000000;   // pixels, shown
constexpr u32 kDefPushButton = 1;
constexpr u32 kGameModeMultiplayer = 2, kGameModeFrontEnd = 4;

struct BoxButton {
  i32 label;
  i32 id;
};
struct ButtonSet {
  i32 count;
  BoxButton buttons[3];
};
// Indexed by the button-set bits of the flags; the empty seventh entry keeps Cancel alone at index
// 7.
constexpr ButtonSet kButtonSets[8] = {
    {1, {{kLabelOk, kBoxOk}}},
    {2, {{kLabelOk, kBoxOk}, {kLabelCancel, kBoxCancel}}},
    {3, {{kLabelAbort, kBoxAbort}, {kLabelRetry, kBoxRetry}, {kLabelIgnore, kBoxIgnore}}},
    {3, {{kLabelYes, kBoxYes}, {kLabelNo, kBoxNo}, {kLabelCancel, kBoxCancel}}},
    {2, {{kLabelYes, kBoxYes}, {kLabelNo, kBoxNo}}},
    {2, {{kLabelRetry, kBoxRetry}, {kLabelCancel, kBoxCancel}}},
    {0, {}},
    {1, {{kLabelCancel, kBoxCancel}}},
};

void Labels(CWideStringArray& labels) {
  CWideString text;
  // Not the hook: it would keep the key as its own text, and the next box would show that.
  if (GetTranslation(text, kLabelsKey)) labels.AppendSplit(0, text.Text(), u';');
  // Fills from where the table's list stopped: three translated labels keep indexes 0 to 2 and the
  // built-in ones take 3 to 6, so any label index of kButtonSets is valid.
  for (i32 i = labels.GetSize(); i < 7; ++i) labels.Add(CWideString(kBuiltInLabels[i]));
}

// Labels and the message as the static and the buttons lay them out: plain text, '&' marking
// a mnemonic, no wrapping.
RichTextSize Measure(const CWideString& text, const CSkin* skin) {
  return MeasureRichText(text, 0, skin != nullptr ? skin->GetPartFont(0) : nullptr, 0, nullptr);
}

i32 Max(i32 a, i32 b) { return a > b ? a : b; }

}  // namespace

CDialog* ShowMessageBox(const CWideString& text, u32 flags, DialogProc procedure, i32* result, CSkin* dialogSkin,
                        CSkin* textSkin, i32 raise) {
  if (dialogSkin == nullptr) dialogSkin = GetSkin(0);
  if (textSkin == nullptr) textSkin = GetSkin(kTextSkin);
  CWideStringArray labels;
  Labels(labels);
  const u32 set = flags & kBoxButtonSetMask;
  const ButtonSet buttons = set < 8 ? kButtonSets[set] : ButtonSet{0, {}};
  const i32 n = buttons.count;
  const CSkin* buttonSkin = GetSkin(kDefaultButtonSkin);
  const i32 bw = buttonSkin != nullptr ? buttonSkin->fixedWidth : 0;
  const i32 bh = buttonSkin != nullptr ? buttonSkin->fixedHeight : 0;
  const i32 dw = dialogSkin != nullptr ? dialogSkin->fixedWidth : 0;
  const i32 dh = dialogSkin != nullptr ? dialogSkin->fixedHeight : 0;
  const CSkinPart* buttonPart = buttonSkin != nullptr ? buttonSkin->GetPart(0) : nullptr;
  const UIRect edges = buttonPart != nullptr ? SkinPartInsets(*buttonPart) : UIRect{};
  i32 m = 0;
  for (i32 i = 0; i < n; ++i) {
    // The widest label sets one common width for all buttons of the row.
    m = Max(m, Measure(labels[buttons.buttons[i].label], buttonSkin).width + edges.left + edges.right);
  }
  // n buttons with a gap of one button height between them and at both ends: n = 2, m = 80, bw =
  // 0, bh = 20 gives 160 + 60 = 220.
  const i32 row = n * (m - bw) + (n + 1) * bh;
  const RichTextSize textSize = Measure(text, textSkin);
  const i32 tw = textSize.width, th = textSize.height;
  const i32 w = Max(Max(row, tw), 3 * m);
  CRefPtr<CDialog> box;
  box.Attach(new CDialog);
  // The five half button heights are half above the message, half between it and the row, two for
  // the row and half below. With bh = 20, th = 30 and a client area of that full height, 80, the
  // message takes 10 to 40 and the buttons 50 to 70.
  if (!box->Create(kBoxStyle, {0, 0, w + 2 * bh - dw, th + (5 * bh) / 2 - dh}, dialogSkin)) return nullptr;
  // No template makes it: scripts that drive the interface name it so.
  box->templateName = kMessageBoxName;
  UIRect client;
  box->GetClientRect(&client);
  const i32 textTop = client.top + bh / 2;
  const i32 textLeft = (client.left + client.right - tw) / 2;
  CStatic* message = new CStatic;
  message->Create(text, kMessageState, {textLeft, textTop, textLeft + tw, textTop + th}, textSkin, box.Get(), -1,
                  kCreatePixels);
  const i32 rowTop = client.bottom - (3 * bh) / 2;
  // Flags 0x104 choose Yes and No with number 1, so No is the default; a number past the last
  // button marks none.
  const i32 defaultButton = i32((flags & kBoxDefaultButtonMask) >> 8);
  i32 left = (client.left + client.right - n * (m - bw) - (n - 1) * bh) / 2;
  for (i32 i = 0; i < n; ++i) {
    const i32 right = left + m - bw;
    CButton* button = new CButton;
    const CWideString& label = labels[buttons.buttons[i].label];
    button->CreateSimple(label, kButtonStyle | (i == defaultButton ? kDefPushButton : 0u),
                         {left, rowTop, right, rowTop + bh}, box.Get(), buttons.buttons[i].id, nullptr);
    left = right + bh;
  }
  if (raise) box->SetPosition(box->rect.left, 2 * box->rect.top - rowTop, -1);
  const u32 mode = uiGame->GameMode();
  // A game that is already paused is left out, so closing the box does not resume a pause that
  // something else began.
  const bool pauses = (flags & kBoxSystemModal) && mode != kGameModeFrontEnd && mode != kGameModeMultiplayer &&
                      !uiGame->IsGamePaused();
  if (pauses) {
    box->dialogState |= kDialogPausedGame;
    uiGame->PauseGame(1);
  }
  if (box->Run(procedure != nullptr ? procedure : &MessageBoxProc, (flags & kBoxTaskModal) ? 0 : 1, 1, 0) != 1) {
    // Refused by its procedure: nothing stays paused by a box nobody sees.
    if (pauses) uiGame->PauseGame(0);
    return nullptr;
  }
  if (result != nullptr) *result = -1;
  // The box keeps the address, not a copy, so the caller's variable has to live as long as the box
  // does.
  box->resultVariable = result;
  // A box is where a refusal or a question meets the player: the trace says which it was.
  WriteTraceLog("Message box shown: %s\n", text.ToNarrow().Text());
  return box.Get();
}

CDialog* ShowMessageBoxNarrow(const char* text, u32 flags, DialogProc procedure, i32* result, CSkin* dialogSkin,
                              CSkin* textSkin, i32 raise) {
  // Null text becomes an empty message, and the box is still shown with its buttons.
  return ShowMessageBox(CNarrowString(text != nullptr ? text : "").ToWide(), flags, procedure, result, dialogSkin,
                        textSkin, raise);
}

i32 MessageBoxProc(CDialog* dialog, u32 message, u32 wParam, u32) {
  if (message == kDialogCommand) {
    if (dialog->dialogState & kDialogPausedGame) {
      // Cleared before the game resumes, so a second command cannot undo a later pause.
      dialog->dialogState &= ~u32(kDialogPausedGame);
      uiGame->PauseGame(0);
    }
    if (dialog->resultVariable != nullptr) *dialog->resultVariable = i32(wParam);
    return dialog->EndDialog(-1);
  }
  if (message == kDialogTimer) dialog->StepSlide(nullptr, 0, 0, 0);
  return 1;
}
