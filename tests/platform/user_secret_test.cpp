// The per-user secret protection: sealed text opens only under its own key, a changed byte or
// another user's key refuses it, and the key file is the user's alone. With it, the folder
// listing's links and the removal of empty folders that the profile deletion relies on.
#include "platform/user_secret.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

TEST(UserSecret, SealedTextOpensOnlyUnderItsKeyAndUnchanged) {
  testing_support::TempFolder folder;
  std::string sealed, plain;
  ASSERT_TRUE(platform::ProtectUserSecret("hunter2", &sealed));
  EXPECT_EQ(sealed.find("hunter2"), std::string::npos);
  ASSERT_TRUE(platform::UnprotectUserSecret(sealed, &plain));
  EXPECT_EQ(plain, "hunter2");
  std::string again;
  ASSERT_TRUE(platform::ProtectUserSecret("hunter2", &again));
  EXPECT_NE(again, sealed);  // a fresh nonce each time

  struct stat info;
  ASSERT_EQ(stat(platform::UserSecretKeyPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  for (size_t at : {size_t(0), sealed.size() / 2, sealed.size() - 1}) {
    std::string changed = sealed;
    changed[at] = char(changed[at] ^ 1);
    EXPECT_FALSE(platform::UnprotectUserSecret(changed, &plain)) << at;
    EXPECT_TRUE(plain.empty());
  }
  EXPECT_FALSE(platform::UnprotectUserSecret("never sealed", &plain));
  EXPECT_FALSE(platform::UnprotectUserSecret(sealed.substr(0, 20), &plain));
  ASSERT_TRUE(platform::ProtectUserSecret("", &sealed));
  EXPECT_TRUE(sealed.empty());

  // Another key (another user, or a key file made anew) does not open it.
  ASSERT_TRUE(platform::ProtectUserSecret("hunter2", &sealed));
  ASSERT_EQ(unlink(platform::UserSecretKeyPath().c_str()), 0);
  EXPECT_FALSE(platform::UnprotectUserSecret(sealed, &plain));
}

TEST(UserSecret, AKeyFileOthersCanReadIsNotTrusted) {
  testing_support::TempFolder folder;
  std::string sealed, plain;
  ASSERT_TRUE(platform::ProtectUserSecret("hunter2", &sealed));
  ASSERT_EQ(chmod(platform::UserSecretKeyPath().c_str(), 0644), 0);
  EXPECT_FALSE(platform::UnprotectUserSecret(sealed, &plain));
}

TEST(FolderLinks, ListingMarksLinksAndRemovingAFolderNeverFollowsOne) {
  testing_support::TempFolder folder;
  ASSERT_EQ(mkdir(folder.Host("inside").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(folder.Host("target").c_str(), 0755), 0);
  ASSERT_EQ(symlink(folder.Host("target").c_str(), folder.Host("inside/link").c_str()), 0);
  std::vector<platform::FolderEntry> entries;
  ASSERT_TRUE(platform::ListFolder(folder.Game("inside").c_str(), "*", &entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].isLink);
  EXPECT_TRUE(entries[0].isFolder);
  EXPECT_FALSE(platform::RemoveFolder(folder.Game("inside\\link").c_str()));
  EXPECT_FALSE(platform::RemoveFolder(folder.Game("inside").c_str()));  // not empty
  EXPECT_TRUE(platform::DeleteFile(folder.Game("inside\\link").c_str()));
  struct stat info;
  EXPECT_EQ(stat(folder.Host("target").c_str(), &info), 0);
  EXPECT_TRUE(platform::RemoveFolder(folder.Game("inside").c_str()));
  EXPECT_NE(stat(folder.Host("inside").c_str(), &info), 0);
}

}  // namespace
