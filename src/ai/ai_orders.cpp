// The computer player's orders to single objects.
#include "ai/ai_orders.h"

#include "ai/ai_cells.h"
#include "ai/ai_player.h"
#include "objects/commandable_object.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/player.h"

i32 BeginAIOrder(CGeneric* object, u16 command, const CAIOrderArgs& args) {
  auto* owned = dynamic_cast<COwnedObject*>(object);
  if (!owned) return 0;
  CObjectRef<> held(owned);
  COrder* order = new COrder(command);
  if (!order) return 0;
  // Cells are stored as single bytes, so callers must pass coordinates from 0 to 255: 256 would
  // become 0 and -1 would become 255.
  order->firstPoint[0] = u8(args.x);
  order->firstPoint[1] = u8(args.y);
  order->firstPoint[2] = 0;
  if (args.payload) order->SetTarget(args.payload);
  // The byte after the first cell: what command 291 reads as its rotation.
  order->secondPoint[0] = args.parameter;
  const i32 answer = owned->BeginOrder(order);
  // Gives up the reference from creation whatever the answer was, so the order must not be touched
  // after this.
  order->Release();
  if (answer != 0) {
    // Only an order answered with non-zero is reported, and to the AI of the object's owner.
    auto* player = dynamic_cast<CPlayer*>(owned->GetPlayer());
    if (auto* ai = player ? dynamic_cast<CAIPlayer*>(player->GetAIPlayer()) : nullptr) ai->NoteOrderGiven(command);
  }
  return answer;
}

// The rectangle's x1 and y1 are exclusive: with x0 = 0 and x1 = 64, an x of 70 becomes 63 and -3
// becomes 0.
void ClampCellToWorld(const CPlayer* player, i32& x, i32& y) {
  const CCellRect rect = AIWorldRect(player);
  if (x < rect.x0) x = rect.x0;
  if (x > rect.x1 - 1) x = rect.x1 - 1;
  if (y < rect.y0) y = rect.y0;
  if (y > rect.y1 - 1) y = rect.y1 - 1;
}

COrder* CurrentOrderOf(CGeneric* object) {
  auto* commandable = dynamic_cast<CCommandableObject*>(object);
  return commandable ? commandable->GetCurrentOrder() : nullptr;
}

u16 CurrentCommandOf(CGeneric* object) {
  COrder* order = CurrentOrderOf(object);
  return order ? order->commandId : 0;
}
