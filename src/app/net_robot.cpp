// The robot's generator and its one order per period.
#include "app/net_robot.h"

#include <mutex>

#include "app/game_session.h"
#include "core/object_list.h"
#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "hud/game_interface.h"
#include "objects/generic.h"
#include "objects/order.h"
#include "players/player.h"

namespace {

struct CNetRobot {
  std::mutex lock;
  u32 period = 0;
  u32 state = 0;  // the robot's own generator
};

CNetRobot& Robot() {
  static CNetRobot robot;
  return robot;
}

// 30 bits from two steps, so a list or a map side longer than 32768 is still covered.
u32 Draw(u32& state) {
  const u32 high = StepRandom(state);
  return (high << 15) | StepRandom(state);
}

CGeneric* PickUnit(CPlayer& player, u32 draw) {
  CObjectList* units = player.GetUnits();
  u32 live = 0;
  for (i32 i = -1; NextLive(*units, i);) live += AsGenericOrNull((**units)[i].Get()) != nullptr;
  if (live == 0) return nullptr;
  u32 chosen = draw % live;
  for (i32 i = -1; NextLive(*units, i);)
    if (CGeneric* unit = AsGenericOrNull((**units)[i].Get()); unit && chosen-- == 0) return unit;
  return nullptr;
}

}  // namespace

void StartNetRobot(u32 seed, u32 period) {
  CNetRobot& robot = Robot();
  std::lock_guard hold(robot.lock);
  robot.period = period;
  robot.state = seed;
}

void NetRobotTick(u32 tick) {
  CNetRobot& robot = Robot();
  std::lock_guard hold(robot.lock);
  if (robot.period == 0 || tick % robot.period != 0) return;
  CGameInterface* gameInterface = GameSession().localGameInterface;
  if (!gameInterface || !gameInterface->player) return;
  // Three draws every period, whatever stands, so the robot's sequence follows the ticks alone.
  const u32 unitDraw = Draw(robot.state), xDraw = Draw(robot.state), yDraw = Draw(robot.state);
  CGeneric* unit = PickUnit(*gameInterface->player, unitDraw);
  const CCellRect area = gameInterface->GetPlayableRect();
  if (area.IsEmpty()) return;
  const i32 x = area.x0 + i32(xDraw % u32(area.x1 - area.x0));
  const i32 y = area.y0 + i32(yDraw % u32(area.y1 - area.y0));
  CObjectRef<COrder> order = MakeMoveOrder(x, y, 0);
  // A player without units still gives the order, to its (empty) selection: the packet travels
  // and is executed everywhere all the same.
  if (order) gameInterface->IssueOrder(order.Get(), unit);
}
