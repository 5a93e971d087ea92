// Orders: construction, their pool and their stream form.
#include "objects/order.h"

#include <cstring>

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/parameter_streams.h"
#include "objects/generic.h"

// Creates orders in a fixed pool, manages their counted target and moves them to and from streams.
// Creation can yield null, so callers check the result before use. One Transfer routine serves
// Save and Load, which keeps the two field orders identical.
CFixedPool& OrderPool() {
  static CFixedPool& pool = MakeLastingPool(sizeof(COrder), false);
  return pool;
}

CSerializable* CreatePooledOrder() { return new COrder; }

// Being noexcept, a null result makes the new expression yield null without running the
// constructor.
void* COrder::operator new(size_t size) noexcept { return OrderPool().Alloc(u32(size)); }

void COrder::operator delete(void* slot) noexcept { OrderPool().Free(slot); }

COrder::COrder(u16 command) : commandId(command) {}

CObjectRef<COrder> MakeMoveOrder(i32 x, i32 y, i32 level) {
  CObjectRef<COrder> order;
  order.Attach(new COrder(kCommandMove));
  if (!order) return order;
  // Each coordinate keeps its low byte: 0..255 survive, while 300 would become 44.
  order->firstPoint[0] = u8(x);
  order->firstPoint[1] = u8(y);
  order->firstPoint[2] = u8(level);
  return order;
}

// The base is default-constructed, so the source's reference count is not copied.
COrder::COrder(const COrder& order)
    : CObjectBase(),
      commandId(order.commandId),
      parameter(order.parameter),
      firstRecordId(order.firstRecordId),
      secondRecordId(order.secondRecordId) {
  std::memcpy(firstPoint, order.firstPoint, sizeof firstPoint);
  std::memcpy(secondPoint, order.secondPoint, sizeof secondPoint);
  std::memcpy(playerPadding, order.playerPadding, sizeof playerPadding);
  // Goes through SetTarget so the copy holds its own reference.
  SetTarget(order.target);
}

COrder::~COrder() { SetTarget(nullptr); }

// The new reference is taken before the old one is released; otherwise setting the same target
// again could destroy it in between.
void COrder::SetTarget(CGeneric* object) {
  if (object) object->AddRef();
  CGeneric* old = target;
  target = object;
  if (old) old->Release();
}

// Packs the fields low byte first: firstPoint 1, 2, 3 and secondPoint[0] 4 give out[0] =
// 0x04030201.
void COrder::GetPlayerValues(u32 out[4]) const {
  u8 bytes[16];
  std::memcpy(bytes, firstPoint, 3);
  std::memcpy(bytes + 3, secondPoint, 3);
  // Two bytes of padding lie before the parameter in the record's layout.
  bytes[6] = playerPadding[0];
  bytes[7] = playerPadding[1];
  std::memcpy(bytes + 8, &parameter, 4);
  std::memcpy(bytes + 12, &firstRecordId, 4);
  for (int n = 0; n < 4; ++n)
    out[n] = u32(bytes[4 * n]) | u32(bytes[4 * n + 1]) << 8 | u32(bytes[4 * n + 2]) << 16 |
             u32(bytes[4 * n + 3]) << 24;
}

// Inverse of GetPlayerValues; secondRecordId and the target stay untouched.
void COrder::SetPlayerValues(const u32 values[4]) {
  u8 bytes[16];
  for (int n = 0; n < 4; ++n)
    for (int b = 0; b < 4; ++b) bytes[4 * n + b] = u8(values[n] >> (8 * b));
  std::memcpy(firstPoint, bytes, 3);
  std::memcpy(secondPoint, bytes + 3, 3);
  playerPadding[0] = bytes[6];
  playerPadding[1] = bytes[7];
  parameter = values[2];
  firstRecordId = i32(values[3]);
}

bool COrder::Save(CStream& stream) {
  if (!CObjectBase::Save(stream)) return false;
  CWritingTransfer transfer(stream);
  Transfer(transfer);
  return true;
}

bool COrder::Load(CStream& stream) {
  // The base part comes first in the stream, matching Save; if it fails, the order's own fields
  // are not read.
  if (!CObjectBase::Load(stream)) return false;
  CReadingTransfer transfer(stream);
  Transfer(transfer);
  return true;
}

void COrder::Transfer(CTransfer& t) {
  // Must come first: when reading, the id just loaded selects the layout below.
  t.U16(commandId);
  if (commandId == kOrderChangeScript) {
    u32 values[4] = {};
    if (!t.IsReading()) GetPlayerValues(values);
    // This layout leaves out secondRecordId, so a freshly created order keeps -1 there after
    // loading.
    t.U32s(values);
    if (t.IsReading()) SetPlayerValues(values);
  } else {
    for (u8& byte : firstPoint) t.U8(byte);
    for (u8& byte : secondPoint) t.U8(byte);
    t.U32(parameter);
    TransferRecordId(t, firstRecordId);
    TransferRecordId(t, secondRecordId);
  }
  // The saved reference count of the target already holds this order's reference.
  if (t.IsReading()) SetTarget(nullptr);
  t.Ref(target, kClassGeneric);
}
