// Expected bytes of the supply unit's part of its stream form, after the unit's, laid out
// from its field table; route entries carry their requester as a reference token.
#pragma once

#include <vector>

#include "support/holder_bytes.h"
#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"

namespace testing_support {

// One stop of the route. Its size varies with the requester's reference and the item list, so
// entries cannot be found by a fixed stride.
struct SupplyRouteFields {
  std::vector<u8> requester = NullReference();
  u32 priority = 0;
  u32 requestTick = 0;
  u32 itemsGrowBy = 0;
  std::vector<RecordCountField> items;
};

// With the defaults the route is empty, and both indices hold 0xFFFFFFFF, the bits of -1.
struct SupplyUnitFields {
  std::vector<u8> supplyCenter = NullReference();
  u16 loadingPoint[3] = {};
  u8 loadingDirection = 0;
  u16 reservedWord = 0;
  u32 routeGrowBy = 0;
  std::vector<SupplyRouteFields> route;
  u32 routeIndex = 0xFFFFFFFF;
  u32 routeLoad = 0;
  u8 destinationKind = 0;
  u32 supplyTicks = 0;
  u32 animTicks = 0;
  u8 animStep = 0;
  u16 hoverHeight = 0;
  u32 servedIndex = 0xFFFFFFFF;
};

// Returns the supply unit's own part only; the unit's bytes must come before it. With an empty
// route that is the supply centre's reference plus 41 bytes.
inline std::vector<u8> SupplyUnitTailBytes(const SupplyUnitFields& f) {
  std::vector<u8> out;
  PutBytes(out, f.supplyCenter);
  for (u16 word : f.loadingPoint) PutU16(out, word);
  out.push_back(f.loadingDirection);
  PutU16(out, f.reservedWord);
  // The count is taken from the vector while the grow-by is whatever the form says; both are
  // written even without entries.
  PutU32(out, u32(f.route.size()));
  PutU32(out, f.routeGrowBy);
  for (const SupplyRouteFields& entry : f.route) {
    PutBytes(out, entry.requester);
    PutU32(out, entry.priority);
    PutU32(out, entry.requestTick);
    // The item list nests inside its entry, with its own grow-by, before the next requester
    // begins.
    PutBytes(out, RecordCountArrayBytes(entry.itemsGrowBy, entry.items));
  }
  PutU32(out, f.routeIndex);
  PutU32(out, f.routeLoad);
  out.push_back(f.destinationKind);
  PutU32(out, f.supplyTicks);
  PutU32(out, f.animTicks);
  out.push_back(f.animStep);
  PutU16(out, f.hoverHeight);
  PutU32(out, f.servedIndex);
  return out;
}

}  // namespace testing_support
