// Game paths on the host: case-insensitive resolution, drive letters, listings, stamps and the
// file operations.
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/temp_folder.h"

namespace {

using platform::FileAccess;
using testing_support::TempFolder;

// mkdir makes one level at a time, so a parent must stand before its children in the list. The
// first failure, an existing folder included, ends it with false.
bool MakeFolders(const TempFolder& temp, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (mkdir(temp.Host(folder).c_str(), 0700) != 0) return false;
  }
  return true;
}

// Host results here are absolute paths, so "<refused>" cannot be mistaken for one, and the tables
// can list refusals beside paths.
std::string Resolved(const std::string& gamePath) {
  std::string host;
  return platform::ToHostPath(gamePath.c_str(), &host) ? host : "<refused>";
}

// Changes the current folder for one scope.
class InFolder {
 public:
  // getcwd with a null buffer allocates the string, which this object owns and frees. The member
  // is initialised before the body runs, so it holds the folder from before the chdir.
  explicit InFolder(const std::string& host) : saved_(getcwd(nullptr, 0)) {
    EXPECT_EQ(chdir(host.c_str()), 0);
  }
  ~InFolder() {
    EXPECT_EQ(chdir(saved_), 0);
    free(saved_);
  }

 private:
  char* saved_;
};

TEST(Files, ResolvesWithoutLetterCase) {
  TempFolder temp;
  // "Dup" beside "DUP" needs a host file system that tells letter case apart; elsewhere the second
  // mkdir fails and the test stops here. The split literal keeps the "e" after \xA9 from being
  // read as another hex digit.
  ASSERT_TRUE(MakeFolders(temp, {"Data", "Data/Maps", "Data/Donn\xC3\xA9" "es", "Dup", "DUP"}));
  ASSERT_TRUE(TempFolder::WriteText(temp.Host("Data/Maps/Level.MAP"), "map"));

  struct Case {
    const char* below;  // game path below the folder
    const char* host;   // expected host path below the folder
  };
  // The path with dots shows that ".", "..", doubled and trailing backslashes are resolved away.
  // For "dup" neither folder matches exactly, and "DUP" sorts first because 'U' (0x55) is below
  // 'u' (0x75).
  const Case cases[] = {
      {"DATA\\maps\\level.map", "Data/Maps/Level.MAP"},
      {"data/MAPS\\Level.map", "Data/Maps/Level.MAP"},
      {"Data\\.\\Maps\\..\\maps\\\\LEVEL.MAP\\", "Data/Maps/Level.MAP"},
      {"DATA\\New\\File.txt", "Data/New/File.txt"},  // missing parts keep their spelling
      {"data\\maps\\NEW.txt", "Data/Maps/NEW.txt"},
      {"DATA\\DONN\xC9" "ES", "Data/Donn\xC3\xA9" "es"},  // code page text against a UTF-8 name
      {"DUP", "DUP"},  // an exact spelling wins
      {"dup", "DUP"},  // otherwise the smallest in byte order
      {"Dup", "Dup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.below);
    EXPECT_EQ(Resolved(temp.Game(c.below)), temp.Host(c.host));
  }
  {
    // The inner scope puts the old folder back before the rest of the test and before the
    // temporary folder goes away.
    InFolder inside(temp.Host("Data"));
    EXPECT_EQ(Resolved("maps\\LEVEL.map"), temp.Host("Data/Maps/Level.MAP"));
    EXPECT_EQ(Resolved("..\\data\\Maps"), temp.Host("Data/Maps"));
    EXPECT_EQ(platform::CurrentFolder(), temp.Game("Data"));
  }

  // A new file under an existing folder spelled in other case lands in that folder.
  platform::File file;
  ASSERT_TRUE(file.Open(temp.Game("DATA\\MAPS\\Fresh.Txt").c_str(), FileAccess::WriteCreate));
  u32 moved = 0;
  ASSERT_TRUE(file.Write("fresh", 5, &moved));
  // Closed first, so that the host-side read sees the finished file. It also frees the object for
  // the second Open, which finds the file under yet another spelling.
  file.Close();
  EXPECT_EQ(TempFolder::ReadText(temp.Host("Data/Maps/Fresh.Txt")), "fresh");
  ASSERT_TRUE(file.Open(temp.Game("data\\maps\\FRESH.txt").c_str(), FileAccess::Read));
  EXPECT_EQ(file.Size(), 5);
}

TEST(Files, DriveLetters) {
  TempFolder temp;
  ASSERT_TRUE(MakeFolders(temp, {"cdrive", "cdrive/Games", "ddrive", "edrive"}));
  // The user scope spells its drive "c" in lower case and ends the path with a slash; both have to
  // be evened out. E stands in both scopes with different folders, to show which one wins.
  ASSERT_TRUE(TempFolder::WriteText(
      temp.ConfigHost("user.reg"),
      "REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\Drives]\n\"c\"=\"" +
          temp.Host("cdrive") + "/\"\n\"E\"=\"" + temp.Host("edrive") + "\"\n"));
  ASSERT_TRUE(TempFolder::WriteText(
      temp.ConfigHost("machine.reg"),
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Carrowmede\\Kestrelbane\\BaseGame\\Drives]\n"
      "\"D\"=\"" + temp.Host("ddrive") + "\"\n\"E\"=\"/nowhere\"\n"));
  // The mappings are taken from the files on a reload, so both must be written before it.
  platform::RegistryReload();

  struct Case {
    std::string game;
    std::string host;
  };
  const Case cases[] = {
      {temp.Game("cdrive\\GAMES"), temp.Host("cdrive/Games")},  // Z: is the host root
      {"C:\\games\\Save.sav", temp.Host("cdrive/Games/Save.sav")},
      {"c:/", temp.Host("cdrive")},
      {"D:\\x", temp.Host("ddrive/x")},  // from the machine scope
      {"E:\\x", temp.Host("edrive/x")},  // the user scope first
      {"Q:\\x", "<refused>"},            // no mapping
      {"\\\\server\\share\\x", "<refused>"},
      {"//server/share/x", "<refused>"},
      {"", "<refused>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game);
    EXPECT_EQ(Resolved(c.game), c.host);
  }
  // The path lies under C's folder and also under Z, the host root; the closer mapping, C, is
  // used.
  EXPECT_EQ(platform::FromHostPath(temp.Host("cdrive/Games")), "C:\\Games");
  // "cdrivex" starts with the text of C's folder but is another folder, so a match has to end at a
  // path separator. It falls back to Z.
  EXPECT_EQ(platform::FromHostPath(temp.Host("cdrivex")), temp.Game("cdrivex"));

  platform::SetDriveMapping('q', temp.Host("ddrive"));
  EXPECT_EQ(Resolved("Q:\\x"), temp.Host("ddrive/x"));
  // An empty path removes the mapping, and the letter's case does not matter: it was set as 'q'
  // and goes as 'Q'. Z can be removed the same way.
  platform::SetDriveMapping('Q', "");
  EXPECT_EQ(Resolved("Q:\\x"), "<refused>");
  platform::SetDriveMapping('Z', "");
  EXPECT_EQ(Resolved(temp.Game("x")), "<refused>");
  // A reload rebuilds the table from the defaults and the settings.
  platform::RegistryReload();
  EXPECT_EQ(Resolved(temp.Game("x")), temp.Host("x"));
}

TEST(Files, ListsFolderWithWildcards) {
  TempFolder temp;
  ASSERT_TRUE(MakeFolders(temp, {"Archives", "Archives/Maps.wd"}));
  for (const char* name : {"alpha.WD", "Beta.wd", "gamma.txt", "Delta.wd.bak", "README"}) {
    ASSERT_TRUE(TempFolder::WriteText(temp.Host("Archives/") + name, name));
  }
  struct Case {
    const char* wildcard;
    std::vector<std::string> names;
  };
  // The names come sorted without regard to case; in byte order "Beta.wd" would stand before
  // "alpha.WD". "*.wd?" finds nothing because "?" needs exactly one character: "Beta.wd" has none
  // left, and "Delta.wd.bak" has four.
  const Case cases[] = {
      {"*", {"alpha.WD", "Beta.wd", "Delta.wd.bak", "gamma.txt", "Maps.wd", "README"}},
      {"*.wd", {"alpha.WD", "Beta.wd", "Maps.wd"}},
      {"?ETA.*", {"Beta.wd"}},
      {"readme.*", {"README"}},  // ".*" also matches a name without extension
      {"*.wd?", {}},
      {"*a*.*a*", {"Delta.wd.bak"}},
      {"d*K", {"Delta.wd.bak"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wildcard);
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(platform::ListFolder(temp.Game("ARCHIVES").c_str(), c.wildcard, &entries));
    std::vector<std::string> names;
    for (const platform::FolderEntry& entry : entries) {
      names.push_back(entry.name);
      // "Maps.wd" is a folder named like an archive, so the type has to come from the file system
      // and not from the extension.
      EXPECT_EQ(entry.isFolder, entry.name == "Maps.wd");
    }
    EXPECT_EQ(names, c.names);
  }
  std::vector<platform::FolderEntry> entries;
  // A missing folder is a failure, unlike a pattern without matches, which succeeds with an empty
  // list.
  EXPECT_FALSE(platform::ListFolder(temp.Game("Missing").c_str(), "*", &entries));
}

TEST(Files, StampsAreWin32FileTimes) {
  TempFolder temp;
  ASSERT_TRUE(TempFolder::WriteText(temp.Host("old.wd"), "old"));
  // 2001-09-09 01:46:40.123456789 UTC.
  const timespec times[2] = {{1000000000, 123456789}, {1000000000, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, temp.Host("old.wd").c_str(), times, 0), 0);
  ASSERT_TRUE(TempFolder::WriteText(temp.Host("new.wd"), "newer"));

  platform::FileInfo older, newer;
  ASSERT_TRUE(platform::GetFileInfo(temp.Game("OLD.WD").c_str(), &older));
  ASSERT_TRUE(platform::GetFileInfo(temp.Game("new.wd").c_str(), &newer));
  // File times count 100 ns units from 1601, which is 11644473600 seconds before 1970. The
  // 123456789 ns become 1234567 units, with the last two digits dropped.
  EXPECT_EQ(older.lastWrite, (1000000000ull + 11644473600ull) * 10000000ull + 1234567ull);
  EXPECT_EQ(newer.size, 5u);
  EXPECT_FALSE(newer.isFolder);
  EXPECT_GT(newer.lastWrite, older.lastWrite);
  // Between 2020 and 2100.
  EXPECT_GT(newer.lastWrite, 132223104000000000ull);
  EXPECT_LT(newer.lastWrite, 157469184000000000ull);

  // A copy keeps the stamp, so it does not look newer than the archive it came from.
  ASSERT_TRUE(platform::CopyFile(temp.Game("old.wd").c_str(), temp.Game("copy.wd").c_str()));
  platform::FileInfo copy;
  ASSERT_TRUE(platform::GetFileInfo(temp.Game("copy.wd").c_str(), &copy));
  EXPECT_EQ(copy.lastWrite, older.lastWrite);
  EXPECT_EQ(TempFolder::ReadText(temp.Host("copy.wd")), "old");
}

TEST(Files, FileOperations) {
  TempFolder temp;
  platform::File file;
  ASSERT_TRUE(file.Open(temp.Game("a.bin").c_str(), FileAccess::WriteCreate));
  u32 moved = 0;
  ASSERT_TRUE(file.Write("0123456789", 10, &moved));
  EXPECT_EQ(moved, 10u);
  i64 position = -1;
  // Origin 2 counts from the end, so -4 in a file of 10 bytes lands on 6.
  EXPECT_TRUE(file.Seek(-4, 2, &position));
  EXPECT_EQ(position, 6);
  // Origin 0 is the start, and a position before it is refused. The refusal leaves the position at
  // 6, as the next read shows.
  EXPECT_FALSE(file.Seek(-1, 0));
  char buffer[16] = {};
  // Asking for 16 bytes with 4 left succeeds and reports 4; a short read at the end is no error.
  // The zeroed buffer ends the string.
  ASSERT_TRUE(file.Read(buffer, 16, &moved));
  EXPECT_EQ(moved, 4u);
  EXPECT_EQ(std::string(buffer), "6789");
  file.Close();

  // Opening without truncation keeps the contents.
  ASSERT_TRUE(file.Open(temp.Game("A.BIN").c_str(), FileAccess::WriteKeep));
  EXPECT_EQ(file.Size(), 10);
  file.Close();

  EXPECT_TRUE(platform::CreateFolder(temp.Game("Saves").c_str()));
  // Creating a folder that exists counts as success, in other letter case too, but a file of that
  // name makes it fail.
  EXPECT_TRUE(platform::CreateFolder(temp.Game("SAVES").c_str()));
  EXPECT_FALSE(platform::CreateFolder(temp.Game("a.bin").c_str()));
  EXPECT_FALSE(file.Open(temp.Game("saves").c_str(), FileAccess::Read));
  EXPECT_FALSE(file.Open(temp.Game("missing").c_str(), FileAccess::Read));
  // Creating a file does not create its missing folders.
  EXPECT_FALSE(file.Open(temp.Game("no\\such\\folder.bin").c_str(), FileAccess::WriteCreate));

  // A rename that changes only the letter case takes the new spelling.
  ASSERT_TRUE(platform::RenameFile(temp.Game("a.bin").c_str(), temp.Game("A.Bin").c_str()));
  EXPECT_EQ(TempFolder::ReadText(temp.Host("A.Bin")), "0123456789");
  // The next steps move b.bin into Saves and back onto the existing A.Bin. A rename replaces its
  // target, and the result keeps the spelling already on disk, so A.Bin now reads "b".
  ASSERT_TRUE(TempFolder::WriteText(temp.Host("b.bin"), "b"));
  ASSERT_TRUE(platform::RenameFile(temp.Game("B.BIN").c_str(), temp.Game("saves\\a.bin").c_str()));
  ASSERT_TRUE(platform::RenameFile(temp.Game("saves\\A.BIN").c_str(), temp.Game("a.bin").c_str()));
  EXPECT_EQ(TempFolder::ReadText(temp.Host("A.Bin")), "b");

  EXPECT_TRUE(platform::DeleteFile(temp.Game("a.BIN").c_str()));
  EXPECT_FALSE(platform::DeleteFile(temp.Game("a.bin").c_str()));
  // DeleteFile refuses folders, so Saves is still there for the listing below.
  EXPECT_FALSE(platform::DeleteFile(temp.Game("Saves").c_str()));
  EXPECT_FALSE(platform::CopyFile(temp.Game("a.bin").c_str(), temp.Game("c.bin").c_str()));

  std::vector<platform::FolderEntry> left;
  ASSERT_TRUE(platform::ListFolder(temp.Game("").c_str(), "*", &left));
  ASSERT_EQ(left.size(), 2u);  // config and Saves: no temporary files stay behind
  // Sorted without case, "config" comes before "Saves"; byte order would put the capital first.
  EXPECT_EQ(left[1].name, "Saves");

  const std::string module = platform::ModuleFilePath();
  // Searching backwards from position 0 can match at the very start alone, so this checks that the
  // path begins with Z:, the host root.
  EXPECT_EQ(module.rfind("Z:\\", 0), 0u) << module;
  EXPECT_NE(module.find("platform_tests"), std::string::npos) << module;
}

}  // namespace
