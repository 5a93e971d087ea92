// The profile store against the file's field table: a new profile's bytes, the round trip of
// create, select and save, the folder rule and its refusals, damaged files, deleting a
// profile's folder, and the sealed online password.
#include "frontend_screens/player_profile_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "audio/playing_sounds.h"
#include "core/registry_settings.h"
#include "frontend_screens/profile_file.h"
#include "platform/user_secret.h"
#include "screens_fixture.h"
#include "data_writers/le_bytes.h"
#include "support/profile_bytes.h"
#include "support/profile_folders.h"
#include "support/scoped_service.h"
#include "ui/list_box.h"

namespace {

using screens_test::InflatedFile;
using testing_support::BuildOptionsRecord;
using testing_support::BuildProfileBody;
using testing_support::ProfileBodyFields;

// Runs the profile store on files in test folders and compares them with bodies that
// BuildProfileBody lays out independently. Creating writes a file and the last player's name,
// selecting loads a file into the current profile, and saving writes that profile back. The
// current profile, the sound volumes and the races are shared state outside the store, so tests
// read them through free functions. folders.Restart() stands for the next run of the game: what a
// test expects after it must have come from disk.
class ProfileStoreTest : public ::testing::Test {
 protected:
  void TearDown() override { screens_test::ClearRaces(); }

  // A hand-made profile file of these inflated bytes.
  static void WriteBody(const char* name, const std::vector<u8>& bytes) {
    // Written with the deflate mode, the form in which the store expects a profile; the tests that
    // need an unreadable file write it without.
    CVirtualFile file(name, kModeWrite | kModeDeflate6);
    ASSERT_TRUE(file.IsOpen());
    file.Write(bytes.data(), u32(bytes.size()));
    ASSERT_TRUE(file.Close());
  }

  // Sets only the name and the options. The other fields keep the defaults of ProfileBodyFields,
  // so comparing with a created file also checks those defaults.
  static ProfileBodyFields NewProfile(const std::u16string& name) {
    ProfileBodyFields fields;
    fields.name = name;
    fields.options = BuildOptionsRecord(screens_test::NewPlayerOptions());
    return fields;
  }

  // Declared before the store, so the folders exist when the store is constructed and outlast it.
  testing_support::ProfileFolders folders;
  CPlayerProfileStore store;
};

TEST_F(ProfileStoreTest, NewProfileIsTheFieldTableAndSurvivesSelectAndSave) {
  ASSERT_TRUE(store.CreatePlayerProfile(u"Anna"));
  const char* path = "Players\\Anna\\UserInfo.dat";
  const std::vector<u8> expected = BuildProfileBody(NewProfile(u"Anna"));
  const std::vector<u8> written = InflatedFile(path);
  // The sizes must match before the loop, which indexes both vectors; comparing byte by byte then
  // reports the first offset that differs.
  ASSERT_EQ(written.size(), expected.size());
  for (size_t i = 0; i < written.size(); ++i) ASSERT_EQ(written[i], expected[i]) << "at " << i;
  EXPECT_TRUE(GetCurrentPlayerName().IsEmpty());  // creating selects nothing

  ASSERT_TRUE(store.SelectPlayerProfile(u"Anna"));
  EXPECT_TRUE(GetCurrentPlayerName() == u"Anna");
  EXPECT_TRUE(GetCurrentProfileFolder() == "Players\\Anna\\");
  // Nothing was changed since the select, so the save must reproduce the file exactly. A field
  // that is loaded but not written back, or the reverse, shows up here.
  ASSERT_EQ(store.SavePlayerProfile(), 1);
  EXPECT_EQ(InflatedFile(path), expected);

  // The next run finds the file on disk and reads the same profile.
  folders.Restart();
  ASSERT_TRUE(store.SelectPlayerProfile(u"Anna"));
  ASSERT_EQ(store.SavePlayerProfile(), 1);
  EXPECT_EQ(InflatedFile(path), expected);
}

TEST_F(ProfileStoreTest, LastPlayerHoldsTheNameInTheCodePage) {
  // No profile is selected in this test: creating alone already records the last player. The e
  // with diaeresis, U+00EB, is stored as the single byte EB and read back as the same character.
  ASSERT_TRUE(store.CreatePlayerProfile(u"Zo\u00EB"));
  char text[64];
  ASSERT_TRUE(CRegistryKeyPair("Interface").ReadString("LastPlayer", text, sizeof text));
  EXPECT_STREQ(text, "Zo\xEB");
  EXPECT_TRUE(ReadLastPlayer() == u"Zo\u00EB");
}

TEST_F(ProfileStoreTest, FolderNamesFollowTheNameRule) {
  struct Case {
    const char16_t* name;
    const char* folder;
  };
  // The cases build on each other, so their order matters. "A/B" takes the folder A_B, which
  // leaves A_B01 for the profile really named "A_B"; "bob" gets bob01 because folder names collide
  // regardless of case. Each of the six refused characters after the x becomes one underscore, and
  // ".." becomes "__", so a name cannot climb out of Players.
  for (const Case& c : {Case{u"A/B", "Players\\A_B\\"}, Case{u"A_B", "Players\\A_B01\\"},
                        Case{u"Bob", "Players\\Bob\\"}, Case{u"bob", "Players\\bob01\\"},
                        Case{u"a#b", "Players\\a#b\\"}, Case{u"x:*?\"|>", "Players\\x______\\"},
                        Case{u"..", "Players\\__\\"}}) {
    ASSERT_TRUE(store.CreatePlayerProfile(c.name)) << c.folder;
    ASSERT_TRUE(store.SelectPlayerProfile(c.name)) << c.folder;
    EXPECT_TRUE(GetCurrentProfileFolder() == c.folder) << GetCurrentProfileFolder().Text();
  }
  // The path rule has an answer even for an empty name, although creating a profile with one is
  // refused.
  EXPECT_TRUE(MakeNewProfilePath(u"") == "Players\\_\\UserInfo.dat");
  ASSERT_TRUE(store.CreatePlayerProfile(u"\u4E2D"));  // unmappable: "-"
  // The lookup goes by the full wide name, so a profile is found even when its folder name cannot
  // show that name.
  EXPECT_FALSE(FindPlayerProfile(u"\u4E2D").IsEmpty());
}

TEST_F(ProfileStoreTest, NamesThatAreRefusedWriteNothing) {
  ASSERT_TRUE(store.CreatePlayerProfile(u"Taken"));
  // The four marks are refused as first characters, '<' also inside a name, and the last entry
  // because that profile exists already.
  for (const char16_t* name : {u"", u"#one", u"$one", u"%one", u"@one", u"mid<dle", u"Taken"}) {
    EXPECT_FALSE(store.CreatePlayerProfile(name)) << CWideString(name).ToNarrow().Text();
  }
  CWideStringArray names;
  ASSERT_TRUE(ListProfileNames(names));
  // Still only "Taken", so none of the refused calls left a file behind.
  ASSERT_EQ(names.GetSize(), 1);
  EXPECT_FALSE(store.SelectPlayerProfile(u"taken"));  // names compare exactly
}

TEST_F(ProfileStoreTest, SaveFoldersAndSchemesFollowTheProfileAndTheRace) {
  // With no profile selected, the folder has no Players part in front.
  EXPECT_TRUE(GetSaveFolder(0) == "Skirmish\\");
  // The races must be there before the profile is created and selected, because its default
  // schemes come from the first race.
  screens_test::AddRace(1, "Allies", "AlliedScheme");
  screens_test::AddRace(2, "Axis", nullptr);
  ASSERT_TRUE(store.CreatePlayerProfile(u"Bob"));
  ASSERT_TRUE(store.SelectPlayerProfile(u"Bob"));
  EXPECT_TRUE(GetSaveFolder(0) == "Players\\Bob\\Skirmish\\");
  // 0 and 255 are the fixed skirmish and network folders, and 1 is the race added under that
  // number. 7 matches no race and falls back to the profile's own folder.
  EXPECT_TRUE(GetSaveFolder(255) == "Players\\Bob\\Network\\");
  EXPECT_TRUE(GetSaveFolder(1) == "Players\\Bob\\Allies\\");
  EXPECT_TRUE(GetSaveFolder(7) == "Players\\Bob\\");
  // The defaults took the first race's scheme for the default and the editor.
  EXPECT_STREQ(GetInterfaceSchemeName(kGameModeEditor), "AlliedScheme");
  EXPECT_STREQ(GetInterfaceSchemeName(kGameModeFrontEnd), "AlliedScheme");
  EXPECT_EQ(store.SavePlayerProfile(), 1);
}

TEST_F(ProfileStoreTest, DamagedFilesLeaveTheCurrentProfileAsItWas) {
  ASSERT_TRUE(store.CreatePlayerProfile(u"Keep"));
  ASSERT_TRUE(store.SelectPlayerProfile(u"Keep"));
  // Changed only in memory and never saved, so 77 afterwards proves that a failed load left the
  // running settings alone.
  SetSoundVolume(4, 77);
  ProfileBodyFields hurt = NewProfile(u"Hurt");
  // Filled lists make a half-finished load visible: one that stored fields as it read them would
  // leave "intro" in the current profile, whose own list is empty.
  hurt.watchedVideos = {"intro"};
  hurt.enabledCampaigns = {"Demo"};
  hurt.reservedFirstList = {"kept"};
  const std::vector<u8> whole = BuildProfileBody(hurt);
  const std::vector<size_t> offsets = testing_support::ProfileFieldOffsets(hurt);
  std::vector<std::vector<u8>> damaged;
  // Cuts the body at the start of a field and one byte into it, leaving out the first and the last
  // offset. Five offsets, for example, would give k = 1 to 3 and six cut bodies.
  for (size_t k = 1; k + 1 < offsets.size(); ++k) {
    damaged.emplace_back(whole.begin(), whole.begin() + long(offsets[k]));
    damaged.emplace_back(whole.begin(), whole.begin() + long(offsets[k]) + 1);
  }
  for (size_t list : {4u, 7u, 8u, 9u, 15u, 16u}) {
    std::vector<u8> huge = whole;
    // Overwrites the first four bytes of the list field with FF FF FF 7F, which is 2147483647 with
    // the low byte first. The load must refuse such a list instead of trying to read that many
    // entries.
    for (int i = 0; i < 4; ++i) huge[offsets[list] + size_t(i)] = u8(0x7FFFFFFF >> (8 * i));
    damaged.push_back(huge);
  }
  for (const std::vector<u8>& bytes : damaged) {
    WriteBody("Players\\Hurt\\UserInfo.dat", bytes);
    EXPECT_FALSE(store.SelectPlayerProfile(u"Hurt")) << bytes.size();
    EXPECT_TRUE(GetCurrentPlayerName() == u"Keep");
    EXPECT_TRUE(GetCurrentProfileFolder() == "Players\\Keep\\");
    EXPECT_TRUE(PlayerProfile().watchedVideos.IsEmpty());
    EXPECT_EQ(GetSoundVolume(4), 77);
  }
  // The undamaged body has to load, which shows that the refusals above came from the damage and
  // not from Hurt's contents. The volume now changes from 77 to the file's 200, and the campaign
  // "Demo" is found without regard to case.
  WriteBody("Players\\Hurt\\UserInfo.dat", whole);
  ASSERT_TRUE(store.SelectPlayerProfile(u"Hurt"));
  EXPECT_EQ(IsCampaignEnabled("demo"), 1);
  EXPECT_EQ(GetSoundVolume(4), 200);
}

TEST_F(ProfileStoreTest, AFileThatCannotBeReadIsKeptAsideWholeAndNoProfileIsMadeOverIt) {
  const std::vector<u8> whole = BuildProfileBody(NewProfile(u"Lost"));
  std::vector<u8> longName = whole;
  // Bytes 4 to 7 hold the length of the name. They become FF FF FF 00, or 16777215, far more than
  // the body contains.
  for (int i = 0; i < 4; ++i) longName[4 + size_t(i)] = u8(0x00FFFFFF >> (8 * i));
  struct Case {
    const char* name;
    std::vector<u8> body;
    bool deflated;
  } cases[] = {
      {"cut in its name", std::vector<u8>(whole.begin(), whole.begin() + 9), true},
      {"a name past the body", longName, true},
      {"not deflated", {1, 2, 3, 4, 5, 6, 7, 8}, false},
  };
  ASSERT_TRUE(store.CreatePlayerProfile(u"Keep"));
  // Taking the count also resets it, so files set aside by earlier tests cannot add to the 1
  // expected below.
  TakeSetAsideProfileCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.deflated) {
      WriteBody("Players\\Lost\\UserInfo.dat", c.body);
    } else {
      CVirtualFile file("Players\\Lost\\UserInfo.dat", kModeWrite);
      ASSERT_TRUE(file.IsOpen());
      file.Write(c.body.data(), u32(c.body.size()));
      ASSERT_TRUE(file.Close());
    }
    // Read from the host before the listing, because listing is what moves the file to
    // UserInfo.damaged. The copy must match these bytes exactly, deflated or not.
    const std::vector<u8> onDisk = fixture::ReadHostFile(folders.out.HostOf("Players/Lost/UserInfo.dat"));
    ASSERT_FALSE(onDisk.empty());
    CWideStringArray names;
    ASSERT_TRUE(ListProfileNames(names));
    // Only "Keep" is listed; a file that cannot be read does not make the listing itself fail.
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_EQ(TakeSetAsideProfileCount(), 1u);
    EXPECT_EQ(fixture::ReadHostFile(folders.out.HostOf("Players/Lost/UserInfo.damaged")), onDisk);
    EXPECT_EQ(access(folders.out.HostOf("Players/Lost/UserInfo.dat").c_str(), F_OK), -1);
    // A new profile of the same name goes into a folder of its own.
    ASSERT_TRUE(store.CreatePlayerProfile(u"Lost"));
    EXPECT_EQ(fixture::ReadHostFile(folders.out.HostOf("Players/Lost/UserInfo.damaged")), onDisk);
    // Clears the case for the next one. The damaged file is removed on the host, past the game's
    // file system, which is therefore restarted afterwards.
    ASSERT_EQ(DeletePlayerProfile(FindPlayerProfile(u"Lost").Text()), 1);
    std::remove(folders.out.HostOf("Players/Lost/UserInfo.damaged").c_str());
    folders.Restart();
  }
  CWideStringArray names;
  ListProfileNames(names);
  // With the damaged files gone, another listing sets nothing aside.
  EXPECT_EQ(TakeSetAsideProfileCount(), 0u);
}

TEST_F(ProfileStoreTest, FilesOfAnotherKindOrWithoutNameAreNotListed) {
  ProfileBodyFields other = NewProfile(u"Other");
  // A different magic number makes this a file of another kind, although the rest of its body is a
  // valid profile.
  other.magic = 0x03004956;
  WriteBody("Players\\Other\\UserInfo.dat", BuildProfileBody(other));
  WriteBody("Players\\Nameless\\UserInfo.dat", BuildProfileBody(NewProfile(u"")));
  ASSERT_TRUE(store.CreatePlayerProfile(u"Real"));
  CWideStringArray names;
  ASSERT_TRUE(ListProfileNames(names));
  ASSERT_EQ(names.GetSize(), 1);
  EXPECT_TRUE(names[0] == u"Real");
  EXPECT_TRUE(FindPlayerProfile(u"Other").IsEmpty());
  EXPECT_FALSE(store.SelectPlayerProfile(u"Other"));
}

TEST_F(ProfileStoreTest, DeletingRemovesOnlyTheProfilesOwnFolder) {
  ASSERT_TRUE(store.CreatePlayerProfile(u"Anna"));
  // A save in a subfolder, so the deletion has to descend into the profile's folder.
  WriteBody("Players\\Anna\\Skirmish\\000001.sav", {1, 2, 3});
  ASSERT_TRUE(store.CreatePlayerProfile(u"Bob"));
  const std::string outside = folders.data.HostOf("outside");
  mkdir(outside.c_str(), 0755);
  fixture::WriteHostFile(outside + "/keep.txt", {7}, 0);
  // The link inside Bob's folder leads to a directory outside Players. Deleting Bob must remove
  // the link itself and not follow it to keep.txt.
  ASSERT_EQ(symlink(outside.c_str(), folders.out.HostOf("Players/Bob/escape").c_str()), 0);
  fixture::WriteHostFile(folders.out.HostOf("Players/sentinel.txt"), {1}, 0);

  // Only a path of the form Players, one folder, UserInfo.dat is accepted. These climb out with
  // "..", lack the folder, are empty, or start with a drive or a backslash.
  for (const char* refused : {"..\\x\\UserInfo.dat", "Players\\UserInfo.dat", "", "Players",
                              "Players\\..\\UserInfo.dat", "C:\\Players\\Anna\\UserInfo.dat",
                              "\\Players\\Anna\\UserInfo.dat"}) {
    EXPECT_EQ(DeletePlayerProfile(refused), 0) << refused;
  }
  // Two of the refused paths spell out Anna's file, so it must still be there.
  EXPECT_NE(FileSystem().Lookup("Players\\Anna\\UserInfo.dat"), nullptr);

  EXPECT_EQ(DeletePlayerProfile(FindPlayerProfile(u"Anna").Text()), 1);
  struct stat info;
  // Checked on the host and through the file system, since an entry left in the latter would still
  // offer a file that is gone.
  EXPECT_NE(stat(folders.out.HostOf("Players/Anna").c_str(), &info), 0);
  EXPECT_EQ(FileSystem().Lookup("Players\\Anna\\UserInfo.dat"), nullptr);
  EXPECT_EQ(FileSystem().Lookup("Players\\Anna\\Skirmish\\000001.sav"), nullptr);

  EXPECT_EQ(DeletePlayerProfile(FindPlayerProfile(u"Bob").Text()), 1);
  EXPECT_NE(lstat(folders.out.HostOf("Players/Bob").c_str(), &info), 0);
  EXPECT_EQ(stat((outside + "/keep.txt").c_str(), &info), 0);
  EXPECT_EQ(stat(folders.out.HostOf("Players/sentinel.txt").c_str(), &info), 0);
  EXPECT_EQ(DeletePlayerProfile("Players\\Gone\\UserInfo.dat"), 0);
}

TEST_F(ProfileStoreTest, TheOnlinePasswordIsSealedInTheFile) {
  ASSERT_TRUE(store.CreatePlayerProfile(u"Anna"));
  ASSERT_TRUE(store.SelectPlayerProfile(u"Anna"));
  PlayerProfile().onlineUserName = "anna";
  PlayerProfile().onlinePassword = "hunter2-secret";
  ASSERT_EQ(store.SavePlayerProfile(), 1);
  // Searched after inflating, because compressed bytes could hide a plain password from the
  // search. Finding the user name "anna" in the same text shows that the search does work on this
  // body.
  const std::vector<u8> body = InflatedFile("Players\\Anna\\UserInfo.dat");
  const std::string text(body.begin(), body.end());
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  EXPECT_NE(text.find("anna"), std::string::npos);
  struct stat info;
  ASSERT_EQ(stat(platform::UserSecretKeyPath().c_str(), &info), 0);
  // The key file may be read and written by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  folders.Restart();
  // After the restart the password can only come from the file, so the key on disk has to open
  // what the save sealed.
  ASSERT_TRUE(store.SelectPlayerProfile(u"Anna"));
  EXPECT_TRUE(PlayerProfile().onlinePassword == "hunter2-secret");

  // A stored value that does not open is taken as it stands.
  ProfileBodyFields plain = NewProfile(u"Old");
  plain.onlinePassword = "plain-text";
  WriteBody("Players\\Old\\UserInfo.dat", BuildProfileBody(plain));
  ASSERT_TRUE(store.SelectPlayerProfile(u"Old"));
  EXPECT_TRUE(PlayerProfile().onlinePassword == "plain-text");
}

TEST_F(ProfileStoreTest, WatchedVideosAreKeptOnceAndSaved) {
  ASSERT_TRUE(store.CreatePlayerProfile(u"Anna"));
  ASSERT_TRUE(store.SelectPlayerProfile(u"Anna"));
  testing_support::ScopedService<IPlayerProfiles> served(playerProfiles, store);
  // The result is the video's index in the list: 0 for "intro", 1 for "outro", and 0 again for the
  // repeated "intro", which adds no second entry.
  EXPECT_EQ(playerProfiles->AddWatchedVideo("intro"), 0);
  EXPECT_EQ(playerProfiles->AddWatchedVideo("outro"), 1);
  EXPECT_EQ(playerProfiles->AddWatchedVideo("intro"), 0);
  // There is no SavePlayerProfile call before the restart, so adding a video must itself write the
  // profile.
  folders.Restart();
  ASSERT_TRUE(store.SelectPlayerProfile(u"Anna"));
  ASSERT_EQ(GetWatchedVideos().GetSize(), 2);
  EXPECT_TRUE(GetWatchedVideos()[1] == "outro");
}

}  // namespace

namespace {

// Checks how the profile files on disk become rows of a list box and which row is selected first.
class ProfileListTest : public ::testing::Test {
 protected:
  testing_support::ProfileFolders folders;
  CPlayerProfileStore store;
};

TEST_F(ProfileListTest, TheListSelectsTheLastPlayerElseTheFirstRow) {
  CListBox empty;
  EXPECT_EQ(ListPlayerProfiles(empty), 0);  // no profile file at all
  EXPECT_EQ(empty.GetCount(), 0);
  EXPECT_EQ(empty.GetCurSel(), -1);

  ASSERT_TRUE(store.CreatePlayerProfile(u"Anna"));
  ASSERT_TRUE(store.CreatePlayerProfile(u"Bob"));
  ASSERT_TRUE(store.CreatePlayerProfile(u"Cleo"));
  // Creating also records the last player, so without this select it would be Cleo.
  ASSERT_TRUE(store.SelectPlayerProfile(u"Bob"));  // the last player now
  CListBox list;
  ASSERT_EQ(ListPlayerProfiles(list), 1);
  ASSERT_EQ(list.GetCount(), 3);
  CWideString text;
  // Compares the selected row by its text, so the test does not rely on the order of the rows.
  list.GetText(list.GetCurSel(), &text);
  EXPECT_TRUE(text == u"Bob");

  // A last player without a profile matches no row, and the selection falls back to row 0.
  WriteLastPlayer(u"Nobody");
  CListBox other;
  ASSERT_EQ(ListPlayerProfiles(other), 1);
  EXPECT_EQ(other.GetCurSel(), 0);
}

}  // namespace
