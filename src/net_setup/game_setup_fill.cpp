/*
 * Turns a room's slots and choices into the setup a game starts from. The map decides which player
 * entries exist, the room slots are dealt to those entries in order, and races are drawn from the
 * shared start generator. All peers must therefore walk the slots and draw in the same order to
 * reach the same game. A fill succeeds only when the local player gets a place.
 */
#include "net_setup/game_setup_fill.h"

#include <vector>

#include "core/file_system.h"
#include "core/translation.h"
#include "gamedata/race_table.h"
#include "net/net_session.h"
#include "net_setup/computer_players.h"
#include "net_setup/game_room.h"
#include "net_setup/room_map.h"
#include "net_setup/room_slot_requests.h"
#include "net_setup/start_random.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"

namespace {

void CloseSlot(CGameSetup& setup, i32 p) { setup.SetPlayerSlot(p, kSlotKindClosed, 0, false, nullptr, 0); }

// The race a slot's choice draws: choice 0 any playable race, 1..R that race, above R any but
// the excluded one. The choice becomes the chosen race's 1-based position.
i32 DrawRace(u32& choice, const i32* races, u32 count, i32 fallback, CStartRandom& random) {
  // With 3 races, choice 2 takes the second without a draw. Choice 5 excludes index 5 - 3 - 1 = 1
  // and draws 0 or 1 among the other two; a pick of 1 lands on the third race and choice becomes
  // 3, since position counts the skipped race too. The count must be above 1 here, or the last
  // modulus would be zero.
  i32 excluded = -1;
  u32 pick = 0;
  if (choice == 0) {
    pick = random.Draw() % count;
  } else if (choice <= count) {
    pick = choice - 1;
  } else {
    excluded = i32(choice - count - 1);
    pick = random.Draw() % (count - 1);
  }
  u32 position = 1;
  u32 others = 0;
  for (u32 i = 0; i < count; ++i, ++position) {
    if (i32(i) == excluded) continue;
    if (others++ == pick) {
      choice = position;
      return races[i];
    }
  }
  choice = position;
  return fallback;
}

// The computer players' compiled scripts, each fetched once per fill and released after it.
class CFetchedScripts {
 public:
  explicit CFetchedScripts(const CGameRoom& room)
      : room_(room), codes_(size_t(room.computerPlayerGuids.GetSize())), fetched_(codes_.size()) {}
  ~CFetchedScripts() {
    for (CScriptCode* code : codes_)
      if (code) code->Release();
  }
  // A copy would release the same codes a second time.
  CFetchedScripts(const CFetchedScripts&) = delete;
  CFetchedScripts& operator=(const CFetchedScripts&) = delete;

  // Null for a row past the list or a script that cannot be found: that player has none.
  CScriptInstance* NewInstance(i32 choiceRow) {
    CFileId id;
    if (!ComputerPlayerGuid(room_, choiceRow, id)) return nullptr;
    const size_t index = size_t(choiceRow) - kFirstComputerChoice;
    if (!fetched_[index]) {
      // Marked before the lookup, so a script that cannot be found is not searched for again by
      // the next slot that names it.
      fetched_[index] = true;
      const CNarrowString name = FileSystem().GetNameByGuid(id.bytes);
      codes_[index] = name.IsEmpty() ? nullptr : GetScriptCodeByName(name.Text());
    }
    return codes_[index] ? CScriptInstance::Create(codes_[index], 0) : nullptr;
  }

 private:
  const CGameRoom& room_;
  // Must stay declared before fetched_, whose size is taken from it in the constructor.
  std::vector<CScriptCode*> codes_;
  std::vector<bool> fetched_;
};

}  // namespace

CPlayableRaces PlayableRaces() {
  CPlayableRaces out;
  for (i32 race = 1; race < GetRaceTableSize() && out.count < 16; ++race)
    if (GetRaceRecord(race)) out.races[out.count++] = race;
  return out;
}

// The row order is what DrawRace decodes: random, then each race, then each exclusion. Three races
// give 7 rows, and row 5 excludes the second. With two races an exclusion would only name the
// other one, so none are listed.
void BuildRaceEntries(const CPlayableRaces& races, CWideStringArray& out) {
  out.SetSize(0);
  if (races.count > 1) out.Add(Translate("translateChooseRaceRandom"));
  for (u32 k = 0; k < races.count; ++k) out.Add(GetRaceDisplayName(races.races[k]));
  if (races.count > 2)
    for (u32 k = 0; k < races.count; ++k) out.Add(GetRaceExclusionName(races.races[k]));
}

i32 FillGameSetup(CGameRoom& room, CNetSession& net, CStartRandom& random, CGameSetup& setup) {
  CLevelListEntry map;
  // An unreadable map ends the fill before the setup is touched or a number drawn.
  if (!ReadRoomMap(room.choices, map)) return 0;
  return FillGameSetupFromMap(room, net, map.record, AskGameType(room.choices.gameTypeInstance), PlayableRaces(),
                              random, setup);
}

CGameTypeAnswers AskGameType(CScriptInstance* gameType) {
  CGameTypeAnswers answers;
  if (!gameType) return answers;
  answers.option28 = gameType->QueryEvent(kGameTypeEventOption28);
  answers.chosenRaces = gameType->QueryEvent(kGameTypeEventChosenRaces);
  answers.option27 = gameType->QueryEvent(kGameTypeEventOption27);
  return answers;
}

i32 FillGameSetupFromMap(CGameRoom& room, CNetSession& net, const CLevelInfo& map, const CGameTypeAnswers& answers,
                         const CPlayableRaces& playable, CStartRandom& random, CGameSetup& setup) {
  const i32 local = SlotOfPlayer(net.netLocalPlayerId, net);
  i32 localRoomSlot = -1;
  for (u32 i = 0; i < kRoomSlotTotal && local >= 0; ++i) {
    const CRoomSlot& slot = room.slots.roomSlots[i];
    if (slot.state == SLOT_HUMAN && slot.player == local) {
      localRoomSlot = i32(i);
      break;
    }
  }
  // The local player needs a human slot that one of the map's start points will serve; this is
  // checked before anything in the setup changes.
  if (localRoomSlot < 0 || u32(localRoomSlot) >= CountRoomStartPoints(map)) return 0;

  u8 mapId[16];
  room.choices.selectedMap.ToBytes(mapId);
  setup.SetLevel(mapId, room.choices.gameTypeInstance, i32(answers.option27), i32(answers.chosenRaces),
                 i32(answers.option28), 1, i32(room.choices.randomPositions));

  const i32* races = playable.races;
  const u32 raceCount = playable.count;
  const i32 firstRace = raceCount ? races[0] : 0;
  CFetchedScripts scripts(room);
  u32 k = 0;
  u32 human = 0;
  i32 result = 0;
  for (i32 p = 0; p < kGameSetupSlots; ++p) {
    if (p >= i32(kRoomSlotTotal) || !(map.players[p].flags & kEntryStartSet)) {
      CloseSlot(setup, p);
      continue;
    }
    // p walks the map's entries while k advances only on those with a start, so with starts at
    // entries 0, 2 and 3 room slot 1 plays entry 2. The slot is a reference because DrawRace
    // writes the drawn race back into its choice.
    CRoomSlot& slot = room.slots.roomSlots[k++];
    const bool plays = slot.state == SLOT_COMPUTER || slot.state == SLOT_HUMAN;
    i32 race = firstRace;
    if (plays && raceCount > 1) {
      // When the game type does not let players choose, the race comes from the map's entry and no
      // number is drawn.
      if (answers.chosenRaces == 0)
        race = i32((map.players[p].flags & kEntryRaceMask) >> kEntryRaceShift);
      else
        race = DrawRace(slot.race, races, raceCount, firstRace, random);
    }
    if (slot.state == SLOT_COMPUTER) {
      setup.SetPlayerSlot(p, kSlotKindComputer, u32(race), false, nullptr, 0);
      setup.slotScripts[p] = scripts.NewInstance(slot.player);
    } else if (slot.state == SLOT_HUMAN && slot.player >= 0 && u32(slot.player) < kNetMaxPlayers) {
      const CNetPlayerEntry& entry = net.netPlayerTable[slot.player];
      const bool isLocal = slot.player == local;
      // Humans are numbered from 0 in map order, apart from their entry p; the session's map then
      // leads from the network id to p.
      setup.SetPlayerSlot(p, human++, u32(race), isLocal, &entry.name, 0);
      net.netGamePlayerMap.SetAt(entry.id, u32(p));
      if (isLocal) result = 1;
    } else {
      CloseSlot(setup, p);
    }
  }
  // The setup was given this game type instance in SetLevel, so the room lets go of it, but only
  // after a successful fill; otherwise it keeps it.
  if (result) room.choices.gameTypeInstance = nullptr;
  return result;
}
