// Socket notifications of the lobby clients and what their events release: an event may drop
// the last reference of the very client that raised it, which still runs when the event
// returns. Such objects are retired and released once the outermost notification has returned.
// Main thread only.
#pragma once

class CRefCounted;

// Held while one notification (or a call acting as one) is handled.
class CLobbyNotificationScope {
 public:
  CLobbyNotificationScope();
  ~CLobbyNotificationScope();
  CLobbyNotificationScope(const CLobbyNotificationScope&) = delete;
  CLobbyNotificationScope& operator=(const CLobbyNotificationScope&) = delete;
};

bool InLobbyNotification();
// Releases one reference of object: at once outside a notification, else after it.
void ReleaseAfterLobbyNotification(CRefCounted* object);
