// The session's addresses and the three ways into a session: hosting one, joining the first
// host that answers at a typed address, and browsing the hosts that answer an enumeration. It
// owns the host list the session screen shows and the optional local port of "NetConfig.cfg".
//
// Hosting: SelectServiceProvider, HostSession. Joining a typed address: SelectServiceProvider,
// SetJoinAddress, StartHostEnumeration; the connect follows on the first suitable answer.
// Browsing: SelectServiceProvider, StartHostEnumeration, then ConnectToHost with the choice.
//
// StartHostEnumeration, ReleaseHostAddress and HostSession take the session lock themselves;
// the others leave it to their callers. The host list holds at most kNetMaxHostRecords.
#pragma once

#include <optional>

#include "core/base_objects.h"
#include "core/strings.h"
#include "platform/peer_session.h"
#include "platform/types.h"

class CNetSession;
class CStream;
CNetSession& NetSession();

inline constexpr u8 kHostRecordVisible = 0x04;
inline constexpr u8 kHostRecordNew = 0x08;
inline constexpr u8 kHostRecordRefreshed = 0x10;
inline constexpr u32 kNetMaxHostRecords = 64;

// Enumeration state bits.
inline constexpr u8 kHostEnumerating = 0x01;
inline constexpr u8 kHostListChanged = 0x02;

inline constexpr u32 kNoHostPort = 0xFFFFFFFF;

// One answering host. The list holds one reference; a screen may hold more.
class CNetHostRecord final : public CRefCounted {
 public:
  platform::PeerApplicationDesc desc;  // never with a password
  platform::PeerAddress sender;
  std::optional<platform::PeerAddress> device;
  CWideString sessionName;
  u32 latencyMs = 0;
  u8 state = 0;
  u64 stampMs = 0;  // the session clock at the last answer
};

// Told (null, context) and then each visible record when the list changed; runs under the lock.
struct CNetHostListHook {
  void (*function)(CNetHostRecord* host, void* context) = nullptr;
  void* context = nullptr;
};

u32 SelectServiceProvider(u32 index, CNetSession& net = NetSession());
bool SetJoinAddress(const char16_t* hostName, u32 port, const char16_t* playerName, const char16_t* password,
                    u32 acceptAnyHost, CNetSession& net = NetSession());
u32 ReleaseHostAddress(CNetSession& net = NetSession());
bool StartHostEnumeration(CNetSession& net = NetSession());
u32 StopHostEnumeration(CNetSession& net = NetSession());
void ResetHostList(CNetSession& net = NetSession());
// For the frame step only.
void UpdateHostList(CNetSession& net = NetSession());
// A null password takes the one SetJoinAddress stored.
bool ConnectToHost(CNetHostRecord* host, const char16_t* playerName, const char16_t* password,
                   CNetSession& net = NetSession());
// port kNoHostPort: none given.
bool HostSession(const char16_t* sessionName, const char16_t* playerName, const char16_t* password, u32 port,
                 CNetSession& net = NetSession());

// From the message handler, with the lock held.
void OnEnumHostsResponse(const platform::PeerEnumHostsResponse& answer, CNetSession& net);
void OnAsyncOpComplete(const platform::PeerAsyncOpComplete& done, CNetSession& net);

// "NetConfig.cfg": the first line "LocalPort = %u" (scanf's blanks, leading white space
// skipped, the key's letter case exact) naming 1024..65534. 0 when no line gives one.
u32 ParseLocalPortLine(const char* line);
u32 ReadLocalPort(CStream& file);
// Adds the file's port to the address; no file, or no port in it, leaves it unchanged.
void ReadLocalPortConfig(platform::PeerAddress& device);
