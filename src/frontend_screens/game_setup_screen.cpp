// The game setup screen: its controls kept in step with the rows, lists and game type.
#include "frontend_screens/game_setup_screen.h"

#include <cstring>

#include "core/file_system.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/front_end_boxes.h"
#include "frontend_screens/front_end_game.h"
#include "frontend_screens/setup_build.h"
#include "frontend_screens/setup_registry.h"
#include "net_setup/room_game_type.h"
#include "script/option_lists.h"
#include "script/script_code.h"
#include "script/script_instance.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

// Turns the picks on the setup page into a game setup. GameSetupDialogProc routes messages to one
// screen object: creation clears the setup, fills the lists and replays the stored choices, and
// later messages change the row state or call the game type's script, after which ShowRows writes
// the row state to the controls. Start saves the choices and builds the setup, and the page's
// destruction hands it over if it holds the screen's game type instance. The screen owns that
// instance until then, so Back deletes it first and nothing starts.
CGameSetupScreen gameSetupScreen;

namespace {

// The option combo boxes and their titles have consecutive ids, so option k is found at the first
// id plus k. A saved record gets this many option values, whatever number the game type offers.
constexpr i32 kOptionCount = 4;
// Stored in the record for a ticked random box; the restore tests it against zero alone.
constexpr u32 kCheckedState = 8;

constexpr CSetupListsFailure kNoGameTypeFile{"translateSetupNoGameTypes",
                                             "no game-type script under Scripts\\GameTypes\\Single"};
constexpr CSetupListsFailure kNoMissionFile{"translateSetupNoMissions", "no mission file under Levels"};
constexpr CSetupListsFailure kNoMissionForTwo{"translateSetupNoMissionForTwo",
                                              "no mission reads with two start positions"};

// The cast gives null for an item of another kind, which is why the helpers below accept a null
// control.
CComboBox* Combo(CDialog* dialog, i32 id) { return dynamic_cast<CComboBox*>(dialog->GetItem(id)); }
CControl* Control(CDialog* dialog, i32 id) { return dynamic_cast<CControl*>(dialog->GetItem(id)); }
CListBox* MapList(CDialog* dialog) { return dynamic_cast<CListBox*>(dialog->GetItem(kSetupMapList)); }
CButton* RandomBox(CDialog* dialog) { return dynamic_cast<CButton*>(dialog->GetItem(kSetupRandomBox)); }

void Show(CControl* control, bool shown) {
  if (control != nullptr) control->Show(shown ? 1 : 0);
}

bool IsShown(CControl* control) { return control != nullptr && !(control->controlState & kControlHidden); }
// A combo box passes its activity on to its parts and keeps none of its own.
bool IsActive(CComboBox* combo) {
  return combo != nullptr && combo->GetList() && !(combo->GetList()->controlState & kControlDisabled);
}

// A combo box without a list reads as -1, the same as no choice, so callers need one test for
// both.
i32 Selection(CComboBox* combo) { return combo != nullptr && combo->GetList() ? combo->GetList()->GetCurSel() : -1; }
i32 RowCount(CComboBox* combo) { return combo != nullptr && combo->GetList() ? combo->GetList()->GetCount() : 0; }

void Select(CComboBox* combo, i32 index) {
  if (combo != nullptr) combo->SetCurSel(index);
}

// Replaces the rows instead of adding to them, so a second fill leaves no duplicates.
void FillCombo(CComboBox* combo, const CWideStringArray& texts) {
  if (combo == nullptr || !combo->GetList()) return;
  combo->GetList()->ResetContent();
  combo->GetList()->AddStrings(texts);
}

// The registered name of an id into a record field; false when it does not fit.
bool NameField(const CFileId& id, char* field) {
  const CNarrowString name = FileSystem().GetNameByGuid(id.bytes);
  // The length leaves out the terminating zero that the copy below adds, so the longest name that
  // fits has kSkirmishNameBytes - 1 characters.
  if (u32(name.Length()) >= kSkirmishNameBytes) return false;
  std::memcpy(field, name.Text(), size_t(name.Length()) + 1);
  return true;
}

// The first id whose registered name is name, ASCII letters folded; -1 for none.
i32 FindByName(const CFileIdArray& ids, const char* name) {
  for (i32 i = 0; i < ids.GetSize(); ++i)
    if (CompareFoldedNarrow(FileSystem().GetNameByGuid(ids[i].bytes).Text(), name) == 0) return i;
  return -1;
}

// Moves the setup's contents, instances included, to another setup.
void TakeSetup(CGameSetup& from, CGameSetup& to) {
  for (i32 i = 0; i < kGameSetupSlots; ++i) {
    to.slotWords[i] = from.slotWords[i];
    to.slotValues[i] = from.slotValues[i];
    to.slotNames[i] = from.slotNames[i];
    to.slotScripts[i] = from.slotScripts[i];
    // The source lets go of each script it hands over, so that two setups do not refer to the same
    // instance. The game type instance below is treated alike.
    from.slotScripts[i] = nullptr;
  }
  to.gameTypeInstance = from.gameTypeInstance;
  from.gameTypeInstance = nullptr;
  to.flags = from.flags;
  std::memcpy(to.levelId, from.levelId, sizeof to.levelId);
  // The target's own list goes first, so it ends with exactly the source's files; the source keeps
  // its copy.
  to.parameterFiles.SetSize(0);
  for (const CFileId& id : from.parameterFiles) to.parameterFiles.Add(id);
}

}  // namespace

// A page still open when the program ends holds a game type whose script runtime is gone by
// the time globals are destroyed, so what is left is not touched; the process's end frees it.
CGameSetupScreen::~CGameSetupScreen() = default;

bool CGameSetupScreen::RandomTicked(CDialog* dialog) const {
  CButton* box = RandomBox(dialog);
  return box != nullptr && box->GetCheck() != 0;
}

bool CGameSetupScreen::MapSelected(CDialog* dialog) const {
  CListBox* list = MapList(dialog);
  // The row is checked against mapIds as well, because callers use it directly as an index into
  // that array.
  return list != nullptr && list->GetCurSel() >= 0 && list->GetCurSel() < mapIds.GetSize();
}

// Replaces the held game type. The old instance and code reference go before the range check, so
// an entry such as -1 leaves the screen with no game type and not with the former one.
void CGameSetupScreen::LoadSelectedGameType(i32 entry) {
  delete gameTypeInstance;
  gameTypeInstance = nullptr;
  if (gameTypeCode) gameTypeCode->Release();
  gameTypeCode = nullptr;
  if (entry < 0 || entry >= gameTypeIds.GetSize()) return;
  gameTypeInstance = LoadGameType(gameTypeIds[entry], &gameTypeCode);
}

// Builds one combo box for each option function that the game type offers. Pass empty as true when
// the boxes may still hold the rows of an earlier game type, since the texts are added one by one.
void CGameSetupScreen::ShowOptions(CDialog* dialog, bool empty) {
  options = FindGameTypeOptions(gameTypeInstance);
  for (i32 k = 0; k < options.count; ++k) {
    const u32 f = options.functions[k];
    CComboBox* combo = Combo(dialog, kSetupFirstOptionCombo + k);
    CControl* title = Control(dialog, kSetupFirstOptionTitle + k);
    Show(title, true);
    Show(combo, true);
    if (empty && combo != nullptr && combo->GetList()) {
      combo->GetList()->ResetContent();
      combo->SetText(CWideString());
    }
    const CFunctionOptions list = FunctionOptionsOf(*gameTypeInstance->GetCode(), f);
    if (title != nullptr) title->SetText(list.GetTitle());
    CWideString text;
    // GetOptionText returns false past the last text, which ends the loop; no count is needed
    // beforehand.
    for (u32 i = 0; list.GetOptionText(i, text) && combo != nullptr && combo->GetList(); ++i) combo->GetList()->AddString(text, 0);
    // The starting choice comes from the instance's own data. The function is then called with it,
    // so the script sees the shown choice just as it would a pick by the user.
    const i32 choice = list.GetOptionIndex(gameTypeInstance->DataAddress());
    Select(combo, choice);
    gameTypeInstance->CallFunction1(f, u32(choice));
  }
  // Boxes the game type does not use are hidden. With two options, boxes 2 and 3 disappear, and
  // SaveLastSetup records -1 for them because it looks at visibility.
  for (i32 k = options.count; k < kOptionCount; ++k) {
    Show(Combo(dialog, kSetupFirstOptionCombo + k), false);
    Show(Control(dialog, kSetupFirstOptionTitle + k), false);
  }
}

// Writes the row state to the controls, overwriting what the race boxes show. A handler that must
// keep the user's race picks therefore calls ReadRaceCombos first.
void CGameSetupScreen::ShowRows(CDialog* dialog) {
  for (i32 row = 0; row < kSetupRows; ++row) {
    CComboBox* participant = Combo(dialog, kSetupFirstParticipantCombo + row);
    CComboBox* race = Combo(dialog, kSetupFirstRaceCombo + row);
    Show(participant, rows.IsOn(row));
    // A row that is off keeps its old participant selection in the hidden box, while the race
    // below is written for hidden rows too.
    if (rows.IsOn(row)) Select(participant, rows.choice[row]);
    Show(race, rows.IsOn(row) && rows.raceShown[row]);
    Select(race, rows.race[row]);
    if (race != nullptr) race->Enable(rows.raceActive[row] ? 1 : 0);
  }
}

// Brings the race picks into the row state. The dialog procedure does not react to a change of a
// race box, so until this runs a pick exists in the control alone.
void CGameSetupScreen::ReadRaceCombos(CDialog* dialog) {
  for (i32 row = 0; row < kSetupRows; ++row) {
    const i32 selected = Selection(Combo(dialog, kSetupFirstRaceCombo + row));
    // A box with nothing selected leaves the row's former race in place.
    if (selected >= 0) rows.race[row] = selected;
  }
}

const CSetupListsFailure* CGameSetupScreen::InitLists(CDialog* dialog) {
  participants.SetSize(0);
  computerIds.SetSize(0);
  gameTypeIds.SetSize(0);
  // The order of the entries gives a participant index its meaning: nobody first, then the
  // computer players, then the current player. With two computer players, 0 is nobody, 1 and 2 are
  // the computers and 3 is the player.
  participants.Add(Translate("translateInterfacePlayerNone"));
  CWideStringArray computers;
  ListComputerPlayers(computers, computerIds);
  for (i32 i = 0; i < computers.GetSize(); ++i) participants.Add(computers[i]);
  rows = CSetupRowState();
  // Set after the assignment above, which would otherwise wipe the count.
  rows.computerCount = computers.GetSize();
  participants.Add(GetCurrentPlayerName());

  ReadBuiltinGameTypes(builtinIds);
  CWideStringArray types;
  if (!ListGameTypes(builtinIds, types, gameTypeIds)) return &kNoGameTypeFile;
  FillCombo(Combo(dialog, kSetupGameTypeCombo), types);
  races = PlayableRaces();
  if (types.GetSize() > 0) {
    Select(Combo(dialog, kSetupGameTypeCombo), 0);
    BuildRaceEntries(races, raceEntries);
    for (i32 row = 0; row < kSetupRows; ++row) {
      FillCombo(Combo(dialog, kSetupFirstRaceCombo + row), raceEntries);
      FillCombo(Combo(dialog, kSetupFirstParticipantCombo + row), participants);
    }
    // The first game type is loaded to match the selection made above, and its options go into
    // boxes that have no rows yet, hence the false.
    LoadSelectedGameType(0);
    ShowOptions(dialog, false);
  }
  for (i32 row = 0; row < kSetupRows; ++row) rows.choice[row] = 0;

  cache.Reset();
  CWideStringArray maps;
  if (!BuildSetupMapList(levelReader, maps, mapIds)) return &kNoMissionFile;
  // Missions, but none for two: nothing to select or read, so back as with no mission.
  if (mapIds.GetSize() == 0) return &kNoMissionForTwo;
  // A row of this list is used as an index into mapIds, so the texts and the ids must keep the
  // same order.
  if (CListBox* list = MapList(dialog)) {
    list->ResetContent();
    list->AddStrings(maps);
  }
  return nullptr;
}

i32 CGameSetupScreen::OnLevelSelected(CDialog* dialog, i32 row) {
  if (row < 0 || row >= mapIds.GetSize()) return 0;
  // A map that cannot be loaded is replaced by an empty entry, so the rows are not built from the
  // map selected before.
  if (!cache.Load(mapIds[row], currentLevel)) currentLevel = CLevelListEntry();
  const bool visible = RacesVisible(RandomTicked(dialog), gameTypeInstance);
  // The reset comes first because ApplyMapRaces works on the rows it leaves. Race picks made for
  // the previous map are deliberately not read back from the boxes here.
  ResetSetupRows(rows, currentLevel.record, rows.computerCount, visible);
  ApplyMapRaces(rows, currentLevel.record, gameTypeInstance, races);
  ShowRows(dialog);
  return 1;
}

// The race boxes are read after the choice has been applied, so a race shown in a box wins over
// the one in the row state, and ShowRows then writes it back unchanged.
void CGameSetupScreen::OnPlayerChanged(CDialog* dialog, i32 row, i32 choice) {
  ChooseSetupParticipant(rows, row, choice, RacesVisible(RandomTicked(dialog), gameTypeInstance));
  ReadRaceCombos(dialog);
  ShowRows(dialog);
}

void CGameSetupScreen::OnOptionChanged(CDialog* dialog, i32 option, i32 choice) {
  // The range check also protects the index into options.functions, of which the first
  // options.count entries are in use.
  if (gameTypeInstance == nullptr || option < 0 || option >= options.count) return;
  // The script runs before anything is read back, as the races, their visibility and the option
  // values below may depend on what it changes.
  gameTypeInstance->CallFunction1(options.functions[option], u32(choice));
  ReadRaceCombos(dialog);
  // Without a selected map, currentLevel does not describe a choice on the page, so the races are
  // left alone.
  if (MapSelected(dialog)) {
    ApplyMapRaces(rows, currentLevel.record, gameTypeInstance, races);
    ApplyRaceVisibility(rows, RacesVisible(RandomTicked(dialog), gameTypeInstance));
  }
  // Every option is read again, not just the changed one, because one script call may alter the
  // data behind several.
  for (i32 k = 0; k < options.count; ++k) {
    const CFunctionOptions list = FunctionOptionsOf(*gameTypeInstance->GetCode(), options.functions[k]);
    Select(Combo(dialog, kSetupFirstOptionCombo + k), list.GetOptionIndex(gameTypeInstance->DataAddress()));
  }
  ShowRows(dialog);
}

// The instance must be loaded before ShowOptions asks it for its options. The races are read from
// the boxes before the map's races are applied, so the user's picks are what ApplyMapRaces starts
// from.
void CGameSetupScreen::OnGameTypeChanged(CDialog* dialog, i32 entry) {
  LoadSelectedGameType(entry);
  ShowOptions(dialog, true);
  ReadRaceCombos(dialog);
  if (MapSelected(dialog)) ApplyMapRaces(rows, currentLevel.record, gameTypeInstance, races);
  ShowRows(dialog);
}

void CGameSetupScreen::OnRandomPositionsToggled(CDialog* dialog) {
  // Must precede ShowRows, which would otherwise put the old races back into the boxes.
  ReadRaceCombos(dialog);
  ApplyRaceVisibility(rows, RacesVisible(RandomTicked(dialog), gameTypeInstance));
  ShowRows(dialog);
}

// Stores the choices under the registered names of the map and game type. Without a map or a game
// type, or when a name does not fit its field, it returns before writing, and the earlier record
// stays.
void CGameSetupScreen::SaveLastSetup(CDialog* dialog) {
  if (!MapSelected(dialog) || gameTypeInstance == nullptr) return;
  CSkirmishRecord record;
  if (!NameField(mapIds[MapList(dialog)->GetCurSel()], record.map)) return;
  CFileId typeId;
  gameTypeInstance->GetCode()->GetFileId().ToBytes(typeId.bytes);
  if (!NameField(typeId, record.gameType)) return;
  for (i32 k = 0; k < kOptionCount; ++k) {
    CComboBox* combo = Combo(dialog, kSetupFirstOptionCombo + k);
    record.options[k] = IsShown(combo) ? Selection(combo) : -1;
  }
  for (i32 row = 0; row < kSetupRows; ++row) {
    CComboBox* participant = Combo(dialog, kSetupFirstParticipantCombo + row);
    CComboBox* race = Combo(dialog, kSetupFirstRaceCombo + row);
    record.participants[row] = IsShown(participant) ? Selection(participant) : -1;
    // A disabled race box counts as no choice, like a hidden one, and the restore skips the
    // negative value.
    record.races[row] = IsShown(race) && IsActive(race) ? Selection(race) : -1;
  }
  record.randomPositions = RandomTicked(dialog) ? kCheckedState : 0;
  SaveSkirmishRecord(record);
}

// Replays the record through the same handlers that a user's picks reach. The order matters: a
// game type refills the options, and a map resets the rows, so each step must precede those it
// would undo. A type or map that is no longer listed ends the replay there, with the earlier steps
// kept.
void CGameSetupScreen::RestoreLastSetup(CDialog* dialog) {
  CSkirmishRecord record;
  if (!LoadSkirmishRecord(record)) return;
  const i32 type = FindByName(gameTypeIds, record.gameType);
  CComboBox* typeCombo = Combo(dialog, kSetupGameTypeCombo);
  if (type < 0 || type >= RowCount(typeCombo)) return;
  Select(typeCombo, type);
  OnGameTypeChanged(dialog, type);
  const i32 map = FindByName(mapIds, record.map);
  CListBox* list = MapList(dialog);
  if (map < 0 || list == nullptr || map >= list->GetCount()) return;
  list->SetCurSel(map);
  list->EnsureVisible(map);
  OnLevelSelected(dialog, map);
  for (i32 k = 0; k < kOptionCount; ++k) {
    CComboBox* combo = Combo(dialog, kSetupFirstOptionCombo + k);
    // The stored index is checked against the present rows, since the option may now be absent or
    // offer fewer texts.
    if (!IsShown(combo) || record.options[k] < 0 || record.options[k] >= RowCount(combo)) continue;
    Select(combo, record.options[k]);
    OnOptionChanged(dialog, k, record.options[k]);
  }
  if (CButton* box = RandomBox(dialog)) box->SetCheck(record.randomPositions != 0 ? 1 : 0);
  // Settles whether races are visible before the rows are restored, as a hidden race box is passed
  // over below.
  OnRandomPositionsToggled(dialog);
  // Participants first, so that a row of nobody is not refused for the computer players that
  // later rows bring back.
  for (const bool participantsPass : {true, false}) {
    for (i32 row = 0; row < kSetupRows; ++row) {
      const i32 stored = record.participants[row];
      // The first pass takes stored values above 0, the second exactly 0, and -1 is skipped by
      // both. For stored values 0, 2, -1, row 1 is set first, then row 0, and row 2 stays as the
      // map left it.
      if (participantsPass ? stored <= 0 : stored != 0) continue;
      CComboBox* participant = Combo(dialog, kSetupFirstParticipantCombo + row);
      if (IsShown(participant) && stored < RowCount(participant)) {
        Select(participant, stored);
        OnPlayerChanged(dialog, row, stored);
      }
      CComboBox* race = Combo(dialog, kSetupFirstRaceCombo + row);
      // Tested after the participant has been applied, because OnPlayerChanged updates which race
      // boxes are shown and enabled.
      if (IsShown(race) && IsActive(race) && record.races[row] >= 0 && record.races[row] < RowCount(race)) {
        Select(race, record.races[row]);
        // The row state gets the race too, so the next ShowRows does not undo the selection.
        rows.race[row] = record.races[row];
      }
    }
  }
}

// Returns 0 when no map is selected, its level cannot be read or the build refuses the choices. It
// reads the race boxes first, since the latest picks may not have reached the rows.
i32 CGameSetupScreen::BuildGameSetup(CDialog* dialog, const CWideStringArray& names) {
  if (!MapSelected(dialog)) return 0;
  ReadRaceCombos(dialog);
  CLevelListEntry level;
  const CFileId& id = mapIds[MapList(dialog)->GetCurSel()];
  // Uses the cached level if there is one and otherwise reads the file into the local entry.
  if (!cache.Peek(id, level) && levelReader(id.bytes, level, 0) == 0) return 0;
  CSetupChoices choices;
  choices.mapId = id;
  // Points at the local level entry, so the choices must not be kept beyond this call.
  choices.map = &level.record;
  choices.gameType = gameTypeInstance;
  choices.randomPositions = RandomTicked(dialog);
  choices.computerPlayers = &computerIds;
  choices.races = races;
  // The leading :: selects the free function; the plain name would find this method.
  if (!::BuildGameSetup(choices, rows, names, setup)) return 0;
  CFileId typeId;
  if (gameTypeInstance != nullptr) gameTypeInstance->GetCode()->GetFileId().ToBytes(typeId.bytes);
  WriteTraceLog("Game setup: %s on %s\n", FileSystem().GetNameByGuid(typeId.bytes).Text(),
                FileSystem().GetNameByGuid(id.bytes).Text());
  ShowRows(dialog);
  // The code reference goes, but the instance stays, because Close compares it with the setup's to
  // recognise a built setup.
  if (gameTypeCode) gameTypeCode->Release();
  gameTypeCode = nullptr;
  return 1;
}

// Leaves both pointers null, so a repeated call does nothing. Close relies on this when Back has
// already dropped the game type.
void CGameSetupScreen::DropGameType() {
  delete gameTypeInstance;
  gameTypeInstance = nullptr;
  if (gameTypeCode) gameTypeCode->Release();
  gameTypeCode = nullptr;
}

void CGameSetupScreen::Close() {
  // Open sets the setup's instance to null, so a match here means a build has filled it. Clearing
  // the screen's pointer passes the ownership on, and DropGameType below then finds no instance to
  // delete.
  if (setup.gameTypeInstance != nullptr && setup.gameTypeInstance == gameTypeInstance) {
    gameTypeInstance = nullptr;
    // The start tears the front end down and may show a page again, which clears the screen's
    // setup: the game gets a setup of its own.
    CGameSetup started;
    TakeSetup(setup, started);
    frontEndGame->StartGameFromSetup(started);
  }
  DropGameType();
  cache.Reset();
  gameTypeIds.SetSize(0);
  builtinIds.SetSize(0);
  mapIds.SetSize(0);
  computerIds.SetSize(0);
  participants.SetSize(0);
}

void CGameSetupScreen::Open() {
  goingBack = nullptr;
  // A page that went without its closing (the windows torn down at once) leaves its game type.
  DropGameType();
  for (i32 i = 0; i < kGameSetupSlots; ++i) {
    setup.slotWords[i] = 0;
    setup.slotValues[i] = 0;
    setup.slotNames[i] = CWideString();
    setup.slotScripts[i] = nullptr;
  }
  // Close must not take an earlier game's instance for a freshly built setup.
  setup.gameTypeInstance = nullptr;
  setup.flags = 0;
  std::memset(setup.levelId, 0, sizeof setup.levelId);
  setup.parameterFiles.SetSize(0);
}

// Returning 0 ends the handling of a message; any other value lets the front end's shared
// procedure go on with it.
i32 GameSetupDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  CGameSetupScreen& screen = gameSetupScreen;
  (void)lParam;
  if (message == kDialogCreate) {
    screen.Open();
    if (const CSetupListsFailure* failure = screen.InitLists(dialog)) {
      WriteTraceLog("The game setup screen cannot open: %s.\n", failure->traceText);
      // Ending a page while it is still being created would leave it on the window stack, so
      // the way back is taken once the page runs: when it is shown or at its first frame.
      screen.SetGoingBack(failure);
      return 1;
    }
    // The first map is selected before the restore, so the page has a usable choice even when
    // there is no record. InitLists has made sure that at least one map exists.
    if (CListBox* list = MapList(dialog)) list->SetCurSel(0);
    screen.OnLevelSelected(dialog, 0);
    screen.RestoreLastSetup(dialog);
    return 1;
  }
  if ((message == kDialogShown || message == kDialogTimer) && screen.GoingBack()) {
    const CSetupListsFailure* failure = screen.GoingBack();
    // Cleared before the command is sent, so a later timer message does not go back a second time.
    screen.SetGoingBack(nullptr);
    const u32 subPage = (frontEndState.load() >> 8) & 0xFFu;
    // Builds a Back command with the current page in its second byte: page 2 gives 0x201. The Back
    // test below looks at the low byte alone and so accepts any page.
    dialog->SendMessage(kDialogCommand, (subPage << 8) | kSetupBack, 0);
    ShowFrontEndBox(failure->textKey, kOkButtonSet, nullptr);
    return 0;
  }
  if (message == kDialogDestroy) {
    screen.Close();
    return 1;
  }
  if (message == kDialogCommand) {
    if ((wParam & 0xFFFFu) == kSetupStart) {
      if (screen.GameTypeInstance() == nullptr) {
        // Nothing could answer how the game is to be started; the page stays as it is.
        WriteTraceLog("The game setup screen cannot start: the chosen game type did not load.\n");
        return 0;
      }
      screen.SaveLastSetup(dialog);
      CWideStringArray names;
      names.Add(GetCurrentPlayerName());
      screen.BuildGameSetup(dialog, names);
      dialog->EndDialog(-1);
      return 0;
    }
    if ((wParam & 0xFFu) == kSetupBack) {
      // Dropping the instance now keeps Close from starting a game; the 1 then lets the shared
      // procedure act on the button.
      screen.DropGameType();
      return 1;
    }
    if (wParam == u32(kSetupRandomBox)) {
      screen.OnRandomPositionsToggled(dialog);
      return 0;
    }
    return 1;
  }
  const i32 id = i32(wParam);
  if (message == kComboChanged) {
    CComboBox* combo = Combo(dialog, id);
    const i32 selected = Selection(combo);
    // The position in the id range gives the index: option id 1120 is 1118 + 2, so option 2. Race
    // boxes match no branch; their picks are collected later by ReadRaceCombos.
    if (id >= kSetupFirstParticipantCombo && id < kSetupFirstParticipantCombo + kSetupRows) {
      screen.OnPlayerChanged(dialog, id - kSetupFirstParticipantCombo, selected);
    } else if (id >= kSetupFirstOptionCombo && id < kSetupFirstOptionCombo + kOptionCount) {
      screen.OnOptionChanged(dialog, id - kSetupFirstOptionCombo, selected);
    } else if (id == kSetupGameTypeCombo) {
      screen.OnGameTypeChanged(dialog, selected);
    }
    return 1;
  }
  if (message == kListMessageChosen && id == kSetupMapList) {
    CListBox* list = MapList(dialog);
    // A missing list gives -1, which OnLevelSelected refuses without changing the rows.
    screen.OnLevelSelected(dialog, list != nullptr ? list->GetCurSel() : -1);
  }
  return 1;
}
