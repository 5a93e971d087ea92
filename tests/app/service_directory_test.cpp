// After the start-up registrations, the services that no subsystem serves yet are these; the
// list shrinks as subsystems arrive (tools/unserved_services prints it).
#include "app/service_directory.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(ServiceDirectory, AfterStartUpOnlyTheseStillAnswerWithTheirDefaults) {
  RegisterServices();
  std::vector<std::string> unserved;
  std::set<std::string> names;
  for (const CServiceSlotBase* slot : ServiceSlots()) {
    EXPECT_TRUE(names.insert(slot->Name()).second) << slot->Name();
    if (!slot->IsServed()) unserved.push_back(slot->Name());
  }
  EXPECT_EQ(unserved, (std::vector<std::string>{
                          "train steps", "mini-map view",
                          "terrain shading", "unit search caches", "terrain environment",
                          "parameter set listener",
                          "squad members", "mini-map marks"}));
}

}  // namespace
