// The setup screens' room view.
#include "net_setup_screens/room_screen_view.h"

#include <cstdio>

#include "core/file_system.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "net/file_transfer.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "net_setup/computer_players.h"
#include "net_setup/game_room.h"
#include "net_setup/game_setup_fill.h"
#include "net_setup/network_game_start.h"
#include "net_setup/room_game_type.h"
#include "net_setup/room_download.h"
#include "net_setup/room_map.h"
#include "net_setup/room_ping.h"
#include "net_setup/setup_state.h"
#include "net_setup/start_countdown.h"
#include "net_setup/room_slot_requests.h"
#include "net_setup_screens/room_screens.h"
#include "net_setup_screens/setup_pages.h"
#include "render/render_engine.h"
#include "script/option_lists.h"
#include "script/script_instance.h"
#include "ui/button.h"
#include "ui/interface_sounds.h"
#include "ui/combo_box.h"
#include "ui/list_box.h"
#include "ui/text_element.h"

namespace {

CControl* PageControl(u32 id) { return dynamic_cast<CControl*>(SetupPageItem(i32(id))); }

void Enable(const CRefPtr<CControl>& control, bool on) {
  if (control) control->Enable(on ? 1 : 0);
}

// The computer player's name as its script's file entry holds it, translated; empty unknown.
CWideString ComputerName(const CGameRoom& room, i32 choiceRow) {
  CFileId id;
  if (!ComputerPlayerGuid(room, choiceRow, id)) return CWideString();
  const CNarrowString file = FileSystem().GetNameByGuid(id.bytes);
  CFileEntry entry;
  if (file.IsEmpty() || FileSystem().Lookup(file.Text(), &entry) == nullptr || entry.name.IsEmpty()) return CWideString();
  return Translate(entry.name.Text());
}

CWideString SessionName(const CNetSession& net, i32 sessionSlot) {
  return sessionSlot >= 0 && u32(sessionSlot) < kNetMaxPlayers ? net.netPlayerTable[sessionSlot].name : CWideString();
}

// The entry the room chose, or null: none chosen or not listed here.
const CRoomChoiceEntry* Chosen(const CRoomChoiceList& list, const CInt4& guid) {
  const i32 at = FindRoomChoice(list, guid);
  return at >= 0 ? &list[size_t(at)] : nullptr;
}

void FillRows(u32 id, const CRoomChoiceList& list) {
  CListBox* rows = dynamic_cast<CListBox*>(SetupPageItem(i32(id)));
  if (CComboBox* combo = dynamic_cast<CComboBox*>(SetupPageItem(i32(id)))) rows = combo->GetList();
  if (rows == nullptr) return;
  rows->ResetContent();
  for (const CRoomChoiceEntry& entry : list) rows->AddString(entry.display, 0);
}

// The host's row of the choice, or the joiner's text of it ("downloading" until it is known).
void ShowChoice(u32 id, const CRoomChoiceList& list, const CInt4& guid, bool hosting) {
  const i32 at = FindRoomChoice(list, guid);
  if (hosting) {
    if (CComboBox* combo = dynamic_cast<CComboBox*>(SetupPageItem(i32(id)))) combo->SetCurSel(at);
    if (CListBox* rows = dynamic_cast<CListBox*>(SetupPageItem(i32(id)))) rows->SetCurSel(at);
    return;
  }
  if (CControl* text = PageControl(id)) text->SetText(at >= 0 ? list[size_t(at)].display : Translate("translateDownoading"));
}

// The game type lets the players choose their races: it runs and its event 9 answers nonzero.
bool RaceChoiceAllowed(const CRoomChoices& choices) {
  return choices.gameTypeInstance != nullptr && choices.gameTypeInstance->QueryEvent(kGameTypeEventChosenRaces) != 0;
}

// The race list's row of the race the map's start point of the slot carries; 0 (random or the
// only race) when it carries none that can be chosen.
i32 StartPointRaceRow(const CRoomChoices& choices, u32 slot) {
  CLevelListEntry map;
  if (slot >= u32(kLevelPlayerEntries) || !ReadRoomMap(choices, map)) return 0;
  const i32 fixed = i32((map.record.players[slot].flags & kEntryRaceMask) >> kEntryRaceShift);
  const CPlayableRaces races = PlayableRaces();
  for (u32 k = 0; k < races.count; ++k)
    if (races.races[k] == fixed) return RaceEntryOfPosition(races, i32(k));
  return 0;
}

// A list's choices end at the first index without text; a damaged list ends here.
constexpr u32 kMaxOptionChoices = 256;
constexpr u32 kRoomOptionSlots = 4;

void SetPageText(u32 id, const CWideString& text) {
  if (CControl* control = PageControl(id)) control->SetText(text);
}

void EnablePageItem(u32 id, bool on) {
  if (CControl* control = PageControl(id)) control->Enable(on ? 1 : 0);
}

// Slot k empty: the host's box without choices, the joiner's text empty.
void EmptyOptionSlot(u32 k, bool hosting) {
  CComboBox* combo = hosting ? dynamic_cast<CComboBox*>(PageControl(kRoomOptionChoice + k)) : nullptr;
  if (combo != nullptr && combo->GetList() != nullptr) combo->GetList()->ResetContent();
  SetPageText(kRoomOptionChoice + k, CWideString());
}

// The chosen map's terrain set (its file's own name, translated), size class and start points;
// the fields keep their texts, and the map counts as missing, while its information cannot be
// read.
void ShowMapDetails(CRoomChoices& choices) {
  const i32 at = FindRoomChoice(choices.maps, choices.selectedMap);
  if (at < 0) return;
  CLevelListEntry info;
  if (!ReadRoomMap(choices, info)) {
    choices.maps[size_t(at)].missing = 1;
    return;
  }
  choices.maps[size_t(at)].missing = 0;
  CFileEntry terrain;
  const bool named = !info.terrainSetPath.IsEmpty() && FileSystem().Lookup(info.terrainSetPath.Text(), &terrain) &&
                     !terrain.name.IsEmpty();
  SetPageText(kRoomMapTerrain, named ? Translate(terrain.name.Text()) : CWideString());
  SetPageText(kRoomMapSize, Translate(MapSizeClassKey(info.record.width)));
  CWideString points;
  points.Format(u"%i", i32(CountRoomStartPoints(info.record)));
  SetPageText(kRoomMapStartPoints, points);
  WriteTraceLog("Room map details shown: %s\n", info.terrainSetPath.Text());
}

}  // namespace

CRoomScreenView& SetupRoomView() {
  static CRoomScreenView view(SetupRoom());
  return view;
}

void CRoomScreenView::BindSlotControls() {
  for (u32 i = 0; i < kRoomSlotTotal; ++i) {
    slots_[i].choice.Reset(PageControl(kRoomPlayerChoice + i));
    slots_[i].race.Reset(PageControl(kRoomRaceList + i));
    slots_[i].ready.Reset(PageControl(kRoomReadyMark + i));
    slots_[i].ping.Reset(PageControl(kRoomPingField + i));
  }
}

void CRoomScreenView::ReleaseSlotControls() {
  for (CSlotControls& slot : slots_) slot = CSlotControls{};
}

void CRoomScreenView::FillHostChoiceRows() {
  CWideStringArray rows;
  rows.Add(Translate("translateInterfacePlayerNone"));
  rows.Add(Translate("translateMultiplayerSlotClosed"));
  rows.Add(SessionPlayerName());
  for (i32 i = 0; i < room_.computerPlayerGuids.GetSize(); ++i) rows.Add(ComputerName(room_, i32(kFirstComputerChoice) + i));
  for (CSlotControls& slot : slots_) {
    CComboBox* choice = dynamic_cast<CComboBox*>(slot.choice.Get());
    if (choice == nullptr || choice->GetList() == nullptr) continue;
    choice->GetList()->ResetContent();
    for (i32 r = 0; r < rows.GetSize(); ++r) choice->GetList()->AddString(rows[r], 0);
  }
}

void CRoomScreenView::ShowSlot(u32 index) {
  if (index >= kRoomSlotTotal) return;
  CNetSession& net = NetSession();
  const bool hosting = net.HasFlags(NET_HOSTING);
  if (!hosting && !net.HasFlags(NET_CONNECTED)) return;
  const CRoomSlot& slot = room_.slots.roomSlots[index];
  CSlotControls& controls = slots_[index];
  const i32 hostSlot = SlotOfPlayer(net.netHostPlayerId, net);
  const i32 localSlot = SlotOfPlayer(net.netLocalPlayerId, net);
  if (slot.state == SLOT_HUMAN && slot.player < 0) return;
  Enable(controls.choice, true);
  bool raceActive = false, readyActive = false;
  CComboBox* choice = dynamic_cast<CComboBox*>(controls.choice.Get());
  const bool dropped = choice != nullptr && choice->IsListOpen();
  switch (slot.state) {
    case SLOT_OPEN:
    case SLOT_CLOSED:
      if (choice != nullptr && hosting) {
        if (!dropped) choice->SetCurSel(slot.state == SLOT_OPEN ? 0 : 1);
      } else if (controls.choice) {
        controls.choice->SetText(Translate(slot.state == SLOT_OPEN ? "translateInterfacePlayerNone"
                                                                   : "translateMultiplayerSlotClosed"));
      }
      break;
    case SLOT_COMPUTER:
      if (choice != nullptr && hosting) {
        if (!dropped || choice->GetList() == nullptr || choice->GetList()->GetCurSel() != slot.player)
          choice->SetCurSel(slot.player);
      } else if (controls.choice) {
        controls.choice->SetText(ComputerName(room_, slot.player));
      }
      // The host may change a computer player's race.
      raceActive = hosting;
      break;
    case SLOT_HUMAN:
      if (!dropped && controls.choice) {
        if (choice != nullptr) choice->SetCurSel(-1);
        controls.choice->SetText(SessionName(net, slot.player));
      }
      raceActive = slot.player == (hosting ? hostSlot : localSlot);
      readyActive = slot.player != hostSlot;
      break;
    default:
      break;
  }
  // A single race is no choice; the slot's race shows unless the user has the list open, and
  // only the user it belongs to may open it. A game type that forbids the choice gets the race
  // of the map's start point, locked; with random positions on, that race is not the slot's to
  // keep, and the list is disabled.
  const bool raceChoice = room_.slots.raceRows >= 2;
  const bool allowed = RaceChoiceAllowed(room_.choices);
  CComboBox* race = dynamic_cast<CComboBox*>(controls.race.Get());
  const bool raceShown = race != nullptr && raceChoice && slot.state >= SLOT_COMPUTER;
  if (raceShown) {
    if (!allowed) race->SetCurSel(StartPointRaceRow(room_.choices, index));
    else if (!race->IsListOpen()) race->SetCurSel(i32(slot.race));
    race->SetActive(raceActive && allowed ? 1 : 0);
  }
  Enable(controls.race, raceShown && (allowed || room_.choices.randomPositions == 0));
  Enable(controls.ready, readyActive);
  ShowSlotPing(slot.state == SLOT_HUMAN ? slot.player : -1, index, slot.state == SLOT_HUMAN);
  if (CButton* mark = dynamic_cast<CButton*>(controls.ready.Get()))
    mark->SetCheck(slot.state == SLOT_HUMAN && (room_.slots.readyMask & (1u << index)) ? 1 : 0);
}

void CRoomScreenView::DisableSlot(u32 index) {
  if (index >= kRoomSlotTotal) return;
  Enable(slots_[index].choice, false);
  Enable(slots_[index].race, false);
  Enable(slots_[index].ready, false);
  ShowSlotPing(-1, index, false);
}

u32 CRoomScreenView::FillRaceLists() {
  CWideStringArray rows;
  BuildRaceEntries(PlayableRaces(), rows);
  for (CSlotControls& slot : slots_) {
    CComboBox* race = dynamic_cast<CComboBox*>(slot.race.Get());
    if (race == nullptr || race->GetList() == nullptr) continue;
    race->GetList()->ResetContent();
    race->SetText(CWideString());
    for (i32 r = 0; r < rows.GetSize(); ++r) race->GetList()->AddString(rows[r], 0);
  }
  return rows.GetSize() > 0 ? u32(rows.GetSize()) : 1;
}

void CRoomScreenView::ShowSlotPing(i32 player, u32 index, bool show) {
  CControl* field = index < kRoomSlotTotal ? slots_[index].ping.Get() : nullptr;
  if (field == nullptr) return;
  if (!show) {
    field->Enable(0);
    return;
  }
  const u32 ms = player >= 0 ? GetPlayerPing(player, NetSession()) : 0;
  const u32 colour =
      BlendPingColour(ReadPingColour("translateLowLatencyColor"), ReadPingColour("translateBigLatencyColor"), ms);
  const CWideString shown = field->GetTextChars();
  if (!shown.IsEmpty()) {
    int before = 0;
    if (std::sscanf(shown.ToNarrow().Text(), "%d", &before) != 1) before = 0;
    if (u32(before) == ms) return;
  }
  CWideString number;
  number.Format(u"%d", i32(ms));
  field->SetText(number);
  field->Enable(1);
  field->CloseAttachedText();
  CTextElement* tip = new CTextElement;  // the window stack and the field hold it
  if (tip->AttachToControl(PingTooltip(ms, colour), field, kTipStyleMarkup, nullptr, nullptr) == 0) tip->Release();
}

void CRoomScreenView::EndSetupPage(u32 code) { ShowSetupScreen(code & 0xFF); }

void CRoomScreenView::FillChoiceLists() {
  FillRows(kRoomGameTypeChoice, room_.choices.gameTypes);
  FillRows(kRoomMapChoice, room_.choices.maps);
}

bool CRoomScreenView::DownloadsMissingFiles() const {
  const CButton* update = dynamic_cast<CButton*>(PageControl(kRoomUpdate));
  return update == nullptr || update->GetCheck() != 0;
}

void CRoomScreenView::ShowChoices() {
  const bool hosting = GetSetupStep() == kSetupHostRoom;
  CNetSession& net = NetSession();
  if (!hosting && net.HasFlags(NET_CONNECTED) && !net.HasFlags(NET_CONNECTING)) {
    RefreshMissingChoices(room_.choices, TransferFileSystem(net));
    // A game type whose file has come runs now, even one without a stored name.
    CRoomChoices& own = room_.choices;
    u8 chosen[16];
    own.selectedGameType.ToBytes(chosen);
    if (!own.gameTypeInstance && !(own.selectedGameType == CInt4()) && !TransferFileSystem(net).GetNameByGuid(chosen).IsEmpty())
      LoadRoomGameType(own);
  }
  const CRoomChoices& choices = room_.choices;
  ShowChoice(kRoomGameTypeChoice, choices.gameTypes, choices.selectedGameType, hosting);
  ShowChoice(kRoomMapChoice, choices.maps, choices.selectedMap, hosting);
  if (CButton* random = dynamic_cast<CButton*>(PageControl(kRoomRandomPositions))) random->SetCheck(choices.randomPositions ? 1 : 0);
  // Every change clears the ready states: the joiner's own box follows.
  if (CButton* ready = dynamic_cast<CButton*>(PageControl(kRoomReadyButton)); ready && room_.slots.readyMask == 0)
    ready->SetCheck(0);
  const CRoomChoiceEntry* map = Chosen(choices.maps, choices.selectedMap);
  if (hosting && map && room_.session && !(SetupState & (kSetupLobbyGame | kSetupCountdown)))
    PublishSessionTitle(kSessionOpenMark, map->display, *room_.session);
  ShowOptions();
  ShowMapDetails(room_.choices);
}

bool CRoomScreenView::ShowOptions() {
  CScriptInstance* instance = room_.choices.gameTypeInstance;
  const bool hosting = GetSetupStep() == kSetupHostRoom;
  // Without a game type no option belongs to anything: the slots of the one before are emptied
  // rather than left to offer choices nobody hears.
  const CGameTypeOptions options = instance != nullptr ? FindGameTypeOptions(instance) : CGameTypeOptions{};
  for (u32 k = 0; k < kRoomOptionSlots; ++k) {
    EmptyOptionSlot(k, hosting);
    const bool shown = i32(k) < options.count;
    EnablePageItem(kRoomOptionTitle + k, shown);
    if (hosting) EnablePageItem(kRoomOptionChoice + k, shown);
    if (!shown) {
      SetPageText(kRoomOptionTitle + k, CWideString());
      continue;
    }
    const u32 function = options.functions[k];
    const CFunctionOptions list = FunctionOptionsOf(*instance->GetCode(), function);
    const i32 current = list.GetOptionIndex(instance->DataAddress());
    SetPageText(kRoomOptionTitle + k, list.GetTitle());
    CWideString text;
    if (CComboBox* combo = hosting ? dynamic_cast<CComboBox*>(PageControl(kRoomOptionChoice + k)) : nullptr) {
      for (u32 i = 0; i < kMaxOptionChoices && combo->GetList() != nullptr && list.GetOptionText(i, text); ++i)
        combo->GetList()->AddString(text, 0);
      combo->SetCurSel(current);
    } else if (!hosting && list.GetOptionText(u32(current), text)) {
      SetPageText(kRoomOptionChoice + k, text);
    }
    instance->CallFunction1(function, u32(current));
  }
  return instance != nullptr;
}

void CRoomScreenView::ShowCountdownStep(u32 step) {
  CListBox* chat = dynamic_cast<CListBox*>(PageControl(kRoomChatList));
  if (chat != nullptr) {
    CWideString row;
    if (step < kCountdownSteps)
      row.Format(u"%d", i32(kCountdownSteps - step));
    else
      row = Translate("translateMultiplayerStartSession");
    chat->AddString(row, 0);
    chat->EnsureVisible(chat->GetCount() - 1);
    WriteTraceLog("Room countdown shown: %s\n", row.ToNarrow().Text());
  }
  // The start line is on screen before the start takes the frame.
  if (step == kCountdownSteps) renderEngine->RenderFrame(0);
  interfaceSounds->PlayInterfaceSound(-1, CNarrowString("Countdown"));
}
