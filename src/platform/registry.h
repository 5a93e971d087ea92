// Settings store in place of the registry: the machine scope (read only to the program) and the
// user scope, each a text file in the registry export format ("REGEDIT4") in ConfigFolder():
// machine.reg and user.reg. Keys are backslash paths under their root, values strings (bytes
// in the system code page, kept as is), 32-bit numbers or binary blocks ("hex:" lines, which
// may continue on the next line after a trailing backslash); key paths and value names are
// compared without letter case. An empty or null value name is the key's default value.
// Loaded on first use; the user file is rewritten atomically after every change. Thread-safe.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

enum class RegistryRoot { LocalMachine, CurrentUser };
enum class RegistryValueType { None, String, Dword, Binary };

bool RegistryKeyExists(RegistryRoot root, const char* keyPath);
// Creates the key and its parents; CurrentUser only.
bool RegistryCreateKey(RegistryRoot root, const char* keyPath);

RegistryValueType RegistryQueryType(RegistryRoot root, const char* key, const char* name);
// False when the value is missing or of the other type.
bool RegistryQueryString(RegistryRoot root, const char* key, const char* name, std::string* out);
bool RegistryQueryDword(RegistryRoot root, const char* key, const char* name, u32* out);
// The value's type and its size in bytes (a text's length with its terminator, 4 for a number);
// false when the value is missing.
bool RegistryQueryInfo(RegistryRoot root, const char* key, const char* name,
                       RegistryValueType* type, u32* size);
bool RegistryQueryBinary(RegistryRoot root, const char* key, const char* name, std::string* out);

// CurrentUser only. Create the key as needed; false (and nothing changed) when the user file
// cannot be written, or when a text holds a line break or a zero byte, which the file format
// cannot keep.
bool RegistrySetString(RegistryRoot root, const char* key, const char* name,
                       const std::string& value);
bool RegistrySetDword(RegistryRoot root, const char* key, const char* name, u32 value);
bool RegistrySetBinary(RegistryRoot root, const char* key, const char* name, const void* bytes,
                       size_t size);
bool RegistryDeleteValue(RegistryRoot root, const char* key, const char* name);

// A text value for this run only, as the command line gives it: both scopes read it ahead of
// their files, it is never written and a reload keeps it. False for a key or name the store
// cannot hold.
bool RegistrySetRunString(const char* key, const char* name, const std::string& value);
void RegistryClearRunValues();

// Re-reads both files from the folder the environment names now, and with them the drive
// letter mappings (the string values "A".."Z" under kDrivesKey, user scope first).
void RegistryReload();

// $ORVANTA_CONFIG_DIR, else $XDG_CONFIG_HOME/orvanta, else ~/.config/orvanta.
std::string ConfigFolder();
// Why the last change of the user scope could not be written to user.reg (the file and the
// system's reason), empty when it was.
std::string UserSettingsWriteFailure();

inline constexpr const char* kProductKey = "Software\\Carrowmede\\Kestrelbane\\BaseGame";
inline constexpr const char* kDrivesKey = "Software\\Carrowmede\\Kestrelbane\\BaseGame\\Drives";

}  // namespace platform
