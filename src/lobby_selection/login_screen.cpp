// The login screen of the online lobby.
#include "lobby_selection/login_screen.h"

#include "core/resource_strings.h"
#include "core/string_arrays.h"
#include "core/strings.h"
#include "core/translation.h"
#include "frontend/player_profiles.h"
#include "lobby/lobby_front.h"
#include "lobby/lobby_window.h"
#include "lobby_selection/lobby_front_end.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/interface_sounds.h"
#include "ui/list_box.h"

namespace {

// Runs the login form: fills it from the player profile, switches it between an existing and a new
// account, and submits it through the active lobby window. The check button for a new account
// holds the form's state; SetState writes it and LogIn reads it to choose between logging in and
// creating an account. Both the button and Enter in a name or password field end in LogIn, which
// sends, stores the name and password in the profile and then disables the button. The window's
// answer is not awaited here.
constexpr u32 kLoginTabKey = 9;
constexpr u32 kRefusedSoundString = 0x160E;  // ButtonLC.wav
constexpr i32 kTabOrder[] = {kLoginName, kLoginPassword, kLoginRetype, kLoginEmail, kLoginLocation,
                             kLoginAge, kLoginDescription};

struct FieldLength {
  i32 id;
  i32 length;
};
// The most characters each field accepts; an age of two characters cannot go beyond 99.
constexpr FieldLength kFieldLengths[] = {{kLoginName, 19},     {kLoginPassword, 19}, {kLoginRetype, 19},
                                         {kLoginEmail, 49},    {kLoginLocation, 49}, {kLoginAge, 2},
                                         {kLoginDescription, 255}};

CControl* Item(CDialog* dialog, i32 id) { return dynamic_cast<CControl*>(dialog->GetItem(id)); }

CNarrowString NarrowText(CDialog* dialog, i32 id) {
  CControl* item = Item(dialog, id);
  return item != nullptr ? item->GetTextChars().ToNarrow() : CNarrowString();
}

void SetItemText(CDialog* dialog, i32 id, const CWideString& text) {
  if (CControl* item = Item(dialog, id)) item->SetText(text);
}

void SetCheck(CDialog* dialog, i32 id, bool on) {
  if (CButton* button = dynamic_cast<CButton*>(dialog->GetItem(id))) button->SetCheck(on ? 1 : 0);
}

// A missing button counts as the existing account state, so LogIn then logs in and creates
// nothing.
bool IsNewAccountState(CDialog* dialog) {
  CButton* button = dynamic_cast<CButton*>(dialog->GetItem(kLoginNewAccount));
  return button != nullptr && button->GetCheck() != 0;
}

// Keeps the two check buttons opposite and enables the additional controls for a new account
// alone. The texts are left as they are; callers empty or fill them.
void SetState(CDialog* dialog, bool newAccount) {
  SetCheck(dialog, kLoginNewAccount, newAccount);
  SetCheck(dialog, kLoginExistingAccount, !newAccount);
  for (i32 id : kNewAccountControls) {
    if (CControl* item = Item(dialog, id)) item->Enable(newAccount ? 1 : 0);
  }
}

CWideString RememberedName() { return PlayerProfile().onlineUserName.ToWide(); }

// Prepares the form. A name remembered in the profile opens it for an existing account with that
// name filled in; without one it opens for a new account.
void Create(CDialog* dialog) {
  SetActiveLobbyDialog(dialog);
  if (CComboBox* gender = dynamic_cast<CComboBox*>(dialog->GetItem(kLoginGender))) {
    if (CListBox* rows = gender->GetList()) {
      CWideStringArray genders;
      genders.AppendSplit(0, Translate("translateM_F").Text(), u';');
      rows->AddStrings(genders);
    }
  }
  for (const FieldLength& field : kFieldLengths) {
    if (CEdit* edit = dynamic_cast<CEdit*>(dialog->GetItem(field.id))) edit->SetMaxLength(field.length);
  }
  const CWideString name = RememberedName();
  SetState(dialog, name.IsEmpty());
  if (!name.IsEmpty()) SetItemText(dialog, kLoginName, name);
}

// The profile keeps what was submitted, so that the next connection logs in with it.
void Remember(const CNarrowString& name8, const CNarrowString& password8) {
  PlayerProfile().onlineUserName = name8;
  PlayerProfile().onlinePassword = password8;
  playerProfiles->SavePlayerProfile();
}

void LogIn(CDialog* dialog) {
  CControl* button = Item(dialog, kLoginButton);
  // A press still queued after the first one sent finds the button inactive.
  if (button != nullptr && (button->controlState & kControlDisabled)) return;
  const CNarrowString name8 = NarrowText(dialog, kLoginName);
  if (name8.IsEmpty()) return;
  CNarrowString password8 = NarrowText(dialog, kLoginPassword);
  CWideString name = name8.ToWide();
  name.TrimStart();
  name.TrimEnd();
  // Widened from the narrow copy rather than read from the field again, so the password sent has
  // the same characters as the one the profile stores.
  CWideString password = password8.ToWide();
  CLobbyWindow* window = ActiveLobbyWindow();
  if (IsNewAccountState(dialog)) {
    CNarrowString retype8 = NarrowText(dialog, kLoginRetype);
    const bool same = retype8 == password8;
    retype8 = CNarrowString();
    // On a mismatch nothing is sent or stored, and the button stays active for another attempt.
    if (!same) {
      SetItemText(dialog, kLoginName, CWideString());
      SetItemText(dialog, kLoginPassword, CWideString());
      password = CWideString();
      password8 = CNarrowString();
      return;
    }
    // The additional information stays unread: the account is made with none.
    if (window != nullptr) {
      window->CreateAccount(name.Text(), password.Text(), u"", 0xFFFFFFFFu, u"", 255, 255, u"");
    }
  } else if (window != nullptr) {
    window->Login(name.Text(), password.Text());
  }
  password = CWideString();
  // Needs password8 still filled, so it comes before the string is emptied; a refused password
  // pair has already returned above and does not reach the profile.
  Remember(name8, password8);
  password8 = CNarrowString();
  // Disabling comes last; from then on the check at the top turns further presses away.
  if (button != nullptr) button->Enable(0);
}

// Finds the field in the tab order and moves to the one after it. The remainder wraps the end
// round: from the description, index 6, (6 + 1) % 7 gives 0, the name. An id outside the table
// moves nothing.
void FocusNextInOrder(CDialog* dialog, u32 id) {
  constexpr i32 count = i32(sizeof kTabOrder / sizeof kTabOrder[0]);
  for (i32 i = 0; i < count; ++i) {
    if (u32(kTabOrder[i]) != id) continue;
    if (CControl* next = Item(dialog, kTabOrder[(i + 1) % count])) next->SetFocus(0);
    return;
  }
}

void PlayRefusedSound() {
  char file[kResourceStringMaxLength + 1];
  if (LoadResourceString(kRefusedSoundString, file, sizeof file) <= 0) return;
  CNarrowString stem(file);
  // The sound is played by its name without the extension: "ButtonLC.wav" becomes "ButtonLC". A
  // name without a dot is used whole.
  const i32 dot = stem.FindChar('.');
  if (dot >= 0) stem = stem.Head(dot);
  interfaceSounds->PlayInterfaceSound(-1, stem);
}

}  // namespace

i32 LoginDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  switch (message) {
    case kDialogCreate:
      Create(dialog);
      return 1;
    case kDialogDestroy:
      if (ActiveLobbyDialog() == dialog) ReleaseActiveLobbyDialog();
      return 1;
    case kDialogCommand:
      if (wParam == u32(kLoginNewAccount)) {
        SetState(dialog, true);
        // Entering the new account state empties the name too, while the existing account state
        // below puts the remembered one back.
        for (i32 id : {kLoginName, kLoginPassword, kLoginRetype}) SetItemText(dialog, id, CWideString());
        return 1;
      }
      if (wParam == u32(kLoginExistingAccount)) {
        SetState(dialog, false);
        SetItemText(dialog, kLoginName, RememberedName());
        SetItemText(dialog, kLoginPassword, CWideString());
        return 1;
      }
      if (wParam == u32(kLoginButton)) {
        LogIn(dialog);
        return 1;
      }
      if (wParam == u32(kLoginBack)) {
        // The connection is closed before the server selection returns, so no login stays open
        // behind it.
        if (CLobbyWindow* window = ActiveLobbyWindow()) window->Disconnect();
        dialog->EndDialog(i32(0xFF00u | kLobbyScreenServerSelection));
        return 0;
      }
      return 1;
    case kDialogKeyUp:
      // The key code is in the low byte of lParam; the other bits are masked off before the
      // comparison.
      if ((lParam & 0xFF) != kLoginTabKey) return 1;
      FocusNextInOrder(dialog, wParam);
      return 0;
    case kEditEnter:
      // Enter in the name or a password field logs in, as the screen's default button does.
      if (wParam == u32(kLoginName) || wParam == u32(kLoginPassword) || wParam == u32(kLoginRetype)) {
        // Goes through the dialog as a button press does, so LogIn's check for a disabled button
        // applies to Enter as well.
        dialog->SendMessage(kDialogCommand, u32(kLoginButton), 0);
        return 0;
      }
      return 1;
    case kEditAskChar:
      // Tab moves the focus when it is released, so it must not also enter the field as a
      // character.
      if (lParam == kLoginTabKey) return 0;
      // These two characters are refused in the name alone; the other fields take them.
      if (wParam == u32(kLoginName) && (lParam == u'"' || lParam == u'<')) {
        PlayRefusedSound();
        return 0;
      }
      return 1;
    default:
      return 1;
  }
}
