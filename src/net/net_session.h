// The network session: the process's one peer session and everything the multiplayer code
// shares about it. CNetSession holds the state; the process has one (NetSession()), tests make
// several, each with its own peer, callbacks and later parts.
//
// - StartNetSession creates the peer, the lock, the events and the worker thread; a started
//   session is closed first. CloseNetSession ends the worker before the lock goes and closes
//   the peer outside the lock, so the peer's thread can finish its handler.
// - NetSessionLock is re-entrant per thread; every read or change of session state runs under
//   it, on the peer's thread, the frame step's and the worker's.
// - IsNetSessionActive (connected or hosting) tells a multiplayer game from a single-player one.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/hash_map.h"
#include "core/ref_ptr_array.h"
#include "core/service.h"
#include "net/command_channel.h"
#include "net/host_change.h"
#include "net/lock_step.h"
#include "net/net_addresses.h"
#include "net/net_frame_step.h"
#include "net/net_game_commands.h"
#include "net/net_players.h"
#include "net/net_receive.h"
#include "net/net_results.h"
#include "net/net_voice.h"
#include "net/payload_codec.h"
#include "net/step_log.h"
#include "net/step_record.h"
#include "net/tick_sync.h"
#include "net/transfer_channels.h"
#include "platform/peer_session.h"
#include "platform/threads.h"
#include "platform/types.h"

// NetSessionFlags bits.
inline constexpr u32 NET_CONNECTING = 0x00000001;
inline constexpr u32 NET_CONNECTED = 0x00000002;
inline constexpr u32 NET_HOSTING = 0x00000004;
inline constexpr u32 NET_RESYNC = 0x00000010;
inline constexpr u32 NET_SENDS_COMPLETED = 0x00000100;
inline constexpr u32 NET_MESSAGES_RECEIVED = 0x00000200;
inline constexpr u32 NET_CONNECT_FAILED = 0x00000800;
inline constexpr u32 NET_JOIN_FIRST_HOST = 0x00001000;
inline constexpr u32 NET_BAD_PASSWORD = 0x00008000;
inline constexpr u32 NET_ACCEPT_ANY_HOST = 0x00020000;
inline constexpr u32 NET_JOINS_CLOSED = 0x20000000;
inline constexpr u32 NET_GAME_RUNNING = 0x40000000;
inline constexpr u32 NET_STARTED = 0x80000000;

// Two semaphores: the lock, and a guard of the owner and the count. While not created, taking
// and leaving it do nothing.
class CGameRoom;

class CNetSessionLock {
 public:
  void Create();
  void Destroy();
  bool Exists() const { return exists_.load(); }
  void Lock();
  void Unlock();

 private:
  std::unique_ptr<platform::Semaphore> lock_;
  std::unique_ptr<platform::Semaphore> guard_;
  std::atomic<bool> exists_{false};
  platform::ThreadId owner_ = 0;
  u32 count_ = 0;
};

// The later parts of the session (transfers, command channels, host change) that the handler
// and the frame step hand their messages to; until they serve a session, they take nothing.
class INetSessionParts {
 public:
  virtual ~INetSessionParts() = default;
  virtual CNetResult OnTransferDataMessage(CNetSession&, u32 /*senderId*/, const u8*, u32) { return CNetResult::kOk; }
  virtual CNetResult OnTransferControlMessage(CNetSession&, u32 /*senderId*/, const u8*, u32) { return CNetResult::kOk; }
  virtual CNetResult OnCommandChannelMessage(CNetSession&, u32 /*senderId*/, const u8*, u32) { return CNetResult::kOk; }
  virtual CNetResult OnResendRequest(CNetSession&, u32 /*senderId*/, const u8*, u32) { return CNetResult::kOk; }
  virtual CNetResult OnLogPosition(CNetSession&, u32 /*senderId*/, const u8*, u32) { return CNetResult::kOk; }
  virtual CNetResult OnStateAnswer(CNetSession&, u32 /*senderId*/, const u8*, u32) { return CNetResult::kOk; }
  virtual void OnHostMigrated(CNetSession&, bool toLocal) { (void)toLocal; }
  virtual void OnPlayerLeft(CNetSession&, u32 playerId) { (void)playerId; }
};

class CNetSession {
 public:
  using PeerFactory = std::function<std::unique_ptr<platform::PeerSession>()>;
  using Clock = std::function<u64()>;  // milliseconds

  explicit CNetSession(PeerFactory peerFactory = platform::CreatePeerSession, Clock clock = nullptr);
  ~CNetSession();
  CNetSession(const CNetSession&) = delete;
  CNetSession& operator=(const CNetSession&) = delete;

  bool Start(u32 mode, u32 reserved);
  u32 Close();
  void Lock() { netSessionLock.Lock(); }
  void Unlock() { netSessionLock.Unlock(); }
  bool IsActive() const { return (netSessionFlags.load() & (NET_CONNECTED | NET_HOSTING)) != 0; }
  u64 NowMs() const { return clock_(); }
  platform::PeerSession* Peer() const { return netPeer.get(); }
  void SetFlags(u32 bits) { netSessionFlags.fetch_or(bits); }
  void ClearFlags(u32 bits) { netSessionFlags.fetch_and(~bits); }
  bool HasFlags(u32 bits) const { return (netSessionFlags.load() & bits) != 0; }
  u32 RefusalCount(u32 slot, CNetResult reason) const { return refusals.Count(slot, reason); }
  // The logic clock and the game this session's lock-step works with: the slots', unless a
  // test gave the session its own.
  ILockStepClock& StepClock() const { return logicClock ? *logicClock : *lockStepClock; }
  IGameMessages& Game() const { return game ? *game : *gameMessages; }
  bool HasWorker() const { return worker_.IsStarted(); }

  std::atomic<u32> netSessionFlags{0};
  CNetSessionLock netSessionLock;
  std::shared_ptr<platform::PeerSession> netPeer;
  platform::PeerAddress netDeviceAddress;
  std::optional<platform::PeerAddress> netHostAddress;
  std::unique_ptr<platform::Event> netWorkEvent;
  std::unique_ptr<platform::Event> netQuitEvent;
  CRefPtrArray<CNetReceiveRecord> netReceiveQueue;
  CRefPtrArray<CNetChannel> netWorkerQueue;
  CRefPtrArray<CNetChannel> netCompletedSends;
  CSessionTimerList netSessionTimers;
  CHashMap<CU32KeyTraits, RoomMessageHandler> netRoomMessageHandlers;
  CNetPlayerEntry netPlayerTable[kNetMaxPlayers];
  CHashMap<CU32KeyTraits, u32> netPlayerSlotMap;
  CHashMap<CU32KeyTraits, u32> netGamePlayerMap;  // filled when the game starts
  u32 netLocalPlayerId = 0;
  u32 netHostPlayerId = 0;
  u32 netPlayersChanged = 0;
  u32 netReceiveSequence = 0;
  platform::PeerPassword netSessionPassword;  // zeroed when it goes
  platform::PeerGuid netApplicationGuid;
  // Net voice: the pending connect before the voice object, which it may outlive; the two masks
  // are kept across the session's closes.
  CNetVoicePending netVoicePending;
  std::shared_ptr<CNetVoice> netVoice;
  u16 netVoiceTargetMask = 0;
  u16 netVoiceExcludedMask = 0;
  u64 waitStartMs = 0;
  // How long the host waits for one player before it takes the player out as silent.
  u64 playerWaitLimitSeconds = kPlayerWaitSeconds;

  // Service providers: enumerated once per session object, kept across closes.
  std::vector<platform::PeerServiceProviderInfo> netServiceProviders;
  u32 netServiceProviderCount = 0;
  u32 serviceProviderEnumerations = 0;
  u32 netServiceProviderIndex = 0;
  platform::PeerGuid netServiceProviderGuid;
  platform::PeerSpCaps netServiceProviderCaps;

  // Host list and enumeration.
  CRefPtrArray<CNetHostRecord> netHostList;
  platform::PeerHandle netEnumHandle = 0;
  platform::PeerHandle netConnectHandle = 0;
  u8 netEnumState = 0;
  CNetHostListHook netHostListHook;

  // Lock-step tables by slot.
  CLockStepState lockStep;
  u32 netPlayerActive[kNetMaxPlayers] = {};
  i32 netPlayerStepCount[kNetMaxPlayers] = {};
  i32 netPlayerAckedStep[kNetMaxPlayers] = {};
  u32 netMinAckedPlayer = 0;
  u32 netMinStepPlayer = 0;
  u32 netMaxStepPlayer = 0;

  // The lock-step: command channels, step logs, the sends in flight (held until they complete
  // or the session closes), tick sync, the wait display and the host change.
  CRefPtr<CCommandChannel> clientChannel;
  CRefPtr<CCommandChannel> broadcastChannel;
  CRefPtr<CStepLog> deliveryLog;
  CRefPtr<CStepLog> relayLog;
  CRefPtrArray<CNetChannel> netSendsInFlight;
  CTickSyncState tickSync;
  CWaitDisplayState waitDisplay;
  CWideString shownStatusText;
  CHostChangeState hostChange;
  CLockStepFigures figures;
  CPayloadCodec stateCodec;
  ILockStepClock* logicClock = nullptr;
  IGameMessages* game = nullptr;
  CGameRoom* room = nullptr;  // the room its room messages move while one is open; not owned

  CNetTransfers transfers;  // the data channels by peer id and channel id
  CNetSessionCallbacks callbacks;
  INetSessionParts* parts = nullptr;  // never null once constructed
  CNetRefusals refusals;
  u32 queuedSinceStep[kNoSlot + 1] = {};

 private:
  static u32 WorkerThreadProc(void* session);
  void ResetLockStep(bool starting);

  PeerFactory peerFactory_;
  Clock clock_;
  platform::Thread worker_;
};

// The process's session. CloseNetSession is called without the lock held: it joins the worker
// and closes the peer, whose threads take the lock.
CNetSession& NetSession();
bool StartNetSession(u32 mode, u32 reserved);
u32 CloseNetSession();
void LockNetSession();
void UnlockNetSession();
bool IsNetSessionActive();

// Holds the session lock for a scope.
class CNetSessionLockHold {
 public:
  explicit CNetSessionLockHold(CNetSession& net) : net_(net) { net_.Lock(); }
  ~CNetSessionLockHold() { net_.Unlock(); }
  CNetSessionLockHold(const CNetSessionLockHold&) = delete;
  CNetSessionLockHold& operator=(const CNetSessionLockHold&) = delete;

 private:
  CNetSession& net_;
};

// The shell's calls into the session: the real step and close; tests watch them here.
class INetSession {
 public:
  virtual ~INetSession() = default;
  // Once per frame outside multiplayer, once per logic pass in it.
  virtual void NetworkFrameStep() { ::NetworkFrameStep(); }
  virtual void CloseNetSession() { ::CloseNetSession(); }
  // The local player's command into the lock-step; false when it could not be queued.
  virtual bool QueueLocalCommand(const u8* data, u32 length) { return ::QueueLocalCommand(data, length) != 0; }
};
extern CServiceSlot<INetSession> netSession;

// The peer transport can be created (in place of the start-up check of the network library).
bool IsNetworkTransportAvailable();
