// The settings convention of the product key: a value is read from the user scope, else the
// machine scope, and when neither holds it the built-in default is written to the user scope,
// so the user's settings end up listing every value the program has read.
#pragma once

#include <string>

#include "platform/types.h"

// Loads the product key path from the string table and makes sure the user scope has the key.
void OpenRegistryRoots();
void CloseRegistryRoots();
// The product key path; empty while the roots are closed.
const std::string& GetProductKeyPath();

// The pair of one subkey under both roots, for the scope of one function.
class CRegistryKeyPair {
 public:
  explicit CRegistryKeyPair(const char* subkey);
  ~CRegistryKeyPair() = default;
  CRegistryKeyPair(const CRegistryKeyPair&) = delete;
  CRegistryKeyPair& operator=(const CRegistryKeyPair&) = delete;

  // User scope, else machine scope, else the default (then written to the user scope). The
  // stored type is not looked at: a text of at most 4 bytes with its terminator is read as
  // those bytes, as a 4-byte query buffer would take them.
  u32 ReadDword(const char* name, u32 defaultValue) const;
  // User scope, else machine scope, into buffer (terminated); no default is written. False,
  // with buffer empty, when neither scope holds a text that fits with its terminator.
  bool ReadString(const char* name, char* buffer, u32 size) const;
  // A binary value of exactly size bytes; the first scope that holds the name decides, so a
  // value of another type or length in the user scope hides the machine's.
  bool ReadBinary(const char* name, u8* buffer, u32 size) const;
  // The name is among the values of either scope, of whatever type.
  bool HasValue(const char* name) const;
  // Writes go to the user scope; false when it cannot be written.
  bool WriteDword(const char* name, u32 value) const;
  bool WriteString(const char* name, const char* value) const;
  bool WriteBinary(const char* name, const u8* bytes, u32 size) const;
  const std::string& GetKeyPath() const { return keyPath; }
  bool IsOpen() const { return open; }

 private:
  std::string keyPath;
  bool open = false;  // the roots were open when the pair was made
};
