// The provider page's procedure.
#include "net_setup_screens/provider_page.h"

#include "core/registry_settings.h"
#include "core/translation.h"
#include "net/net_session.h"
#include "net/online_lobby.h"
#include "net_setup/game_room.h"
#include "net_setup/setup_state.h"
#include "net_setup_screens/session_page.h"
#include "net_setup_screens/setup_pages.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

namespace {

// The providers a row can stand for: TCP/IP alone (nothing here offers IPX).
bool IsListedProvider(const platform::PeerGuid& guid) { return guid == platform::kTcpIpProvider; }

// The session's provider index of each provider row, in row order.
std::vector<u32>& ProviderRows() {
  // Rebuilt by FillRows and read by ProviderOfRow. It lives outside any one dialog, so it holds
  // indexes into netServiceProviders only for the list filled last.
  static std::vector<u32> rows;
  return rows;
}

CListBox* Rows(CDialog* dialog) { return dynamic_cast<CListBox*>(dialog->GetItem(kProviderList)); }

// The provider of a row, or -1 for the online service's rows and no row.
i32 ProviderOfRow(i32 row) {
  // With TCP/IP as the session's provider 2, the rows are {2}: row 0 gives 2, while row 1, the
  // online service, is past the end and gives -1.
  const std::vector<u32>& rows = ProviderRows();
  return row >= 0 && u32(row) < rows.size() ? i32(rows[row]) : -1;
}

// The row table is cleared before the list is checked, so a page without a list leaves no old
// indexes behind.
void FillRows(CDialog* dialog) {
  CListBox* list = Rows(dialog);
  ProviderRows().clear();
  if (list == nullptr) return;
  list->ResetContent();
  CRegistryKeyPair wizard(kWizardKey);
  platform::PeerGuid chosen;
  // A failed read leaves the null GUID, which the loop below never matches, so no row is
  // preselected.
  if (!wizard.ReadBinary("DefProvider", chosen.bytes, sizeof chosen.bytes)) chosen = platform::PeerGuid{};
  const CNetSession& net = NetSession();
  for (u32 i = 0; i < net.netServiceProviders.size(); ++i) {
    const platform::PeerServiceProviderInfo& provider = net.netServiceProviders[i];
    if (!IsListedProvider(provider.guid)) continue;
    const i32 row = list->AddString(CWideString(provider.name.c_str()), 0);
    // Stores the provider's index, not the row: skipped providers make the two differ.
    ProviderRows().push_back(i);
    if (!chosen.IsNull() && provider.guid == chosen) list->SetCurSel(row);
  }
}

void AddListenRow(CDialog* dialog) {
  CComboBox* address = dynamic_cast<CComboBox*>(dialog->GetItem(kProviderAddress));
  if (address == nullptr || address->GetList() == nullptr) return;
  address->GetList()->AddString(Translate("translateListenForConnection"), 0);
  address->SetCurSel(0);
}

// Must run after FillRows: these rows get no entry in ProviderRows, and being past its end is what
// marks them as online rows.
void AddOnlineRows(CDialog* dialog) {
  CListBox* list = Rows(dialog);
  if (list == nullptr) return;
  list->AddString(Translate("translateNetworkOnlineService"), 0);
  CRegistryKeyPair wizard(kWizardKey);
  if (wizard.ReadDword("ShowDiscProvider", 0) != 0) list->AddString(Translate("translateNetworkLoadSessionFromFile"), 0);
}

// With no list, no selection or an online row the provider is -1, and the address and its label
// are disabled.
void ShowAddressFor(CDialog* dialog) {
  CListBox* list = Rows(dialog);
  const i32 provider = ProviderOfRow(list != nullptr ? list->GetCurSel() : -1);
  const bool tcp = provider >= 0 && NetSession().netServiceProviders[u32(provider)].guid == platform::kTcpIpProvider;
  for (u32 id : {u32(kProviderAddressLabel), u32(kProviderAddress)})
    if (CControl* item = dynamic_cast<CControl*>(dialog->GetItem(i32(id)))) item->Enable(tcp ? 1 : 0);
}

void ProviderPageCreated(CDialog* dialog) {
  SetCurrentSetupPage(dialog);
  // The game start tears the front end down and shows its screen once more on the way: the
  // session it starts on stays as it is.
  if (GetSetupStep() == kSetupStarting) return;
  // A page entered with the step kSetupToSessionPage keeps the running session. Otherwise the
  // start comes before FillRows, which reads the session's providers.
  if (GetSetupStep() != kSetupToSessionPage) StartNetSession(1, 0);
  FillRows(dialog);
  AddListenRow(dialog);
  ShowAddressFor(dialog);
  AddOnlineRows(dialog);
  SetupState &= ~kSetupLobbyGame;
  SetSetupStep(kSetupProviderPage);
  SetupRoom().slots.readyMask = 0;
  InstallSessionCallbacks(true);
  ChooseApplicationGuid();
}

void Activate(CDialog* dialog) {
  CListBox* list = Rows(dialog);
  const i32 row = list != nullptr ? list->GetCurSel() : -1;
  if (row < 0) return;
  const i32 provider = ProviderOfRow(row);
  // The step set here is not one that ProviderPageEnded spares, so the session closes if the page
  // ends under it.
  if (provider < 0) {
    SetSetupStep(kSetupOnlineLobby);
    onlineLobby->OpenOnlineLobby();
    return;
  }
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  SelectServiceProvider(u32(provider), net);
  const platform::PeerGuid guid = net.netServiceProviders[u32(provider)].guid;
  // FillRows reads this GUID back to preselect the provider the next time the page opens.
  CRegistryKeyPair(kWizardKey).WriteBinary("DefProvider", guid.bytes, sizeof guid.bytes);
  CControl* address = dynamic_cast<CControl*>(dialog->GetItem(kProviderAddress));
  const CWideString typed = address != nullptr ? address->GetTextChars() : CWideString();
  // The text decides, not the combo row: the untouched listen row matches the same translation
  // AddListenRow put in, and anything else is taken as a host address.
  if (typed == Translate("translateListenForConnection")) {
    // Set before the screen changes, because ProviderPageEnded reads the step to decide whether
    // the session survives.
    SetSetupStep(kSetupToSessionPage);
    ShowSetupScreen(kSessionScreen);
  } else {
    JoinTypedAddress(typed);
  }
}

void ProviderPageEnded() {
  const u32 step = GetSetupStep();
  // These three steps carry the session onward; under any other, the found sessions, the session
  // and all setup flags go.
  if (step != kSetupToSessionPage && step != kSetupToRoom && step != kSetupStarting) {
    FoundSessionList().RemoveAll();
    CloseNetSession();
    SetupState = 0;
  }
  SetCurrentSetupPage(nullptr);
}

}  // namespace

i32 ProviderPageProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  (void)lParam;
  switch (message) {
    case kDialogCreate:
      ProviderPageCreated(dialog);
      return 1;
    case kListMessageChosen:
      if (wParam == kProviderList) ShowAddressFor(dialog);
      return 1;
    case kDialogCommand:
      // Other buttons return 1 and so reach the front end's shared procedure.
      if (wParam != kProviderInitialize) return 1;
      Activate(dialog);
      return 0;
    case kListMessageActivated:
      if (wParam == kProviderList) Activate(dialog);
      return 0;
    case kDialogDestroy:
      ProviderPageEnded();
      return 1;
    default:
      return 1;
  }
}
