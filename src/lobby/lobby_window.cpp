// The lobby window's reactions to the server and its process-wide references.
#include "lobby/lobby_window.h"

#include "core/translation.h"
#include "lobby/lobby_front.h"
#include "lobby/lobby_line_syntax.h"
#include "lobby/lobby_notification.h"
#include "lobby/lobby_sentence.h"
#include "net_setup/chat_markup.h"

// Turns the server's events into list entries, chat lines and screen changes through LobbyFront(),
// and keeps the process-wide window references. While several windows race, they wait in the
// pending list: OnLoginResult makes the first one answered active and drops the others, and
// OnConnectFailed takes a failed one out and reports only when no racer is left. A reference given
// up here goes through ReleaseAfterLobbyNotification, because the window losing it may be the one
// whose event is still running. The capped lists and the rows on screen are changed together, so a
// dropped addition shows no row.
i32 LobbyConnecting = 0;

namespace {

CLobbyWindow* activeWindow = nullptr;

// A local static is built at its first use, so the list does not depend on the start-up order of
// other files.
CLobbyClientArray& Pending() {
  static CLobbyClientArray pending;
  return pending;
}

struct ErrorWord {
  const char* word;
  const char* key;
};

constexpr ErrorWord kErrorWords[] = {
    {"notSufficientPermissions", "translateQLError_sNotSufficientPermissions"},
    {"notExist", "translateQLError_sNotExist"},
    {"notAvailable", "translateQLError_sNotAvailable"},
    {"notLoggedIn", "translateQLError_sNotLoggedIn"},
    {"invalidChannelName", "translateQLError_InvalidChannelName_s"},
    {"invalidGameName", "translateQLError_InvalidGameName_s"},
    {"notSufficientPermissionsForChannel", "translateQLError_NotSufficientPermissionsForChannel_s"},
    {"gameNotExist", "translateQLError_Game_sNotExist"},
    {"notSufficientPermissionsForGame", "translateQLError_NotSufficientPermissionsForGame_s"},
    {"badGameGUID", "translateQLError_BadGameGUID"},
};

// Case counts: "notloggedin" is no error word and is shown as it came.
const char* ErrorKey(const CWideString& word) {
  const CNarrowString narrow = word.ToNarrow();
  for (const ErrorWord& entry : kErrorWords) {
    if (narrow == entry.word) return entry.key;
  }
  return nullptr;
}

// A text the server names by key: its translation, else the key itself. Unlike Translate
// this stores nothing, so a server cannot grow the translation table with keys of its own.
CWideString ServerKeyText(const CWideString& key) {
  CWideString text;
  if (GetTranslation(text, key.ToNarrow().Text())) return text;
  return key;
}

// The answer tells the event handlers whether to add a row on screen as well. At the cap, for
// example with 4096 users listed, nothing is stored and false comes back. A null name is stored as
// an empty one.
bool AppendCapped(CLobbyNameArray& list, i32 cap, const char16_t* name, u32 flag) {
  if (list.GetSize() >= cap) return false;
  CLobbyName entry;
  entry.name = name != nullptr ? name : u"";
  entry.flag = flag;
  list.Add(entry);
  return true;
}

// Takes out one entry per call: if a name is listed twice, the second stays until the next
// removal. The search compares case, unlike the ignore list, and a name not found changes nothing.
void RemoveFirst(CLobbyNameArray& list, const char16_t* name) {
  const CWideString wanted(name != nullptr ? name : u"");
  for (i32 i = 0; i < list.GetSize(); ++i) {
    if (list[i].name == wanted) {
      list.RemoveAt(i);
      return;
    }
  }
}

// Folds the letters A to Z alone: "Bob" equals "bOB", while letters outside that range, accented
// ones included, must match exactly.
bool SameIgnoringCase(const CWideString& a, const CWideString& b) {
  if (a.Length() != b.Length()) return false;
  for (i32 i = 0; i < a.Length(); ++i) {
    char16_t x = a[i];
    char16_t y = b[i];
    if (x >= u'A' && x <= u'Z') x = char16_t(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = char16_t(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

// A user name or chat text from the server without inline pictures or paragraph styles, which
// would otherwise reach the chat and the lists as the server's users typed them.
CWideString Plain(const char16_t* text) { return CleanChatLine(text != nullptr ? text : u""); }

// Messages go to the active window where there is one, because a racing window may be freed soon
// after its event and would take its queue along. Without an active window the caller's own queue
// is used.
CLobbyWindow& MessageTarget(CLobbyWindow& self) {
  return ActiveLobbyWindow() != nullptr ? *ActiveLobbyWindow() : self;
}

}  // namespace

CLobbyWindow::CLobbyWindow(platform::ISocketLayer& sockets) : PVClient(0, sockets) {}

CLobbyWindow::~CLobbyWindow() {
  // The step's list must never keep the task of a destroyed window; without a session the
  // list is only this thread's.
  RemoveSessionTimer(&playingReport);
  // The references cannot reach a window being destroyed; these guard a forced delete.
  if (activeWindow == this) activeWindow = nullptr;
}

void CLobbyWindow::EmptyLists() {
  users.RemoveAll();
  games.RemoveAll();
  channels.RemoveAll();
}

void CLobbyWindow::QueueMessage(const CWideString& text) {
  for (i32 i = 0; i < messageQueue.GetSize(); ++i) {
    if (messageQueue[i].name == text) return;
  }
  AppendCapped(messageQueue, kMaxLobbyMessages, text.Text(), 0);
}

bool CLobbyWindow::Ignore(const CWideString& name) {
  for (i32 i = 0; i < ignoreList.GetSize(); ++i) {
    if (SameIgnoringCase(ignoreList[i].name, name)) {
      // A name already in the list gets its flag set again instead of a second entry, so this
      // succeeds even when the list is full.
      ignoreList[i].flag = 1;
      return true;
    }
  }
  return AppendCapped(ignoreList, kMaxLobbyIgnored, name.Text(), 1);
}

bool CLobbyWindow::IsIgnored(const CWideString& name) const {
  for (i32 i = 0; i < ignoreList.GetSize(); ++i) {
    if (ignoreList[i].flag != 0 && SameIgnoringCase(ignoreList[i].name, name)) return true;
  }
  return false;
}

bool CLobbyWindow::Unignore(const CWideString& name) {
  for (i32 i = 0; i < ignoreList.GetSize(); ++i) {
    if (ignoreList[i].flag != 0 && SameIgnoringCase(ignoreList[i].name, name)) {
      ignoreList.RemoveAt(i);
      // The last name gone, the list holds no storage, as at construction.
      if (ignoreList.GetSize() == 0) ignoreList.RemoveAll();
      return true;
    }
  }
  return false;
}

i32 CLobbyWindow::ConnectToServer(const u8* identification, u32 size, const char16_t* host,
                                  u16 port, const char16_t* user, const char16_t* passwordText) {
  // Makes this call count as a notification. OnConnectFailed below may give up the last reference
  // of this window, and the scope keeps the object alive until the method has finished.
  CLobbyNotificationScope scope;
  // The socket window is created once; a later attempt on the same object finds the handle and
  // goes straight to Connect.
  if (window == 0 && CreateSocketWindow(identification, size, 0) == 0) {
    OnConnectFailed(0);
    return 0;
  }
  if (Connect(host, port, user, passwordText, 0) == 0) {
    // No event would follow a lookup that never started: the user would wait for nothing.
    OnConnectFailed(0);
    return 0;
  }
  return 1;
}

i32 CLobbyWindow::OnLoginResult(i32 result, const char16_t* text) {
  ILobbyFront& front = LobbyFront();
  // Runs for a refusal too, so no entries of an earlier login stay behind, and it must come before
  // the own user is added below.
  EmptyLists();
  if (PendingLobbyWindows().GetSize() > 0) {
    // The first answer wins the race, whatever it says.
    SetActiveLobbyWindow(this);
    // Follows the activation because that adds the active reference first. The winner goes from
    // one reference to two and back to one here; the other way round its count could reach zero in
    // between.
    EmptyPendingLobbyWindows();
  }
  if (result == 0) {
    // The null origin marks a listing rather than an arrival: the own user gets a row but no chat
    // line.
    OnUserEntered(userName.Text(), nullptr, userClass);
    if (!front.EndActiveDialog(kLobbyScreenLobby)) front.ShowScreen(kLobbyScreenLobby);
    firstLoginAnswer = 0;
    return 1;
  }
  CWideString rest(text != nullptr ? text : u"");
  // The refusal text is read as two tokens, a translation key and the one argument for its
  // sentence.
  const CWideString key = NextLobbyToken(rest, 0);
  const CWideString argument = NextLobbyToken(rest, 0);
  const CWideString message = LobbySentence(key.ToNarrow().Text(), {argument});
  front.ShowScreen(kLobbyScreenLogin);
  // The automatic login with no remembered name fails quietly into the login screen.
  if ((firstLoginAnswer == 0 || !argument.IsEmpty()) && !front.RememberedUserName().IsEmpty()) {
    // A first answer without an argument stays silent; with an argument, or from the second answer
    // on, the message appears, provided a user name is remembered.
    front.ShowMessage(message);
  }
  firstLoginAnswer = 0;
  return 1;
}

i32 CLobbyWindow::OnConnectFailed(i32) {
  CLobbyClientArray& pending = PendingLobbyWindows();
  if (pending.GetSize() > 0) {
    i32 found = -1;
    for (i32 i = 0; i < pending.GetSize(); ++i) {
      if (pending[i] == this) found = i;
    }
    if (found >= 0) {
      pending.RemoveAt(found);
      // Gives up the reference the pending list held. The code below still uses this object, so
      // the event has to run inside a notification scope, where the release waits.
      ReleaseAfterLobbyNotification(this);
    }
    // With three racers, the first two failures end here and the third goes on to the message. A
    // window that is not part of a running race also stays quiet. With no race at all, the outer
    // test is skipped and the failure is reported at once.
    if (found < 0 || pending.GetSize() > 0) return 1;
  }
  MessageTarget(*this).QueueMessage(Translate("translateConnectionFailed"));
  LobbyFront().ShowScreen(kLobbyScreenServerSelection);
  return 1;
}

i32 CLobbyWindow::OnServerDisconnect(i32, const char16_t* text) {
  const CWideString message = ServerKeyText(CWideString(text != nullptr ? text : u""));
  MessageTarget(*this).QueueMessage(message);
  Disconnect();
  // One server's refusal ends the whole race: the windows still waiting are dropped, so none of
  // them can log in behind the server selection screen.
  EmptyPendingLobbyWindows();
  LobbyFront().ShowScreen(kLobbyScreenServerSelection);
  LobbyFront().ShowMessage(message);
  return 1;
}

i32 CLobbyWindow::OnConnectionClosed(i32) {
  // A closed socket carries nothing more; keeping it would only wake the pump.
  Disconnect();
  // Outside the front end the loss queues no message and leaves the screen alone; the socket has
  // been closed by then in either case.
  if (LobbyFront().GameMode() != kLobbyFrontEndMode) return 0;
  MessageTarget(*this).QueueMessage(Translate("translateConnectionLost"));
  if (!LobbyFront().EndActiveDialog(kLobbyScreenServerSelection)) {
    LobbyFront().ShowScreen(kLobbyScreenServerSelection);
  }
  return 1;
}

i32 CLobbyWindow::OnChannelText(const char16_t* user, const char16_t* message) {
  const CWideString sender(user != nullptr ? user : u"");
  const CWideString text(message != nullptr ? message : u"");
  CWideString line;
  if (sender.IsEmpty()) {
    CWideString rest = text.ToNarrow().ToWide();
    // The first word selects the sentence and what remains is its argument: "notExist Bob" uses
    // the key for notExist with "Bob". An unknown word is put back in front of the rest, so the
    // line still reaches the user.
    const CWideString word = NextLobbyToken(rest, 0);
    const char* key = ErrorKey(word);
    if (key != nullptr) {
      line = LobbySentence(key, {rest});
    } else {
      line = word;
      line.Append(u" ");
      line.Append(rest);
    }
  } else {
    // Cleaned before the ignore test, because the user list holds names in this same cleaned form.
    const CWideString name = Plain(user);
    if (IsIgnored(name)) return 1;
    line = LobbySentence("translateQLUser_sSendMessage_s", {name, Plain(message)});
  }
  LobbyFront().AddChatLine(line);
  return 1;
}

i32 CLobbyWindow::OnPrivateMessage(const char16_t* user, const char16_t* message, i32 outgoing) {
  const CWideString name = Plain(user);
  if (IsIgnored(name)) return 1;
  const char* key =
      outgoing == 0 ? "translateQLUser_sWhisperMessageFrom_s" : "translateQLUser_sWhisperMessageTo_s";
  LobbyFront().AddChatLine(LobbySentence(key, {name, Plain(message)}));
  return 1;
}

i32 CLobbyWindow::OnAdminMessage(const char16_t* text) {
  LobbyFront().AddChatLine(
      LobbySentence("translateQLAdmin_SendMessage_s", {CWideString(text != nullptr ? text : u"")}));
  return 1;
}

i32 CLobbyWindow::OnServerInfo(const char16_t* text) {
  LobbyFront().AddChatLine(CWideString(text != nullptr ? text : u""));
  return 1;
}

i32 CLobbyWindow::OnChannelAdded(const char16_t* channel) {
  // The first argument of the row calls is the list number, 0 users, 1 channels, 2 games, as in
  // currentList.
  if (AppendCapped(channels, kMaxLobbyChannels, channel, 0)) LobbyFront().ListRowAdded(1, CWideString(channel != nullptr ? channel : u""), 0);
  return 1;
}

i32 CLobbyWindow::OnGameAdded(const char16_t* game) {
  if (AppendCapped(games, kMaxLobbyListedGames, game, 0)) LobbyFront().ListRowAdded(2, CWideString(game != nullptr ? game : u""), 0);
  return 1;
}

i32 CLobbyWindow::OnUserEntered(const char16_t* user, const char16_t* origin, u32 userClassOf) {
  const CWideString name = Plain(user);
  // A join lists the own user first; the server's listing of the channel names it again.
  if (origin == nullptr && userName == name) {
    for (i32 i = 0; i < users.GetSize(); ++i) {
      if (users[i].name == userName) return 1;
    }
  }
  // The mark is relative to the own class, so userClass has to be set before the first user is
  // listed; the login answer is stored before its event for this reason.
  const u32 mark = userClassOf != userClass ? 1 : 0;
  if (AppendCapped(users, kMaxLobbyUsers, name.Text(), mark)) LobbyFront().ListRowAdded(0, name, mark);
  if (origin == nullptr) return 1;
  // An empty origin or one starting with '#', '$' or '&' is announced in the chat. Any other
  // origin adds the row silently.
  if (origin[0] == 0 || origin[0] == u'#' || origin[0] == u'$' || origin[0] == u'&') {
    const CWideString line = LobbySentence("translateQLUser_sEnterChannel", {name, origin});
    if (!line.IsEmpty()) LobbyFront().AddChatLine(line);
  }
  return 1;
}

i32 CLobbyWindow::OnUserLeft(const char16_t* user, const char16_t* destination) {
  const CWideString name = Plain(user);
  RemoveFirst(users, name.Text());
  LobbyFront().ListRowRemoved(0, name);
  // Null means the row goes without a chat line. An empty destination is a plain departure, '#'
  // leads to a channel, '$' or '&' to a game, and the prefix is cut off: "#Main" is shown as
  // "Main".
  if (destination == nullptr) return 1;
  if (destination[0] == 0) {
    LobbyFront().AddChatLine(LobbySentence("translateQLUser_sLeftChannel", {name}));
  } else if (destination[0] == u'#') {
    LobbyFront().AddChatLine(
        LobbySentence("translateQLUser_sLeftChannelJoinChannel", {name, destination + 1}));
  } else if (destination[0] == u'$' || destination[0] == u'&') {
    LobbyFront().AddChatLine(
        LobbySentence("translateQLUser_sLeftChannelJoinGame", {name, destination + 1}));
  }
  return 1;
}

i32 CLobbyWindow::OnChannelRemoved(const char16_t* channel) {
  RemoveFirst(channels, channel);
  LobbyFront().ListRowRemoved(1, CWideString(channel != nullptr ? channel : u""));
  return 1;
}

i32 CLobbyWindow::OnGameRemoved(const char16_t* game) {
  RemoveFirst(games, game);
  LobbyFront().ListRowRemoved(2, CWideString(game != nullptr ? game : u""));
  return 1;
}

i32 CLobbyWindow::OnChannelJoined(const char16_t*) {
  LobbyFront().AddChatLine(
      LobbySentence("translateQLOwnerEnterChannel", {LobbyFront().RememberedUserName()}));
  users.RemoveAll();
  LobbyFront().ListEmptied(0);
  // Puts the own user back at the top of the emptied list. When the server's listing names that
  // user again, OnUserEntered recognises the name and adds no second row.
  return OnUserEntered(userName.Text(), nullptr, userClass);
}

i32 CLobbyWindow::OnHostGameResult(i32) {
  users.RemoveAll();
  LobbyFront().HostLobbyGame();
  return 1;
}

i32 CLobbyWindow::OnJoinGameResult(i32 result) {
  if (result == 0) {
    users.RemoveAll();
    const CLobbyWindow& listing = MessageTarget(*this);
    // The base class's games are meant, since they carry the host address; the member of the same
    // name in this class holds just names for the screen. The first game of the wanted name is
    // joined, and without a match nothing happens.
    for (const CGameListEntry& game : listing.PVClient::games) {
      if (game.name == listing.joinGameName) {
        LobbyFront().JoinLobbyGame(game.hostAddress);
        break;
      }
    }
  } else if (result == 1) {
    LobbyFront().AddChatLine(LobbySentence("translateQLError_Game_sNotExist", {joinGameName}));
  } else if (result == 2) {
    LobbyFront().AddChatLine(LobbySentence("translateInvalidPasswordForGame_s", {joinGameName}));
  }
  return 1;
}

i32 CLobbyWindow::OnLadderReceived() {
  LobbyFront().ShowLadder();
  return 1;
}

i32 CLobbyWindow::OnWhoisResult(i32) {
  LobbyFront().ShowUserInfo();
  return 1;
}

i32 CLobbyWindow::OnServerStatistics(u32 a, u32 b, u32 c, u32 d, u32 e, u32, u32, u32, u32) {
  // The arguments fill the sentence in its own order, not in that of the parameters. With a=50,
  // b=40, c=3, d=2, e=5 it reads players 40 and 50, games 5 and 7, channels 3.
  const CWideString line =
      LobbySentence("translateQLPlayers_d_dGames_d_dChannels_d",
                    {LobbyNumberText(b), LobbyNumberText(a), LobbyNumberText(e),
                     LobbyNumberText(d + e), LobbyNumberText(c)});
  return LobbyFront().SetCountersText(line) ? 1 : 0;
}

CLobbyWindow* ActiveLobbyWindow() { return activeWindow; }

bool LobbyHoldsConnection() { return activeWindow && activeWindow->socket != platform::kInvalidSocket; }

void SetActiveLobbyWindow(CLobbyWindow* window) {
  // Setting the same window again must leave its count alone, as the active variable holds a
  // single reference.
  if (window == activeWindow) return;
  if (window != nullptr) window->AddRef();
  CLobbyWindow* previous = activeWindow;
  activeWindow = window;
  // Released last, when activeWindow already names the new window, so nothing that runs during the
  // release can reach the old one through ActiveLobbyWindow.
  ReleaseAfterLobbyNotification(previous);
}

CLobbyClientArray& PendingLobbyWindows() { return Pending(); }

void AddPendingLobbyWindow(CLobbyWindow* window) { Pending().Add(window); }

void EmptyPendingLobbyWindows() {
  CLobbyClientArray& pending = Pending();
  while (pending.GetSize() > 0) {
    CLobbyWindow* window = pending[pending.GetSize() - 1];
    // Taken out of the list before its reference is given up, so the list holds no pointer without
    // a reference behind it.
    pending.RemoveAt(pending.GetSize() - 1);
    ReleaseAfterLobbyNotification(window);
  }
}

void ReleaseLobbyWindows() {
  EmptyPendingLobbyWindows();
  SetActiveLobbyWindow(nullptr);
}
