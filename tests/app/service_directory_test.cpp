// The directory lists every slot the sources define, each once with its kind; after the
// start-up registrations the boundaries still on their defaults are these
// (tools/unserved_services prints them): only those that nothing in the game should serve.
#include "app/service_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/source_tree.h"

namespace {

// The names of the slots defined in the engine's sources, read from their definitions.
std::set<std::string> SlotsDefinedInSources() {
  const std::regex definition(R"re(CServiceSlot<\w+>\s+\w+\("([^"]+)"\);)re");
  std::set<std::string> names;
  const std::string sources = testing_support::SourceTreePath("src");
  for (const auto& file : std::filesystem::recursive_directory_iterator(sources)) {
    if (file.path().extension() != ".cpp") continue;
    std::ifstream in(file.path());
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it)
      names.insert((*it)[1].str());
  }
  return names;
}

TEST(ServiceDirectory, ListsEverySlotTheSourcesDefineOnce) {
  std::set<std::string> listed;
  for (const CServiceEntry& entry : ServiceSlots())
    EXPECT_TRUE(listed.insert(entry.slot->Name()).second) << entry.slot->Name();
  const std::set<std::string> defined = SlotsDefinedInSources();
  EXPECT_GE(defined.size(), 60u);  // the scan found the sources
  for (const std::string& name : defined) EXPECT_TRUE(listed.count(name)) << "unlisted: " << name;
  for (const std::string& name : listed) EXPECT_TRUE(defined.count(name)) << "not defined: " << name;
}

TEST(ServiceDirectory, AfterStartUpTheseBoundariesAwaitTheirServers) {
  RegisterServices();
  std::vector<std::pair<std::string, std::string>> awaiting;
  for (const CServiceEntry& entry : ServiceSlots())
    if (IsAwaitingServer(entry)) awaiting.emplace_back(ServiceKindName(entry.kind), entry.slot->Name());
  // Both have no server in the game on purpose (their headers say why).
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"boundary", "unit search caches"},
      {"boundary", "passage targets"},
  };
  EXPECT_EQ(awaiting, expected);
}

TEST(ServiceDirectory, SeamsKeepTheirRealDefaultsAfterStartUp) {
  RegisterServices();
  for (const CServiceEntry& entry : ServiceSlots()) {
    if (entry.kind != ServiceKind::kSeam) continue;
    EXPECT_FALSE(entry.slot->IsServed()) << entry.slot->Name();
  }
}

}  // namespace
