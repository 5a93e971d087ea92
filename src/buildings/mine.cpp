// Mines and their layers.
#include "buildings/mine.h"

i32 CMine::GetLayerNumber() const {
  if (!layerPlayer) return 0;
  const i32 number = layerPlayer->GetIffNumber();
  return number < 0 ? 0 : number;
}

CMine* AsMine(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassMine) ? dynamic_cast<CMine*>(object) : nullptr;
}
