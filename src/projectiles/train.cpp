// The trains' object lines.
#include "projectiles/train.h"

#include "objects/crew_percent.h"

namespace {

// The route cell is stored on the map; the line holds it relative, -1 staying -1.
i32 RelativeRouteCell(i32 cell, i32 origin) { return cell == kNoRouteCell ? cell : cell - origin; }

// "train <name> x, y, layer, direction, a, b, route x, route y" and the tail given.
void FormatTrainLine(CNarrowString& line, const CGeneric& train, const CTrainRoute& route,
                     i32 x0, i32 y0) {
  FormatString(line, "train %s %d, %d, %d, %d, %d, %d, %d, %d", RecordNameOf(train),
               train.position.CellX() - x0, train.position.CellY() - y0,
               i32(train.position.Layer()), i32(train.angles.values[0]), route.a, route.b,
               RelativeRouteCell(route.cellX, x0), RelativeRouteCell(route.cellY, y0));
}

}  // namespace

i32 CTrain::WriteObjectLine(i32 x0, i32 y0, CNarrowString& line) {
  FormatTrainLine(line, *this, route, x0, y0);
  const i32 number = player ? player->GetIffNumber() : 0;
  CNarrowString tail;
  FormatString(tail, ", %d, %d", number < 0 ? 0 : number, GetCrewPercent(*this));
  line.Append(tail);
  return 1;
}

i32 CPassiveTrain::WriteObjectLine(i32 x0, i32 y0, CNarrowString& line) {
  FormatTrainLine(line, *this, route, x0, y0);
  return 1;
}

CTrain* AsTrain(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassTrain) ? dynamic_cast<CTrain*>(object)
                                                                : nullptr;
}

CPassiveTrain* AsPassiveTrain(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassPassiveTrain)
             ? dynamic_cast<CPassiveTrain*>(object)
             : nullptr;
}
