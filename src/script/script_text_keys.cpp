// The keys each script account stored in the translation table and what they cost it.
#include "script/script_text_keys.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/strings.h"
#include "core/translation.h"
#include "script/sandbox/machine.h"

namespace {

// A table node with its key and its text of as many UTF-16 units, each terminated.
constexpr u64 kStoredKeyOverhead = 64;

u64 StoredKeyBytes(const char* key) {
  const u64 length = std::strlen(key) + 1;
  return kStoredKeyOverhead + length + 2 * length;
}

// Looked up by account only, never walked; each account's keys in the order stored.
std::unordered_map<u32, std::vector<CNarrowString>>& KeysByAccount() {
  static std::unordered_map<u32, std::vector<CNarrowString>> keys;
  return keys;
}

}  // namespace

bool AdmitScriptTextKey(sandbox::Machine& machine, const char* key) {
  if (!key || HasTranslation(key)) return true;
  const u32 account = machine.HostMemoryAccount();
  if (!machine.ReserveHostMemory(StoredKeyBytes(key), account)) return false;
  KeysByAccount()[account].push_back(CNarrowString(key));
  return true;
}

void ForgetScriptTextKeys(sandbox::Machine& machine, u32 account) {
  auto& all = KeysByAccount();
  const auto found = all.find(account);
  if (found == all.end()) return;
  for (const CNarrowString& key : found->second) {
    ForgetUntranslatedKey(key.Text());
    machine.ReturnHostMemory(StoredKeyBytes(key.Text()), account);
  }
  all.erase(found);
}

i32 CountScriptTextKeys(u32 account) {
  const auto found = KeysByAccount().find(account);
  return found == KeysByAccount().end() ? 0 : i32(found->second.size());
}
