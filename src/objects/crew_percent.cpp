// Crew percentages.
#include "objects/crew_percent.h"

#include "objects/owned_object.h"

// Divides the crew count by the record's seats and rounds a partial crew up, so 1 of 3 gives 33 +
// 1 = 34.
i32 GetCrewPercent(COwnedObject& object) {
  const i32 seats = object.record ? CountRecordCrewSeats(object.record) : 0;
  if (!(object.crewFlags & kCrewSeatsDefined) || seats == 0) return -1;
  const i32 crew = object.GetCrewCount();
  const i32 percent = crew * 100 / seats;
  return crew > 0 && crew < seats && crew * 100 % seats != 0 ? percent + 1 : percent;
}
