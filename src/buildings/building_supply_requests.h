// CSupplyRequest and CSupplyRequestList: the objects queued at a supply depot for ammunition
// and mines, with the mount codes already planned into a delivery, and their stream form.
#pragma once

#include <vector>

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/sorted_array.h"
#include "platform/types.h"

class CGeneric;
class CObjectWeapon;

// What a weapon, mounted part or gunner lacks, read with one look at its record.
struct CAmmoNeed {
  // It uses supply, has limited ammunition and is not full.
  bool needed = false;
  // Its record's maximum less what it holds; 0 when not needed.
  i32 missing = 0;
  // Its record's ammunition type; 0 when not needed.
  i32 ammoType = 0;
};

// A weapon, mounted part or gunner that uses supply, has limited ammunition and is not full.
bool PartNeedsAmmo(CObjectWeapon& part);
// Its record's maximum less what it holds.
i32 MissingAmmo(CObjectWeapon& part);
// Object flag bits 1 (active) and 2 (placed) both set.
bool IsActiveAndPlaced(const CGeneric& object);

struct CSupplyRequest {
  CSupplyRequest() = default;
  // Takes its own reference to the requester.
  CSupplyRequest(const CSupplyRequest& other);
  CSupplyRequest& operator=(const CSupplyRequest&) = delete;
  ~CSupplyRequest();

  CGeneric* GetRequester() const { return requester.Get(); }
  void SetRequester(CGeneric* object) { requester.Reset(object); }

  bool Load(CStream& stream);
  bool Save(CStream& stream);

  CRefPtr<CGeneric> requester;
  u32 priority = 0;
  u32 level = 0;
  u32 time = 0;
  u32 inRange = 0;
  // Mount codes (2w, 2w + 1, -2 - s, -1 for mines) already planned into a delivery.
  CSortedIntArray plannedCodes;
};

class CSupplyRequestList : public CSerializable {
 public:
  CSupplyRequestList() = default;
  CSupplyRequestList(const CSupplyRequestList&) = delete;
  CSupplyRequestList& operator=(const CSupplyRequestList&) = delete;
  ~CSupplyRequestList() override { RemoveAll(); }

  u32 GetClassId() const override { return 0; }
  // Entries beyond what the bytes left can hold are refused (state 2).
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  i32 GetSize() const { return entries.GetSize(); }
  bool IsEmpty() const { return entries.IsEmpty(); }
  CSupplyRequest& operator[](i32 i) { return *entries[i]; }
  const CSupplyRequest& operator[](i32 i) const { return *entries[i]; }
  i32 GetGrowBy() const { return entries.GetGrowBy(); }
  void SetGrowBy(i32 growBy) { entries.SetSize(entries.GetSize(), growBy); }

  // -1 when the object asks nowhere in the list.
  i32 Find(const CGeneric* requester) const;
  // A non-zero priority goes before the first entry of priority 0, otherwise to the end;
  // equal priorities keep their arrival order. Takes the entry; answers its index.
  i32 Insert(CSupplyRequest* entry);
  // Destroys the entry; the later ones move up.
  void RemoveAt(i32 index);
  // Destroys, in index order, the entries whose flag in drop is set (drop holds one flag per
  // entry); the others keep their order. One pass, however many go.
  void RemoveFlagged(const std::vector<u8>& drop);
  // Takes the entry out without destroying it.
  CSupplyRequest* TakeAt(i32 index);
  void RemoveAll() { entries.SetSize(0, -1, true); }

 private:
  CGrowArray<CSupplyRequest*, COwnedPtrTraits<CSupplyRequest>> entries;
};
