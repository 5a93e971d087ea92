// SocketWindowMap: the one process-wide table of the lobby, from socket window to client,
// so that the window procedure finds the client a notification belongs to.
#pragma once

#include "core/hash_map.h"
#include "platform/window.h"

class PVClient;

class CSocketWindowMap {
 public:
  CSocketWindowMap();
  // An existing entry for the window gets the client.
  void Set(platform::WindowHandle window, PVClient* client);
  // Null for a window without a client; never adds an entry.
  PVClient* Find(platform::WindowHandle window) const;
  void Forget(platform::WindowHandle window);
  i32 GetCount() const { return map.GetCount(); }

 private:
  CHashMap<CU32KeyTraits, PVClient*> map;
};

// Main thread only, as every use of the lobby client.
CSocketWindowMap& SocketWindowMap();
