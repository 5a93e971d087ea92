// Building the game setup from the setup screen's choices.
#include "frontend_screens/setup_build.h"

#include <vector>

#include "core/file_system.h"
#include "frontend_screens/setup_lists.h"
#include "net_setup/start_random.h"
#include "platform/clock.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"

namespace {

// The computer players' scripts, each loaded at its first use and released after the build.
class CComputerScripts {
 public:
  // Null ids give an empty list, so NewInstance then answers null for any choice. loaded_ takes
  // its size from codes_, which works because codes_ is declared before it.
  explicit CComputerScripts(const CFileIdArray* ids)
      : ids_(ids), codes_(ids ? size_t(ids->GetSize()) : 0), loaded_(codes_.size()) {}
  // Gives back the one reference held for each loaded script. Entries never asked for, or whose
  // load failed, are null.
  ~CComputerScripts() {
    for (CScriptCode* code : codes_)
      if (code) code->Release();
  }
  // A copy would release the same script codes a second time.
  CComputerScripts(const CComputerScripts&) = delete;
  CComputerScripts& operator=(const CComputerScripts&) = delete;

  // Null when choice's script does not load: the slot then plays without one.
  CScriptInstance* NewInstance(i32 choice) {
    const size_t index = size_t(choice - 1);
    // Choices count from 1, so choice 1 is ids_[0]. For choice 0 the cast above wraps to a huge
    // index, and this line stops it before it is used.
    if (choice < 1 || index >= codes_.size()) return nullptr;
    if (!loaded_[index]) {
      // Set before the attempt, so a script that fails to load is not looked up again for the next
      // slot.
      loaded_[index] = true;
      const CNarrowString name = FileSystem().GetNameByGuid((*ids_)[i32(index)].bytes);
      codes_[index] = name.IsEmpty() ? nullptr : GetScriptCodeByName(name.Text());
    }
    return codes_[index] ? CScriptInstance::Create(codes_[index], 0) : nullptr;
  }

 private:
  // Not owned; the array must outlive this object.
  const CFileIdArray* ids_;
  std::vector<CScriptCode*> codes_;
  // Tells "not tried yet" from "tried and failed", which are both null in codes_.
  std::vector<bool> loaded_;
};

void SwapRandomPositions(CSetupRowState& rows, CStartRandom& random) {
  // Counts the rows that are on from the top and stops at the first that is off. With 5 such rows
  // two swaps are made. With 0 or 1 there are none, which keeps the modulo from dividing by zero
  // and the redraw loop from running forever.
  i32 occupied = 0;
  while (occupied < kSetupRows && rows.IsOn(occupied)) ++occupied;
  for (i32 swap = 0; swap < occupied / 2; ++swap) {
    const i32 a = i32(random.Draw() % u32(occupied));
    i32 b = i32(random.Draw() % u32(occupied));
    while (b == a) b = i32(random.Draw() % u32(occupied));
    // Choice and race move together, so a player keeps the chosen race at the new position.
    std::swap(rows.choice[a], rows.choice[b]);
    std::swap(rows.race[a], rows.race[b]);
  }
}

// The race of a row whose combo shows entry: the random entry, a race, or any race but one.
i32 RaceOfEntry(const CPlayableRaces& races, i32 entry, CStartRandom& random) {
  const i32 count = i32(races.count);
  if (count == 0) return 0;
  // A lone race has no random entry before it. With 4 races, entry 0 is random, 1 to 4 are the
  // races and 5 to 8 are "any but" races 0 to 3.
  const i32 first = count > 1 ? 1 : 0;
  if (count > 1 && entry == 0) return races.races[random.Draw() % u32(count)];
  const i32 position = entry - first;
  if (position >= 0 && position < count) return races.races[position];
  const i32 excluded = position - count;
  if (count < 2 || excluded < 0 || excluded >= count) return races.races[0];
  // Draws among the other races, then counts them off while skipping the excluded one. With 4
  // races, entry 6 excludes index 1, and a draw of 1 lands on index 2.
  i32 pick = i32(random.Draw() % u32(count - 1));
  for (i32 k = 0; k < count; ++k) {
    if (k == excluded) continue;
    if (pick-- == 0) return races.races[k];
  }
  return races.races[0];
}

}  // namespace

i32 BuildGameSetup(const CSetupChoices& choices, CSetupRowState& rows, const CWideStringArray& names,
                   CGameSetup& setup) {
  // Checked before the rows or the setup are touched.
  if (choices.map == nullptr || choices.gameType == nullptr) return 0;
  const CLevelInfo& map = *choices.map;
  const bool randomPositions = choices.randomPositions;
  const CGameTypeAnswers answers = AskGameType(choices.gameType);
  setup.SetLevel(choices.mapId.bytes, choices.gameType, i32(answers.option27), i32(answers.chosenRaces),
                 i32(answers.option28), 0, randomPositions ? 1 : 0);

  CStartRandom random;
  random.Seed(platform::GetTickCountMs());
  if (randomPositions) SwapRandomPositions(rows, random);
  // The map's own races are used only with random positions, and only when the game type answers 0
  // to this event.
  const bool mapRaces = choices.gameType->QueryEvent(kGameTypeEventChosenRaces) == 0 && randomPositions;

  const CWideString user = names.GetSize() > 0 ? names[0] : CWideString();
  CComputerScripts scripts(choices.computerPlayers);
  i32 row = 0;
  for (i32 i = 0; i < kSetupRows; ++i) {
    setup.slotScripts[i] = nullptr;
    if (!(map.players[i].flags & kEntryStartSet)) {
      setup.SetPlayerSlot(i, kSlotKindClosed, 0, false, nullptr, 0);
      continue;
    }
    // Counts present entries only: with entries 0, 2 and 5 present, they take rows 0, 1 and 2.
    const i32 own = row++;
    const i32 choice = own < kSetupRows ? rows.choice[own] : -1;
    const i32 race = mapRaces ? i32((map.players[i].flags & kEntryRaceMask) >> kEntryRaceShift)
                              : RaceOfEntry(choices.races, rows.race[own], random);
    // Writes the race actually dealt back to the row, so a random entry is replaced by its result.
    if (choices.races.count > 0) rows.race[own] = RaceEntryOfRace(choices.races, race);
    if (choice == rows.UserChoice()) {
      setup.SetPlayerSlot(i, 0, u32(race), true, &user, 0);
    } else if (choice >= 1 && choice <= rows.computerCount) {
      setup.SetPlayerSlot(i, kSlotKindComputer, u32(race), false, nullptr, 0);
      // May be null when the script does not load; the slot stays a computer's.
      setup.slotScripts[i] = scripts.NewInstance(choice);
    } else {
      // Nobody, and a row that is off: never a participant.
      setup.SetPlayerSlot(i, kSlotKindClosed, u32(race), false, nullptr, 0);
    }
  }
  // The slots past the setup rows have no row to fill them, so they are closed and their script
  // pointers cleared.
  for (i32 i = kSetupRows; i < kGameSetupSlots; ++i) {
    setup.SetPlayerSlot(i, kSlotKindClosed, 0, false, nullptr, 0);
    setup.slotScripts[i] = nullptr;
  }
  return 1;
}

i32 GiveComputerSlotsFirstScript(CGameSetup& setup) {
  CWideStringArray names;
  CFileIdArray ids;
  ListComputerPlayers(names, ids);
  // ids is declared first and so destroyed last, as scripts keeps a pointer to it.
  CComputerScripts scripts(&ids);
  i32 given = 0;
  for (i32 i = 0; i < kGameSetupSlots; ++i) {
    // Slots that already have a script are left alone, and they do not count in the answer.
    if (setup.SlotKind(i) != kSlotKindComputer || setup.slotScripts[i] != nullptr) continue;
    // The script code is loaded once and shared, while each slot gets an instance of its own.
    setup.slotScripts[i] = scripts.NewInstance(1);
    if (setup.slotScripts[i] != nullptr) ++given;
  }
  return given;
}
