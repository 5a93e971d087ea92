// CPlayerCatalog in its least form: its stream form with empty type lists, and the answer to
// an alliance proposal. The index of the race's object types comes later.
#pragma once

#include "core/base_objects.h"
#include "gamedata/class_ids.h"
#include "platform/types.h"
#include "players/player_container_forms.h"

class CGlobalPlayer;

inline constexpr i32 kCatalogCachedValues = 21;
inline constexpr i32 kCatalogLists = 6;

class CPlayerCatalog : public CRefSerializable {
 public:
  explicit CPlayerCatalog(CGlobalPlayer* catalogOwner = nullptr) : owner(catalogOwner) {}
  u32 GetClassId() const override { return kClassPlayerCatalog; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // Rebuilds the lists when flag bit 0 is set; 1.
  i32 Update(u32 tickFlags);
  // A computer player refuses only a human proposer whose world player it attacks.
  bool AcceptsAlliance(i32 proposer) const;

  CGlobalPlayer* owner = nullptr;  // not owned
  u32 catalogFlags = 1;            // bit 0: the lists must be rebuilt
  u32 cachedValues[kCatalogCachedValues] = {};
  CPendingRecordArray lists[kCatalogLists];
};
