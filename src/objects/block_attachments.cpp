// Block attachments: the proxies of multi-cell objects in neighbouring blocks and keeping
// them in step with the footprint.
#include "objects/block_attachments.h"

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/footprints.h"
#include "objects/map_object.h"
#include "core/fixed_pool.h"

namespace {

// Lists an object whose footprint crosses a block border in the neighbouring blocks too, through
// pooled proxies; a block is 4 by 4 cells. UpdateAttachments turns the footprint into a mask of
// neighbour blocks, keeps the proxies that still fit, detaches the others and creates those that
// are lacking. Owner and proxy point at each other, but just the owner's slot holds a counted
// reference, so both links are cut before that reference is released.
struct COffset {
  i32 dx = 0;
  i32 dy = 0;
};
// The index is the bit number in a neighbour mask, so reordering the entries changes the meaning
// of each mask. (0, 0) is absent because the object itself is listed in its home block.
constexpr COffset kOffsets[8] = {{1, 1}, {0, 1}, {-1, 1}, {1, 0},
                                 {-1, 0}, {1, -1}, {0, -1}, {-1, -1}};

i32 Sign(i32 value, i32 high) { return value < 0 ? -1 : value > high ? 1 : 0; }

// Answers 0 for the home block and for offsets beyond one block, so such cells add nothing to a
// mask.
u8 OffsetBit(i32 dx, i32 dy) {
  for (i32 n = 0; n < 8; ++n)
    if (kOffsets[n].dx == dx && kOffsets[n].dy == dy) return u8(1u << n);
  return 0;
}

CFixedPool& AttachmentPool() {
  static CFixedPool& pool = MakeLastingPool(sizeof(CObjectAttachment), true);
  return pool;
}

// The owner link is not counted, and reading a reference adds no count.
void TransferAttachment(CTransfer& t, CObjectAttachment& a) {
  t.Position(a.position).Ref(a.container, kClassMapObject);
}

}  // namespace

// Each covered cell is placed relative to the block of (x, y), and leaving the range 0 to 3 means
// a neighbour. With x = 7, a cell one column right of the anchor gets 3 + 1 = 4, thus dx = 1; if
// its row stays inside, bit 8 is set.
u8 NeighbourBlockMask(u32 code, i32 x, i32 y) {
  u8 mask = 0;
  i32 ax = FootprintAnchorColumn(code);
  i32 ay = FootprintAnchorRow(code);
  for (i32 row = 0; row < 4; ++row)
    for (i32 col = 0; col < 4; ++col) {
      if (!FootprintHasCell(code, col, row)) continue;
      i32 c = (x & 3) - ax + col;
      i32 r = (y & 3) - ay + row;
      mask |= OffsetBit(Sign(c, 3), Sign(r, 3));
    }
  return mask;
}

// A value that is not exactly one of the eight bits leaves the offset at (0, 0).
void NeighbourBlockOffset(u8 bit, i32* dx, i32* dy) {
  *dx = 0;
  *dy = 0;
  for (i32 n = 0; n < 8; ++n)
    if (bit == (1u << n)) {
      *dx = kOffsets[n].dx;
      *dy = kOffsets[n].dy;
    }
}

void* CObjectAttachment::operator new(size_t size) noexcept {
  return AttachmentPool().Alloc(u32(size));
}

void CObjectAttachment::operator delete(void* slot) noexcept { AttachmentPool().Free(slot); }

CSerializable* CreatePooledAttachment() { return new CObjectAttachment; }

bool CObjectAttachment::Save(CStream& stream) {
  if (!CObjectBase::Save(stream)) return false;
  WriteForm(stream, *this, TransferAttachment);
  return stream.IsGood();
}

bool CObjectAttachment::Load(CStream& stream) {
  if (!CObjectBase::Load(stream)) return false;
  // An attachment has no record, so the class id stands in as record id and the pointer is
  // cleared.
  recordId = i32(kClassObjectAttachment);
  record = nullptr;
  ReadForm(stream, *this, TransferAttachment);
  return stream.IsGood();
}

i32 CObjectAttachment::Attach(CMapObject* owner) {
  if (!owner || !InitFromRecord(-1)) return 0;
  return SetContainer(owner);
}

// Takes cell numbers and stores the cell's centre in 1/256 cell: x = 5 becomes 5 * 256 + 128 =
// 1408. The block grid is entered only with bit 1 of placeFlags set and a current world.
i32 CObjectAttachment::PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 placeFlags) {
  CMapPos at{u16(x << 8 | 128), u16(y << 8 | 128), u16(level << 13)};
  CByte3 facing;
  facing.values[0] = direction;
  CGeneric::SetPosition(at, facing, placeFlags);
  if ((placeFlags & 1) && currentWorld)
    return currentWorld->InsertIntoBlockGrid(this, x >> 2, y >> 2);
  return 1;
}

// The block is derived from the stored position, so this must run before the position changes.
// Clearing the flag turns a second call into a no-op.
void CObjectAttachment::LeaveSpatialGrid() {
  if (!IsInitialized()) return;
  if (currentWorld) currentWorld->RemoveFromBlockGrid(this, position.BlockX(), position.BlockY());
  flags &= ~kFlagInitialized;
}

void CObjectAttachment::Uninitialize() {
  auto* owner = static_cast<CMapObject*>(container);
  // Cleared first, so that nothing called from here on finds the owner through this object again.
  container = nullptr;
  // At a count of 0 the owner's slot no longer holds a reference that could be released.
  if (!owner || refCount == 0) {
    if (owner) owner->ForgetAttachment(this);
    CGeneric::Uninitialize();
    return;
  }
  // The owner's slot may hold the last reference; ours keeps this slot alive until the end.
  AddRef();
  owner->DetachAttachment(this, -1);
  CGeneric::Uninitialize();
  Release();
}

// Fills the first empty slot; answers 0 when all are taken or the pool yields no memory.
i32 CMapObject::CreateAttachment(i32 x, i32 y, i32 level) {
  i32 slot = 0;
  while (slot < kAttachmentSlots && attachments[slot]) ++slot;
  if (slot == kAttachmentSlots) return 0;
  CObjectAttachment* attachment = new CObjectAttachment;
  if (!attachment) return 0;
  attachments[slot] = attachment;
  if (!attachment->Attach(this)) return 0;
  attachment->PlaceAtCell(x, y, level, 0, 1);
  return 1;
}

// A negative index means search by pointer. The answer is 1 even when nothing matched, so it does
// not tell whether a proxy was removed.
i32 CMapObject::DetachAttachment(CObjectAttachment* attachment, i32 index) {
  if (index >= kAttachmentSlots) return 1;
  if (index < 0) {
    for (i32 n = 0; n < kAttachmentSlots; ++n)
      if (attachments[n] == attachment) index = n;
    if (index < 0) return 1;
  }
  if (!attachment || attachments[index] != attachment) return 1;
  // Both links go before Release: should that end the proxy, its Uninitialize finds no container
  // and does not call back here.
  attachments[index] = nullptr;
  attachment->container = nullptr;
  attachment->LeaveSpatialGrid();
  attachment->Release();
  return 1;
}

// A negative index releases every slot, otherwise just the one given.
i32 CMapObject::ReleaseAttachment(i32 index) {
  if (index >= kAttachmentSlots) return 1;
  for (i32 n = index < 0 ? 0 : index; n < (index < 0 ? kAttachmentSlots : index + 1); ++n)
    if (attachments[n]) DetachAttachment(attachments[n], n);
  return 1;
}

void CMapObject::UpdateAttachments(i32 x, i32 y, u8 direction) {
  u8 needed = NeighbourBlockMask(GetFootprintCode(direction), x, y);
  for (i32 n = 0; n < kAttachmentSlots; ++n) {
    CObjectAttachment* attachment = attachments[n];
    if (!attachment) continue;
    i32 dx = (attachment->position.BlockX()) - (x >> 2);
    i32 dy = (attachment->position.BlockY()) - (y >> 2);
    u8 bit = OffsetBit(dx, dy);
    // A matched bit is struck from the mask, so a second proxy in the same block is detached and
    // no new one is created there.
    if (bit && (needed & bit))
      needed &= u8(~bit);
    else
      DetachAttachment(attachment, n);
  }
  // The level is read from the object's own position, unlike x and y, so it must be current before
  // the call.
  i32 level = position.Layer();
  for (i32 n = 0; n < 8; ++n)
    if (needed & (1u << n))
      CreateAttachment((x & ~3) + 4 * kOffsets[n].dx, (y & ~3) + 4 * kOffsets[n].dy, level);
}

// Empties the slot without releasing, for a proxy whose count is already 0.
void CMapObject::ForgetAttachment(CObjectAttachment* attachment) {
  for (CObjectAttachment*& slot : attachments)
    if (slot == attachment) slot = nullptr;
}

// Removes the object from its home block only; its proxies are listed on their own and stay.
void CMapObject::LeaveSpatialGrid() {
  if (!IsInitialized()) return;
  if (currentWorld) currentWorld->RemoveFromBlockGrid(this, position.BlockX(), position.BlockY());
  flags &= ~kFlagInitialized;
}
