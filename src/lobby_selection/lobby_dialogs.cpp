// The create-game, join-game and create-channel dialogs of the lobby screen.
#include "lobby_selection/lobby_dialogs.h"

#include "core/strings.h"
#include "core/translation.h"
#include "hud/interface_manager.h"
#include "lobby/lobby_front.h"
#include "lobby/lobby_sentence.h"
#include "lobby/lobby_window.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/skin_set.h"

namespace {

constexpr i32 kLobbyDialogSkin = 58;
constexpr i32 kFirstLabel = 1430;
constexpr i32 kSecondLabel = 1431;
constexpr u32 kTabCharacter = 9;

// The kind decides the labels, whether there is a password and which line is sent. Creating and
// joining a game share one template, so the kind is all that tells them apart.
enum class DialogKind { CreateGame, JoinGame, CreateChannel };

// Decides whether Tab and Enter in the password field get special handling.
bool HasPassword(DialogKind kind) { return kind != DialogKind::CreateChannel; }

void SetItemText(CDialog* dialog, i32 id, const char* key) {
  if (CControl* item = dynamic_cast<CControl*>(dialog->GetItem(id))) item->SetText(Translate(key));
}

CWideString ItemText(CDialog* dialog, i32 id) {
  CControl* item = dynamic_cast<CControl*>(dialog->GetItem(id));
  // A missing item reads as empty text, which Accept treats for the name like a field left blank.
  return item != nullptr ? item->GetTextChars() : CWideString();
}

void Create(CDialog* dialog, DialogKind kind) {
  // Keeps a margin of 8 scaled pixels at the right and the top. On a display 1024 wide, a dialog
  // 300 wide at scale 1.0 stands at x = 1024 - 300 - 8 = 716.
  const i32 x = GetDisplayModeWidth() - dialog->rect.Width() - i32(8.0f * UIScaleX);
  dialog->SetPosition(x, i32(8.0f * UIScaleY), -1);
  if (kind == DialogKind::CreateChannel) {
    SetItemText(dialog, kFirstLabel, "translateCreateChannelTitle");
    // Items 1 and 2 are the accept and cancel buttons; the same ids come back as wParam of
    // kDialogCommand.
    SetItemText(dialog, 1, "translateCreateChannelButtonCreate");
    SetItemText(dialog, 2, "translateCreateChannelButtonCancel");
  } else {
    SetItemText(dialog, kFirstLabel, "translateCreateOrJoinGameGameTitle");
    SetItemText(dialog, kSecondLabel, "translateCreateOrJoinGamePasswdTitle");
    SetItemText(dialog, 1, kind == DialogKind::CreateGame ? "translateCreateOrJoinGameButtonCreate"
                                                          : "translateCreateOrJoinGameButtonJoin");
    SetItemText(dialog, 2, "translateCreateOrJoinGameButtonCancel");
  }
  // The loop asks for the password field in every kind; where the dialog has none, the cast gives
  // null and it is passed over.
  for (i32 id : {kLobbyDialogName, kLobbyDialogPassword}) {
    if (CEdit* field = dynamic_cast<CEdit*>(dialog->GetItem(id))) field->SetMaxLength(kLobbyDialogMaxText);
  }
  const CLobbyWindow* window = ActiveLobbyWindow();
  // Only the starting text comes from the window: Accept reads the name back from the field.
  if (kind == DialogKind::JoinGame && window != nullptr) {
    if (CControl* name = dynamic_cast<CControl*>(dialog->GetItem(kLobbyDialogName))) name->SetText(window->joinGameName);
  }
}

// Button 1: an empty name leaves the dialog open and sends nothing.
void Accept(CDialog* dialog, DialogKind kind) {
  const CWideString name = ItemText(dialog, kLobbyDialogName);
  if (name.IsEmpty()) return;
  CLobbyWindow* window = ActiveLobbyWindow();
  if (kind == DialogKind::CreateChannel) {
    // Without a lobby window nothing is sent, and the dialog closes all the same.
    if (window != nullptr) window->SendJoin(name.Text());
    dialog->EndDialog(-1);
    return;
  }
  const CWideString password = ItemText(dialog, kLobbyDialogPassword);
  if (kind == DialogKind::CreateGame) {
    if (window != nullptr) window->SendPlays(name.Text(), password.Text(), LobbyGuid{});
  } else if (window == nullptr || window->SendPlayc(name.Text(), password.Text(), LobbyGuid{}) == 0) {
    // Reached when SendPlayc returns 0, and also without a lobby window: the null test comes
    // first, so the send is skipped. The dialog closes in either case, and the sentence appears in
    // the chat.
    LobbyFront().AddChatLine(LobbySentence("translateInvalidPasswordForGame_s", {name}));
  }
  dialog->EndDialog(-1);
}

// The one procedure behind all three dialogs. Creation fills the items, Enter is turned into
// button 1, and button 1 leads to Accept, which sends the line and ends the dialog.
i32 LobbyDialogProc(DialogKind kind, CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  switch (message) {
    case kDialogCreate:
      Create(dialog, kind);
      return 1;
    case kEditAskChar: {
      // Tab goes from the name to the password and back instead of into the text.
      if (!HasPassword(kind) || lParam != kTabCharacter) return 1;
      // wParam is the id of the field being typed in. A field other than these two gives 0, and
      // its tab character is let through.
      const i32 other = wParam == u32(kLobbyDialogName) ? kLobbyDialogPassword
                        : wParam == u32(kLobbyDialogPassword) ? kLobbyDialogName
                                                               : 0;
      if (other == 0) return 1;
      if (CControl* field = dynamic_cast<CControl*>(dialog->GetItem(other))) field->SetFocus(0);
      // 0 keeps the character out of the text, where the 1 returned above lets it in.
      return 0;
    }
    case kEditEnter:
      if (wParam == u32(kLobbyDialogName) || (HasPassword(kind) && wParam == u32(kLobbyDialogPassword))) {
        // Enter goes through the button's own command, so key and button share the empty-name
        // check in Accept.
        dialog->SendMessage(kDialogCommand, 1, 0);
        return 0;
      }
      break;
    case kDialogCommand:
      if (wParam == 1) {
        Accept(dialog, kind);
        return 0;
      }
      if (wParam == 2) {
        dialog->EndDialog(-1);
        return 0;
      }
      // Other commands end here and do not reach the default procedure.
      return 1;
    default:
      break;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

bool Open(const char* name, DialogProc procedure) {
  CDialog* dialog = new CDialog;
  // Run is tried only after the template has loaded, and only its result 1 counts as running. The
  // Release below gives up this function's own reference on failure as well as on success.
  const bool running = dialog->LoadFromResource(name, GetSkin(kLobbyDialogSkin)) != 0 &&
                       dialog->Run(procedure, 0, 1, 0) == 1;
  // The window stack keeps a running dialog until it ends.
  dialog->Release();
  return running;
}

}  // namespace

// The dialog procedure's signature has no place for a kind, so each dialog has a small procedure
// that supplies it.
i32 CreateGameDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  return LobbyDialogProc(DialogKind::CreateGame, dialog, message, wParam, lParam);
}

i32 JoinGameDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  return LobbyDialogProc(DialogKind::JoinGame, dialog, message, wParam, lParam);
}

i32 CreateChannelDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  return LobbyDialogProc(DialogKind::CreateChannel, dialog, message, wParam, lParam);
}

// The same template serves both game dialogs; the procedure passed along makes it a create or a
// join dialog.
bool OpenCreateGameDialog() { return Open("#15537", &CreateGameDialogProc); }
bool OpenJoinGameDialog() { return Open("#15537", &JoinGameDialogProc); }
bool OpenCreateChannelDialog() { return Open("#15535", &CreateChannelDialogProc); }
