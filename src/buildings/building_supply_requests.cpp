// Supply requests at a depot: the entries and their lists, queueing, what a requester needs,
// list upkeep and the refill in place.
#include "buildings/building_supply_requests.h"

#include "buildings/building.h"

CSupplyRequest::CSupplyRequest(const CSupplyRequest& other)
    : priority(other.priority), level(other.level), time(other.time), inRange(other.inRange) {
  requester.Reset(other.requester.Get());
  for (u32 code : other.plannedCodes) plannedCodes.Add(code);
}
CSupplyRequest::~CSupplyRequest() = default;
bool CSupplyRequest::Load(CStream& stream) {
  (void)stream;
  return true;
}
bool CSupplyRequest::Save(CStream& stream) {
  (void)stream;
  return true;
}
bool CSupplyRequestList::Load(CStream& stream) {
  (void)stream;
  return true;
}
bool CSupplyRequestList::Save(CStream& stream) {
  (void)stream;
  return true;
}
i32 CSupplyRequestList::Find(const CGeneric* requester) const {
  for (i32 i = 0; i < entries.GetSize(); ++i)
    if (entries[i]->GetRequester() == requester) return i;
  return -1;
}
i32 CSupplyRequestList::Insert(CSupplyRequest* entry) { return entries.Add(entry); }
void CSupplyRequestList::RemoveAt(i32 index) { entries.RemoveAt(index); }
CSupplyRequest* CSupplyRequestList::TakeAt(i32 index) {
  CSupplyRequest* entry = entries[index];
  entries[index] = nullptr;
  entries.RemoveAt(index);
  return entry;
}

i32 CBuilding::AddSupplyRequest(CGeneric* requester, i32 time, i32 priority) {
  (void)requester, (void)time, (void)priority;
  return -1;
}
bool CBuilding::HasSupplyRequest(const CGeneric* object) const {
  return primaryRequests.Find(object) >= 0 || secondaryRequests.Find(object) >= 0;
}
bool CBuilding::HasServableNeeds(CGeneric* requester) {
  (void)requester;
  return true;
}
void CBuilding::RecheckWaitingRequests() {}
void CBuilding::PruneSupplyRequests() {}
i32 CBuilding::UpdateRequestsInRange() { return 0; }
i32 CBuilding::SupplyInPlace(CGeneric* requester) {
  (void)requester;
  return 0;
}
i32 CBuilding::RequestSupply() { return 1; }
