// What the player's and the slot's stream forms hold before their records are built: a
// placeholder for each array whose records do not exist yet (it holds none, and a saved one
// that holds records fails the load instead of being misread).
#pragma once

#include "core/base_objects.h"
#include "core/object_list.h"
#include "core/object_ref_array.h"
#include "platform/types.h"
#include "players/player_containers_lists.h"

// A growable array whose records cannot be read yet: saved as count 0 and its grow-by.
class CPendingRecordArray : public CSerializable {
 public:
  bool Load(CStream& stream) override;  // a count above 0 sets stream state 2
  bool Save(CStream& stream) override;
  i32 GetSize() const { return 0; }

  i32 growBy = 0;
};

