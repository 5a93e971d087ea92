// A test's fake in a service slot for the test's lifetime; what served before comes back.
#pragma once

#include "core/service.h"

namespace testing_support {

template <class Interface>
class ScopedService {
 public:
  ScopedService(CServiceSlot<Interface>& slot, Interface& fake)
      : slot_(slot), previous_(slot.Install(&fake)) {}
  ~ScopedService() { slot_.Install(previous_); }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

 private:
  CServiceSlot<Interface>& slot_;
  Interface* previous_ = nullptr;
};

}  // namespace testing_support
