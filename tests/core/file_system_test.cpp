// The virtual file system over archives and loose folders found through "DataPath": which
// source wins a name, GUID reachability, links, written files, searches and hostile input.
#include "core/file_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/stream.h"
#include "core/virtual_file.h"
#include "platform/files.h"
#include "support/param_names.h"
#include "support/wd_archive_writer.h"

namespace {

using fixture::Bytes;
using fixture::Guid;

// Drives the virtual file system from start to search, read, write and removal, with real archives
// and loose files in temporary folders. A test puts files on disk, calls Start with a "DataPath"
// text, and then asks by virtual name or GUID. The files must exist before Start, because that is
// when the patterns are expanded and the names registered. Names from several sources compete by
// stamp, so most data is written with one of three fixed times. Later tests feed damaged archives,
// looping links and names that leave the output folder, and expect a refusal that leaves the other
// names usable.
constexpr const char* kKey = "Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem";
constexpr const char* kModule = "orvanta.exe";
constexpr u32 kProgramTag = 0x01004F52;
const Guid kAppGuid = fixture::MakeGuid(9);

// Fixed times in rising order make the outcome of each contest independent of the clock and of the
// order in which files are written.
const u64 kOld = fixture::FileTimeFromUnix(1500000000);
const u64 kMiddle = fixture::FileTimeFromUnix(1550000000);
const u64 kNew = fixture::FileTimeFromUnix(1600000000);

std::string Text(const CNarrowString& s) { return std::string(s.Text(), size_t(s.Length())); }

// The last piece is usually short and sets the end state in the same call, so it is appended
// before the state is tested. Checking first would lose the tail.
std::string ReadAll(CStream& stream) {
  std::string out;
  char piece[700];
  for (;;) {
    u32 got = 0;
    stream.ReadCounted(piece, sizeof piece, &got);
    out.append(piece, got);
    if (!stream.IsGood()) break;
  }
  return out;
}

// Reads a virtual name, or "<closed>" when it does not open.
std::string Read(const std::string& name, u32 mode = kModeRead) {
  // A distinct marker keeps a file that did not open apart from one that opened and was empty.
  CVirtualFile file(name.c_str(), mode);
  if (!file.IsOpen()) return "<closed>";
  return ReadAll(file);
}

// A name that lost to another source is kept under this form, the greater-than sign followed by
// the GUID as text.
std::string HiddenName(const Guid& guid) { return ">" + fixture::GuidText(guid); }

class FileSystemTest : public ::testing::Test {
 protected:
  // FileSystem() hands out one object shared by the tests, so names and search slots would leak
  // into the next test without the reset. It runs before the settings are withdrawn and before the
  // temporary folders are destroyed.
  void TearDown() override {
    ResetVirtualFileSystem();
    config.reset();
  }

  // A "DataPath" element: a folder under the data folder and a pattern.
  std::string Element(const std::string& folder, const std::string& pattern) const {
    // The forward slash parts the folder on disk from the pattern. What follows it becomes the
    // virtual name, so a file from "Loose" is registered without that folder.
    return (folder.empty() ? data.Game() : data.Game(folder)) + "/" + pattern;
  }

  // Puts the settings in place and then starts the file system, which reads them. It can be called
  // again within a test: the old file system and the old settings go first, so nothing registered
  // earlier survives. User values are passed separately from machine values because the output
  // folder may come from either.
  void Start(const std::string& dataPath, const std::vector<fixture::RegValue>& user = {},
             const std::string& outputDir = std::string()) {
    std::vector<fixture::RegValue> machine = {{kKey, "DataPath", dataPath}};
    machine.push_back({kKey, "OutputDir", outputDir.empty() ? out.Game() : outputDir});
    ResetVirtualFileSystem();
    config.reset();
    config.emplace(machine, user);
    StartVirtualFileSystem(kModule, "Orvanta", fixture::GuidText(kAppGuid).c_str(),
                           kProgramTag);
  }

  // Writes below the data folder with a chosen file time. For a loose file that time is its stamp
  // in a contest for a name; for an archive it decides just the archive's own name.
  void Put(const std::string& relative, const Bytes& bytes, u64 stamp) {
    fixture::WriteHostFile(data.HostOf(relative), bytes, stamp);
  }
  void Put(const std::string& relative, const std::string& text, u64 stamp) {
    Put(relative, fixture::ToBytes(text), stamp);
  }

  // Collects the names that match, by default the whole name table. A name returned twice fails
  // the test at once, which a plain set would hide. The search is closed at the end, since its
  // slot would otherwise stay in use; a failed FindFirst needs no closing.
  std::set<std::string> AllNames(const char* pattern = ">") {
    std::set<std::string> found;
    CNarrowString name;
    const i32 handle = FileSystem().FindFirst(pattern, &name);
    if (handle < 0) return found;
    do {
      EXPECT_TRUE(found.insert(Text(name)).second) << "twice: " << Text(name);
    } while (FileSystem().FindNext(handle, &name) == 0);
    FileSystem().FindClose(handle);
    return found;
  }

  fixture::TempFolder data;
  fixture::TempFolder out;
  // Optional because the settings must be replaced on each Start and withdrawn in TearDown, while
  // the object that holds them lives as long as the test.
  std::optional<fixture::TempConfig> config;
};

// The archive's link points to a name that a loose folder supplies, so resolving it has to wait
// until both sources are registered.
TEST_F(FileSystemTest, ArchiveEntriesAndLooseFilesOpenByName) {
  Put("WDFiles\\main.wd",
      fixture::WdArchiveWriter()
          .Stamp(kNew)
          .Deflated("Levels\\a.mis", "archived level")
          .Link("Levels\\alias.mis", "Levels\\b.mis")
          .Raw("Text\\raw.txt", "raw text")
          .Build(),
      kOld);
  Put("Loose\\Levels\\b.mis", "loose level", kOld);
  Start(Element("", "WDFiles\\*.wd") + ";" + Element("Loose", ">"));

  EXPECT_EQ(Read("Levels\\a.mis"), "archived level");
  EXPECT_EQ(Read("LEVELS\\A.MIS"), "archived level");
  EXPECT_EQ(Read("Levels\\alias.mis"), "loose level");
  EXPECT_EQ(Read("Text\\raw.txt"), "raw text");
  EXPECT_EQ(Read("Levels\\missing.mis"), "<closed>");

  CFileSystem& fs = FileSystem();
  // An archived entry carries the stamp of the archive's directory, not the time of the archive
  // file, which is kOld here. Asking for the link gives the time of its target, and an unknown
  // name gives 0.
  EXPECT_EQ(fs.GetFileStamp("Levels\\a.mis"), kNew);
  EXPECT_EQ(fs.GetFileStamp("Levels\\alias.mis"), kOld);
  EXPECT_EQ(fs.GetFileStamp("Levels\\missing.mis"), 0u);
  EXPECT_EQ(Text(fs.GetArchiveName("Levels\\a.mis")), "WDFiles\\main.wd");
  EXPECT_EQ(Text(fs.GetArchiveName("Levels\\b.mis")), "");
  EXPECT_EQ(Text(GetDiskPath("Levels\\a.mis")), "");
  EXPECT_EQ(Text(GetDiskPath("Levels\\b.mis")), data.Game("Loose\\Levels\\b.mis"));
  CFileEntry entry;
  ASSERT_NE(fs.Lookup("Levels\\a.mis", &entry), nullptr);
  // For an archived entry, Lookup returns the path of the archive that holds it. GetDiskPath stays
  // empty for the same name, as no file of its own exists on disk.
  EXPECT_EQ(std::string(fs.Lookup("Levels\\a.mis")), data.Game("WDFiles\\main.wd"));
  EXPECT_EQ(entry.flags, kEntryDeflated);
  ASSERT_NE(fs.Lookup("Levels\\alias.mis", &entry), nullptr);
  EXPECT_EQ(entry.size, kWholeFile);  // the link's final target
}

TEST_F(FileSystemTest, ProgramFileIsRegisteredWithItsGuid) {
  // The pattern matches no file, so what Lookup finds comes from the program file that
  // StartVirtualFileSystem registers itself.
  Start(Element("", "nothing"));
  CFileSystem& fs = FileSystem();
  CFileEntry entry;
  const char* path = fs.Lookup(kModule, &entry);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), platform::ModuleFilePath());
  EXPECT_EQ(entry.tag, kProgramTag);
  EXPECT_TRUE(entry.name == "Orvanta");
  EXPECT_EQ(Text(fs.GetNameByGuid(kAppGuid.data())), kModule);
  CNarrowString name;
  EXPECT_FALSE(fs.LookupGuid(fixture::MakeGuid(3).data(), &name));
  // The program file is registered with stamp 0, although it is an existing file on disk.
  EXPECT_EQ(fs.GetFileStamp(kModule), 0u);
  EXPECT_EQ(fs.OnDeviceChange(0x8000, 0), 1);
}

struct StampCase {
  u64 archiveStamp;
  u64 looseStamp;
  bool archiveFirst;
  const char* winner;
};

void PrintTo(const StampCase& c, std::ostream* os) {
  *os << "archive " << c.archiveStamp << " loose " << c.looseStamp
      << (c.archiveFirst ? " archive first" : " loose first");
}

// FileSystemTest already derives from the GoogleTest base class, so just the parameter interface
// is added. TestWithParam would bring that base in a second time.
class NewerStampTest : public FileSystemTest, public ::testing::WithParamInterface<StampCase> {};

// The archive file itself is written with kOld in all rows, so an archive win with kNew must come
// from the directory stamp. With equal stamps the source named first in "DataPath" keeps the name.
TEST_P(NewerStampTest, NewerSourceWinsWhicheverComesFirst) {
  const StampCase& c = GetParam();
  Put("WDFiles\\main.wd",
      fixture::WdArchiveWriter().Stamp(c.archiveStamp).Deflated("Levels\\a.mis", "archive").Build(),
      kOld);
  Put("Loose\\Levels\\a.mis", "loose", c.looseStamp);
  const std::string archives = Element("", "WDFiles\\*.wd");
  const std::string loose = Element("Loose", ">");
  Start(c.archiveFirst ? archives + ";" + loose : loose + ";" + archives);
  EXPECT_EQ(Read("Levels\\a.mis"), c.winner);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewerStampTest,
    ::testing::Values(StampCase{kNew, kOld, true, "archive"},
                      StampCase{kNew, kOld, false, "archive"},
                      StampCase{kOld, kNew, true, "loose"}, StampCase{kOld, kNew, false, "loose"},
                      StampCase{kMiddle, kMiddle, true, "archive"},
                      StampCase{kMiddle, kMiddle, false, "loose"}),
    testing_support::PrintedParamName());

class GuidLoserTest : public FileSystemTest,
                      public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

// Runs both orders against both stamps. The source that loses the name is not dropped: it moves to
// a hidden name built from its GUID, and can be opened through that name or through the GUID. The
// GUID of the winner leads to the ordinary name.
TEST_P(GuidLoserTest, LoserStaysReachableByItsGuid) {
  const auto [archiveNewer, archiveFirst] = GetParam();
  const Guid archiveGuid = fixture::MakeGuid(1);
  const Guid looseGuid = fixture::MakeGuid(2);
  fixture::WdArchiveWriter archive;
  archive.Stamp(archiveNewer ? kNew : kOld).Raw("Levels\\a.mis", "archive");
  // The GUID is set on the entry just added, so this line must follow Raw.
  archive.Last().guid = archiveGuid;
  Put("WDFiles\\main.wd", archive.Build(), kOld);
  fixture::HeaderParts header;
  header.guid = looseGuid;
  Put("Loose\\Levels\\a.mis", fixture::LooseFile(header, fixture::ToBytes("loose")),
      archiveNewer ? kOld : kNew);
  const std::string archives = Element("", "WDFiles\\*.wd");
  const std::string loose = Element("Loose", ">");
  Start(archiveFirst ? archives + ";" + loose : loose + ";" + archives);

  const Guid& winnerGuid = archiveNewer ? archiveGuid : looseGuid;
  const Guid& loserGuid = archiveNewer ? looseGuid : archiveGuid;
  CFileSystem& fs = FileSystem();
  EXPECT_EQ(Read("Levels\\a.mis"), archiveNewer ? "archive" : "loose");
  EXPECT_EQ(Text(fs.GetNameByGuid(winnerGuid.data())), "Levels\\a.mis");
  const std::string hidden = Text(fs.GetNameByGuid(loserGuid.data()));
  EXPECT_EQ(hidden, HiddenName(loserGuid));
  EXPECT_EQ(Read(hidden), archiveNewer ? "loose" : "archive");
  CVirtualFile byGuid(loserGuid.data(), kModeRead);
  EXPECT_EQ(ReadAll(byGuid), archiveNewer ? "loose" : "archive");
}

INSTANTIATE_TEST_SUITE_P(OrdersAndStamps, GuidLoserTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         testing_support::PrintedParamName());

// When both sources share one GUID, it can lead to just one of them. It belongs to the winner, so
// no hidden name is made and the older content cannot be reached.
TEST_F(FileSystemTest, SameGuidLoserIsForgotten) {
  const Guid shared = fixture::MakeGuid(4);
  fixture::WdArchiveWriter archive;
  archive.Stamp(kOld).Raw("Levels\\a.mis", "archive");
  archive.Last().guid = shared;
  Put("WDFiles\\main.wd", archive.Build(), kOld);
  fixture::HeaderParts header;
  header.guid = shared;
  Put("Loose\\Levels\\a.mis", fixture::LooseFile(header, fixture::ToBytes("loose")), kNew);
  Start(Element("", "WDFiles\\*.wd") + ";" + Element("Loose", ">"));
  EXPECT_EQ(Read("Levels\\a.mis"), "loose");
  EXPECT_EQ(Text(FileSystem().GetNameByGuid(shared.data())), "Levels\\a.mis");
  EXPECT_EQ(FileSystem().Lookup(HiddenName(shared).c_str()), nullptr);
}

struct TwoArchivesCase {
  u64 firstStamp;
  u64 secondStamp;
  bool reversed;  // the second archive's element comes first
  const char* winner;
};

void PrintTo(const TwoArchivesCase& c, std::ostream* os) {
  *os << c.firstStamp << " vs " << c.secondStamp << (c.reversed ? " second first" : "");
}

class TwoArchivesTest : public FileSystemTest,
                        public ::testing::WithParamInterface<TwoArchivesCase> {};

// The files' own times run against the directory stamps in the first rows: second.wd is the older
// file and still wins with kNew inside. Equal stamps go to the archive whose element comes first.
TEST_P(TwoArchivesTest, LargerDirectoryStampWins) {
  const TwoArchivesCase& c = GetParam();
  Put("WDFiles\\first.wd",
      fixture::WdArchiveWriter().Stamp(c.firstStamp).Raw("shared.txt", "first").Build(), kNew);
  Put("WDFiles\\second.wd",
      fixture::WdArchiveWriter().Stamp(c.secondStamp).Deflated("shared.txt", "second").Build(),
      kOld);
  const std::string first = Element("", "WDFiles\\first.wd");
  const std::string second = Element("", "WDFiles\\second.wd");
  Start(c.reversed ? second + ";" + first : first + ";" + second);
  EXPECT_EQ(Read("shared.txt"), c.winner);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoArchivesTest,
    ::testing::Values(TwoArchivesCase{kOld, kNew, false, "second"},
                      TwoArchivesCase{kOld, kNew, true, "second"},
                      TwoArchivesCase{kNew, kOld, false, "first"},
                      TwoArchivesCase{kNew, kOld, true, "first"},
                      TwoArchivesCase{kMiddle, kMiddle, false, "first"},
                      TwoArchivesCase{kMiddle, kMiddle, true, "second"},
                      // Stamps compare unsigned: the top bit set is the newest.
                      TwoArchivesCase{0x8000000000000000ull, kNew, false, "first"}),
    testing_support::PrintedParamName());

// Both archives are registered under the same name; the second loses that name by its file
// time, yet its entries keep competing by its directory stamp and keep their own source.
TEST_F(FileSystemTest, ArchiveThatLosesItsOwnNameKeepsItsEntries) {
  // The two archives have crossed times: the first is the newer file with the older directory, the
  // second the reverse. So the archive's name goes to "One" while the shared entry goes to "Two".
  Put("One\\WDFiles\\main.wd",
      fixture::WdArchiveWriter().Stamp(kOld).Raw("x.txt", "from one").Build(), kNew);
  Put("Two\\WDFiles\\main.wd",
      fixture::WdArchiveWriter().Stamp(kNew).Raw("x.txt", "from two").Raw("only.txt", "two only").Build(),
      kOld);
  Put("Three\\late.txt", "late", kOld);
  Start(Element("One", "WDFiles\\*.wd") + ";" + Element("Two", "WDFiles\\*.wd") + ";" +
        Element("Three", "*.txt"));
  CFileSystem& fs = FileSystem();
  EXPECT_EQ(std::string(fs.Lookup("WDFiles\\main.wd")), data.Game("One\\WDFiles\\main.wd"));
  EXPECT_EQ(Read("x.txt"), "from two");
  EXPECT_EQ(Read("only.txt"), "two only");
  // The element after the losing archive still registers, so that loss does not end the scan.
  EXPECT_EQ(Read("late.txt"), "late");
  // The archive behind this entry has no name of its own any more, so there is none to report,
  // although the entry still opens.
  EXPECT_EQ(Text(fs.GetArchiveName("only.txt")), "");
}

TEST_F(FileSystemTest, OnlyValidDataPathElementsRegister) {
  Put("WDFiles\\x.wd", fixture::WdArchiveWriter().Stamp(kNew).Raw("inside.txt", "in").Build(),
      kOld);
  Put("Other\\other.txt", "other", kOld);
  // One good element stands among bad ones: a one-letter folder, a relative folder, a text without
  // a slash, wildcards in the folder part, an empty element and a pattern without a match. They
  // are skipped without stopping the rest, as the exact name set shows.
  const std::string dataPath = Element("", "WDFiles/*.wd") + ";D/x;relative/Other\\*.txt;" +
                               "noslash;" + data.Game() + "*/Other\\*.txt;" + data.Game() +
                               "<x/Other\\*.txt;;" + Element("", "Missing\\*.txt");
  Start(dataPath);
  EXPECT_EQ(AllNames(), (std::set<std::string>{kModule, "WDFiles\\x.wd", "inside.txt"}));
  EXPECT_EQ(Read("inside.txt"), "in");
}

TEST_F(FileSystemTest, PatternsExpandAcrossFolderLevels) {
  // Each file contains its own name, so a read shows which disk file a virtual name led to, and
  // that its letter case was kept.
  for (const char* name : {"a\\x\\y\\b", "axb", "a\\b", "a\\c", "zb", "a\\x\\b\\c"})
    Put(std::string("Loose\\") + name, name, kOld);
  // Disk names may hold wildcard characters; they must not be expanded again.
  Put("Loose\\a\\star*b", "star", kOld);
  Start(Element("Loose", "a>b"));
  // The greater-than sign may stand for nothing, for letters or for whole folders, so a\b and
  // a\x\y\b both fit. The name a\x\b\c fails because it goes on after the b. The file with a star
  // in its name would fit by its letters, yet it is not registered.
  EXPECT_EQ(AllNames(), (std::set<std::string>{kModule, "a\\x\\y\\b", "axb", "a\\b"}));
  EXPECT_EQ(Read("A\\X\\Y\\B"), "a\\x\\y\\b");
}

TEST_F(FileSystemTest, SearchesWalkMatchingNamesAndFreeTheirSlots) {
  for (const char* name : {"Levels\\a.mis", "Levels\\b.mis", "Levels\\c.lnd", "Other\\d.mis"})
    Put(std::string("Loose\\") + name, name, kOld);
  Start(Element("Loose", ">"));
  CFileSystem& fs = FileSystem();
  CNarrowString name("untouched");
  // A search without a match returns -1 and holds no slot, so there is nothing to close.
  EXPECT_EQ(fs.FindFirst("Levels\\*.txt", &name), -1);
  EXPECT_EQ(fs.SearchSlotsInUse(), 0);
  EXPECT_EQ(AllNames("levels\\*.MIS"), (std::set<std::string>{"Levels\\a.mis", "Levels\\b.mis"}));

  // Two searches are open at once and must keep separate positions. Handles are slot numbers, and
  // the lowest free one is given out.
  const i32 first = fs.FindFirst("*\\*.mis", &name);
  const i32 second = fs.FindFirst("*\\*.lnd", &name);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(Text(name), "Levels\\c.lnd");
  // An exhausted search answers -1 as often as it is asked and keeps its slot until FindClose. The
  // answer -2 means that the handle names no open search.
  EXPECT_EQ(fs.FindNext(second, &name), -1);
  EXPECT_EQ(fs.FindNext(second, &name), -1);
  EXPECT_EQ(fs.FindNext(7, &name), -2);
  EXPECT_EQ(fs.FindNext(-1, &name), -2);
  // Closing returns -1 on success and -2 when the slot is not in use, so a caller cannot take 0
  // for success here.
  EXPECT_EQ(fs.FindClose(first), -1);
  EXPECT_EQ(fs.FindClose(first), -2);
  EXPECT_EQ(fs.FindNext(first, &name), -2);
  EXPECT_EQ(fs.FindFirst("*\\*.mis", &name), 0);  // the freed slot is taken again
  EXPECT_EQ(fs.FindClose(0), -1);
  EXPECT_EQ(fs.FindClose(second), -1);
  EXPECT_EQ(fs.SearchSlotsInUse(), 0);
}

TEST_F(FileSystemTest, SearchSurvivesRemovalOfNames) {
  for (int i = 0; i < 40; ++i) Put("Loose\\f" + std::to_string(i) + ".txt", "x", kOld);
  Start(Element("Loose", "*.txt"));
  CFileSystem& fs = FileSystem();
  CNarrowString name;
  std::set<std::string> seen;
  i32 handle = fs.FindFirst("*.txt", &name);
  ASSERT_GE(handle, 0);
  do {
    seen.insert(Text(name));
    // Removing the current name takes away the very entry the search stands on. The walk must
    // still reach the other names once each, which the count of 40 proves.
    fs.RemoveEntry(name.Text());  // the name just returned
  } while (fs.FindNext(handle, &name) == 0);
  fs.FindClose(handle);
  EXPECT_EQ(seen.size(), 40u);
  EXPECT_EQ(fs.GetNameCount(), 1);  // the program file

  Start(Element("Loose", "*.txt"));
  CFileSystem& again = FileSystem();
  handle = again.FindFirst("*.txt", &name);
  ASSERT_GE(handle, 0);
  // AllNames finishes its own search before the removals begin, while the first handle stays open.
  // That handle then finds nothing left and ends normally with -1.
  for (const std::string& other : AllNames("*.txt")) again.RemoveEntry(other.c_str());
  EXPECT_EQ(again.FindNext(handle, &name), -1);
  again.FindClose(handle);
}

TEST_F(FileSystemTest, NumberedNamesCountUpFromTheLargest) {
  // The result is one more than the largest name that fits the pattern. So 3, 9 and 5 give 10 with
  // a carry, and a final letter a becomes b. Names with another length or extension do not count,
  // and 99999999 wraps to zeros.
  struct Case {
    std::vector<std::string> present;
    const char* expected;
  } cases[] = {
      {{}, "Temp\\00000000.tmp"},
      {{"00000009.tmp"}, "Temp\\00000010.tmp"},
      {{"00000003.tmp", "00000009.tmp", "00000005.tmp"}, "Temp\\00000010.tmp"},
      {{"0000000a.tmp"}, "Temp\\0000000b.tmp"},
      {{"00000199.tmp", "123.tmp", "00000500.txt"}, "Temp\\00000200.tmp"},
      {{"99999999.tmp"}, "Temp\\00000000.tmp"},
      {{"!0000009.tmp"}, "Temp\\00000000.tmp"},
  };
  for (const Case& c : cases) {
    // A fresh folder for each row keeps the files of earlier rows out of the count.
    fixture::TempFolder folder;
    for (const std::string& name : c.present)
      fixture::WriteHostFile(folder.HostOf("Temp/" + name), fixture::ToBytes("n"), kOld);
    Start(folder.Game() + "/>");
    CNarrowString result;
    EXPECT_EQ(Text(FileSystem().MakeNumberedName(result, "Temp\\????????.tmp")), c.expected);
  }
}

TEST_F(FileSystemTest, WrittenFileRegistersItselfWhenClosed) {
  Put("WDFiles\\main.wd",
      fixture::WdArchiveWriter().Stamp(kNew).Raw("Saves\\slot.sav", "archived save").Build(),
      kOld);
  Start(Element("", "WDFiles\\*.wd"));
  EXPECT_EQ(Text(FileSystem().GetOutputFolder()), out.Game() + "\\");
  {
    CVirtualFile file("Saves\\slot.sav", kModeWrite);
    ASSERT_TRUE(file.IsOpen());
    file.Write("new save", 8);
    // Until the writer is closed the name still leads to the archive, so readers do not see a
    // half-written file. Close is the step that switches the name over.
    EXPECT_EQ(Read("Saves\\slot.sav"), "archived save");
    EXPECT_TRUE(file.Close());
  }
  EXPECT_EQ(Read("Saves\\slot.sav"), "new save");
  EXPECT_EQ(Text(GetDiskPath("Saves\\slot.sav")), out.Game("Saves\\slot.sav"));
  EXPECT_EQ(fixture::ReadHostFile(out.HostOf("Saves/slot.sav")), fixture::ToBytes("new save"));

  {
    CVirtualFile again("Saves\\slot.sav", kModeWrite);
    again.Write("newer", 5);
  }  // closing in the destructor registers as well
  EXPECT_EQ(Read("Saves\\slot.sav"), "newer");

  FileSystem().RemoveEntry("Saves\\slot.sav");
  EXPECT_EQ(FileSystem().Lookup("Saves\\slot.sav"), nullptr);  // the archive's copy stays lost
}

TEST_F(FileSystemTest, FailedWriteDeletesTheFile) {
  Start(Element("", "nothing"));
  CVirtualFile file("Saves\\broken.sav", kModeWrite);
  ASSERT_TRUE(file.IsOpen());
  file.Write("partial", 7);
  // The stream is put into the error state by hand to imitate a write that failed midway. Close
  // then returns false, deletes the partial file and registers nothing, so a broken save cannot
  // replace a good one.
  file.SetState(kStreamError);
  EXPECT_FALSE(file.Close());
  EXPECT_FALSE(std::filesystem::exists(out.HostOf("Saves/broken.sav")));
  EXPECT_EQ(FileSystem().Lookup("Saves\\broken.sav"), nullptr);
}

TEST_F(FileSystemTest, OutputFolderComesFromTheUserFirst) {
  fixture::TempFolder userOut;
  // Start also sets a machine value that points to another folder, so the user's value has to win.
  // It already ends in a separator, and the expected text shows that no second one is added.
  Start(Element("", "nothing"), {{kKey, "OutputDir", userOut.Game() + "\\"}});
  EXPECT_EQ(Text(FileSystem().GetOutputFolder()), userOut.Game() + "\\");
  {
    CVirtualFile file("mine.txt", kModeWrite);
    file.Write("m", 1);
  }
  EXPECT_TRUE(std::filesystem::exists(userOut.HostOf("mine.txt")));
}

class EscapingNameTest : public FileSystemTest, public ::testing::WithParamInterface<const char*> {};

// Opening for writing, copying and deleting each have to refuse such a name on their own. The
// source file does exist, so the copy can fail only because of its destination.
TEST_P(EscapingNameTest, NameLeavingTheOutputFolderIsRefusedForWriting) {
  const std::string name = GetParam();
  Put("Loose\\source.txt", "source", kOld);
  Start(Element("Loose", ">"));
  EXPECT_FALSE(IsConfinedName(name.c_str()));
  CVirtualFile file(name.c_str(), kModeWrite);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.GetState(), kStreamError);
  EXPECT_FALSE(CopyVirtualFile(name.c_str(), "source.txt"));
  EXPECT_FALSE(DeleteVirtualFile(name.c_str()));
  // The disk is checked beside and inside the output folder: a refusal must leave no file behind,
  // and the name must not be shortened to its last part and written anyway.
  const std::filesystem::path parent = std::filesystem::path(out.Host()).parent_path();
  EXPECT_FALSE(std::filesystem::exists(parent / "escape.txt"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(out.Host()) / "escape.txt"));
}

INSTANTIATE_TEST_SUITE_P(Names, EscapingNameTest,
                         ::testing::Values("..\\escape.txt", "a\\..\\..\\escape.txt",
                                           "a/../../escape.txt", "\\escape.txt", "/escape.txt",
                                           "Z:\\escape.txt", "z:escape.txt",
                                           "\\\\server\\share\\escape.txt", "..", "a\\..", ""),
                         testing_support::PrintedParamName());

TEST(ConfinedName, NamesInsideTheFolderPass) {
  // Dots are refused only where a whole part of the path is "..". Parts such as "..a", "a.." and
  // "..." are ordinary names.
  for (const char* name : {"a.txt", "Saves\\a.sav", "..a\\b", "a..\\b", "...\\b", "a/b/c"})
    EXPECT_TRUE(IsConfinedName(name)) << name;
  EXPECT_FALSE(IsConfinedName(nullptr));
}

struct HeaderCase {
  bool compressed;
  bool withGuid;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << (c.compressed ? "deflated" : "plain") << (c.withGuid ? " with GUID" : "");
}

class LooseHeaderTest : public FileSystemTest, public ::testing::WithParamInterface<HeaderCase> {};

// Covers plain and deflated bodies, with and without a GUID. The header's fields go into the
// entry, and the entry's offset makes reading begin at the body, so the reader does not see the
// header.
TEST_P(LooseHeaderTest, LooseFileWithHeaderOpensAtItsBody) {
  const HeaderCase& c = GetParam();
  fixture::HeaderParts header;
  header.name = "Header name";
  header.tag = 0x0105444C;
  header.compressed = c.compressed;
  if (c.withGuid) header.guid = fixture::MakeGuid(5);
  const std::string body = "the body\nof a file with a header";
  const Bytes file = fixture::LooseFile(header, fixture::ToBytes(body));
  Put("Loose\\Levels\\h.lnd", file, kOld);
  Start(Element("Loose", ">"));
  CVirtualFile opened("Levels\\h.lnd", kModeRead);
  ASSERT_TRUE(opened.IsOpen());
  EXPECT_EQ(ReadAll(opened), body);
  // This is the stored length behind the header. For a deflated body it is the compressed size,
  // not the length of the text that ReadAll returns.
  EXPECT_EQ(opened.GetDataSize(), u32(file.size() - fixture::StreamHeader(header).size()));
  CFileEntry entry;
  ASSERT_NE(FileSystem().Lookup("Levels\\h.lnd", &entry), nullptr);
  EXPECT_TRUE(entry.name == "Header name");
  EXPECT_EQ(entry.tag, 0x0105444Cu);
  EXPECT_EQ(entry.offset, u32(fixture::StreamHeader(header).size()));
  EXPECT_EQ(entry.hasGuid, c.withGuid);
  if (c.withGuid) {
    EXPECT_EQ(Text(FileSystem().GetNameByGuid(fixture::MakeGuid(5).data())), "Levels\\h.lnd");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LooseHeaderTest,
                         ::testing::Values(HeaderCase{false, false}, HeaderCase{false, true},
                                           HeaderCase{true, false}, HeaderCase{true, true}),
                         testing_support::PrintedParamName());

TEST_F(FileSystemTest, HeaderThatDisagreesWithItsFileHidesIt) {
  // The header announces a deflated body, but plain bytes follow. Such a file is left out of the
  // name table, while its neighbour without a header registers as usual.
  Bytes plainClaimingDeflate = {0xFF, 0xA1, 0xD0, 0x01 | 0x08, 3, 'a', 'b', 'c', 'x'};
  Put("Loose\\liar.dat", plainClaimingDeflate, kOld);
  Put("Loose\\plain.dat", "no header at all", kOld);
  Start(Element("Loose", ">"));
  EXPECT_EQ(FileSystem().Lookup("liar.dat"), nullptr);
  EXPECT_EQ(Read("plain.dat"), "no header at all");
}

TEST_F(FileSystemTest, CompressedArchiveDirectoryAndEntryKinds) {
  const std::string text = "line one\nline two\n";
  fixture::WdArchiveWriter archive;
  archive.Stamp(kNew).CompressDirectory().HeaderGuid(fixture::MakeGuid(6));
  archive.Deflated("deflated.txt", "inflated through the entry");
  archive.Raw("plain.txt", "stored plainly");
  archive.Raw("wide.txt", std::string("\xFF\xFE" "a\0b\0", 6));
  fixture::WdEntry textEntry;
  textEntry.name = "text.txt";
  textEntry.data = fixture::ToBytes(text);
  textEntry.extraFlags = kEntryText;
  archive.Add(textEntry);
  Put("WDFiles\\packed.wd", archive.Build(), kOld);
  Start(Element("", "WDFiles\\*.wd"));

  EXPECT_EQ(Read("deflated.txt"), "inflated through the entry");
  EXPECT_EQ(Read("plain.txt"), "stored plainly");
  EXPECT_EQ(FileSystem().GetFileStamp("plain.txt"), kNew);
  // The GUID in the archive's header belongs to the archive file itself, so it leads to the
  // archive's name and not to an entry.
  EXPECT_EQ(Text(FileSystem().GetNameByGuid(fixture::MakeGuid(6).data())), "WDFiles\\packed.wd");

  CVirtualFile wide("wide.txt", kModeRead | kModeText);
  EXPECT_EQ(wide.GetTextEncoding(), 2u);
  // The entry holds 6 bytes, and opening it as text consumes the two-byte mark, which leaves 4.
  // The narrow entry has no mark and keeps its full 14.
  EXPECT_EQ(wide.GetDataSize(), 4u);
  EXPECT_EQ(ReadAll(wide), std::string("a\0b\0", 4));
  CVirtualFile narrow("plain.txt", kModeRead | kModeText);
  EXPECT_EQ(narrow.GetTextEncoding(), 1u);
  EXPECT_EQ(narrow.GetDataSize(), 14u);
  EXPECT_EQ(ReadAll(narrow), "stored plainly");

  CVirtualFile formatted;
  EXPECT_TRUE(OpenVirtualFileFormatted(formatted, nullptr, "%s.txt", "deflated"));
  EXPECT_EQ(ReadAll(formatted), "inflated through the entry");
}

TEST_F(FileSystemTest, LinksAndGuidLinksEndInTargetsOrNull) {
  const Guid loopGuid = fixture::MakeGuid(7);
  const Guid targetGuid = fixture::MakeGuid(8);
  fixture::WdArchiveWriter archive;
  archive.Stamp(kNew);
  // loopA points by GUID to loopB, which points back by name, so the loop passes through both
  // kinds of link. Following it must end in null instead of running on.
  archive.GuidLink("loopA", loopGuid);
  archive.Link("loopB", "loopA");
  archive.Last().guid = loopGuid;
  // The target differs in letter case only, and names ignore case, so this link leads to itself.
  archive.Link("self", "SELF");
  archive.Raw("target.txt", "target");
  archive.Last().guid = targetGuid;
  archive.GuidLink("byGuid", targetGuid);
  archive.Link("dangling", "missing.txt");
  archive.Link("badGuid", ">not-a-guid");
  archive.GuidLink("unknownGuid", fixture::MakeGuid(12));
  archive.Link("chain0", "target.txt");
  // Each link points to the one before it, so chain9 needs ten steps to reach target.txt. The
  // guard against loops must not cut off an honest chain of that length.
  for (int i = 1; i < 10; ++i) archive.Link("chain" + std::to_string(i), "chain" + std::to_string(i - 1));
  Put("WDFiles\\links.wd", archive.Build(), kOld);
  Start(Element("", "WDFiles\\*.wd"));

  CFileSystem& fs = FileSystem();
  for (const char* name : {"loopA", "loopB", "self", "dangling", "badGuid", "unknownGuid"}) {
    EXPECT_EQ(fs.Lookup(name), nullptr) << name;
    EXPECT_EQ(fs.GetFileStamp(name), 0u) << name;
    CVirtualFile file(name, kModeRead);
    EXPECT_FALSE(file.IsOpen()) << name;
    EXPECT_EQ(file.GetState(), kStreamError) << name;
  }
  EXPECT_EQ(Read("byGuid"), "target");
  EXPECT_EQ(Read("chain9"), "target");
  EXPECT_EQ(Text(fs.GetArchiveName("chain9")), "WDFiles\\links.wd");
}

// Pairs a label, which also becomes the test name, with a function that spoils a valid archive in
// place. One sound archive thus serves all rows, and each row shows a single kind of damage.
struct HostileArchiveCase {
  const char* what;
  std::function<void(Bytes&)> damage;
};

void PrintTo(const HostileArchiveCase& c, std::ostream* os) { *os << c.what; }

class HostileArchiveTest : public FileSystemTest,
                           public ::testing::WithParamInterface<HostileArchiveCase> {};

// Stores the value with its lowest byte first, the order in which DirectoryStart reads the
// trailing length. The caller must leave four bytes from the given position.
void PutU32At(Bytes& bytes, size_t at, u32 value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = u8(value >> (8 * i));
}

// A directory's count and first name length sit right after its 8-byte stamp.
size_t DirectoryStart(const Bytes& archive) {
  // The last four bytes hold the directory's length, lowest byte first. It is counted back from
  // the end of the file, so it includes those four bytes. The archive must still be undamaged when
  // this is called.
  size_t length = 0;
  for (int i = 0; i < 4; ++i) length |= size_t(archive[archive.size() - 4 + i]) << (8 * i);
  return archive.size() - length;
}

TEST_P(HostileArchiveTest, DamagedArchiveIsRefused) {
  Bytes archive = fixture::WdArchiveWriter()
                      .Stamp(kNew)
                      .Deflated("inside.txt", "from the archive")
                      .Raw("other.txt", "other")
                      .Build();
  GetParam().damage(archive);
  Put("WDFiles\\bad.wd", archive, kNew);
  // The loose copy is older than the archive, so it can win the name only if no entry of the
  // damaged archive was registered. An archive accepted in part would show here.
  Put("Loose\\inside.txt", "loose copy", kOld);
  Start(Element("", "WDFiles\\*.wd") + ";" + Element("Loose", ">"));
  CFileSystem& fs = FileSystem();
  EXPECT_EQ(fs.Lookup("WDFiles\\bad.wd"), nullptr);
  EXPECT_EQ(fs.Lookup("other.txt"), nullptr);
  EXPECT_EQ(Read("inside.txt"), "loose copy");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileArchiveTest,
    ::testing::Values(
        HostileArchiveCase{"header only", [](Bytes& b) { b.resize(4 + 4); }},
        HostileArchiveCase{"cut in the data", [](Bytes& b) { b.resize(b.size() / 2); }},
        HostileArchiveCase{"cut in the directory", [](Bytes& b) { b.resize(b.size() - 6); }},
        HostileArchiveCase{"length past the file", [](Bytes& b) { PutU32At(b, b.size() - 4, u32(b.size() + 1)); }},
        HostileArchiveCase{"length all ones", [](Bytes& b) { PutU32At(b, b.size() - 4, 0xFFFFFFFF); }},
        HostileArchiveCase{"length zero", [](Bytes& b) { PutU32At(b, b.size() - 4, 0); }},
        HostileArchiveCase{"count past the directory",
                    [](Bytes& b) {
                      // The two count bytes follow the 8-byte stamp. Setting both to 0xFF claims
                      // 65535 entries, far more than the directory can hold.
                      const size_t at = DirectoryStart(b) + 8;
                      b[at] = 0xFF;
                      b[at + 1] = 0xFF;
                    }},
        HostileArchiveCase{"name past the directory", [](Bytes& b) { b[DirectoryStart(b) + 10] = 0xFF; }},
        HostileArchiveCase{"entry past the file",
                    [](Bytes& b) {
                      // This is the position of the length byte of the first name. The write goes
                      // past that byte, the name and one more byte: for a name of 10 letters, 12
                      // bytes further on.
                      const size_t name = DirectoryStart(b) + 10;
                      PutU32At(b, name + 1 + b[name] + 1, 0x7FFFFFF0);
                    }},
        HostileArchiveCase{"garbage directory",
                    [](Bytes& b) {
                      // The loop spares the last four bytes, so the directory is still found at
                      // its place and the reader has to cope with its nonsense content.
                      for (size_t i = DirectoryStart(b); i + 4 < b.size(); ++i) b[i] = u8(i * 131);
                    }},
        HostileArchiveCase{"header claims deflate",
                    [](Bytes& b) { b[3] |= 0x01; }}),
    [](const ::testing::TestParamInfo<HostileArchiveCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in parameter names, so the spaces
      // of the label are replaced.
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

TEST_F(FileSystemTest, DamagedCompressedArchiveIsRefused) {
  Bytes archive = fixture::WdArchiveWriter()
                      .Stamp(kNew)
                      .CompressDirectory()
                      .Raw("other.txt", "other")
                      .Build();
  const size_t start = DirectoryStart(archive);
  // The first two bytes and the trailing length stay as they were. The directory is therefore
  // located normally, and the damage lies in its packed content.
  for (size_t i = start + 2; i + 4 < archive.size(); ++i) archive[i] ^= 0x5A;
  Put("WDFiles\\bad.wd", archive, kNew);
  Start(Element("", "WDFiles\\*.wd"));
  EXPECT_EQ(FileSystem().Lookup("WDFiles\\bad.wd"), nullptr);
  EXPECT_EQ(FileSystem().Lookup("other.txt"), nullptr);
}

// A file with the archive extension but without a header is not an error. It registers as an
// ordinary file, which makes two names together with the program file.
TEST_F(FileSystemTest, GarbageWithoutHeaderIsAPlainFile) {
  Bytes garbage(300);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = u8(i * 97 + 3);
  Put("WDFiles\\junk.wd", garbage, kOld);
  Start(Element("", "WDFiles\\*.wd"));
  EXPECT_EQ(Read("WDFiles\\junk.wd").size(), garbage.size());
  EXPECT_EQ(FileSystem().GetNameCount(), 2);
}

TEST_F(FileSystemTest, RemovingAnArchiveForgetsItsEntries) {
  Put("WDFiles\\main.wd",
      fixture::WdArchiveWriter().Stamp(kNew).Raw("a.txt", "a").Raw("b.txt", "b").Build(), kOld);
  Start(Element("", "WDFiles\\*.wd"));
  ASSERT_NE(FileSystem().Lookup("a.txt"), nullptr);
  // Removal ignores letter case and takes the archive's entries along, since they have no source
  // without it. Adding the file again reads its directory anew, so the entries come back.
  FileSystem().RemoveEntry("wdfiles\\MAIN.wd");
  EXPECT_EQ(FileSystem().Lookup("a.txt"), nullptr);
  EXPECT_EQ(FileSystem().Lookup("b.txt"), nullptr);
  EXPECT_EQ(FileSystem().Lookup("WDFiles\\main.wd"), nullptr);
  FileSystem().AddFile(data.Game().c_str(), "WDFiles\\main.wd");
  EXPECT_EQ(Read("b.txt"), "b");
}

TEST_F(FileSystemTest, CopyAndDeleteVirtualFiles) {
  fixture::WdArchiveWriter archive;
  archive.Stamp(kOld).Deflated("Levels\\a.mis", "archived level").Raw("Text\\raw.txt", "raw text");
  fixture::WdEntry textEntry;
  textEntry.name = "Text\\lines.txt";
  textEntry.data = fixture::ToBytes("one\ntwo\n");
  textEntry.extraFlags = kEntryText;
  archive.Add(textEntry);
  Put("WDFiles\\main.wd", archive.Build(), kOld);
  Put("Loose\\Levels\\b.mis", "loose level", kOld);
  Start(Element("", "WDFiles\\*.wd") + ";" + Element("Loose", ">"));

  // The sources cover a loose file, a raw entry, a deflated entry and a text entry. The text entry
  // is stored with bare line feeds and reaches the disk with pairs, while the others are copied
  // unchanged.
  struct Case {
    const char* source;
    const char* destination;
    std::string onDisk;
  } cases[] = {
      {"Levels\\b.mis", "Copies\\b.mis", "loose level"},
      {"Text\\raw.txt", "Copies\\raw.txt", "raw text"},
      {"Levels\\a.mis", "Copies\\Deep\\a.mis", "archived level"},
      {"Text\\lines.txt", "Copies\\lines.txt", "one\r\ntwo\r\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(CopyVirtualFile(c.destination, c.source)) << c.source;
    std::string host = std::string(c.destination);
    // Virtual names use backslashes, but the host path for reading the file back needs forward
    // slashes.
    for (char& ch : host)
      if (ch == '\\') ch = '/';
    EXPECT_EQ(fixture::ReadHostFile(out.HostOf(host)), fixture::ToBytes(c.onDisk)) << c.source;
    EXPECT_EQ(Text(GetDiskPath(c.destination)), out.Game(c.destination));
  }
  EXPECT_FALSE(CopyVirtualFile("Copies\\none.txt", "missing.txt"));

  EXPECT_TRUE(DeleteVirtualFile("Copies\\b.mis"));
  EXPECT_FALSE(std::filesystem::exists(out.HostOf("Copies/b.mis")));
  EXPECT_EQ(FileSystem().Lookup("Copies\\b.mis"), nullptr);
  // The first call removed both the file and its name, so a second one finds nothing and reports
  // failure.
  EXPECT_FALSE(DeleteVirtualFile("Copies\\b.mis"));
  EXPECT_TRUE(DeleteVirtualFile("Text\\raw.txt"));  // an archive entry: only its name goes
  EXPECT_EQ(FileSystem().Lookup("Text\\raw.txt"), nullptr);
  EXPECT_TRUE(std::filesystem::exists(data.HostOf("WDFiles/main.wd")));
}

// Nothing is started here, so FileSystem() must already give a usable empty object. Lookups,
// searches and opening by GUID then fail in their normal way, and the program file is not
// registered yet.
TEST_F(FileSystemTest, EmptyFileSystemBeforeStart) {
  ResetVirtualFileSystem();
  EXPECT_EQ(FileSystem().GetNameCount(), 0);
  EXPECT_EQ(FileSystem().Lookup(kModule), nullptr);
  CNarrowString name;
  EXPECT_EQ(FileSystem().FindFirst(">", &name), -1);
  CVirtualFile unknown(fixture::MakeGuid(1).data(), kModeRead);
  EXPECT_FALSE(unknown.IsOpen());
}

}  // namespace
