// The provider page: its rows and the remembered provider, the address field that follows the
// selected row, and where Initialize and Back lead with the session.
#include "net_setup_screens/provider_page.h"

#include "setup_pages_fixture.h"

namespace setup_pages_test {
namespace {

// Sixteen bytes, the length StoreProvider writes, so this value differs from the TCP/IP one in
// content alone and must be turned down by the lookup, not by its size.
const u8 kStaleGuid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

class ProviderPageTest : public SetupPagesTest {
 protected:
  // Looks the list up on each call, so a test that shows the page again does not keep hold of an
  // earlier page's control.
  static CListBox* Rows() { return Item<CListBox>(kProviderList); }
  // The drop-down list is disabled through its parts.
  static bool AddressEnabled() {
    // A missing control or edit part also reads as disabled, so a test that expects false has to
    // check separately that the field exists.
    CComboBox* address = Item<CComboBox>(kProviderAddress);
    return address != nullptr && address->GetEdit() != nullptr && !(address->GetEdit()->controlState & kControlDisabled);
  }
  // The pointer must lead to at least 16 bytes. A failed ASSERT here leaves only this helper; the
  // calling test runs on.
  static void StoreProvider(const u8* bytes) {
    ASSERT_TRUE(platform::RegistrySetBinary(platform::RegistryRoot::CurrentUser, WizardKey().c_str(), "DefProvider",
                                            bytes, 16));
  }
};

TEST_F(ProviderPageTest, MultiplayerInTheMainMenuOpensThePageWithTheProviderAndTheOnlineService) {
  PutFile("Levels\\Duel.mis", front_end_test::Text("mission"));
  frontEndState.store(1);
  ShowFrontEndScreen(1);
  // The command carries the code of the screen it leads to, 0xFF04. The menu has to be on screen
  // first, since Screen() supplies the dialog for the call.
  MainMenuDialogProc(Screen(), kDialogCommand, 0xFF04, 0);
  EXPECT_EQ(ScreenCode(), 0xFF04u);
  ASSERT_NE(Rows(), nullptr);
  ASSERT_EQ(Rows()->GetCount(), 2);
  EXPECT_EQ(RowText(Rows(), 0), u"TCP/IP");
  EXPECT_EQ(RowText(Rows(), 1), u"Palivex");
  EXPECT_EQ(Rows()->GetCurSel(), -1) << "no provider remembered";
  // Starts at 1 so that the 0 expected below can only come from the registry.
  u32 shown = 1;
  EXPECT_TRUE(platform::RegistryQueryDword(platform::RegistryRoot::CurrentUser, WizardKey().c_str(),
                                           "ShowDiscProvider", &shown));
  EXPECT_EQ(shown, 0u) << "absent from both roots: written 0";
  EXPECT_EQ(GetSetupStep(), u32(kSetupProviderPage));
  EXPECT_TRUE(NetSession().netSessionLock.Exists()) << "the session module runs";
  CComboBox* address = Item<CComboBox>(kProviderAddress);
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(std::u16string(address->GetTextChars().Text()), u"Listen for connection");
  EXPECT_FALSE(AddressEnabled());
  EXPECT_FALSE(IsEnabled(kProviderAddressLabel));
}

TEST_F(ProviderPageTest, ShowDiscProviderAddsTheFileRow) {
  ASSERT_TRUE(platform::RegistrySetDword(platform::RegistryRoot::CurrentUser, WizardKey().c_str(), "ShowDiscProvider", 1));
  ShowProviderPage();
  ASSERT_EQ(Rows()->GetCount(), 3);
  EXPECT_EQ(RowText(Rows(), 2), u"Load session from file");
}

// The row is chosen while the page opens, so each case prepares the registry before
// ShowProviderPage.
TEST_F(ProviderPageTest, TheRememberedProviderSelectsItsRowAndAStaleOneNone) {
  struct Case {
    const char* name;
    bool stored, stale, asText;
    i32 selected;
  };
  const Case cases[] = {
      {"TCP/IP", true, false, false, 0},
      {"a provider no longer installed", true, true, false, -1},
      {"a text in the user scope", false, false, true, -1},
      {"none", false, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one registry. Without this, the last case, which stores nothing, would still
    // find the text "tcp" of the case before it.
    platform::RegistryDeleteValue(platform::RegistryRoot::CurrentUser, WizardKey().c_str(), "DefProvider");
    if (c.stored) StoreProvider(c.stale ? kStaleGuid : platform::kTcpIpProvider.bytes);
    if (c.asText) {
      ASSERT_TRUE(platform::RegistrySetString(platform::RegistryRoot::CurrentUser, WizardKey().c_str(), "DefProvider",
                                              "tcp"));
    }
    ShowProviderPage();
    ASSERT_NE(Rows(), nullptr);
    EXPECT_EQ(Rows()->GetCurSel(), c.selected);
    EXPECT_EQ(AddressEnabled(), c.selected == 0) << "the address follows the TCP/IP row";
  }
}

TEST_F(ProviderPageTest, TheAddressFieldIsEnabledForTcpIpOnly) {
  ShowProviderPage();
  // Going back to row 0 shows that the field is enabled again after row 1 disabled it, not merely
  // left as it was.
  for (i32 row : {0, 1, 0}) {
    Rows()->SetCurSel(row);
    Send(kListMessageChosen, kProviderList, u32(row));
    EXPECT_EQ(AddressEnabled(), row == 0) << row;
    EXPECT_EQ(IsEnabled(kProviderAddressLabel), row == 0) << row;
  }
}

TEST_F(ProviderPageTest, AnEmptiedAddressStoresTheProviderAndThePageStays) {
  ShowProviderPage();
  Rows()->SetCurSel(0);
  // Unlike the listen text the page opens with, an empty field keeps Initialize from leaving the
  // page, yet the provider is remembered all the same.
  SetItemText(kProviderAddress, u"");
  EXPECT_EQ(Send(kDialogCommand, kProviderInitialize), 0);
  EXPECT_EQ(ScreenCode(), 0xFF04u);
  u8 stored[16] = {};
  EXPECT_TRUE(CRegistryKeyPair(kWizardKey).ReadBinary("DefProvider", stored, 16));
  EXPECT_EQ(std::memcmp(stored, platform::kTcpIpProvider.bytes, 16), 0);
  EXPECT_EQ(GetSetupStep(), u32(kSetupProviderPage));
}

TEST_F(ProviderPageTest, InitializeWithTheListenRowGoesOnToTheSessionPageWithTheSession) {
  ShowProviderPage();
  // The address keeps its opening text, so Initialize leads to the session page; a typed address
  // would open the connecting dialog instead.
  Rows()->SetCurSel(0);
  Send(kDialogCommand, kProviderInitialize);
  EXPECT_EQ(ScreenCode(), 0xFF05u);
  EXPECT_EQ(GetSetupStep(), u32(kSetupToSessionPage));
  EXPECT_TRUE(NetSession().netSessionLock.Exists()) << "the session stays on";
}

TEST_F(ProviderPageTest, InitializeWithoutASelectionDoesNothing) {
  ShowProviderPage();
  EXPECT_EQ(Send(kDialogCommand, kProviderInitialize), 0);
  EXPECT_EQ(ScreenCode(), 0xFF04u);
  // The missing value shows that Initialize stores no provider when the selection is -1.
  EXPECT_FALSE(CRegistryKeyPair(kWizardKey).HasValue("DefProvider"));
}

TEST_F(ProviderPageTest, BackClosesTheSessionAndEndsTheSetup) {
  ShowProviderPage();
  // Checked before Back, so that the lock's absence afterwards proves that Back closed the
  // session.
  ASSERT_TRUE(NetSession().netSessionLock.Exists());
  Send(kDialogCommand, 0x0001);
  EXPECT_EQ(ScreenCode(), 0x0001u);
  EXPECT_FALSE(NetSession().netSessionLock.Exists());
  EXPECT_EQ(SetupState, 0u);
  EXPECT_EQ(CurrentSetupPage(), nullptr);
}

}  // namespace
}  // namespace setup_pages_test
