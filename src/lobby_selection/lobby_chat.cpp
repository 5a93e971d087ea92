// The lobby's chat input and display.
#include "lobby_selection/lobby_chat.h"

#include <cstdlib>

#include "audio/sound_system.h"
#include "core/base_objects.h"
#include "core/string_arrays.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "frontend/player_profiles.h"
#include "hud/message_log.h"
#include "lobby/lobby_sentence.h"
#include "lobby/lobby_window.h"
#include "lobby_selection/lobby_front_end.h"
#include "net_setup/chat_markup.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

constexpr i32 kChatTextSkin = 22;
constexpr i32 kListSkin = 6;
constexpr i32 kListBorderSkin = 11;

// While this is set, AddLobbyChatLine writes here and does not look at the online screen's
// display; SetLobbyChatTarget changes it.
CRefPtr<CListBox> chatTarget;

// A local command matches a line longer than its length-test form that starts with its
// compared form, case and all.
bool Matches(const CWideString& line, i32 longerThan, const char* compared) {
  // This test also keeps line[i] below inside the line, so longerThan must be at least the length
  // of compared minus one. For "/ignore " and 8, at least one character has to follow the blank.
  if (line.Length() <= longerThan) return false;
  for (i32 i = 0; compared[i] != 0; ++i) {
    if (line[i] != char16_t(u8(compared[i]))) return false;
  }
  return true;
}

// Cuts the command off by its length and trims both ends: "/ignore  Bob " from 8 gives "Bob".
CWideString Argument(const CWideString& line, i32 from) {
  CWideString argument = line.SubstringFrom(from);
  argument.TrimStart();
  argument.TrimEnd();
  return argument;
}

// Only the letters A to Z of text are lowered, so word itself must be in lower case: "OFF" equals
// "off".
bool SameIgnoringCase(const CWideString& text, const char* word) {
  i32 i = 0;
  for (; word[i] != 0; ++i) {
    if (i >= text.Length()) return false;
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (c != char16_t(word[i])) return false;
  }
  // The word is used up here, so a longer text such as "offline" is still refused.
  return i == text.Length();
}

// Shows the sentence in the user's own chat display; nothing goes to the server.
void Say(const char* key, const CWideString& name) { AddLobbyChatLine(LobbySentence(key, {name}).Text()); }

// True when the line was a local command that ends here.
bool RunLocalCommand(CLobbyWindow& window, const CWideString& line) {
  // A name that Ignore refuses brings no message, but the line still ends here and is not sent.
  if (Matches(line, 8, "/ignore ")) {
    const CWideString name = Argument(line, 8);
    if (window.IsIgnored(name)) {
      Say("translateUserAlreadyIgnored", name);
    } else if (window.Ignore(name)) {
      Say("translateUserAddedToIgnored", name);
    }
    return true;
  }
  if (Matches(line, 10, "/unignore ")) {
    const CWideString name = Argument(line, 10);
    // Looking the name up first lets the user be told a name that was not on the list from one
    // that could not be removed.
    if (!window.IsIgnored(name)) {
      Say("translateUserNotFoundInIgnored", name);
    } else {
      Say(window.Unignore(name) ? "translateUserRemovedFromIgnored" : "translateCantRemoveUserFromIgnored", name);
    }
    return true;
  }
  if (Matches(line, 13, "/unignoreall")) {
    window.ignoreList.RemoveAll();
    AddLobbyChatLine(Translate("translateAllUsersRemovedFromIgnored").Text());
    return true;
  }
  if (Matches(line, 7, "/music")) {
    const CWideString argument = Argument(line, 7);
    // An argument other than "on" or "off" changes nothing, and the line is still used up.
    if (SameIgnoringCase(argument, "off")) soundSystem->EnableMusic(0);
    if (SameIgnoringCase(argument, "on")) soundSystem->EnableMusic(1);
    return true;
  }
  // At least seven characters are needed: "/nick a" forgets the login, while "/nick" alone passes
  // through and leaves the profile as it is.
  if (Matches(line, 6, "/nick")) {
    // The new name needs a new login, so the remembered one goes; the line goes on to the server.
    PlayerProfile().onlineUserName = CNarrowString();
    PlayerProfile().onlinePassword = CNarrowString();
    playerProfiles->SavePlayerProfile();
  }
  // False makes ProcessLobbyChatText send the line to the server as it stands.
  return false;
}

i32 Magnitude(i32 value) { return value < 0 ? -value : value; }

}  // namespace

void ProcessLobbyChatText(const CWideString& text, bool whisper) {
  CLobbyWindow* window = ActiveLobbyWindow();
  // The empty test must come before text[0] is read below.
  if (text.IsEmpty() || window == nullptr) return;
  if (text[0] != u'/') {
    // Users may not send inline pictures or block markup; the argument encoding keeps quotes
    // and percent signs inside the one argument.
    const CWideString filtered = StripChatMarkup(text.Text());
    if (whisper) {
      window->SendPrivateMessage(window->whisperTarget.Text(), filtered.Text());
    } else {
      window->SendText(filtered.Text());
    }
    return;
  }
  // Local commands get the first look, so a line they use up never reaches the server.
  if (RunLocalCommand(*window, text)) return;
  window->SendRawText(text.Text());
}

void ProcessLobbyChatInput(CDialog* dialog) {
  CControl* input = dynamic_cast<CControl*>(dialog->GetItem(kLobbyChatInput));
  if (input == nullptr) return;
  // The line is taken into a string of its own before the input is emptied at the end.
  const CWideString text = input->GetTextChars();
  CButton* whisper = dynamic_cast<CButton*>(dialog->GetItem(kLobbyWhisperBox));
  // A dialog without the whisper box sends to the channel.
  ProcessLobbyChatText(text, whisper != nullptr && whisper->GetCheck() != 0);
  // The input is emptied whatever became of the line, even when no lobby window was there to send
  // it.
  input->SetText(CWideString());
}

i32 AddLobbyChatLine(const char16_t* text) {
  // The set target comes first; the online screen's display is looked up only when there is none.
  CListBox* list = chatTarget.Get();
  if (list == nullptr && ActiveLobbyDialog() != nullptr) {
    list = dynamic_cast<CListBox*>(ActiveLobbyDialog()->GetItem(kLobbyChatDisplay));
  }
  if (list == nullptr) return 0;
  CSkin* textSkin = GetSkin(kChatTextSkin);
  CSkin* listSkin = GetSkin(kListSkin);
  CSkin* borderSkin = GetSkin(kListBorderSkin);
  // Leaves room for three list skin widths and half a border width; the sign of a width does not
  // matter and a missing skin counts as 0. A list 300 wide with skins of 16 and -10 wraps at 300 -
  // 48 - 5 = 247.
  const i32 width = list->rect.Width() - 3 * Magnitude(listSkin != nullptr ? listSkin->fixedWidth : 0) -
                    Magnitude(borderSkin != nullptr ? borderSkin->fixedWidth : 0) / 2;
  CUIFont* font = textSkin != nullptr ? textSkin->GetPartFont(0) : nullptr;
  CWideStringArray rows;
  // Without the chat font the text stands as one row.
  if (font == nullptr) {
    rows.Add(CWideString(text));
  } else {
    WrapTextLines(text, width, 1, font, rows);
  }
  for (i32 i = 0; i < rows.GetSize(); ++i) {
    // Inserting at the current count appends, which keeps the wrapped rows in reading order.
    list->InsertItem(list->GetCount(), rows[i], 0);
    WriteTraceLog("Lobby chat row: %s\n", rows[i].ToNarrow().Text());
  }
  while (list->GetCount() > kLobbyChatMaxRows) list->DeleteItem(0);
  // This comes after the oldest rows are deleted, because each deletion moves the indices down: of
  // 103 rows three go, and the last one is then row 99.
  list->EnsureVisible(list->GetCount() - 1);
  return 1;
}

i32 SetLobbyChatTarget(CListBox* list) {
  if (list != nullptr) {
    chatTarget.Reset(list);
    return 1;
  }
  // From here on AddLobbyChatLine looks the online screen's display up anew at each call, so no
  // pointer to it is kept.
  chatTarget.Release();
  CDialog* dialog = ActiveLobbyDialog();
  return dialog != nullptr && dynamic_cast<CListBox*>(dialog->GetItem(kLobbyChatDisplay)) != nullptr ? 1 : 0;
}
