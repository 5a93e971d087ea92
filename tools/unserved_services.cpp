// Lists the engine's services that are still answered by their defaults after the start-up
// registrations: the subsystems that have yet to serve them. One name a line.
#include <cstdio>

#include "app/service_directory.h"

int main() {
  RegisterServices();
  for (const CServiceSlotBase* slot : ServiceSlots())
    if (!slot->IsServed()) std::printf("%s\n", slot->Name());
  return 0;
}
