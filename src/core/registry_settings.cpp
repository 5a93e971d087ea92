// The product key's two roots and the read rule over the settings store.
#include "core/registry_settings.h"

#include <cstring>

#include "core/resource_strings.h"
#include "platform/registry.h"

namespace {

using platform::RegistryRoot;

// Built on the first call. An empty key is what marks the roots as closed, and CRegistryKeyPair
// tests for exactly that.
std::string& ProductKey() {
  static std::string key;
  return key;
}

// What a query into a 4-byte buffer would give for the value, whatever its type.
bool QueryFourBytes(RegistryRoot root, const std::string& key, const char* name, u32* out) {
  switch (platform::RegistryQueryType(root, key.c_str(), name)) {
    case platform::RegistryValueType::Dword:
      return platform::RegistryQueryDword(root, key.c_str(), name, out);
    case platform::RegistryValueType::String: {
      std::string text;
      if (!platform::RegistryQueryString(root, key.c_str(), name, &text)) return false;
      // The terminator counts, so three characters are the most that pass: "123" takes 4 bytes,
      // while "1234" would take 5 and is refused.
      if (text.size() + 1 > 4) return false;
      u8 bytes[4] = {};
      // The digits are not parsed. The text "12" becomes the bytes 31 32 00 00, which the next
      // line joins lowest byte first into 0x3231, so the caller gets 12849 and not 12.
      std::memcpy(bytes, text.c_str(), text.size() + 1);
      *out = u32(bytes[0]) | u32(bytes[1]) << 8 | u32(bytes[2]) << 16 | u32(bytes[3]) << 24;
      return true;
    }
    case platform::RegistryValueType::Binary:
    case platform::RegistryValueType::None:
      break;
  }
  // Binary and absent values both end here, so ReadDword goes on to the next scope or to its
  // default.
  return false;
}

}  // namespace

// Has to run before the first CRegistryKeyPair is made, because a pair takes its path and its open
// state from the product key once, in its constructor.
void OpenRegistryRoots() {
  char buffer[kResourceStringMaxLength + 1];
  LoadResourceString(kResourceProductKey, buffer, sizeof buffer);
  ProductKey() = buffer;
  platform::RegistryCreateKey(RegistryRoot::CurrentUser, ProductKey().c_str());
}

// Pairs that already exist hold their own copy of the path and stay open; only pairs made after
// this are closed.
void CloseRegistryRoots() { ProductKey().clear(); }

const std::string& GetProductKeyPath() { return ProductKey(); }

// A null or empty subkey addresses the product key itself. Making a pair creates the key in the
// user scope even if the caller only reads; the machine scope is never created or written.
CRegistryKeyPair::CRegistryKeyPair(const char* subkey) : open(!ProductKey().empty()) {
  if (!open) return;
  keyPath = ProductKey();
  if (subkey && *subkey) keyPath.append("\\").append(subkey);
  platform::RegistryCreateKey(RegistryRoot::CurrentUser, keyPath.c_str());
}

u32 CRegistryKeyPair::ReadDword(const char* name, u32 defaultValue) const {
  if (!open) return defaultValue;
  u32 value = 0;
  if (QueryFourBytes(RegistryRoot::CurrentUser, keyPath, name, &value)) return value;
  if (QueryFourBytes(RegistryRoot::LocalMachine, keyPath, name, &value)) return value;
  // The result is ignored on purpose of the return value: the caller gets the default even when it
  // could not be stored, and the next read then tries to store it again.
  WriteDword(name, defaultValue);
  return defaultValue;
}

bool CRegistryKeyPair::WriteDword(const char* name, u32 value) const {
  return open &&
         platform::RegistrySetDword(RegistryRoot::CurrentUser, keyPath.c_str(), name, value);
}

bool CRegistryKeyPair::ReadString(const char* name, char* buffer, u32 size) const {
  // With no room even for the terminator, the buffer must not be touched.
  if (size == 0) return false;
  buffer[0] = 0;
  if (!open) return false;
  for (RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
    std::string text;
    if (!platform::RegistryQueryString(root, keyPath.c_str(), name, &text)) continue;
    // A text that is too long ends the search with the buffer still empty; the loop moves to the
    // machine scope only when the query itself fails.
    if (text.size() + 1 > size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
  }
  return false;
}

bool CRegistryKeyPair::HasValue(const char* name) const {
  if (!open) return false;
  return platform::RegistryQueryType(RegistryRoot::CurrentUser, keyPath.c_str(), name) !=
             platform::RegistryValueType::None ||
         platform::RegistryQueryType(RegistryRoot::LocalMachine, keyPath.c_str(), name) !=
             platform::RegistryValueType::None;
}

bool CRegistryKeyPair::ReadBinary(const char* name, u8* buffer, u32 size) const {
  if (!open) return false;
  for (RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
    const platform::RegistryValueType type = platform::RegistryQueryType(root, keyPath.c_str(), name);
    if (type == platform::RegistryValueType::None) continue;
    std::string bytes;
    // Nothing is copied until type and length have passed, so on failure the buffer keeps what it
    // held, unlike in ReadString, which empties it first.
    if (!platform::RegistryQueryBinary(root, keyPath.c_str(), name, &bytes) || bytes.size() != size) return false;
    std::memcpy(buffer, bytes.data(), size);
    return true;
  }
  return false;
}

bool CRegistryKeyPair::WriteBinary(const char* name, const u8* bytes, u32 size) const {
  return open && platform::RegistrySetBinary(RegistryRoot::CurrentUser, keyPath.c_str(), name, bytes, size);
}

bool CRegistryKeyPair::WriteString(const char* name, const char* value) const {
  return open && platform::RegistrySetString(RegistryRoot::CurrentUser, keyPath.c_str(), name, value);
}
