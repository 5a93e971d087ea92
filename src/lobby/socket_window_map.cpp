// The table from socket window to lobby client.
#include "lobby/socket_window_map.h"

// Wraps a hash map of 17 buckets that lives in a function-local static, so the table is built at
// the first SocketWindowMap call, however early that comes.
CSocketWindowMap::CSocketWindowMap() { map.SetBucketCount(17); }

void CSocketWindowMap::Set(platform::WindowHandle window, PVClient* client) {
  map.SetAt(window, client);
}

PVClient* CSocketWindowMap::Find(platform::WindowHandle window) const {
  PVClient* client = nullptr;
  return map.Lookup(window, client) ? client : nullptr;
}

void CSocketWindowMap::Forget(platform::WindowHandle window) { map.RemoveKey(window); }

CSocketWindowMap& SocketWindowMap() {
  static CSocketWindowMap table;
  return table;
}
