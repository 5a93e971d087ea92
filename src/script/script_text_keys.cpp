// The keys each script account stored in the translation table and what they cost it.
#include "script/script_text_keys.h"

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/strings.h"
#include "core/translation.h"
#include "sandbox/machine.h"

namespace {

// A table node with its key and its text of as many UTF-16 units, each terminated.
constexpr u64 kStoredKeyOverhead = 64;

u64 StoredKeyBytes(const char* key) {
  const u64 length = std::strlen(key) + 1;
  return kStoredKeyOverhead + length + 2 * length;
}

// Instances also go on the main thread (a campaign's mission starts), so the lists are locked.
std::mutex keysLock;

// Looked up by account only, never walked; each account's keys in the order stored. Never
// destroyed at exit, as the translation table is not: its strings must not outlive the shared
// empty string bodies.
std::unordered_map<u32, std::vector<CNarrowString>>& KeysByAccount() {
  static auto* keys = new std::unordered_map<u32, std::vector<CNarrowString>>;
  return *keys;
}

}  // namespace

bool AdmitScriptTextKey(sandbox::Machine& machine, const char* key) {
  if (!key || HasTranslation(key)) return true;
  const u32 account = machine.HostMemoryAccount();
  if (!machine.ReserveHostMemory(StoredKeyBytes(key), account)) return false;
  std::lock_guard<std::mutex> hold(keysLock);
  KeysByAccount()[account].push_back(CNarrowString(key));
  return true;
}

void ForgetScriptTextKeys(sandbox::Machine& machine, u32 account) {
  std::vector<CNarrowString> keys;
  {
    std::lock_guard<std::mutex> hold(keysLock);
    auto& all = KeysByAccount();
    const auto found = all.find(account);
    if (found == all.end()) return;
    keys.swap(found->second);
    all.erase(found);
  }
  for (const CNarrowString& key : keys) {
    ForgetUntranslatedKey(key.Text());
    machine.ReturnHostMemory(StoredKeyBytes(key.Text()), account);
  }
}

i32 CountScriptTextKeys(u32 account) {
  std::lock_guard<std::mutex> hold(keysLock);
  const auto found = KeysByAccount().find(account);
  return found == KeysByAccount().end() ? 0 : i32(found->second.size());
}
