// The 32-bit guest address space of the script sandbox: page-granular regions with
// permissions, and the checked typed accessors through which everything reads and writes it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/types.h"

namespace sandbox {

// Region permissions, combined as bits.
constexpr u32 kRead = 1;
constexpr u32 kWrite = 2;
constexpr u32 kExecute = 4;

constexpr u32 kPageBits = 12;
constexpr u32 kPageSize = 1u << kPageBits;
// Regions live below this address; the native entries and the host return address lie above
// it and are never memory.
constexpr u32 kGuestTop = 0x7F000000;
constexpr u32 kFirstRegion = 0x00400000;
// Unmapped space left after every region the allocator places, so that overruns fault.
constexpr u32 kGuardSize = 0x10000;

class GuestMemory {
 public:
  explicit GuestMemory(u32 cap);
  ~GuestMemory();
  GuestMemory(const GuestMemory&) = delete;
  GuestMemory& operator=(const GuestMemory&) = delete;

  // Zero-filled; size is rounded up to pages. Write and execute together are refused, so code
  // can change only through HostWrite. Map answers the guest address, 0 when the cap or the
  // space is exhausted; MapAt fails on overlap, misalignment or the cap.
  u32 Map(u32 size, u32 access);
  bool MapAt(u32 address, u32 size, u32 access);
  bool Unmap(u32 address);  // the region that starts at address

  u32 MappedBytes() const { return mapped_; }
  u32 Cap() const { return cap_; }
  bool IsMapped(u32 address) const { return EntryOf(address) != 0; }
  bool Allows(u32 address, u32 access) const { return (EntryOf(address) & access) == access; }
  // The region holding address: its start and size; false when unmapped.
  bool RegionOf(u32 address, u32& start, u32& size) const;

  // Guest-permission accessors: false when any byte lacks the permission.
  bool Read8(u32 address, u8& value) const { return Load(address, value); }
  bool Read16(u32 address, u16& value) const { return Load(address, value); }
  bool Read32(u32 address, u32& value) const { return Load(address, value); }
  bool Write8(u32 address, u8 value) { return Store(address, value); }
  bool Write16(u32 address, u16 value) { return Store(address, value); }
  bool Write32(u32 address, u32 value) { return Store(address, value); }
  bool ReadBytes(u32 address, void* out, u32 size) const;
  bool WriteBytes(u32 address, const void* bytes, u32 size);

  // The loader's path: any mapped byte, whatever its guest permissions.
  bool HostRead(u32 address, void* out, u32 size) const;
  bool HostWrite(u32 address, const void* bytes, u32 size);
  // Executable bytes for the decoder: up to size from address, stopping at the first byte
  // that may not be executed; answers the count copied.
  u32 Fetch(u32 address, u8* out, u32 size) const;

  // Called whenever executable bytes change or go, so decoded code can be dropped.
  void SetCodeChangeHook(void (*hook)(void* context), void* context);

  template <class T>
  bool Load(u32 address, T& value) const {
    if (LoadFast(table_, address, value)) [[likely]] return true;
    return LoadAcrossPages(address, value);
  }

  template <class T>
  bool Store(u32 address, T value) {
    if (StoreFast(table_, address, value)) [[likely]] return true;
    return StoreAcrossPages(address, value);
  }

  // The page table for the interpreter's inline accesses: one entry per page of the 32-bit
  // space, the host page address with the access bits in the low bits, 0 for unmapped pages.
  // It never moves.
  const std::uintptr_t* PageTable() const { return table_; }
  // Accesses within one page that allows them; false otherwise, and then nothing was accessed
  // (the caller takes the checked byte-wise path).
  template <class T>
  static bool LoadFast(const std::uintptr_t* table, u32 address, T& value) {
    const std::uintptr_t entry = table[address >> kPageBits];
    const u32 offset = address & (kPageSize - 1);
    if (!(entry & kRead) || offset > kPageSize - sizeof(T)) return false;
    value = FromLittle<T>(reinterpret_cast<const u8*>(entry & ~std::uintptr_t(kPageSize - 1)) + offset);
    return true;
  }
  template <class T>
  static bool StoreFast(const std::uintptr_t* table, u32 address, T value) {
    const std::uintptr_t entry = table[address >> kPageBits];
    const u32 offset = address & (kPageSize - 1);
    if (!(entry & kWrite) || offset > kPageSize - sizeof(T)) return false;
    ToLittle(reinterpret_cast<u8*>(entry & ~std::uintptr_t(kPageSize - 1)) + offset, value);
    return true;
  }

 private:
  struct Region {
    u32 start = 0;
    u32 size = 0;
    u32 access = 0;
    u8* host = nullptr;
  };

  // Accesses that straddle pages or fault: rare, so kept out of the inline path.
  template <class T>
  [[gnu::noinline]] bool LoadAcrossPages(u32 address, T& value) const {
    u8 bytes[sizeof(T)];
    if (!ReadBytes(address, bytes, sizeof(T))) return false;
    value = FromLittle<T>(bytes);
    return true;
  }
  template <class T>
  [[gnu::noinline]] bool StoreAcrossPages(u32 address, T value) {
    u8 bytes[sizeof(T)];
    ToLittle(bytes, value);
    return WriteBytes(address, bytes, sizeof(T));
  }
  template <class T>
  static T FromLittle(const u8* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
      value = T(Swap(value));
    }
    return value;
  }
  template <class T>
  static void ToLittle(u8* p, T value) {
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
      value = T(Swap(value));
    }
    std::memcpy(p, &value, sizeof(T));
  }
  static u16 Swap(u16 v) { return __builtin_bswap16(v); }
  static u32 Swap(u32 v) { return __builtin_bswap32(v); }

  // Host page address with the access bits in the low bits; 0 for unmapped pages.
  std::uintptr_t EntryOf(u32 address) const {
    return table_[address >> kPageBits];
  }
  u8* HostByte(u32 address) const;
  bool Place(u32 address, u32 size, u32 access);
  void NotifyCode(u32 access);

  // The whole 32-bit space, so that no lookup needs a bounds check; what lies above
  // kGuestTop is never mapped. Untouched parts of the table cost no memory.
  static constexpr u32 kTablePages = 1u << (32 - kPageBits);
  std::uintptr_t* table_;
  std::vector<Region> regions_;  // ascending start
  u32 cap_;
  u32 mapped_ = 0;
  void (*codeHook_)(void*) = nullptr;
  void* codeHookContext_ = nullptr;
};

}  // namespace sandbox
