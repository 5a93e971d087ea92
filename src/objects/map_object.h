// CMapObject: a game object on the cell grid with hit points and armour, its entry in the
// block grid with the per-block player counters, block attachments and the object-id table.
#pragma once

#include "core/base_objects.h"
#include "core/object_ref_array.h"
#include "platform/types.h"
#include "gamedata/cell_maps.h"
#include "objects/generic.h"
#include "objects/object_ids.h"

inline constexpr u32 kFlagInBlockGrid = 4;
inline constexpr u32 kFlagHidden = 1u << 10;
inline constexpr u8 kMapOneCell = 1;
inline constexpr u8 kMapArmour = 2;
inline constexpr u8 kMapThreshold = 4;
inline constexpr u8 kMapCrewProtection = 8;
inline constexpr u8 kMapEqualArmour = 16;
inline constexpr u8 kMapEqualThresholds = 32;
inline constexpr u8 kMapEqualCrewProtection = 64;
inline constexpr i32 kAttachmentSlots = 3;
inline constexpr u32 kDamageEffectTicks = 100;
inline constexpr i32 kDestroyedAnswer = 3;

enum HitSide : i32 { kSideNorth = 0, kSideEast = 1, kSideSouth = 2, kSideWest = 3, kSideTop = 4 };

class CObjectAttachment;
class CTransfer;
struct CFootprintStand;

class CMapObject : public CGeneric {
 public:
  CMapObject() = default;
  ~CMapObject() override;

  u32 GetClassId() const override { return kClassMapObject; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  void Uninitialize() override;
  bool InitFromRecord(i32 id) override;
  i32 PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 flags) override;
  void Remove(i32 reason, CObjectOwner* killer) override;
  CGeneric* GetTopObject() override { return IsInitialized() ? this : nullptr; }
  CGeneric* MarkVisited(i32 pass) override;
  i32 SetPosition(const CMapPos& newPosition, const CByte3& newAngles, i32 flags) override;
  u16 GetVisibleMask() override { return visibleMask; }
  u16 GetHitPoints() override { return hitPoints; }
  u16 GetMaxHitPoints() override { return maxHitPoints; }

  // Mesh points 34 + i (launch) and 38 + i (emitter) turned with the object; an undefined
  // point leaves the plain position.
  i32 GetLaunchPointPosition(i32 i, CMapPos* out) override;
  void GetTopCentre(CMapPos* out) override;
  i32 GetFirstLaunchPoint(i32 i, CMapPos* out) override;
  i32 GetFirstEmitterPoint(i32 i, CMapPos* out) override;
  virtual i32 GetEmitterPointPosition(i32 i, CMapPos* out);

  // After a load: the object-id table, and the block's player counters, which the save leaves
  // out and which every object in the grid entered when it was placed.
  virtual void RegisterSlot() {
    Register();
    if (IsInBlockGrid()) CountInBlock();
  }
  // Once for every object after its mission's object lines are in.
  virtual void OnLevelLoaded() {}
  // Buildings mark their footprint cells in the cell maps; every other class has none to mark.
  virtual void MarkFootprintCells(i32 on) { (void)on; }
  // A unit marks the cells it stands on again once a structure placed over them is gone, as a
  // load marks them; other classes keep their marks.
  virtual void MarkStandingCellsAgain() {}
  virtual bool OccupiesCell(i32 x, i32 y, i32 level);
  virtual u32 GetMovementBits();
  virtual i32 MayRegister() { return 1; }
  virtual i32 CountsAsObstacle() { return 1; }
  virtual void SpawnDamageEffect(const CMapPos& at, i32 point);
  virtual i32 TakeDamage(const CMapPos& at, const CByte3& shot, i32 point, i32 damage,
                         i32 crewDamage, i32 penetration, i32 ignoreArmour, i32 side);
  // As TakeDamage with the armour always applied and the kill credited to the attacker's
  // player (the shooter's, else the projectile's own).
  virtual i32 TakeDamageFrom(CGeneric* attacker, const CMapPos& at, const CByte3& shot,
                             i32 point, i32 damage, i32 crewDamage, i32 penetration, i32 alert,
                             i32 side);
  virtual i32 IsVisibleTo(u16 playerMask) { return visibleMask & playerMask; }
  // Whether a player of the mask has located the object, and locating it for them with the
  // class's own reaction; plain map objects are never located.
  virtual bool IsLocatedBy(u16 playerMask) { (void)playerMask; return false; }
  virtual void LocateBy(u16 playerMask) { (void)playerMask; }
  virtual void SetVisibleMask(u16 mask);
  virtual i32 CountsAsNeutral() { return 0; }
  // Whether area actions may hit the object; passives answer from their record.
  virtual bool CanBeHit() { return true; }
  // z with its level bits plus twice the mesh height.
  virtual i32 GetDoubleTopZ();
  virtual void UpdateEdgeBits();
  virtual void SettleOnTerrain();
  // Releases every reference of the list and empties it.
  virtual void ClearObjectList(CObjectRefArray& list);
  virtual u8 GetPositionAndDirection(CMapPos* out);
  virtual i32 IsStructure() { return 0; }
  virtual i32 GetPositionCopy(CMapPos* out, i32, i32);
  virtual void SetCoverLevel(u8 level) { coverLevel = level; }
  // Height, pitch and roll from four samples around the body (class -1: the record's, mesh
  // null: the object's own); answers the height set.
  virtual i32 ConformToTerrain(CMapPos& at, CByte3& turn, i32 movementClass, i32 applyHeight,
                               i32 noTilt, CObjectMesh* mesh);
  // The object's own position and angles fitted by its record's ground fit, whatever it is;
  // answers the height set.
  virtual i32 FitToGround() { return ConformToTerrain(position, angles, -1, 1, 0, nullptr); }
  // Writes the occupancy kind on the object's cells (x, y or level -1: its own stand).
  virtual void MarkCells(u32 kind, i32 x, i32 y, i32 level, i32 direction);
  // The answer to an incoming-shot warning of a mode 1..3; bit 1 refuses it. Objects
  // without weapons ignore warnings.
  virtual u8 WarnOfIncoming(i32 mode) { (void)mode; return 0; }
  // Unit guidance: the direction 0..7 by which an enterable object steers in the unit it takes in;
  // 0x80000001 while that unit stands on the dock cell still moving, 0x80000002 once taken
  // over; -1 for any other unit, and from everything but a building taking units in.
  virtual i32 GuideUnit(CGeneric* unit, i32 x, i32 y) {
    (void)unit, (void)x, (void)y;
    return -1;
  }
  // Whether a unit is about to step onto the cell; units answer from their route.
  virtual i32 IsCellInFront(i32 x, i32 y, i32 layer) { (void)x, (void)y, (void)layer; return 0; }
  // Whether the object pass may pick it; whether its noise reaches the players of mask, and
  // whether its record lets it show the noise marker.
  virtual i32 IsPickable() { return 0; }
  virtual i32 IsHeardBy(u16 mask) { (void)mask; return 0; }
  virtual i32 ShowsNoiseMarker() { return 0; }
  // The far end of a beam the object shows (1/256 cell): out as the caller zeroed it for
  // objects without one.
  virtual void GetLinkPoint(u16 out[3]) { (void)out; }

  void Register();
  void Unregister();
  u32 GetObjectId() const { return objectId; }
  // Enters the object's presence in its block's player counters.
  void CountInBlock() { CountPresence(true); }
  // Takes it out of them again, for its current owner.
  void UncountFromBlock() { CountPresence(false); }
  // Updates the object's pixel on the mini-map when the local viewer may see it there.
  void MarkOnMiniMap(i32 event, i32 x, i32 y, i32 level, i32 extra);
  void SetHitPoints(u16 value) { hitPoints = value; }
  i32 RestoreHitPoints();
  void CopyPosition(const CMapPos& newPosition) { position = newPosition; }
  bool IsOneCell() const { return (mapFlags & kMapOneCell) != 0; }
  bool IsInBlockGrid() const { return (flags & kFlagInBlockGrid) != 0; }

  // Footprints.
  u32 GetFootprintCode(u8 direction);
  CCellRect GetFootprintRect();
  u8 GetDirectionToCell(i32 x, i32 y);
  bool OccupiesCellAt(i32 x0, i32 y0, u8 direction, i32 x, i32 y);
  bool OccupiesAnyCell(i32 x0, i32 y0, u8 direction, const i32* cells, i32 n);
  bool OccupiesAllCells(i32 x0, i32 y0, u8 direction, const i32* cells, i32 n);
  // The covered cell nearest to (x, y) by octagonal distance; ties keep the earlier cell.
  void GetNearestFootprintCell(i32 x, i32 y, i32* cx, i32* cy);
  // Inclusive on all sides, in 1/256 cell, shifted by the object's offset inside its cell.
  CCellRect GetFootprintFineRect();
  CCellRect GetFootprintFineRectAt(const CMapPos& at, u8 direction);
  // Whether the cell (dx, dy) from the object's own cell is covered at its direction.
  bool CoversRelativeCell(i32 dx, i32 dy);
  CFootprintStand GetStand();
  // The nearest free edge neighbour of the footprint from reference (1/256 cell).
  i32 FindApproachCell(const CMapPos& reference, i32 mode, i32 checkUnits, CMapPos* out);
  // The same, passing over two cells (x, y); x -1 for none.
  i32 FindApproachCellExcluding(const CMapPos& reference, i32 mode, i32 checkUnits,
                                const i32 excluded[2][2], CMapPos* out);
  // Edge and corner neighbours that can be stepped to from the object's own cell.
  i32 FindAdjacentCell(const CMapPos& reference, i32 mode, i32 checkUnits, CMapPos* out);

  // Hit sides.
  i32 GetHitSide(const CMapPos& impact, const CByte3& shot);
  i32 GetStandingHeight(i32 x, i32 y, i32 level);
  u32 GetMovementClass();

  // Block attachments.
  i32 CreateAttachment(i32 x, i32 y, i32 level);
  i32 DetachAttachment(CObjectAttachment* attachment, i32 index);
  i32 ReleaseAttachment(i32 index);
  void UpdateAttachments(i32 x, i32 y, u8 direction);
  void ForgetAttachment(CObjectAttachment* attachment);
  CObjectAttachment* GetAttachment(i32 index) const { return attachments[index]; }
  void LeaveSpatialGrid();

  u16 hitPoints = 0;
  u16 maxHitPoints = 0;
  u32 visitStamps[2] = {};
  u8 mapFlags = 0;
  u16 visibleMask = 0;
  u32 lastDamageEffectTick = 0;
  u8 coverLevel = 0;
  u32 objectId = kNoObjectId;
  // The image a "Blood" effect picked for this object at its first draw, -1 until then. A
  // look only, never saved: a loaded object picks again.
  i32 imageChoice = -1;

 protected:
  // The mini-map colour of an object with a player; owned objects answer their own.
  virtual i32 GetMiniMapColour() { return 16; }

 private:
  void CountPresence(bool add);
  i32 ApplyDamage(const CMapPos& at, const CByte3& shot, i32 point, i32 damage, i32 penetration,
                  bool armour, i32 side, CObjectOwner* killer);
  void LeaveGrid(bool withAttachments);
  void EnterGrid(bool withAttachments);
  // The map object's part of its stream form, after the generic object's.
  void Transfer(CTransfer& t);

  CObjectAttachment* attachments[kAttachmentSlots] = {};  // counted
};

// Categories 3, 4 and 5 fly.
bool HasFlyingUnitCategory(const CGeneric& unit);

// The two search-pass counters that MarkVisited compares with.
extern u32 searchPassCounters[2];
