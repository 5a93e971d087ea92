// The lobby's front-end boundary: the installed front end or the default one.
#include "lobby/lobby_front.h"

namespace {

ILobbyFront& DefaultFront() {
  static ILobbyFront front;
  return front;
}

ILobbyFront* installedFront = nullptr;

}  // namespace

ILobbyFront& LobbyFront() { return installedFront != nullptr ? *installedFront : DefaultFront(); }

ILobbyFront* SetLobbyFront(ILobbyFront* front) {
  ILobbyFront* previous = installedFront;
  installedFront = front;
  return previous;
}
