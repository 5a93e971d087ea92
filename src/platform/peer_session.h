// The peer-to-peer session transport, shaped after the DirectPlay 8 peer interface the session
// code calls: one object per session with a message handler, host enumeration, hosting,
// joining, sends with completions, held receive buffers, players and host migration.
//
// Two back ends share one semantic core: ENet over UDP (the game) and an in-process hub with a
// virtual clock (tests). ORVANTA_NET=loop makes CreatePeerSession use the process's hub.
//
// Invariants:
// - The handler runs only on the session's service thread (the hub's advancing thread on the
//   loop back end), never while the session holds its own lock, so it may call back in.
// - Peers accept players only as the host announced them: the announced id from the announced
//   address. A join password is compared in constant time, never traced, and its copies are
//   zeroed when they go.
// - Every control message and enumeration datagram is checked before it is used; the rest is
//   counted (GetDropCounts) and dropped.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform {

// Message ids the handler receives.
inline constexpr u32 kPeerMsgAsyncOpComplete = 0xFFFF0003;
inline constexpr u32 kPeerMsgConnectComplete = 0xFFFF0005;
inline constexpr u32 kPeerMsgCreatePlayer = 0xFFFF0007;
inline constexpr u32 kPeerMsgDestroyPlayer = 0xFFFF0009;
inline constexpr u32 kPeerMsgEnumHostsResponse = 0xFFFF000B;
inline constexpr u32 kPeerMsgHostMigrate = 0xFFFF000D;
inline constexpr u32 kPeerMsgIndicateConnect = 0xFFFF000E;
inline constexpr u32 kPeerMsgReceive = 0xFFFF0011;
inline constexpr u32 kPeerMsgSendComplete = 0xFFFF0014;

// Results. The failures other than the wrong password are this layer's own codes.
inline constexpr u32 kPeerOk = 0;
inline constexpr u32 kPeerPending = 0x0015800E;
inline constexpr u32 kPeerRefuse = 0xFFFFFFFF;  // a handler's answer that refuses a joiner
inline constexpr u32 kPeerInvalidPassword = 0x80158410;
inline constexpr u32 kPeerBufferTooSmall = 0x80158100;
inline constexpr u32 kPeerErrorGeneric = 0x80158000;
inline constexpr u32 kPeerErrorInvalidParam = 0x80158001;
inline constexpr u32 kPeerErrorNotReady = 0x80158002;      // no session, or the wrong role
inline constexpr u32 kPeerErrorInvalidPlayer = 0x80158003; // unknown or departed player
inline constexpr u32 kPeerErrorTimedOut = 0x80158004;
inline constexpr u32 kPeerErrorConnectionLost = 0x80158005;
inline constexpr u32 kPeerErrorSessionFull = 0x80158006;
inline constexpr u32 kPeerErrorNoHost = 0x80158007;       // nobody answered at the address
inline constexpr u32 kPeerErrorUserCancel = 0x80158008;
inline constexpr u32 kPeerErrorInvalidHandle = 0x80158009;
inline constexpr u32 kPeerErrorAddressInUse = 0x8015800A;
inline constexpr u32 kPeerErrorHostRejected = 0x8015800B;  // the host's handler refused
inline constexpr u32 kPeerErrorInvalidApplication = 0x8015800C;

// Send flags.
inline constexpr u32 kSendNoCopy = 0x01;
inline constexpr u32 kSendNoComplete = 0x02;
inline constexpr u32 kSendGuaranteed = 0x08;
inline constexpr u32 kSendNonSequential = 0x10;
inline constexpr u32 kSendNoLoopback = 0x20;
inline constexpr u32 kSendPriorityLow = 0x40;
inline constexpr u32 kSendPriorityHigh = 0x80;

// Application description flags.
inline constexpr u32 kSessionMigrateHost = 0x04;
inline constexpr u32 kSessionNoEnumServer = 0x40;
inline constexpr u32 kSessionRequirePassword = 0x80;

// Player information flags.
inline constexpr u32 kPlayerLocal = 0x0002;
inline constexpr u32 kPlayerHost = 0x0004;

// Why a player left (PeerDestroyPlayer::reason).
inline constexpr u32 kPlayerLeftNormally = 1;
inline constexpr u32 kPlayerConnectionLost = 2;
inline constexpr u32 kPlayerSessionEnded = 3;
inline constexpr u32 kPlayerRemovedByHost = 4;

inline constexpr u32 kPeerMaxPlayers = 8;
inline constexpr u32 kPeerMaxNameUnits = 255;
inline constexpr u32 kPeerMaxReservedBytes = 1024;
inline constexpr u32 kPeerEnumerationPort = 6073;
// A join that has not linked to every player by then fails; so does a link that has not said
// who it is.
inline constexpr u32 kJoinTimeLimitMs = 5000;
// The longest a link keeps a remote it no longer hears before it reports it timed out. A player
// that vanished stays listed by the host that long, so a joiner waits so long for its removal.
inline constexpr u32 kLinkSilenceLimitMs = 6000;

using PeerPlayerId = u32;
using PeerHandle = u32;  // an asynchronous operation or a held receive buffer; never 0

struct PeerGuid {
  u8 bytes[16] = {};
  bool operator==(const PeerGuid&) const = default;
  bool IsNull() const { return *this == PeerGuid{}; }
};

// The one service provider: {EBFE7BA0-628D-11D2-AE0F-006097B01411} in the Windows layout.
inline constexpr PeerGuid kTcpIpProvider = {{0xA0, 0x7B, 0xFE, 0xEB, 0x8D, 0x62, 0xD2, 0x11,
                                             0xAE, 0x0F, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}};

// An address object: a provider and the components "hostname" (text) and "port" (number).
struct PeerAddress {
  PeerGuid provider = kTcpIpProvider;
  std::u16string hostname;  // empty: not given
  u32 port = 0;             // 0: not given

  // False for a component name other than "hostname" and "port", or the wrong type.
  bool AddComponent(std::u16string_view name, std::u16string_view text);
  bool AddComponent(std::u16string_view name, u32 number);
  bool operator==(const PeerAddress&) const = default;
};

// A join password whose storage is zeroed when it goes.
class PeerPassword {
 public:
  PeerPassword() = default;
  explicit PeerPassword(std::u16string_view text);
  PeerPassword(const PeerPassword& other) : PeerPassword(other.View()) {}
  PeerPassword& operator=(const PeerPassword& other);
  ~PeerPassword() { Clear(); }
  void Clear();
  bool Empty() const { return units_.empty(); }
  std::u16string_view View() const { return {units_.data(), units_.size()}; }

 private:
  std::vector<char16_t> units_;
};

// True when both texts are equal; the time taken depends on the lengths only.
bool PasswordsMatch(std::u16string_view given, std::u16string_view expected);

struct PeerApplicationDesc {
  u32 flags = 0;
  PeerGuid instance;
  PeerGuid application;
  u32 maxPlayers = 0;      // 0 or above kPeerMaxPlayers means kPeerMaxPlayers
  u32 currentPlayers = 0;  // filled by the session
  std::u16string sessionName;
  PeerPassword password;         // given to Host and Connect; never reported back
  std::vector<u8> reservedData;  // published to enumerating peers, at most kPeerMaxReservedBytes
};

struct PeerPlayerInfo {
  std::u16string name;
  u32 flags = 0;  // kPlayerLocal, kPlayerHost
};

struct PeerConnectionInfo {
  u32 roundTripMs = 0;
};

struct PeerServiceProviderInfo {
  u32 flags = 0;
  PeerGuid guid;
  std::u16string name;
};

struct PeerSpCaps {
  u32 flags = 0;
  u32 threads = 1;
  u32 defaultEnumCount = 5;
  u32 defaultEnumRetryIntervalMs = 1500;
  u32 defaultEnumTimeoutMs = 1500;
  u32 maxEnumPayloadBytes = 983;
  u32 buffersPerThread = 0;
  u32 systemBufferBytes = 0;
};

// The messages, by id.
struct PeerAsyncOpComplete {
  PeerHandle handle;
  void* context;
  u32 result;
};
struct PeerConnectComplete {
  PeerHandle handle;
  void* context;
  u32 result;
};
struct PeerCreatePlayer {
  PeerPlayerId id;
  void* playerContext;
};
struct PeerDestroyPlayer {
  PeerPlayerId id;
  void* playerContext;
  u32 reason;
};
struct PeerEnumHostsResponse {
  const PeerAddress* sender;  // "hostname" the dotted address, "port" the game port
  const PeerAddress* device;
  const PeerApplicationDesc* desc;
  u32 roundTripMs;
  void* context;  // EnumHosts' user context
};
struct PeerHostMigrate {
  PeerPlayerId newHost;
};
struct PeerIndicateConnect {
  const PeerAddress* sender;
};
struct PeerReceive {
  PeerPlayerId sender;
  void* playerContext;
  const u8* data;
  u32 size;
  PeerHandle buffer;  // answer kPeerPending to keep the bytes until ReturnBuffer(buffer)
};
struct PeerSendComplete {
  PeerHandle handle;
  void* context;
  u32 result;
  u32 sendTimeMs;
};

using PeerMessageHandler = u32 (*)(void* userContext, u32 messageId, void* message);

// The voice layer's ear on a session: its frames ride the unsequenced low-priority channel as a
// kind of their own, never reach the message handler, and are heard on the service thread
// outside the session's lock. sender is a player the session admitted.
class PeerVoiceSink {
 public:
  virtual void OnVoiceFrame(PeerPlayerId sender, const u8* data, u32 size) = 0;

 protected:
  ~PeerVoiceSink() = default;
};
inline constexpr u32 kPeerMaxVoiceFrameBytes = 1024;

// Messages and datagrams refused by their checks since Initialize.
struct PeerDropCounts {
  u32 control = 0;      // on a link: bad magic, version, kind, length, count or state
  u32 datagrams = 0;    // enumeration queries and answers
  u32 admissions = 0;   // joiners refused by the session's own checks
};

class PeerSession {
 public:
  virtual ~PeerSession() = default;

  virtual u32 Initialize(void* userContext, PeerMessageHandler handler, u32 flags) = 0;
  // TCP/IP alone: Linux has no IPX, and the modem and serial providers are never offered.
  virtual u32 EnumServiceProviders(std::vector<PeerServiceProviderInfo>* out) = 0;
  virtual u32 GetSPCaps(const PeerGuid& provider, PeerSpCaps* out) = 0;

  // Queries hosts of desc.application: the given host (its game port, or the enumeration
  // port when it names kPeerEnumerationPort or none) or the local broadcast address. count and
  // timeout 0 take the provider's defaults, 0xFFFFFFFF runs until cancelled. Answers kPeerPending
  // and the handle; the end is an ASYNC_OP_COMPLETE.
  virtual u32 EnumHosts(const PeerApplicationDesc& desc, const PeerAddress* host,
                        const PeerAddress* device, u32 count, u32 retryIntervalMs, u32 timeoutMs,
                        void* context, PeerHandle* handle) = 0;
  virtual u32 CancelAsyncOperation(PeerHandle handle, u32 flags) = 0;

  // Synchronous: the local player's CREATE_PLAYER follows through the handler.
  virtual u32 Host(const PeerApplicationDesc& desc, const PeerAddress& device) = 0;
  // Answers kPeerPending; CONNECT_COMPLETE follows once linked to every player, or fails.
  virtual u32 Connect(const PeerApplicationDesc& desc, const PeerAddress& host,
                      const PeerAddress* device, void* context, PeerHandle* handle) = 0;

  // target 0 reaches every player and, unless kSendNoLoopback, the sender.
  virtual u32 SendTo(PeerPlayerId target, const u8* data, u32 size, u32 timeoutMs, void* context,
                     PeerHandle* handle, u32 flags) = 0;
  virtual u32 GetConnectionInfo(PeerPlayerId player, PeerConnectionInfo* out) = 0;
  virtual u32 GetApplicationDesc(PeerApplicationDesc* out) = 0;
  virtual u32 SetApplicationDesc(const PeerApplicationDesc& desc) = 0;  // host only
  virtual u32 SetPeerInfo(const PeerPlayerInfo& info) = 0;
  virtual u32 GetPeerInfo(PeerPlayerId player, PeerPlayerInfo* out) = 0;
  virtual u32 DestroyPeer(PeerPlayerId player) = 0;  // host only
  virtual u32 ReturnBuffer(PeerHandle buffer, u32 flags) = 0;
  // Leaves the session, drops every held buffer and stops the service thread.
  virtual u32 Close(u32 flags) = 0;

  virtual PeerDropCounts GetDropCounts() = 0;

  // One sink at a time (null: none); after the call returns the old sink hears nothing more.
  virtual void SetVoiceSink(PeerVoiceSink* sink) { (void)sink; }
  // Unreliable, low priority, never looped back; target 0 reaches every other player.
  virtual u32 SendVoice(PeerPlayerId target, const u8* data, u32 size) {
    (void)target;
    (void)data;
    (void)size;
    return kPeerErrorNotReady;
  }
};

// The back end ORVANTA_NET names: "loop" the process's hub, otherwise ENet.
std::unique_ptr<PeerSession> CreatePeerSession();
std::unique_ptr<PeerSession> CreateEnetPeerSession();

}  // namespace platform
