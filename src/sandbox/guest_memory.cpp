// Guest regions and the page table that the accessors consult.
#include "sandbox/guest_memory.h"

#include "core/memory.h"

namespace sandbox {

namespace {

// Backs guest regions with zeroed host pages and keeps two views in step: a sorted region list for
// placement and lookup, and a page table for byte access. Place fills both and Unmap clears both.
// Mapping, unmapping or host-writing executable bytes calls the code hook afterwards.
u32 RoundToPages(u32 size) { return (size + kPageSize - 1) & ~(kPageSize - 1); }

}  // namespace

GuestMemory::GuestMemory(u32 cap)
    // calloc leaves the untouched part of the table as shared zero pages.
    : table_(static_cast<std::uintptr_t*>(AllocateZeroed(kTablePages * sizeof(std::uintptr_t)))),
      cap_(cap) {}

GuestMemory::~GuestMemory() {
  for (Region& region : regions_) FreeAllocated(region.host);
  FreeAllocated(table_);
}

void GuestMemory::SetCodeChangeHook(void (*hook)(void*), void* context) {
  codeHook_ = hook;
  codeHookContext_ = context;
}

void GuestMemory::NotifyCode(u32 access) {
  if ((access & kExecute) && codeHook_) codeHook_(codeHookContext_);
}

bool GuestMemory::Place(u32 address, u32 size, u32 access) {
  access &= kRead | kWrite | kExecute;
  // Page zero is refused, so guest null accesses fail and Map can use 0 to mean failure.
  if (size == 0 || (address & (kPageSize - 1)) || address < kPageSize) return false;
  if ((access & kWrite) && (access & kExecute)) return false;
  size = RoundToPages(size);
  // Rounding wraps to 0 for sizes above 0xFFFFF000. Comparing with the room left below kGuestTop
  // avoids an address + size that could wrap.
  if (size == 0 || address > kGuestTop || size > kGuestTop - address) return false;
  // mapped_ never exceeds cap_, so this subtraction cannot underflow.
  if (size > cap_ - mapped_) return false;
  std::size_t at = 0;
  while (at < regions_.size() && regions_[at].start < address) ++at;
  // Regions are sorted and disjoint, so only the two neighbours of the insertion point can overlap
  // the new one.
  if (at > 0 && regions_[at - 1].start + regions_[at - 1].size > address) return false;
  if (at < regions_.size() && regions_[at].start < address + size) return false;
  // Zeroed here, not by operator new: guest code reads what it never wrote.
  u8* host = static_cast<u8*>(AllocateAlignedZeroed(size, kPageSize));
  regions_.insert(regions_.begin() + std::ptrdiff_t(at), Region{address, size, access, host});
  for (u32 page = 0; page < size >> kPageBits; ++page) {
    // The host block is page-aligned, which leaves the low 12 bits of each page address free for
    // the access bits.
    table_[(address >> kPageBits) + page] =
        reinterpret_cast<std::uintptr_t>(host + (std::size_t(page) << kPageBits)) | access;
  }
  mapped_ += size;
  NotifyCode(access);
  return true;
}

bool GuestMemory::MapAt(u32 address, u32 size, u32 access) { return Place(address, size, access); }

// Takes the lowest gap that fits, keeping kGuardSize free on both sides of existing regions. With
// one region of 0x1000 bytes at 0x00400000, the next candidate is 0x00411000.
u32 GuestMemory::Map(u32 size, u32 access) {
  const u32 rounded = RoundToPages(size);
  if (size == 0 || rounded == 0) return 0;
  u32 candidate = kFirstRegion;
  for (const Region& region : regions_) {
    if (region.start + region.size + kGuardSize <= candidate) continue;
    // Widened to 64 bits because a large rounded size would wrap a 32-bit sum and seem to fit.
    if (candidate + u64(rounded) + kGuardSize <= region.start) break;
    candidate = region.start + region.size + kGuardSize;
  }
  if (u64(candidate) + rounded > kGuestTop) return 0;
  return Place(candidate, rounded, access) ? candidate : 0;
}

bool GuestMemory::Unmap(u32 address) {
  for (std::size_t at = 0; at < regions_.size(); ++at) {
    // A copy, since size and access are still needed after the erase.
    const Region region = regions_[at];
    if (region.start != address) continue;
    for (u32 page = 0; page < region.size >> kPageBits; ++page) {
      table_[(address >> kPageBits) + page] = 0;
    }
    FreeAllocated(region.host);
    regions_.erase(regions_.begin() + std::ptrdiff_t(at));
    mapped_ -= region.size;
    // Runs once the table entries are gone, so the hook already sees the pages as unmapped.
    NotifyCode(region.access);
    return true;
  }
  return false;
}

bool GuestMemory::RegionOf(u32 address, u32& start, u32& size) const {
  for (const Region& region : regions_) {
    // The subtraction cannot wrap after the first test, and it excludes the byte just past the
    // end.
    if (address >= region.start && address - region.start < region.size) {
      start = region.start;
      size = region.size;
      return true;
    }
  }
  return false;
}

// Checks only that the page is mapped; callers that honour guest permissions test the entry first.
u8* GuestMemory::HostByte(u32 address) const {
  const std::uintptr_t entry = EntryOf(address);
  if (!entry) return nullptr;
  return reinterpret_cast<u8*>(entry & ~std::uintptr_t(kPageSize - 1)) +
         (address & (kPageSize - 1));
}

// Permission is tested byte by byte, so on failure out may already hold the bytes before the
// refused one.
bool GuestMemory::ReadBytes(u32 address, void* out, u32 size) const {
  u8* to = static_cast<u8*>(out);
  for (u32 i = 0; i < size; ++i) {
    const u32 at = address + i;
    if (!(EntryOf(at) & kRead)) return false;
    to[i] = *HostByte(at);
  }
  return true;
}

bool GuestMemory::WriteBytes(u32 address, const void* bytes, u32 size) {
  // The whole range is checked before the first store, so a refused write leaves guest memory
  // unchanged.
  for (u32 i = 0; i < size; ++i) {
    if (!(EntryOf(address + i) & kWrite)) return false;
  }
  const u8* from = static_cast<const u8*>(bytes);
  for (u32 i = 0; i < size; ++i) *HostByte(address + i) = from[i];
  return true;
}

bool GuestMemory::HostRead(u32 address, void* out, u32 size) const {
  u8* to = static_cast<u8*>(out);
  for (u32 i = 0; i < size; ++i) {
    const u8* byte = HostByte(address + i);
    if (!byte) return false;
    to[i] = *byte;
  }
  return true;
}

bool GuestMemory::HostWrite(u32 address, const void* bytes, u32 size) {
  u32 touched = 0;
  for (u32 i = 0; i < size; ++i) {
    const std::uintptr_t entry = EntryOf(address + i);
    if (!entry) return false;
    // Collects whether any touched page is executable, so the hook runs at most once, after all
    // the bytes are in place.
    touched |= u32(entry) & kExecute;
  }
  const u8* from = static_cast<const u8*>(bytes);
  for (u32 i = 0; i < size; ++i) *HostByte(address + i) = from[i];
  NotifyCode(touched);
  return true;
}

u32 GuestMemory::Fetch(u32 address, u8* out, u32 size) const {
  for (u32 i = 0; i < size; ++i) {
    // A short count is a normal result: starting 3 bytes before the end of executable memory
    // returns 3, and 0 means that even the first byte may not run.
    if (!(EntryOf(address + i) & kExecute)) return i;
    out[i] = *HostByte(address + i);
  }
  return size;
}

}  // namespace sandbox
