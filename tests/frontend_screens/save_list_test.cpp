// The save folder's list: which files it lists in each dialog, the ring order of the quick
// saves, the newest save by its saved time, unreadable headers, the list file's bytes and the
// path of a new save.
#include "frontend_screens/save_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/front_end_game.h"
#include "support/profile_folders.h"
#include "support/save_list_file_bytes.h"
#include "support/scoped_service.h"
#include "ui/list_box.h"

namespace {

using testing_support::BuildSaveListFile;
using testing_support::SaveListFileLine;

// The game's header reading stands behind the boundary; here each save's header is a table
// entry, and a file without one is unreadable.
struct FakeHeader {
  std::u16string description;
  unsigned short time[8] = {};
};

class CSaveHeaders : public IFrontEndGame {
 public:
  i32 ReadSaveDescription(const char* fileName, u8 time[16], CWideString& description) override {
    const auto found = headers.find(Stem(fileName));
    if (found == headers.end()) return 0;
    for (int i = 0; i < 8; ++i) {
      time[2 * i] = u8(found->second.time[i]);
      time[2 * i + 1] = u8(found->second.time[i] >> 8);
    }
    description = CWideString(found->second.description.c_str());
    return 1;
  }
  i32 ParseSaveNumber(const char* fileName) override {
    int n = -1;
    char rest = 0;
    return std::sscanf(Stem(fileName).c_str(), "%d%c", &n, &rest) == 1 ? n : -1;
  }
  static std::string Stem(const char* path) {
    std::string name = path;
    name = name.substr(name.rfind('\\') + 1);
    return name.substr(0, name.rfind('.'));
  }
  std::map<std::string, FakeHeader> headers;
};

class SaveListTest : public ::testing::Test {
 protected:
  // Files in Players\Anna\Skirmish\ (an entry in headers for the readable ones), then the
  // file system built over them and Anna the current player.
  void MakeSaves(const std::vector<std::string>& stems) {
    for (const std::string& stem : stems) {
      const std::string host = folders.out.HostOf("Players/Anna/Skirmish");
      std::string command = "mkdir -p '" + host + "'";
      ASSERT_EQ(std::system(command.c_str()), 0);
      std::ofstream(host + "/" + stem + ".sav") << "x";
    }
    folders.Restart();
    PlayerProfile().currentPlayerName = CWideString(u"Anna");
    PlayerProfile().currentProfileFolder = CNarrowString("Players\\Anna\\");
  }
  void Readable(const std::string& stem, const std::u16string& description, unsigned short minute = 0,
                unsigned short second = 0) {
    FakeHeader& header = game.headers[stem];
    header.description = description;
    const unsigned short time[8] = {2026, 12, 6, 19, 14, minute, second, 0};
    for (int i = 0; i < 8; ++i) header.time[i] = time[i];
  }
  static void List(CSaveList& list, i32 saveDialog) {
    list.Clear();
    ScanSaveFolder(0, list, saveDialog);
    SortSaveList(list);
  }
  static std::vector<std::string> Listed(i32 saveDialog) {
    CSaveList list;
    List(list, saveDialog);
    return Names(list);
  }
  static std::vector<std::string> Names(const CSaveList& list) {
    std::vector<std::string> names;
    for (i32 i = 0; i < list.GetCount(); ++i) names.push_back(CSaveHeaders::Stem(list.fileNames[i].Text()));
    return names;
  }
  std::string ListFileOnDisk() {
    std::ifstream file(folders.out.HostOf("Players/Anna/Skirmish/_files_.txt"), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  testing_support::ProfileFolders folders;
  CSaveHeaders game;
  testing_support::ScopedService<IFrontEndGame> served{frontEndGame, game};
};

TEST_F(SaveListTest, QuickSavesListInTheRingOrderFromTheOldest) {
  struct Case {
    std::vector<std::string> slots;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {{"020000", "020001", "020003"}, {"020003", "020000", "020001"}},  // slot 2 free
      {{"020000", "020001", "020002", "020003"}, {"020000", "020001", "020002", "020003"}},
      {{"020001", "020002"}, {"020001", "020002"}},  // slot 0 free
      {{"020002", "020003", "020000"}, {"020002", "020003", "020000"}},  // slot 1 free
  };
  for (const Case& c : cases) {
    MakeSaves(c.slots);
    EXPECT_EQ(Listed(0), c.listed);
    std::system(("rm -f '" + folders.out.HostOf("Players/Anna/Skirmish") + "'/*.sav").c_str());
  }
}

TEST_F(SaveListTest, EachDialogListsItsOwnSaves) {
  MakeSaves({"000007", "000002", "099999", "020001", "100002", "999999", "Notes", "040000"});
  // The load dialogs: dialog saves by number, names by their characters, the quick saves,
  // the end-of-mission save, the autosave; never companions nor the restart state.
  EXPECT_EQ(Listed(0),
            (std::vector<std::string>{"000002", "000007", "020001", "040000", "099999", "Notes"}));
  // The save dialog: only the dialog saves and the names that are no number.
  EXPECT_EQ(Listed(1), (std::vector<std::string>{"000002", "000007", "Notes"}));
  CSaveList list;
  List(list, 0);
  EXPECT_EQ(list.numbers[0], 2);
  EXPECT_EQ(list.numbers[5], -1);
}

TEST_F(SaveListTest, TheNewestIsTheLatestSavedTimeAndTheFirstOfEqualTimes) {
  MakeSaves({"000001", "000002", "000003", "000004", "000005"});
  Readable("000001", u"One", 10, 0);
  Readable("000002", u"Two", 30, 5);  // newest, tied with 4
  Readable("000003", u"Three", 20, 0);
  Readable("000004", u"Four", 30, 5);
  // 000005 is unreadable: listed under its name, it cannot be the newest.
  CSaveList list;
  List(list, 0);
  CListBox box;
  u64 newestTime = 0;
  i32 newestRow = 0;
  FillSaveListBox(box, list, &newestTime, &newestRow);
  ASSERT_EQ(box.GetCount(), 5);
  EXPECT_EQ(newestRow, 1);
  CWideString text;
  box.GetText(4, &text);
  EXPECT_EQ(std::u16string(text.Text()), u"000005.sav");
  box.GetText(1, &text);
  EXPECT_EQ(std::u16string(text.Text()), u"Two");
  EXPECT_EQ(newestTime, list.times[1]);
  EXPECT_GT(newestTime, list.times[2]);
}

TEST_F(SaveListTest, NoSavesNoRowsAndNoNewest) {
  MakeSaves({});
  CSaveList list;
  List(list, 0);
  CListBox box;
  u64 newestTime = 7;
  i32 newestRow = 7;
  FillSaveListBox(box, list, &newestTime, &newestRow);
  EXPECT_EQ(box.GetCount(), 0);
  EXPECT_EQ(newestRow, -1);
  EXPECT_EQ(newestTime, 0u);
}

TEST_F(SaveListTest, SaveTimesCountHundredNanosecondStepsSince1601) {
  // Expected steps from Python's datetime: (t - datetime(1601, 1, 1)) in 100-ns units.
  struct Case {
    unsigned short fields[8];
    u64 fileTime;
  };
  const Case cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},  // the epoch itself
      {{1601, 1, 1, 2, 0, 0, 1, 1}, 864010010000ull},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
      {{2000, 2, 2, 29, 12, 0, 0, 0}, 125962992000000000ull},  // a leap day
      {{2026, 12, 6, 19, 20, 10, 59, 999}, 134421846599990000ull},
      {{0, 0, 0, 0, 0, 0, 0, 0}, 0},      // the fixed stamps of test saves
      {{2001, 2, 4, 29, 0, 0, 0, 0}, 0},  // no leap year
      {{2001, 13, 0, 1, 0, 0, 0, 0}, 0},
      {{2001, 1, 0, 1, 24, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    u8 time[16];
    for (int i = 0; i < 8; ++i) time[2 * i] = u8(c.fields[i]), time[2 * i + 1] = u8(c.fields[i] >> 8);
    EXPECT_EQ(SaveTimeToFileTime(time), c.fileTime) << c.fields[0] << "-" << c.fields[1] << "-" << c.fields[3];
  }
}

TEST_F(SaveListTest, ListFileNamesEachSaveWithItsCompanion) {
  MakeSaves({"000012", "Notes", "000003"});
  Readable("000012", u"Bridge 0:12:05");
  Readable("000003", u"\u0416 Ford \u00e9");  // Zhe is outside the code page, e-acute inside
  Readable("Notes", u"Plain");
  CSaveList list;
  List(list, 0);
  WriteSaveListFile(0, list);
  EXPECT_EQ(ListFileOnDisk(), BuildSaveListFile("Anna", {{"000003.sav", 3, "- Ford \xE9"},
                                                         {"000012.sav", 12, "Bridge 0:12:05"},
                                                         {"Notes.sav", -1, "Plain"}}));
}

TEST_F(SaveListTest, ListFileOfTheIssuesExampleIsByteExact) {
  MakeSaves({"000012"});
  Readable("000012", u"Bridge 0:12:05");
  CSaveList list;
  List(list, 0);
  WriteSaveListFile(0, list);
  EXPECT_EQ(ListFileOnDisk(), std::string("Anna:\n000012.sav + 100012.sav\t->\tBridge 0:12:05\n"));
}

TEST_F(SaveListTest, NewSavesGoIntoTheCurrentSaveFolder) {
  MakeSaves({});
  EXPECT_STREQ(MakeSaveFilePath(0).Text(), "Players\\Anna\\Skirmish\\000000.sav");
  EXPECT_STREQ(MakeSaveFilePath(1234).Text(), "Players\\Anna\\Skirmish\\001234.sav");
}

}  // namespace
