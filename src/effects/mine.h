// CMine: a land mine on one cell, laid by a player and seen by its friends until something
// shows it to others. It looks at its cell every seventh tick and goes off under an enemy;
// the cell-flag map marks every cell that holds a mine, so finding one is cheap.
#pragma once

#include <new>

#include "core/base_objects.h"
#include "gamedata/class_ids.h"
#include "objects/map_object.h"
#include "objects/object_owner.h"
#include "platform/types.h"

inline constexpr u8 kCellHasMine = 0x04;
inline constexpr i32 kMineLookTicks = 6;

class CMine : public CMapObject {
 public:
  static void* operator new(size_t size) noexcept;
  static void* operator new(size_t size, const std::nothrow_t&) noexcept { return operator new(size); }
  static void operator delete(void* slot) noexcept;
  static void operator delete(void* slot, const std::nothrow_t&) noexcept { operator delete(slot); }

  u32 GetClassId() const override { return kClassMine; }
  // The laying player must be a player: anything else is none and fails the stream.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  i32 PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 flags) override;
  void Remove(i32 reason, CObjectOwner* killer) override;
  i32 Tick(u32 tickFlags) override;
  // The cell-flag map is not saved: registering after a load marks the cell again.
  void RegisterSlot() override;
  void UpdateVisibility(i32 full) override;
  u16 GetVisibleMask() override { return u16(visibleMask | previousVisibleMask); }
  i32 IsVisibleTo(u16 players) override { return GetVisibleMask() & players; }
  CMapPos* GetPositionFor(i32, CMapPos* out) override { *out = position; return out; }
  i32 GetPositionCopy(CMapPos* out, i32, i32) override { *out = position; return 1; }
  i32 MayRegister() override { return 0; }
  bool CanBeHit() override { return false; }
  // Stores the layer; the mine counts as nobody's own object.
  i32 SetPlayer(CObjectOwner* player) override;

  // Detecting players see it until two slow updates pass without a new detection.
  void ShowTo(u16 players) { visibleMask = u16(visibleMask | players); }
  // The laying player's number; 0 without one.
  i32 GetLayerNumber() const;
  u16 GetLayerBit() const { return layingPlayer ? layingPlayer->GetPlayerBit() : 0; }
  const CObjectOwner* GetLayingPlayer() const { return layingPlayer; }
  // Damages the victim from below, credits the layer and destroys the mine.
  void Explode(CMapObject& victim);

  CObjectOwner* layingPlayer = nullptr;  // players are not counted objects
  i32 checkCountdown = kMineLookTicks;
  u16 previousVisibleMask = 0;

 private:
  // The object on the mine's cell that sets it off, if the first hostile one does.
  CMapObject* FindVictim();
  bool SetsOff(CMapObject& candidate);
};

CMine* AsMine(CGeneric* object);

// The first mine in block-list order on the cell and level, held in out; false (out empty)
// when none, or the cell is off the map or unmarked.
bool FindMineAt(i32 x, i32 y, i32 level, CObjectRef<CMine>& out);
// The same, for mines whose layer's own bit is in players.
bool FindPlayerMineAt(i32 x, i32 y, i32 level, u16 players, CObjectRef<CMine>& out);

// The outcome of laying a mine by record name.
enum class MineLaying { kLaid, kCellTaken, kBadRecord, kOffMap };
// Lays a mine of the named record for the player at the cell; a cell already marked takes
// no second one, whatever its level.
MineLaying CreateMine(CObjectOwner* player, i32 x, i32 y, i32 level, const char* recordName);
