// The translation table from translation keys (8-bit, letter case ignored) to UTF-16 display
// texts, filled from the language files "Language\*.lan".
#pragma once

#include "core/hash_map.h"
#include "core/strings.h"
#include "platform/types.h"

class CStream;

inline constexpr u32 kLanguageFileMagic = 0x004E414C;  // L, A, N, 0
inline constexpr u32 kLanguageFileVersion = 2;

using CTranslationTable = CHashMap<CNarrowKeyTraits, CWideString>;

// The table's shape, read under its lock; exists is false until the first text is stored.
struct CTranslationTableShape {
  bool exists = false;
  i32 count = 0;
  u32 bucketCount = 0;
};
CTranslationTableShape GetTranslationTableShape();
// The bucket count of every table built from now on (0 is ignored).
void SetTranslationTableBucketCount(u32 count);
// Frees the table (tests, shutdown).
void ClearTranslationTable();
// A number that every load of a language file and every clear raises: a text kept from
// Translate is looked up again once it changed.
u32 GetTranslationGeneration();

// Installs TranslateHook as the strings' translation hook, then loads every registered
// "Language\*.lan" in ascending name order ignoring case, so a later file overrides an
// earlier one. The result of the last file, or false when there is none.
bool LoadLanguageFiles();
// One language file from the start of stream: magic, version 2, u32 count, then per entry
// the key (u32 length, bytes) and the text (u32 length, UTF-16 units). False, and nothing
// stored, for a wrong magic or version; entries read completely before the stream leaves
// its good state stay.
bool LoadLanguageFile(CStream& stream);

// The key's text; a key without one is stored with its own text (system code page) and
// that is returned. A copy taken under the table's lock, so it outlives a later change.
CWideString Translate(const char* key);
// False, out empty and the table unchanged for a key without text.
bool GetTranslation(CWideString& out, const char* key);
bool HasTranslation(const char* key);
// The hook: the key's text and true; for a key without text its own text is stored and
// assigned, and the result is false.
bool TranslateHook(CWideString& out, const char* key);
// Takes a key out of the table when it holds its own text, as stored for a key nobody
// translated; a key a language file gave a text keeps it.
void ForgetUntranslatedKey(const char* key);
// True for a key that was looked up without a text, so the table holds its own text: shown,
// it is a raw name that the language tables lack.
bool IsUntranslatedKey(const char* key);
