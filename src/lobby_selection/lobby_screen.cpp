// The lobby screen: its controls, its procedure and the refill of its list.
#include "lobby_selection/lobby_screen.h"

#include "core/resource_strings.h"
#include "core/string_arrays.h"
#include "core/strings.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "hud/message_log.h"
#include "lobby/lobby_front.h"
#include "lobby/lobby_sentence.h"
#include "lobby/lobby_window.h"
#include "lobby_selection/lobby_chat.h"
#include "lobby_selection/lobby_dialogs.h"
#include "lobby_selection/lobby_front_end.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/input_system.h"
#include "ui/list_box.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/tex_image.h"

namespace {

// Lays out the lobby's controls on an empty dialog, answers the dialog's messages and keeps the
// shown rows in step with the active lobby window. Creation builds the controls with no list
// current; showing the dialog makes the user list current and fills it. After that the window's
// currentList decides what a selection, a double click or a row change from outside applies to.
// The rows come from the window's arrays, so the list control can be emptied and refilled at any
// time. Back replaces the window with a new one.
constexpr u32 kBannerFolderString = 0x1D00;  // Banners
constexpr u32 kDefaultBannerString = 0x1D02;  // BannerDef.tex
constexpr u32 kDefaultBannerStyle = 0xd0000051, kDefaultBannerPart = 0xf8f8;
constexpr u32 kServerBannerStyle = 0xd0000000, kServerBannerPart = 0xe83b;
constexpr u32 kSelectorStyle = 0x90810101;
constexpr u32 kSortedListStyle = 0x90a10103;
constexpr u32 kTextLineStyle = 0x90800001;
constexpr u32 kChatDisplayStyle = 0x90a10101;
constexpr u32 kChatInputStyle = 0x90010080;
constexpr u32 kPushStyle = 0x90000000;
constexpr u32 kCheckBoxStyle = 0x90001003;
constexpr u32 kBackExtraStyle = 0x10;
constexpr i32 kLobbyListSkin = 6, kStaticSkin = 2, kButtonSkin = 3, kSeparatorSkin = 57;
constexpr u8 kLeftControlKey = 0x1D, kRightControlKey = 0x9D;
constexpr u32 kLobbyScreenCode = 0xFF00u;

// Converts layout units to whole pixels, cutting the fraction: at a scale of 1.5, Scaled(15) is
// 22, not 22.5. Heights go through the horizontal scale too, so shapes keep their proportions.
i32 Scaled(float units) { return i32(units * UIScaleX); }
// A skin's fixedHeight may carry a sign; the layout needs the plain size, so -20 counts as 20.
i32 SizeMagnitude(i32 value) { return value < 0 ? -value : value; }

i32 FontHeight(i32 skinNumber) {
  CSkin* skin = GetSkin(skinNumber);
  return InterfaceLineHeight(skin != nullptr ? skin->GetPartFont(0) : nullptr);
}

i32 SkinHeight(i32 skinNumber) {
  CSkin* skin = GetSkin(skinNumber);
  return skin != nullptr ? SizeMagnitude(skin->fixedHeight) : 0;
}

// The dialog holds the creation reference of a control it took, whatever Create answered (a
// picture that cannot be painted is still a child).
void Keep(CControl* control, i32 made) {
  (void)made;
  // A set parent shows that the dialog took the control and keeps the creation reference. Without
  // a parent nobody else holds it, so it is released here, and the caller must not touch the
  // control after Keep.
  if (control->parent == nullptr) control->Release();
}

void AddList(CDialog* dialog, i32 id, u32 style, const UIRect& place) {
  CListBox* list = new CListBox;
  Keep(list, list->Create(style, place, dialog, id, GetSkin(kLobbyListSkin)));
}

void AddLine(CDialog* dialog, i32 id, const CWideString& text, const UIRect& place) {
  CStatic* line = new CStatic;
  Keep(line, line->CreateAligned(text, kTextLineStyle, place, dialog, id, GetSkin(kStaticSkin)));
}

void AddButton(CDialog* dialog, i32 id, const char* key, u32 style, u32 extra, const UIRect& place) {
  const CWideString caption = Translate(key);
  CButton* button = new CButton;
  Keep(button, button->Create(&caption, style | kButtonStylePixels, extra, place, dialog, id, nullptr));
}

// The caller gives the left edge alone; the right edge follows from the fixed width of 234 units,
// the same width BuildLobbyScreen uses to space the banners.
void AddBanner(CDialog* dialog, i32 id, CTexture* texture, i32 left, i32 top, i32 bottom) {
  CTexImage* image = new CTexImage;
  Keep(image, image->CreateWithTexture(texture, kServerBannerStyle, kServerBannerPart,
                                       UIRect{left, top, left + Scaled(234), bottom}, dialog, id));
}

// Fills the five placeholders in the order of the key: two player counts, two game counts, one
// channel count. A null window gives zeros, which lets the line be created before real numbers are
// put in.
CWideString CountersText(const CLobbyWindow* window) {
  const u32 zero = 0;
  const PVClient* client = window;
  return LobbySentence("translateQLPlayers_d_dGames_d_dChannels_d",
                       {LobbyNumberText(client != nullptr ? client->statusPlayers1 : zero),
                        LobbyNumberText(client != nullptr ? client->statusPlayers2 : zero),
                        LobbyNumberText(client != nullptr ? client->statusGames1 : zero),
                        LobbyNumberText(client != nullptr ? client->statusGames2 : zero),
                        LobbyNumberText(client != nullptr ? client->statusChannels : zero)});
}

// Maps currentList to the array behind it: 0 users, 1 channels, 2 games. The value -1, no list
// current, gives null. The pointer leads into the window itself and is valid no longer than the
// window.
CLobbyNameArray* CurrentArray(CLobbyWindow& window) {
  switch (window.currentList) {
    case 0:
      return &window.users;
    case 1:
      return &window.channels;
    case 2:
      return &window.games;
    default:
      return nullptr;
  }
}

// Null when the control is missing or is not a list box, so callers check the result instead of
// relying on the build having succeeded.
CListBox* ListOf(CDialog* dialog, i32 id) { return dynamic_cast<CListBox*>(dialog->GetItem(id)); }

CWideString RowText(CListBox* list, i32 row) {
  CWideString text;
  list->GetText(row, &text);
  return text;
}

// Handles a choice in either list. In the selector it switches currentList and refills the main
// list; in the main list it stores the row as the whisper target and leaves the rows alone.
void Select(CDialog* dialog, u32 id) {
  CLobbyWindow* window = ActiveLobbyWindow();
  if (window == nullptr) return;
  if (id == u32(kLobbySelector)) {
    CListBox* selector = ListOf(dialog, kLobbySelector);
    const i32 choice = selector != nullptr ? selector->GetCurSel() : -1;
    // Keeps currentList within 0 to 2, the range that CurrentArray and the marks below are indexed
    // by.
    if (choice < 0 || choice > 2) return;
    window->currentList = choice;
    RefreshLobbyList();
    return;
  }
  // With no list current, the index into the marks would be -1, so the choice is dropped.
  if (id != u32(kLobbyList) || window->currentList < 0) return;
  CListBox* list = ListOf(dialog, kLobbyList);
  const i32 row = list != nullptr ? list->GetCurSel() : -1;
  if (row < 0) return;
  // The mark tells the kinds of target apart: a row "Main" becomes "Main" from the users, "#Main"
  // from the channels and "$Main" from the games.
  static const char16_t* const kMarks[] = {u"", u"#", u"$"};
  CWideString target(kMarks[window->currentList]);
  target += RowText(list, row);
  window->whisperTarget = target;
}

// The high bit of a key's state byte is set while the key is down; either Control key counts.
bool ControlHeld() {
  return (KeyStateTable[kLeftControlKey] & 0x80) != 0 || (KeyStateTable[kRightControlKey] & 0x80) != 0;
}

// Acts on the selected row according to the current list: asks about a user, joins a channel, or
// opens the join dialog for a game. With Control held, a user's row prepares an ignore command
// instead.
void DoubleClick(CDialog* dialog) {
  CLobbyWindow* window = ActiveLobbyWindow();
  CListBox* list = ListOf(dialog, kLobbyList);
  if (window == nullptr || list == nullptr) return;
  const i32 row = list->GetCurSel();
  if (row < 0) return;
  const CWideString name = RowText(list, row);
  switch (window->currentList) {
    case 0: {
      if (!ControlHeld()) {
        window->SendWhois(name.Text());
        return;
      }
      CControl* input = dynamic_cast<CControl*>(dialog->GetItem(kLobbyChatInput));
      if (input == nullptr) return;
      // The command is the opposite of the user's present state: an ignored "Bob" gives "/unignore
      // Bob". It is put into the chat input and not sent, so the user can still edit it before
      // pressing Enter.
      CWideString line(window->IsIgnored(name) ? u"/unignore " : u"/ignore ");
      line += name;
      input->SetText(line);
      input->SetFocus(0);
      return;
    }
    case 1:
      window->SendJoin(name.Text());
      return;
    case 2:
      // The name has to be stored first, because OpenJoinGameDialog takes no argument that would
      // tell which game was meant.
      window->joinGameName = name;
      OpenJoinGameDialog();
      return;
    default:
      return;
  }
}

CWideString InputText(CDialog* dialog) {
  CControl* input = dynamic_cast<CControl*>(dialog->GetItem(kLobbyChatInput));
  return input != nullptr ? input->GetTextChars() : CWideString();
}

// Leaves the lobby: disconnects and empties the old window, makes a new one active, then shows the
// server selection.
void Back(CDialog* dialog) {
  (void)dialog;
  if (CLobbyWindow* window = ActiveLobbyWindow()) {
    window->Disconnect();
    window->EmptyLists();
    window->currentList = -1;
  }
  // Each visit of the lobby starts with a window of its own: no rows, no ignore list.
  CLobbyWindow* fresh = new CLobbyWindow();
  // The creation reference is given up after the window has become the active one; in the other
  // order nothing would hold it.
  SetActiveLobbyWindow(fresh);
  fresh->Release();
  LobbyFront().ShowScreen(kLobbyScreenServerSelection);
}

// Carries out a button's command. For a new channel or game, text already typed in the chat input
// serves as the name, and an empty input opens the matching dialog instead. Without an active
// window the commands that send do nothing.
i32 Command(CDialog* dialog, u32 id) {
  CLobbyWindow* window = ActiveLobbyWindow();
  switch (id) {
    case kLobbyNewChannel: {
      const CWideString text = InputText(dialog);
      if (text.IsEmpty()) {
        OpenCreateChannelDialog();
      } else if (window != nullptr) {
        window->SendJoin(text.Text());
      }
      return 1;
    }
    case kLobbyNewGame: {
      const CWideString text = InputText(dialog);
      if (text.IsEmpty()) {
        OpenCreateGameDialog();
      } else if (window != nullptr) {
        window->SendPlays(text.Text(), u"", LobbyGuid{});
      }
      return 1;
    }
    case kLobbyLadder:
      // The first argument picks the ladder: 0 for the general one, 1 for the month, 2 for the
      // week.
      if (window != nullptr) window->SendLadderRequest(0, 0);
      return 1;
    case kLobbyMonthLadder:
      if (window != nullptr) window->SendLadderRequest(1, 0);
      return 1;
    case kLobbyWeekLadder:
      if (window != nullptr) window->SendLadderRequest(2, 0);
      return 1;
    case kLobbyBack:
      // Back replaces the active window, so the window pointer fetched above must not be used
      // after this call.
      Back(dialog);
      return 0;
    default:
      return 1;
  }
}

}  // namespace

// Works from the edges inwards: the banner strip fixes the lower limit, the selector stands on it,
// the main list fills the column above, and the right part is stacked downwards from the default
// banner. Sizes taken from skins and fonts are read first, since later positions depend on them.
void BuildLobbyScreen(CDialog* dialog, CTexture* firstBanner, CTexture* secondBanner) {
  UIRect client;
  dialog->GetClientRect(&client);
  const i32 L = client.left, T = client.top, R = client.right, B = client.bottom;
  const i32 x0 = L + Scaled(15), x1 = R - Scaled(15), y0 = T + Scaled(15);
  const i32 hList = FontHeight(kLobbyListSkin), bList = SkinHeight(kLobbyListSkin);
  const i32 hStatic = FontHeight(kStaticSkin), hButton = SkinHeight(kButtonSkin), hSep = SkinHeight(kSeparatorSkin);
  const bool banners = firstBanner != nullptr || secondBanner != nullptr;
  const i32 stripTop = B - Scaled(5) - Scaled(60), stripBottom = B - Scaled(5);
  // The lower edge shared by both columns. At scale 1 with a bottom of 600 and a separator 10
  // high, the strip starts at 535 and the edge is 535 - 5 - 10 - 8 = 512; without banners it is
  // 585.
  const i32 yb = banners ? stripTop - Scaled(5) - hSep - Scaled(8) : B - Scaled(15);
  // The left column takes a fifth of the full client width. For a width of 800 at scale 1 it runs
  // from 15 to 175, and the right part starts at 183.
  const i32 xs = x0 + (R - L) / 5, xc = xs + Scaled(8);

  char file[kResourceStringMaxLength + 1];
  LoadResourceString(kDefaultBannerString, file, sizeof file);
  // Keeps the picture's proportion of 620 to 124. Multiplying before dividing matters with whole
  // numbers: a width of 602 gives 74648 / 620 = 120, while 124 / 620 alone would be 0.
  const i32 imageBottom = y0 + (x1 - xc) * 124 / 620;
  CTexImage* image = new CTexImage;
  CNarrowString path;
  MakeResourcePath(path, kBannerFolderString, file);
  Keep(image, image->CreateFromFile(path,
                                    kDefaultBannerStyle, kDefaultBannerPart, UIRect{xc, y0, x1, imageBottom}, dialog,
                                    kLobbyDefaultBanner));
  if (banners) {
    CStatic* separator = new CStatic;
    const i32 sepBottom = stripTop - Scaled(5);
    // Drawn by its skin alone, across the whole width: no text to align.
    Keep(separator, separator->Create(CWideString(), 0, UIRect{L, sepBottom - hSep, R, sepBottom},
                                      GetSkin(kSeparatorSkin), dialog, 0, kCreatePixels));
    const i32 width = Scaled(234);
    if (firstBanner != nullptr && secondBanner != nullptr) {
      // Two banners leave three equal gaps. Between 15 and 785 at width 234 the gap is (770 - 468)
      // / 3 = 100, so the banners start at 115 and 449.
      const i32 gap = (x1 - x0 - 2 * width) / 3;
      AddBanner(dialog, kLobbyFirstBanner, firstBanner, x0 + gap, stripTop, stripBottom);
      AddBanner(dialog, kLobbySecondBanner, secondBanner, x0 + 2 * gap + width, stripTop, stripBottom);
    } else {
      // A single banner is centred, whichever of the two it is: in the same space it starts at 15
      // + 536 / 2 = 283.
      const i32 left = x0 + (x1 - width - x0) / 2;
      if (firstBanner != nullptr) AddBanner(dialog, kLobbyFirstBanner, firstBanner, left, stripTop, stripBottom);
      if (secondBanner != nullptr) AddBanner(dialog, kLobbySecondBanner, secondBanner, left, stripTop, stripBottom);
    }
  }
  // Room for three rows plus the skin's own height, measured upwards from the shared lower edge:
  // with rows of 16 and a skin height of 4, an edge of 585 gives 533.
  i32 selectorTop = yb - 3 * hList - bList;
  AddList(dialog, kLobbySelector, kSelectorStyle, UIRect{x0, selectorTop, xs, yb});
  if (CListBox* selector = ListOf(dialog, kLobbySelector)) {
    CWideStringArray rows;
    // One translated text holds the three captions separated by semicolons. Their order must stay
    // users, channels, games, since Select stores the row number as currentList.
    rows.AppendSplit(0, Translate("translateUsers_Channels_Games").Text(), u';');
    selector->AddStrings(rows);
    // Rows that a skin makes taller than their font would leave the last one behind a scroll
    // bar: the selector grows upwards by what its three rows lack, and takes them again.
    UIRect client;
    selector->GetClientRect(&client);
    i32 total = 0;
    selector->CountVisibleRows(&total);
    const i32 lacking = total - client.Height();
    // Rows 60 high in a client area of 48 lack 12, so the top moves up by 12. A shortfall of more
    // than three font lines leaves the selector as it was, which keeps it from eating up the main
    // list.
    if (lacking > 0 && lacking <= 3 * hList) {
      selectorTop -= lacking;
      selector->ResetContent();
      selector->SetRect(UIRect{x0, selectorTop, xs, yb});
      selector->AddStrings(rows);
    }
  }
  // Added after the selector because its bottom follows the selector's final top; the two overlap
  // by half the skin's height.
  AddList(dialog, kLobbyList, kSortedListStyle, UIRect{x0, y0, xs, selectorTop + bList / 2});
  CLobbyWindow* window = ActiveLobbyWindow();
  const i32 headerTop = imageBottom + Scaled(8);
  AddLine(dialog, kLobbyHeader,
          LobbySentence("translateQLServer_sChannel_s2",
                        {window != nullptr ? window->serverHost : CWideString(),
                         window != nullptr ? window->channelName : CWideString()}),
          UIRect{xc, headerTop, x1, headerTop + hStatic});
  const i32 countersTop = headerTop + hStatic;
  AddLine(dialog, kLobbyCounters, CountersText(nullptr), UIRect{xc, countersTop, x1, countersTop + hStatic});
  const i32 tc = countersTop + hStatic + Scaled(5);
  // The chat takes 65 hundredths of the right part and the buttons the rest: from 183 to 785 that
  // is 391 pixels, so the chat ends at 574.
  const i32 xw = xc + (x1 - xc) * 65 / 100;
  AddList(dialog, kLobbyChatDisplay, kChatDisplayStyle, UIRect{xc, tc, xw, yb - Scaled(8) - hList - bList});
  CEdit* input = new CEdit;
  const i32 made = input->Create(kChatInputStyle, UIRect{xc, yb - hList - bList, xw, yb}, dialog, kLobbyChatInput, nullptr);
  // The limit has to be set before Keep, which may release an input that the dialog did not take.
  if (made != 0) input->SetMaxLength(kLobbyChatMaxInput);
  Keep(input, made);
  const i32 bx = xw + Scaled(8);
  struct ColumnButton {
    i32 id;
    const char* key;
    u32 style;
  };
  constexpr ColumnButton kColumn[] = {{kLobbyNewChannel, "translateTessalineNewChannel", kPushStyle},
                                      {kLobbyNewGame, "translateTessalineNewGame", kPushStyle},
                                      {kLobbyWhisperBox, "translateTessalineWhisper", kCheckBoxStyle},
                                      {kLobbyLadder, "translateTessalineLadder", kPushStyle},
                                      {kLobbyMonthLadder, "translateTessalineMonthLadder", kPushStyle},
                                      {kLobbyWeekLadder, "translateTessalineWeekLadder", kPushStyle}};
  // Spaces the buttons by sevenths of the height, leaving the last seventh for Back. From 180 to
  // 585, button 3 starts at 180 + 3 * 405 / 7 = 353. The count must match the table above.
  for (i32 k = 0; k < 6; ++k) {
    const i32 top = tc + k * (yb - tc) / 7;
    AddButton(dialog, kColumn[k].id, kColumn[k].key, kColumn[k].style, 0, UIRect{bx, top, x1, top + hButton});
  }
  AddButton(dialog, kLobbyBack, "translateTessalineChannelBack", kPushStyle, kBackExtraStyle,
            UIRect{bx, yb - hButton, x1, yb});
  // Puts the window's real numbers in place of the zeros the line was created with.
  if (CControl* counters = dynamic_cast<CControl*>(dialog->GetItem(kLobbyCounters))) {
    counters->SetText(CountersText(window));
  }
}

// Checks the window, the dialog, the array and the control before it empties anything, so a failed
// call leaves the shown rows as they were. Rows go in by array order, each with its flag.
i32 RefreshLobbyList() {
  CLobbyWindow* window = ActiveLobbyWindow();
  CDialog* dialog = ActiveLobbyDialog();
  if (window == nullptr || dialog == nullptr) return 0;
  CLobbyNameArray* rows = CurrentArray(*window);
  CListBox* list = ListOf(dialog, kLobbyList);
  if (rows == nullptr || list == nullptr) return 0;
  list->ResetContent();
  WriteTraceLog("Lobby list %d shown, rows: %d\n", window->currentList, rows->GetSize());
  for (i32 i = 0; i < rows->GetSize(); ++i) {
    list->InsertItem(list->GetCount(), (*rows)[i].name, (*rows)[i].flag);
    WriteTraceLog("Lobby list %d row: %s\n", window->currentList, (*rows)[i].name.ToNarrow().Text());
  }
  // Takes the focus away from the chat input; a caller that wants it there must set it again
  // afterwards.
  list->SetFocus(0);
  return 1;
}

namespace {

// List 1395 of the open lobby screen while list kind is the one it shows; null otherwise.
CListBox* ShownLobbyList(i32 list) {
  CLobbyWindow* window = ActiveLobbyWindow();
  CDialog* dialog = ActiveLobbyDialog();
  if (window == nullptr || dialog == nullptr || window->currentList != list) return nullptr;
  return ListOf(dialog, kLobbyList);
}

}  // namespace

// Changes the control alone, not the window's array. A row for a list that is not shown is skipped
// here and appears with the next refill, provided the array holds it.
i32 AddLobbyListRow(i32 list, const CWideString& name, u32 flag) {
  CListBox* rows = ShownLobbyList(list);
  if (rows == nullptr || rows->InsertItem(rows->GetCount(), name, flag) < 0) return 0;
  WriteTraceLog("Lobby list %d row: %s\n", list, name.ToNarrow().Text());
  return 1;
}

i32 EmptyLobbyListRows(i32 list) {
  CListBox* rows = ShownLobbyList(list);
  if (rows == nullptr) return 0;
  rows->ResetContent();
  return 1;
}

i32 RemoveLobbyListRow(i32 list, const CWideString& name) {
  CListBox* rows = ShownLobbyList(list);
  // The search starts at -1, before the first row; a list that is not shown gives the same -1 as a
  // name not found.
  const i32 row = rows != nullptr ? rows->FindStringExact(-1, name) : -1;
  if (row < 0) return 0;
  rows->DeleteItem(row);
  return 1;
}

i32 LobbyDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  (void)lParam;
  switch (message) {
    case kDialogCreate: {
      CLobbyWindow* window = ActiveLobbyWindow();
      BuildLobbyScreen(dialog, window != nullptr ? window->bannerTextures[0] : nullptr,
                       window != nullptr ? window->bannerTextures[1] : nullptr);
      // No list is current until the dialog is shown, so row changes arriving in between are
      // ignored and the first fill brings them in from the arrays.
      if (window != nullptr) window->currentList = -1;
      SetActiveLobbyDialog(dialog);
      if (window != nullptr && !window->welcomeText.IsEmpty()) AddLobbyChatLine(window->welcomeText.Text());
      return 1;
    }
    case kDialogDestroy:
      // Another screen may already have registered itself as the active one; its reference must
      // not be dropped by this one's end.
      if (ActiveLobbyDialog() == dialog) ReleaseActiveLobbyDialog();
      return 1;
    case kDialogShown:
      if (CLobbyWindow* window = ActiveLobbyWindow()) window->currentList = 0;
      // The refill moves the focus to the list, so the chat input has to take it after this call,
      // not before.
      RefreshLobbyList();
      if (CControl* input = dynamic_cast<CControl*>(dialog->GetItem(kLobbyChatInput))) input->SetFocus(0);
      return 1;
    case kDialogTimer:
      // The game's own network session is not running while the lobby screen is open, so the
      // selector's choice is taken when no list is current.
      if (ActiveLobbyWindow() != nullptr && ActiveLobbyWindow()->currentList < 0) Select(dialog, kLobbySelector);
      return 1;
    case kListMessageChosen:
      Select(dialog, wParam);
      return 1;
    case kListMessageActivated:
      // A double click in the selector arrives here too and needs nothing beyond the choice
      // already made.
      if (wParam == u32(kLobbyList)) DoubleClick(dialog);
      return 1;
    case kEditEnter:
      if (wParam == u32(kLobbyChatInput)) ProcessLobbyChatInput(dialog);
      return 1;
    case kDialogCommand:
      return Command(dialog, wParam);
    default:
      return 1;
  }
}
