// A point counts as located while the player's bit is clear in the hidden-block map.
#include "natives/player/player_map_natives.h"

#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "natives/native_calls.h"
#include "natives/player/player_calls.h"
#include "players/hidden_blocks.h"
#include "players/player.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"
#include "script/script_error_report.h"

namespace player_map {

// Answers where a player starts in its world and whether a cell is already uncovered for it.
// StartingPoint reads the player's entry in the level's info and moves it by the world's corner;
// the X and Y natives differ only in the members they pass. IsPointLocatedAt checks the cell and
// layer before it reads the hidden-block map, and both IsPointLocated rows lead to it. This
// constant is the answer when the player has no start point.
constexpr i32 kNoStartPoint = -1;

template <u8 CLevelPlayerEntry::*Coordinate, i32 CCellRect::*Edge>
u32 StartingPoint(sandbox::Machine& machine, PlayerArgs args, const char* name) {
  CPlayer* player = CalledPlayer(machine, args, name, PlayerLine::kNone);
  // A player without a world answers 0 and prints nothing, unlike a missing start point, which
  // answers -1.
  if (!player || !player->world) return 0;
  const i32 number = player->GetIffNumber();
  // The number indexes the level's player entries, so it is checked against both ends first.
  if (number < 0 || number >= kLevelPlayerEntries) return u32(kNoStartPoint);
  const CLevelPlayerEntry& entry = player->world->info.players[number];
  if ((entry.flags & kEntryStartSet) == 0) return u32(kNoStartPoint);
  // The stored start counts from the world's corner: startX 20 in a world whose x0 is 64 gives
  // cell 84.
  return u32(entry.*Coordinate + player->world->rect.*Edge);
}

u32 GetStartingPointX(sandbox::Machine& machine, PlayerArgs args) {
  return StartingPoint<&CLevelPlayerEntry::startX, &CCellRect::x0>(machine, args,
                                                                   "GetStartingPointX");
}

u32 GetStartingPointY(sandbox::Machine& machine, PlayerArgs args) {
  return StartingPoint<&CLevelPlayerEntry::startY, &CCellRect::y0>(machine, args,
                                                                   "GetStartingPointY");
}

u32 IsPointLocatedAt(sandbox::Machine& machine, PlayerArgs args, i32 layer) {
  if (!ChargeNativeCall(machine)) return 0;
  CPlayer* player = ResolvePlayer(machine, Arg(args, 0));
  const i32 x = IntArg(args, 1), y = IntArg(args, 2);
  // The checks must precede the map read, because x, y and layer come from the script and index
  // the array directly. The cell has to lie both in the player's own world and on the whole map.
  const bool inside = player && player->world && player->world->rect.Contains(x, y) && IsCellOnMap(x, y) &&
                      (layer == 0 || layer == 1);
  if (!inside) {
    ReportScriptErrorInt3(machine, "IsPointLocated", Arg(args, 0), x, y, layer);
    return 0;
  }
  // A block is four cells wide and the row comes first: cell x 13, y 6 is read at [layer][1][3].
  return (hiddenBlockMap[layer][y >> 2][x >> 2] & player->GetPlayerBit()) == 0 ? 1 : 0;
}

u32 IsPointLocated(sandbox::Machine& machine, PlayerArgs args) {
  return IsPointLocatedAt(machine, args, IntArg(args, 3));
}

u32 IsGroundPointLocated(sandbox::Machine& machine, PlayerArgs args) {
  return IsPointLocatedAt(machine, args, 0);
}

// Two rows share a name and differ by number: 1312 takes no layer and uses layer 0, 1313 reads the
// layer from word 3.
constexpr CNamedNative kMapNatives[] = {
    {1312, "IsPointLocated", &IsGroundPointLocated},
    {1313, "IsPointLocated", &IsPointLocated},
    {1314, "GetStartingPointY", &GetStartingPointY},
    {1315, "GetStartingPointX", &GetStartingPointX},
};

}  // namespace player_map

bool InstallPlayerMapNatives() { return InstallNamedNatives(player_map::kMapNatives); }

void UninstallPlayerMapNatives() { RestoreNamedStandIns(player_map::kMapNatives); }
