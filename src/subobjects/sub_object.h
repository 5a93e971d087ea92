// CSubObject: the root of the parts of a map object (weapons, humans, rotating parts, tools):
// a mount offset and a direction inside its container, one mounted part, five inner seats,
// a turning arc and the owned object it answers to. The object model sees weapons and humans
// through faces of its own, so the root is written once over the face it derives from.
#pragma once

#include "core/base_objects.h"
#include "objects/generic.h"
#include "objects/object_parts.h"
#include "platform/types.h"

class CStream;

inline constexpr i32 kSubObjectSeats = 5;
// The fifth seat doubles as the operator.
inline constexpr i32 kOperatorSeat = 4;
inline constexpr u8 kFullCircleRange = 128;
// Record values: how far the part turns and tilts in a tick.
inline constexpr i32 kSubObjectValueTurnRate = 18;
inline constexpr i32 kSubObjectValueElevationRate = 19;

// The root's data, apart from the face so that any sub-object's can be reached from a
// CGeneric (AsSubObject) whatever face it wears.
struct CSubObjectFields {
  CRefPtr<CGeneric> mountedPart;
  CRefPtr<CGeneric> innerSeats[kSubObjectSeats];
  CGeneric* ownerObject = nullptr;  // not counted
  u8 turnRate = 0;
  u8 elevationRate = 0;
  i8 restDirection = 0;
  i8 homeDirection = 0;
  u8 turnRange = 0;
  u32 fullCircle = 0;
  i8 upperElevation = 0;
  i8 lowerElevation = 0;
  CMapPos mountOffset;
};

// The fields of a sub-object of any face; null for other objects.
CSubObjectFields* AsSubObject(CGeneric* object);

template <class Face>
class CSubObjectOf : public Face, public CSubObjectFields {
 public:
  CSubObjectOf() = default;
  ~CSubObjectOf() override;

  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  void Uninitialize() override;
  bool InitFromRecord(i32 id) override;
  void CreateParts(i32 flag) override;
  void ReleaseLinks(i32 reason) override;
  void ReleaseLinksToWorld(CLevel* world) override;
  void ChooseVariant() override;
  void SetLights(u8 level) override;
  i32 SetContainer(CGeneric* newContainer) override;

  // One weapon slot, whatever the index.
  CGeneric* GetWeapon(i32 slot) override;
  i32 SetWeapon(CGeneric* part, i32 slot, i32 nested) override;
  i32 ClearWeapon(i32 slot) override;
  i32 RemoveWeapon(CGeneric* part, i32 slot) override;
  void GetMountPoint(const CGeneric* child, CMapPos* out) override;
  void GetMountAngles(const CGeneric* child, u8* rest, u8* range) override;
  CGeneric* GetCrewMember(i32 seat) override;
  i32 SetCrewMember(CGeneric* object, i32 seat) override;
  i32 ClearCrewMember(i32 seat) override;
  i32 RemoveCrewMember(CGeneric* object, i32 seat) override;
  i32 GetRange() override;
  i32 Tick(u32 tickFlags) override;
  u16 GetVisibleMask() override;
  u16 GetAmmo() override;
  u16 GetMaxAmmo() override;
  void NotifyDestroyed(i32 a, CObjectOwner* b) override;
  void SpawnDestructionEffects() override;
  CGeneric* SpawnRemains(i32 remainsDamage) override;
  i32 GetPlayerColour() override;

  virtual CObjectOwner* GetOwnerPlayer();
  // The sum of the containers' local directions, topDirection standing for the top-most.
  virtual u8 GetMountDirectionFor(u8 topDirection);
  virtual u8 GetMountDirection();
  // One turning step of the local direction from the world direction current towards
  // wanted; 1 when this step reached the target (or the arc's end towards it).
  virtual i32 TurnTowards(const u8* current, const u8* wanted);
  // One step back towards the home direction; 1 once there.
  virtual i32 TurnHome();
  virtual i32 SetOperator(CGeneric* object);
  virtual i32 ClearOperator(CGeneric* object);

  void ClearChainedState();
  u8 GetWorldDirectionSum();
  u8 GetDirectionInCarrier();
  u8 GetLocalDirection() const { return this->angles.values[0]; }
  void SetLocalDirection(u8 direction) { this->angles.values[0] = direction; }

 protected:
  void EmptySlot(CRefPtr<CGeneric>& slot);
};

// The registered bare sub-object, and the root of rotating parts and tools.
class CSubObject : public CSubObjectOf<CGeneric> {
 public:
  u32 GetClassId() const override { return kClassSubObject; }
};

extern template class CSubObjectOf<CGeneric>;
extern template class CSubObjectOf<CObjectWeapon>;
extern template class CSubObjectOf<CObjectHuman>;
