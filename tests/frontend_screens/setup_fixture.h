// What the setup screen's tests share: data files with stream-header ids in a fresh file
// system, and missions whose level information a stand-in reader answers by id and counts.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frontend_screens/setup_maps.h"
#include "gamedata/level.h"
#include "support/profile_folders.h"
#include "support/wd_archive_writer.h"

namespace setup_test {

struct TMission {
  TMission(std::vector<i32> s = {}, std::string n = "", std::vector<u32> r = {})
      : starts(std::move(s)), name(std::move(n)), races(std::move(r)) {}
  std::vector<i32> starts;  // present entries
  std::string name;         // the level information's name
  std::vector<u32> races;   // per present entry, in bits 4..7 of its flags
};

// The missions' level information by the first id byte; every read is counted.
class TMissions {
 public:
  static std::map<u8, TMission>& Table() {
    static std::map<u8, TMission> table;
    return table;
  }
  static std::map<u8, i32>& Reads() {
    static std::map<u8, i32> reads;
    return reads;
  }
  static i32 Read(const u8 id[16], CLevelListEntry& entry, u32) {
    ++Reads()[id[0]];
    const auto found = Table().find(id[0]);
    if (found == Table().end()) return 0;
    entry = CLevelListEntry();
    entry.record.name = found->second.name.c_str();
    for (size_t k = 0; k < found->second.starts.size(); ++k) {
      const u32 race = k < found->second.races.size() ? found->second.races[k] : 0;
      entry.record.players[found->second.starts[k]].flags = kEntryStartSet | (race << kEntryRaceShift);
    }
    return 1;
  }
  TMissions() { Table().clear(), Reads().clear(); }
  ~TMissions() { Table().clear(), Reads().clear(); }
};

inline fixture::Guid IdOf(u8 seed) {
  fixture::Guid id{};
  id[0] = seed;
  id[15] = 0x5A;
  return id;
}

inline CFileId FileIdOf(u8 seed) {
  CFileId id;
  const fixture::Guid bytes = IdOf(seed);
  std::memcpy(id.bytes, bytes.data(), 16);
  return id;
}

class SetupFiles {
 public:
  // A loose file under the data folder with a header id (seed 0: none), tag and header name.
  void Put(const std::string& name, u8 seed, u32 tag = 0, const std::string& headerName = "",
           const fixture::Bytes& body = {0}) {
    fixture::HeaderParts header;
    header.name = headerName;
    header.tag = tag;
    if (seed != 0) header.guid = IdOf(seed);
    fixture::WriteHostFile(folders.data.HostOf(name), fixture::LooseFile(header, body),
                           fixture::FileTimeFromUnix(1600000000));
    FileSystem().AddFile(folders.data.Game().c_str(), name.c_str());
  }
  // A mission file under Levels and what its level information says; a name with a folder
  // ("Editor\\Alpha") lies in that folder's Levels, as the editor saves it ("Editor\\Levels\\Alpha.mis").
  void PutMission(const std::string& name, u8 seed, TMission mission) {
    const size_t slash = name.rfind('\\');
    const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    Put(folder + "Levels\\" + name.substr(folder.size()) + ".mis", seed);
    TMissions::Table()[seed] = std::move(mission);
  }

  testing_support::ProfileFolders folders;
  TMissions missions;
};

}  // namespace setup_test
