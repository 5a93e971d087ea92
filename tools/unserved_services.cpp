// Lists the boundary services still answered by their defaults after the start-up
// registrations: those that nothing in the game serves. One slot a line, its kind first.
#include <cstdio>

#include "app/service_directory.h"

int main() {
  RegisterServices();
  for (const CServiceEntry& entry : ServiceSlots())
    if (IsAwaitingServer(entry))
      std::printf("%-12s %s\n", ServiceKindName(entry.kind), entry.slot->Name());
  return 0;
}
