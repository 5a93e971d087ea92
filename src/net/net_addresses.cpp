// Addresses, hosting, joining, the host list and the local port file.
#include "net/net_addresses.h"

#include <cctype>

#include "core/stream.h"
#include "core/virtual_file.h"
#include "net/net_session.h"

using namespace platform;

namespace {

constexpr u32 kDefaultHostPort = kPeerEnumerationPort;  // 6073
constexpr u32 kMinLocalPort = 1024;
constexpr u32 kMaxLocalPort = 65534;
constexpr i32 kConfigLineBytes = 1024;

// A string view must not be built from a null pointer, so null becomes an empty view and callers
// may pass optional names and passwords straight on.
std::u16string_view View(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// Three times the provider's default retry interval: how long a host may stay silent.
u32 HostTimeoutMs(const CNetSession& net) { return 3 * net.netServiceProviderCaps.defaultEnumRetryIntervalMs; }

// Ends the search but keeps the records and the changed bit, unlike ResetHostList. Without a
// running enumeration it does nothing.
void CancelEnumeration(CNetSession& net) {
  if (!(net.netEnumState & kHostEnumerating)) return;
  if (net.Peer()) net.Peer()->CancelAsyncOperation(net.netEnumHandle, 0);
  net.netEnumHandle = 0;
  net.netEnumState &= u8(~kHostEnumerating);
}

void SetPlayerName(CNetSession& net, const char16_t* playerName) {
  PeerPlayerInfo info;
  info.name = View(playerName).substr(0, kPeerMaxNameUnits);
  if (net.Peer()) net.Peer()->SetPeerInfo(info);
}

// The answer's description without what a record must not keep.
PeerApplicationDesc DescriptionOf(const PeerApplicationDesc& answer, bool withData) {
  PeerApplicationDesc desc = answer;
  desc.password.Clear();
  if (!withData) desc.reservedData.clear();
  return desc;
}

// The answer's sender and description must not be null; OnEnumHostsResponse checks both. What the
// pointers refer to is copied into the record, and the caller takes the new record over with
// Attach.
CNetHostRecord* NewRecord(const PeerEnumHostsResponse& answer, bool withData, u64 now) {
  CNetHostRecord* record = new CNetHostRecord;
  record->desc = DescriptionOf(*answer.desc, withData);
  record->sender = *answer.sender;
  if (answer.device) record->device = *answer.device;
  record->sessionName.Assign(answer.desc->sessionName.c_str(), i32(answer.desc->sessionName.size()));
  record->latencyMs = answer.roundTripMs;
  record->state = kHostRecordVisible | kHostRecordNew;
  record->stampMs = now;
  return record;
}

}  // namespace

u32 SelectServiceProvider(u32 index, CNetSession& net) {
  if (index >= net.netServiceProviders.size() || !net.Peer()) return kPeerErrorInvalidParam;
  net.netServiceProviderIndex = index;
  net.netServiceProviderGuid = net.netServiceProviders[index].guid;
  net.netDeviceAddress.provider = net.netServiceProviderGuid;
  // Emptied before the query, so a failed one does not leave the previous provider's retry
  // interval for HostTimeoutMs to use.
  net.netServiceProviderCaps = PeerSpCaps();
  return net.Peer()->GetSPCaps(net.netServiceProviderGuid, &net.netServiceProviderCaps);
}

bool SetJoinAddress(const char16_t* hostName, u32 port, const char16_t* playerName, const char16_t* password,
                    u32 acceptAnyHost, CNetSession& net) {
  net.netHostAddress.emplace();
  net.netHostAddress->provider = net.netDeviceAddress.provider;
  // Only the low 16 bits are tested, so both 0xFFFF and 0xFFFFFFFF mean that no port was given and
  // 6073 is used.
  if ((port & 0xFFFF) == 0xFFFF) port = kDefaultHostPort;
  net.netHostAddress->AddComponent(u"port", port);
  const bool added = net.netHostAddress->AddComponent(u"hostname", View(hostName));
  // Slot 0 holds the name until a host answers; OnEnumHostsResponse then passes it to
  // ConnectToHost.
  net.netPlayerTable[0].name = playerName ? playerName : u"";
  net.SetFlags(NET_JOIN_FIRST_HOST);
  if (acceptAnyHost) net.SetFlags(NET_ACCEPT_ANY_HOST);
  net.netSessionPassword = PeerPassword(View(password));
  ReadLocalPortConfig(net.netDeviceAddress);
  return added;
}

u32 ReleaseHostAddress(CNetSession& net) {
  CNetSessionLockHold hold(net);
  net.netHostAddress.reset();
  return 1;
}

bool StartHostEnumeration(CNetSession& net) {
  // The bit is set before EnumHosts is called and stays set if that fails, so a running search
  // also needs a handle. This lets a failed start be tried again.
  if ((net.netEnumState & kHostEnumerating) && net.netEnumHandle != 0) return true;
  CNetSessionLockHold hold(net);
  net.netEnumState |= kHostEnumerating;
  // Old records are hidden, not dropped. One that answers again before the next UpdateHostList
  // becomes visible and new; the others are removed there.
  for (CRefPtr<CNetHostRecord>& record : net.netHostList) record->state = 0;
  u32 timeoutMs = 0xFFFFFFFF;
  PeerSpCaps caps;
  const bool joinFirst = net.HasFlags(NET_JOIN_FIRST_HOST);
  // Only a direct join gives up by itself: with a retry interval of 1500 ms it ends after 4500 ms.
  // Browsing has no time limit, and neither has a join whose provider does not tell its interval.
  if (joinFirst && net.Peer() && net.Peer()->GetSPCaps(net.netServiceProviderGuid, &caps) == kPeerOk)
    timeoutMs = 3 * caps.defaultEnumRetryIntervalMs;
  PeerApplicationDesc desc;
  desc.application = net.netApplicationGuid;
  const PeerAddress* host = net.netHostAddress ? &*net.netHostAddress : nullptr;
  const u32 result =
      net.Peer() ? net.Peer()->EnumHosts(desc, host, &net.netDeviceAddress, joinFirst ? 0 : 0xFFFFFFFF, 0, timeoutMs,
                                         nullptr, &net.netEnumHandle)
                 : kPeerErrorNotReady;
  if (result == kPeerPending && joinFirst) {
    // The enumeration stands in for the connect: if it ends before a host is taken,
    // OnAsyncOpComplete finds this handle and reports the join as failed.
    net.netConnectHandle = net.netEnumHandle;
  } else if (result != kPeerPending) {
    net.ClearFlags(NET_JOIN_FIRST_HOST);
  }
  return result == kPeerPending;
}

u32 StopHostEnumeration(CNetSession& net) {
  if ((net.netEnumState & kHostEnumerating) && net.Peer()) net.Peer()->CancelAsyncOperation(net.netEnumHandle, 0);
  ResetHostList(net);
  return 1;
}

// Forgets the handle without cancelling the operation, so a running enumeration has to be
// cancelled first.
void ResetHostList(CNetSession& net) {
  net.netHostList.RemoveAll();
  net.netEnumHandle = 0;
  net.netEnumState = 0;
}

// A direct join connects to the first acceptable answer and ends the search. Otherwise the answer
// updates its record or adds one.
void OnEnumHostsResponse(const PeerEnumHostsResponse& answer, CNetSession& net) {
  if (!answer.sender || !answer.desc) return;
  const bool hasData = !answer.desc->reservedData.empty();
  if (net.HasFlags(NET_JOIN_FIRST_HOST)) {
    if (!hasData && !net.HasFlags(NET_ACCEPT_ANY_HOST)) return;
    CRefPtr<CNetHostRecord> record;
    record.Attach(NewRecord(answer, false, net.NowMs()));
    net.netEnumState |= kHostListChanged;
    // The enumeration is cancelled either way: a connect that does not start must still end
    // the join as failed, or the screens would wait for it for ever.
    if (!ConnectToHost(record.operator->(), net.netPlayerTable[0].name.Text(), nullptr, net))
      net.SetFlags(NET_CONNECT_FAILED);
    net.ClearFlags(NET_JOIN_FIRST_HOST);
    ResetHostList(net);
    return;
  }
  for (CRefPtr<CNetHostRecord>& held : net.netHostList) {
    CNetHostRecord& record = *held;
    // Address and instance must both match, so a new session at a known address gets a record of
    // its own.
    if (!(record.sender == *answer.sender) || !(record.desc.instance == answer.desc->instance)) continue;
    record.desc.currentPlayers = answer.desc->currentPlayers;
    record.latencyMs = answer.roundTripMs;
    if (record.desc.reservedData != answer.desc->reservedData) record.desc.reservedData = answer.desc->reservedData;
    // A record hidden by a restarted search comes back as new, one still shown as refreshed.
    record.state = (record.state & kHostRecordVisible) ? kHostRecordVisible | kHostRecordRefreshed
                                                       : kHostRecordVisible | kHostRecordNew;
    net.netEnumState |= kHostListChanged;
    record.stampMs = net.NowMs();
    return;
  }
  if (u32(net.netHostList.GetSize()) >= kNetMaxHostRecords) {
    net.refusals.Note(kNoSlot, CNetResult::kTableFull, net.NowMs());
    return;
  }
  CRefPtr<CNetHostRecord> record;
  record.Attach(NewRecord(answer, true, net.NowMs()));
  net.netHostList.Add(record);
  net.netEnumState |= kHostListChanged;
}

void OnAsyncOpComplete(const PeerAsyncOpComplete& done, CNetSession& net) {
  // Completions of other operations pass by, as does one that arrives once the session is
  // connected.
  if (done.handle != net.netConnectHandle || net.HasFlags(NET_CONNECTED)) return;
  net.SetFlags(NET_CONNECT_FAILED);
  net.ClearFlags(NET_CONNECTING);
  net.netConnectHandle = 0;
  net.netEnumHandle = 0;
}

// The hook runs before the marks are cleared, so it sees which records are new or refreshed. It is
// called with null first, then once for each visible record.
void UpdateHostList(CNetSession& net) {
  if ((net.netEnumState & kHostEnumerating) && (net.netEnumState & kHostListChanged)) {
    if (net.netHostListHook.function) {
      net.netHostListHook.function(nullptr, net.netHostListHook.context);
      for (CRefPtr<CNetHostRecord>& record : net.netHostList)
        if (record->state & kHostRecordVisible) net.netHostListHook.function(record.operator->(), net.netHostListHook.context);
    }
    net.netEnumState &= u8(~kHostListChanged);
  }
  const u64 now = net.NowMs();
  for (CRefPtr<CNetHostRecord>& record : net.netHostList) {
    if (record->state & kHostRecordRefreshed) {
      record->state &= u8(~kHostRecordRefreshed);
    } else if (record->state & kHostRecordNew) {
      // A marked record loses its mark in this call and is not tested for age until a later one.
      // With a retry interval of 1500 ms it is hidden when its last answer is more than 4500 ms
      // old.
      record->state &= u8(~kHostRecordNew);
    } else if (now - record->stampMs > HostTimeoutMs(net)) {
      record->state &= u8(~kHostRecordVisible);
    }
  }
  bool removed = false;
  // Runs backwards because a removal shifts the records behind it.
  for (i32 i = net.netHostList.GetSize() - 1; i >= 0; --i)
    if (!(net.netHostList[i]->state & kHostRecordVisible)) {
      net.netHostList.RemoveAt(i);
      removed = true;
    }
  // The hook has already run in this call, so the shorter list is announced by the next one.
  if (removed) net.netEnumState |= kHostListChanged;
}

bool ConnectToHost(CNetHostRecord* host, const char16_t* playerName, const char16_t* password, CNetSession& net) {
  // Cleared before the cancel, so that the end of the cancelled enumeration does not match in
  // OnAsyncOpComplete and fail the connect about to start.
  net.netConnectHandle = 0;
  CancelEnumeration(net);
  if (!host || !net.Peer()) return false;
  SetPlayerName(net, playerName);
  // The password goes into this connect's own description, never into the shared record.
  PeerApplicationDesc desc = DescriptionOf(host->desc, true);
  // Null falls back on the password stored by SetJoinAddress; any other argument replaces it, even
  // an empty one.
  const PeerPassword given = password ? PeerPassword(View(password)) : net.netSessionPassword;
  if (!given.Empty()) {
    desc.password = given;
    desc.flags |= kSessionRequirePassword;
  }
  // A copy, so the configured local port does not end up in the shared record. A record without a
  // device uses the session's own address.
  std::optional<PeerAddress> device = host->device;
  if (device) ReadLocalPortConfig(*device);
  const PeerAddress* deviceAddress = device ? &*device : &net.netDeviceAddress;
  const u32 result = net.Peer()->Connect(desc, host->sender, deviceAddress, nullptr, &net.netConnectHandle);
  // Pending means only that the connect has started; NET_CONNECTING stands until its outcome
  // arrives.
  if (result != kPeerPending) return false;
  net.SetFlags(NET_CONNECTING);
  return true;
}

bool HostSession(const char16_t* sessionName, const char16_t* playerName, const char16_t* password, u32 port,
                 CNetSession& net) {
  CancelEnumeration(net);
  // With kNoHostPort the device address keeps the port it has, if any.
  if (port != kNoHostPort) net.netDeviceAddress.AddComponent(u"port", port);
  SetPlayerName(net, playerName);
  PeerApplicationDesc desc;
  desc.flags = kSessionMigrateHost;
  if (port != kNoHostPort) desc.flags |= kSessionNoEnumServer;
  if (password && password[0]) {
    desc.flags |= kSessionRequirePassword;
    desc.password = PeerPassword(View(password));
  }
  desc.application = net.netApplicationGuid;
  desc.maxPlayers = kNetMaxPlayers;
  desc.sessionName = View(sessionName);
  CNetSessionLockHold hold(net);
  const u32 result = net.Peer() ? net.Peer()->Host(desc, net.netDeviceAddress) : kPeerErrorNotReady;
  // The hosting flag, channels and logs are set up only after the provider has accepted the
  // session, so a refusal leaves none of them behind.
  if (result != kPeerOk) return false;
  net.SetFlags(NET_HOSTING);
  CreateBroadcastChannel(net);
  CreateRelayLog(net);
  CreateClientChannel(net);
  CreateDeliveryLog(net);
  if (net.netVoice) net.netVoice->Start(net.Peer(), 1, 1, 1);
  return true;
}

// Gives the port, or 0 for a line that sets none. "LocalPort = 6500" gives 6500, "LocalPort=80" is
// below 1024 and gives 0. The key is case-sensitive, and text after the digits is ignored.
u32 ParseLocalPortLine(const char* line) {
  // Read as unsigned because isspace and isdigit are undefined for negative char values.
  const auto* p = reinterpret_cast<const unsigned char*>(line);
  while (*p && std::isspace(*p)) ++p;
  static constexpr char kKey[] = "LocalPort";
  for (const char* k = kKey; *k; ++k, ++p)
    if (*p != u8(*k)) return 0;
  while (*p && std::isspace(*p)) ++p;
  if (*p++ != '=') return 0;
  while (*p && std::isspace(*p)) ++p;
  if (*p == '+') ++p;
  if (!std::isdigit(*p)) return 0;
  u64 value = 0;
  // Stops as soon as the value passes the limit, so a long row of digits cannot overflow: 655350
  // stops at 65535 and gives 0.
  for (; std::isdigit(*p) && value <= kMaxLocalPort; ++p) value = value * 10 + u32(*p - '0');
  return value >= kMinLocalPort && value <= kMaxLocalPort && !std::isdigit(*p) ? u32(value) : 0;
}

u32 ReadLocalPort(CStream& file) {
  char line[kConfigLineBytes];
  // A line without a usable port does not end the search; the first valid one wins.
  while (file.ReadLine(line, kConfigLineBytes, '\n').GetState() == kStreamGood)
    if (const u32 port = ParseLocalPortLine(line)) return port;
  return 0;
}

void ReadLocalPortConfig(PeerAddress& device) {
  CVirtualFile file;
  // Without the file, or without a valid line in it, the address stays as it was.
  if (!file.Open("NetConfig.cfg", 1)) return;
  if (const u32 port = ReadLocalPort(file)) device.AddComponent(u"port", port);
  file.Close();
}
