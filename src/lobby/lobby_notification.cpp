// The deferred releases of lobby clients, freed when the outermost notification returns.
#include "lobby/lobby_notification.h"

#include <vector>

#include "core/base_objects.h"

namespace {

int notificationDepth = 0;

std::vector<CRefCounted*>& Retired() {
  static std::vector<CRefCounted*> retired;
  return retired;
}

}  // namespace

CLobbyNotificationScope::CLobbyNotificationScope() { ++notificationDepth; }

CLobbyNotificationScope::~CLobbyNotificationScope() {
  if (--notificationDepth > 0) return;
  // A release may destroy a client whose destructor retires nothing new, but take the list
  // first so that one that does cannot change it under the loop.
  std::vector<CRefCounted*> due;
  due.swap(Retired());
  for (CRefCounted* object : due) object->Release();
}

bool InLobbyNotification() { return notificationDepth > 0; }

void ReleaseAfterLobbyNotification(CRefCounted* object) {
  if (object == nullptr) return;
  if (notificationDepth > 0) {
    Retired().push_back(object);
  } else {
    object->Release();
  }
}
