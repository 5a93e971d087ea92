// CPassive: a map object without player (scenery, walls, bridges, railroad and connecting
// pieces). One class serves every kind; the passive and placement flag words of its record
// pick what it is, how it is placed with cell-hashed variation and how it marks the cells.
#pragma once

#include "core/object_ref_array.h"
#include "core/strings.h"
#include "gamedata/record_values.h"
#include "gamedata/class_ids.h"
#include "objects/map_object.h"
#include "platform/types.h"

// Passive flag word bits.
inline constexpr u32 kPassiveWideBridge = 0x1;
inline constexpr u32 kPassiveNarrowBridge = 0x2;
inline constexpr u32 kPassiveDeck = 0x4;
inline constexpr u32 kPassiveBridgeBits = 0x7;
inline constexpr u32 kPassiveFlatBits = 0x18;
inline constexpr u32 kPassiveMiniMapBits = 0xFC00;
inline constexpr u32 kPassiveConnecting = 1u << 16;
inline constexpr u32 kPassiveCountedBits = 0x3u << 17;
inline constexpr u32 kPassiveCorner = 1u << 19;
inline constexpr u32 kPassiveEdge = 1u << 20;
inline constexpr u32 kPassiveCornerOrEdgeBits = kPassiveCorner | kPassiveEdge;
inline constexpr u32 kPassiveLandSurface = 1u << 21;
inline constexpr u32 kPassiveTrack = 1u << 22;
inline constexpr u32 kPassiveAttachedEffect = 1u << 23;
inline constexpr u32 kPassiveNotSolid = 1u << 24;
inline constexpr u32 kPassiveNotTargetable = 1u << 25;
inline constexpr u32 kPassiveHidden = 1u << 26;
inline constexpr u32 kPassiveNightLight = 1u << 27;
inline constexpr u32 kPassiveRailroadLine = 1u << 28;
inline constexpr u32 kPassiveRailroadBits = kPassiveTrack | kPassiveRailroadLine;

// Placement flag word bits.
inline constexpr u32 kPlacementRandomDirection = 1u << 3;
inline constexpr u32 kPlacementSinkingBits = 0x30;
inline constexpr u32 kPlacementJitterBits = 0x300;

// Occupancy kind written by passives and buildings.
inline constexpr u32 kOccupancyStructure = 4;
// The map-flag bit of a passive whose mesh has no second target point.
inline constexpr u8 kMapSingleTargetPoint = 0x80;
// Mini-map code of a passive whose cells are not drawn.
inline constexpr u8 kMiniMapUndrawn = 0xFF;
inline constexpr i32 kBridgeVariants = 7;
inline constexpr i32 kConnectingVariants = 6;

class CPassive : public CMapObject {
 public:
  CPassive() = default;

  u32 GetClassId() const override { return kClassPassive; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 id) override;
  i32 PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 flags) override;
  void Remove(i32 reason, CObjectOwner* killer) override;
  i32 Tick(u32 tickFlags) override { (void)tickFlags; return 1; }
  CGeneric* SpawnRemains(i32 damage) override;
  // The level runs it for every object after a load or rebuild: the cell maps are not saved.
  void RegisterSlot() override;
  // Passives that are not solid stay out of the object-id table and cannot be hit.
  i32 MayRegister() override { return IsSolid(); }
  bool CanBeHit() override { return IsSolid() != 0; }
  i32 TakeDamage(const CMapPos& at, const CByte3& shot, i32 point, i32 damage, i32 crewDamage,
                 i32 penetration, i32 ignoreArmour, i32 side) override;
  i32 TakeDamageFrom(CGeneric* attacker, const CMapPos& at, const CByte3& shot, i32 point,
                     i32 damage, i32 crewDamage, i32 penetration, i32 alert, i32 side) override;
  i32 CountsAsNeutral() override;
  // The crossing bits of the cells the passive stands on, for a passability rebuild.
  void UpdateEdgeBits() override { BlockCells(); }
  // Only cell blockers take part in passability rebuilds.
  i32 IsStructure() override { return IsCellBlocker(); }
  void MarkCells(u32 kind, i32 x, i32 y, i32 level, i32 direction) override;
  // The "bridge", "CornerOrEdge" or "railroad" line, cells relative to (x0, y0); 0 for a
  // passive of another kind, which gets the generic line.
  virtual i32 WriteObjectLine(i32 x0, i32 y0, CNarrowString& line);

  u32 GetPassiveFlags() const;
  u32 GetPlacementFlags() const;
  bool IsBridge() const { return (GetPassiveFlags() & kPassiveBridgeBits) != 0; }
  bool IsNarrowBridge() const { return (GetPassiveFlags() & kPassiveNarrowBridge) != 0; }
  i32 IsSolid() const { return (GetPassiveFlags() & kPassiveNotSolid) ? 0 : 1; }
  i32 IsTargetable() const { return (GetPassiveFlags() & kPassiveNotTargetable) ? 0 : 1; }
  i32 IsCellBlocker() const { return IsSolid(); }
  i32 IsVisibleToAll(u16 mask) const { return (visibleMask & mask) == mask ? 1 : 0; }
  void ShowTo(u16 mask);
  void LocateBy(u16 mask) override { ShowTo(mask); }
  u32 GetLastDamageTick() const { return lastDamageTick; }
  // z, plus the mesh height for a narrow bridge, whose deck stands on top of its mesh.
  i32 GetDrawZ();
  i32 GetMeshHeight();
  // The mesh's height over footprint cell (row, column) at quadrant q.
  i32 GetMeshCellHeight(i32 row, i32 column, i32 quadrant);
  // Free slots first: a slot whose entrance cell is blocked serves only without free ones.
  i32 GetNearestTargetPoint(const CMapPos& from, CMapPos* out);
  i32 GetNearestEffectPoint(const CMapPos& from, CMapPos* out);
  // Switches to another record of the same kind; an id naming no record changes nothing.
  void ChangeRecord(i32 recordId);
  // The record index within its record group, the variant of bridge and connecting pieces.
  i32 GetVariant() const { return recordId & 0xFFFF; }
  i32 GetRecordGroup() const { return recordId & ~0xFFFF; }

  // Line placements.
  i32 PlaceBridge(i32 x, i32 y, u8 direction, u16 z, i8 landSide);
  i32 PlaceCornerOrEdge(i32 x, i32 y, i32 level, u8 direction, i8 pieceSide);
  i32 PlaceRailroad(i32 x, i32 y, i32 level, u16 z, u8 direction, u8 tilt1, u8 tilt2);
  void SetSide(i8 value) { side = value; }
  void SetZ(u16 z) { position.z = z; }

  // Cell marks and crossings.
  void MarkFlatCells(u32 kind, i32 x, i32 y, u8 direction);
  void RefreshMiniMapCells(i32 on);
  void BlockCells();
  void BlockDeckCells();
  i32 CanDeckCross(i32 deckSide, i32 x, i32 y, i32 level);
  void BlockCornerCells();
  void BlockEdgeCells();
  void SetEdgeMarkers(i32 on);
  i32 IsCornerCoveredBy(CMapObject& other, i32 x, i32 y, i32 level, u8 direction, i32 any);
  i32 IsEdgeCoveredBy(CMapObject& other, i32 x, i32 y, i32 level, u8 direction, i32 any);
  // The full mark code; its low byte is the mini-map code.
  u32 GetCellMarkCode() const;
  u8 GetMiniMapCode() const { return u8(GetCellMarkCode()); }

  // Bridges.
  void MarkBridgeCells(u32 kind, i32 x, i32 y, u8 direction);
  void LinkBridge();
  void AddBridgeLink(i32 code);
  void BlockBridgeCells();
  // Whether the piece may link across edge 0 above, 1 right, 2 below, 3 left, and the
  // matching piece at its z standing there.
  bool MayLinkAcross(i32 edge);
  CPassive* LinkedBridgeAcross(i32 edge);

  // Connecting pieces.
  void UpdateConnectedPiece();
  void UpdateConnectedNeighbours();

  i8 side = -1;  // corner, edge or land side 0..3; -1 unset
  u32 lastDamageTick = 0;

 private:
  bool IsRaisedRailroad() const;
  // The cells the passive marks: its cell when it has one, else its footprint.
  CCellRect GetMarkedRect();
  void RestoreMarksAround();
  i32 NearestMeshPoint(i32 first, const CMapPos& from, CMapPos* out);
  void ApplyPlacementVariation(i32 x, i32 y);
  void AttachPlacementEffect();
  void CrushWhatStandsOn();
};

CPassive* AsPassive(CGeneric* object);
// The record name of an object, empty without record.
const char* RecordNameOf(const CGeneric& object);

// 0 for no record, one outside the passive family or a wide bridge; else the narrow bit.
i32 IsBridgeRecord(i32 recordId);
// The variant and direction for point i of a planned span of points (cell x, cell y, used).
void CheckBridgePlacement(const u16 (*span)[3], i32 count, i32 i, i32 landSide, u16 z,
                          i32 recordId, i32* outVariant, u8* outDirection);
// Lowers the altitudes beside a bridge cell that stand less than 10 under the deck.
void LowerTerrainUnderBridge(i32 x, i32 y, u16 z, i32 landSide);

u8 GetConnectionMask(i32 recordId, i32 x, i32 y, i32 level);
void ChooseConnectedPiece(i32 recordId, i32 x, i32 y, i32 level, i32 px, i32 py,
                          i32* outVariant, u8* outDirection);

// Whether an object of category 1, or a squad, stands on the cell as the local player sees it.
i32 IsCellShownOccupied(i32 x, i32 y, i32 level);
// Switches a night light by the time of day; draws random state 0 only at dusk and dawn.
void UpdateNightLight(CGeneric& object);
