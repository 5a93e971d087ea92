// The translation table, the language-file reader and the hook that strings translate
// through.
#include "core/translation.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "core/archive_stream.h"
#include "core/file_system.h"
#include "core/stream.h"
#include "core/string_arrays.h"
#include "core/virtual_file.h"
#include "platform/codepage.h"

namespace {

// The main and the logic thread both look texts up and store missing keys; the lock keeps
// the chains intact. Texts leave it only as copies taken under the lock.
std::mutex tableLock;
// Built on first use and never destroyed at exit: its strings must not outlive the shared
// empty string bodies, whose destruction order against this file is not fixed.
CTranslationTable* table = nullptr;
u32 tableBuckets = CTranslationTable::kDefaultBucketCount;
// Raised by every load and clear, so texts kept from an earlier table are looked up again.
std::atomic<u32> tableGeneration{1};

const char* KeyOrEmpty(const char* key) { return key ? key : ""; }

const CWideString* FindText(const char* key) {
  if (!table) return nullptr;
  const CTranslationTable::Node* node = table->Find(key);
  return node ? &node->value : nullptr;
}

CWideString& Store(const CNarrowString& key, const CWideString& text) {
  if (!table) {
    table = new CTranslationTable;
    table->SetBucketCount(tableBuckets);
  }
  return table->SetAt(key, text)->value;
}

CWideString& StoreOwnText(const char* key) {
  const CNarrowString narrow(key);
  return Store(narrow, narrow.ToWide());
}

// The C runtime's case-insensitive order of 8-bit names; names equal but for case (which the
// file system cannot hold twice) fall back to byte order so the result is still fixed.
bool NameBefore(const CNarrowString& a, const CNarrowString& b) {
  const char* x = a.Text();
  const char* y = b.Text();
  for (;; ++x, ++y) {
    const u8 cx = u8(platform::AsciiLower(*x));
    const u8 cy = u8(platform::AsciiLower(*y));
    if (cx != cy) return cx < cy;
    if (cx == 0) break;
  }
  return std::lexicographical_compare(a.Text(), a.Text() + a.Length(), b.Text(),
                                      b.Text() + b.Length(),
                                      [](char p, char q) { return u8(p) < u8(q); });
}

}  // namespace

CTranslationTableShape GetTranslationTableShape() {
  std::lock_guard<std::mutex> hold(tableLock);
  if (!table) return {};
  return {true, table->GetCount(), table->GetBucketCount()};
}

void SetTranslationTableBucketCount(u32 count) {
  std::lock_guard<std::mutex> hold(tableLock);
  if (count != 0) tableBuckets = count;
}

void ClearTranslationTable() {
  std::lock_guard<std::mutex> hold(tableLock);
  delete table;
  table = nullptr;
  tableGeneration.fetch_add(1);
}

u32 GetTranslationGeneration() { return tableGeneration.load(); }

bool LoadLanguageFiles() {
  SetTranslationHook(&TranslateHook);
  CFileSystem& fileSystem = FileSystem();
  CNarrowStringArray names;
  CNarrowString name;
  const i32 search = fileSystem.FindFirst("Language\\*.lan", &name);
  if (search >= 0) {
    do {
      names.Add(name);
    } while (fileSystem.FindNext(search, &name) == 0);
    fileSystem.FindClose(search);
  }
  std::sort(names.begin(), names.end(), &NameBefore);
  bool result = false;
  for (const CNarrowString& file : names) {
    CArchiveStream stream(new CVirtualFile(file.Text(), kModeRead));
    result = LoadLanguageFile(stream);
    stream.Close();
  }
  return result;
}

bool LoadLanguageFile(CStream& stream) {
  u32 magic = 0;
  u32 version = 0;
  stream.ReadU32(magic).ReadU32(version);
  if (!stream.IsGood() || magic != kLanguageFileMagic || version != kLanguageFileVersion)
    return false;
  u32 count = 0;
  stream.ReadU32(count);
  // The count allocates nothing: each entry is read only as far as the data goes, and the
  // string readers check every length against the bytes left and their cap.
  CNarrowString key;
  CWideString text;
  for (u32 i = 0; i < count && stream.IsGood(); ++i) {
    ReadNarrowString(stream, key);
    ReadWideString(stream, text);
    if (!stream.IsGood()) break;
    std::lock_guard<std::mutex> hold(tableLock);
    Store(key, text);
  }
  tableGeneration.fetch_add(1);
  return true;
}

CWideString Translate(const char* key) {
  key = KeyOrEmpty(key);
  std::lock_guard<std::mutex> hold(tableLock);
  if (const CWideString* text = FindText(key)) return *text;
  return StoreOwnText(key);
}

bool GetTranslation(CWideString& out, const char* key) {
  key = KeyOrEmpty(key);
  std::lock_guard<std::mutex> hold(tableLock);
  if (const CWideString* text = FindText(key)) {
    out = *text;
    return true;
  }
  out.Clear();
  return false;
}

bool HasTranslation(const char* key) {
  key = KeyOrEmpty(key);
  std::lock_guard<std::mutex> hold(tableLock);
  return FindText(key) != nullptr;
}

bool TranslateHook(CWideString& out, const char* key) {
  key = KeyOrEmpty(key);
  std::lock_guard<std::mutex> hold(tableLock);
  if (const CWideString* text = FindText(key)) {
    out = *text;
    return true;
  }
  out = StoreOwnText(key);
  return false;
}

bool IsUntranslatedKey(const char* key) {
  key = KeyOrEmpty(key);
  std::lock_guard<std::mutex> hold(tableLock);
  const CWideString* text = FindText(key);
  return text && *text == CNarrowString(key).ToWide();
}

void ForgetUntranslatedKey(const char* key) {
  key = KeyOrEmpty(key);
  std::lock_guard<std::mutex> hold(tableLock);
  const CWideString* text = FindText(key);
  if (text && *text == CNarrowString(key).ToWide()) table->RemoveKey(key);
}
