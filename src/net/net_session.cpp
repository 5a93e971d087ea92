// The session object's life: the re-entrant lock, the start, the close and the worker thread.
#include "net/net_session.h"

#include "platform/clock.h"

namespace {

u64 TickCountClock() { return platform::GetTickCountMs(); }

}  // namespace

CServiceSlot<INetSession> netSession("network session");

// Both semaphores start free. exists_ is set last, so a thread that sees it true finds them made;
// Destroy clears it first for the same reason.
void CNetSessionLock::Create() {
  lock_ = std::make_unique<platform::Semaphore>(1, 1);
  guard_ = std::make_unique<platform::Semaphore>(1, 1);
  owner_ = 0;
  count_ = 0;
  exists_ = true;
}

void CNetSessionLock::Destroy() {
  exists_ = false;
  lock_.reset();
  guard_.reset();
}

void CNetSessionLock::Lock() {
  if (!Exists()) return;
  const platform::ThreadId self = platform::CurrentThreadId();
  guard_->Wait(platform::kInfinite);
  // The owner only counts up: after two Locks the first Unlock leaves the count at 1, and the
  // second releases lock_.
  if (count_ > 0 && owner_ == self) {
    ++count_;
    guard_->Release();
    return;
  }
  // The guard must go before the wait for lock_. The owner needs it in Unlock, so keeping it here
  // would block both threads for good.
  guard_->Release();
  lock_->Wait(platform::kInfinite);
  guard_->Wait(platform::kInfinite);
  owner_ = self;
  count_ = 1;
  guard_->Release();
}

void CNetSessionLock::Unlock() {
  if (!Exists()) return;
  guard_->Wait(platform::kInfinite);
  // A leave without a take, or by another thread, would open the lock under its owner.
  if (count_ > 0 && owner_ == platform::CurrentThreadId() && --count_ == 0) lock_->Release();
  guard_->Release();
}

// An empty clock falls back to the platform's tick count.
CNetSession::CNetSession(PeerFactory peerFactory, Clock clock)
    : parts(&LockStepParts()), peerFactory_(std::move(peerFactory)), clock_(clock ? std::move(clock) : TickCountClock) {}

CNetSession::~CNetSession() { Close(); }

// Start passes true for the working step settings, Close passes false to zero them; stepBase keeps
// its value on a close. The per-slot tables and the sync, wait and host-change states are reset
// either way.
void CNetSession::ResetLockStep(bool starting) {
  const u32 now = StepClock().LogicClock();
  if (starting) lockStep.stepBase = 5;
  lockStep.stepLength = starting ? 5 : 0;
  lockStep.maxStepsAhead = starting ? 3 : 0;
  lockStep.maxSpread = starting ? 4 : 0;
  lockStep.stepStart = now;
  lockStep.lastMarkerClock = now;
  lockStep.deliveredSteps = 0;
  lockStep.issuedSteps = 0;
  lockStep.paused = 0;
  lockStep.hostPause = 0;
  lockStep.playerPause = 0;
  lockStep.hostLagging = 0;
  for (u32 slot = 0; slot < kNetMaxPlayers; ++slot) {
    lockStep.pauseRequests[slot] = 0;
    netPlayerActive[slot] = 0;
    netPlayerStepCount[slot] = 0;
    netPlayerAckedStep[slot] = -1;
  }
  netMinAckedPlayer = netMinStepPlayer = netMaxStepPlayer = 0;
  tickSync = CTickSyncState();
  waitDisplay = CWaitDisplayState();
  hostChange = CHostChangeState();
  shownStatusText = CWideString();
}

bool CNetSession::Start(u32 mode, u32 reserved) {
  (void)mode;
  (void)reserved;
  // Its callers close before they start again; one that forgets must not leak a worker.
  if (netSessionFlags.load() != 0 || netSessionLock.Exists()) Close();
  // Set before Initialize, because HandleDirectPlayMessage ignores every message while the flags
  // are zero.
  netSessionFlags = NET_STARTED;
  std::unique_ptr<platform::PeerSession> peer = peerFactory_ ? peerFactory_() : nullptr;
  if (peer && peer->Initialize(this, &HandleDirectPlayMessage, 0) != platform::kPeerOk) peer.reset();
  netPeer = std::move(peer);
  if (netPeer && serviceProviderEnumerations == 0) {
    netServiceProviders.clear();
    if (netPeer->EnumServiceProviders(&netServiceProviders) != platform::kPeerOk) netServiceProviders.clear();
    // Counted even when the enumeration failed, so it is not tried again for this object. Without
    // a peer it is not counted, and a later Start tries.
    ++serviceProviderEnumerations;
  }
  netServiceProviderCount = u32(netServiceProviders.size());
  // The result tells only whether there is a peer. Without one the lock, the events and the worker
  // are still created, so a failed Start needs a Close too.
  const bool addressMade = netPeer != nullptr;
  netDeviceAddress = platform::PeerAddress();
  netHostAddress.reset();
  // The new peer numbers its operations from the start again: a join handle of the session
  // before would take the first enumeration's end for a failed join.
  netConnectHandle = 0;
  netSessionLock.Create();
  ResetLockStep(true);
  netWorkEvent = std::make_unique<platform::Event>(platform::EventReset::Auto, false);
  netQuitEvent = std::make_unique<platform::Event>(platform::EventReset::Auto, false);
  // The worker waits on both events at once and then takes the lock, so all three must exist
  // before it starts.
  worker_.Start(&CNetSession::WorkerThreadProc, this);
  for (CNetPlayerEntry& entry : netPlayerTable) entry = CNetPlayerEntry();
  // ResetLockStep leaves the log positions alone, so they are cleared here.
  for (u32& position : lockStep.logPosition) position = 0;
  netSessionTimers.RemoveAll();
  netSessionPassword.Clear();
  netVoice = std::make_shared<CNetVoice>(*this);
  return addressMade;
}

// Works in two phases. Under the lock it stops the enumeration, the transfers, the channels and
// the voice, and zeroes the flags; after unlocking it joins the worker, closes the peer and frees
// what both were using.
u32 CNetSession::Close() {
  netServiceProviderCount = 0;
  Lock();
  if (netPeer && (netEnumState & kHostEnumerating)) netPeer->CancelAsyncOperation(netEnumHandle, 0);
  ResetHostList(*this);
  CloseAllTransfers(*this);
  netReceiveQueue.RemoveAll();
  netSessionTimers.RemoveAll();
  if (netQuitEvent) netQuitEvent->Set();
  // Must be read before the flags are zeroed, since IsActive looks at them; it decides below
  // whether the peer has a connection to close.
  const bool wasActive = IsActive();
  netSessionFlags = 0;
  DestroyBroadcastChannel(*this);
  DestroyClientChannel(*this);
  DestroyRelayLog(*this);
  DestroyDeliveryLog(*this);
  if (netVoice) netVoice->Stop();
  netVoice.reset();
  Unlock();
  // The worker takes the lock: it must be gone before the lock is.
  worker_.Join();
  if (wasActive && netPeer) netPeer->Close(0);
  // Records queued while the peer closed hold their buffers until here.
  netReceiveQueue.RemoveAll();
  netWorkerQueue.RemoveAll();
  netCompletedSends.RemoveAll();
  netSendsInFlight.RemoveAll();
  for (u32& queued : queuedSinceStep) queued = 0;
  netPeer.reset();
  netDeviceAddress = platform::PeerAddress();
  netHostAddress.reset();
  netWorkEvent.reset();
  netQuitEvent.reset();
  netSessionLock.Destroy();
  ResetLockStep(false);
  netSessionPassword.Clear();
  return 1;
}

u32 CNetSession::WorkerThreadProc(void* session) {
  CNetSession& net = *static_cast<CNetSession*>(session);
  for (;;) {
    // Index 0 is the work event; any other result, such as the quit event, ends the thread.
    if (platform::WaitForAny({net.netWorkEvent.get(), net.netQuitEvent.get()}, platform::kInfinite) != 0) return 0;
    CNetSessionLockHold hold(net);
    // Close may have zeroed the flags between the wake-up and the taking of the lock.
    if (!net.IsActive() || net.netWorkerQueue.IsEmpty()) continue;
    // The event resets itself, so several Sets can merge into one wake-up; the whole queue is
    // worked off each time. The size is read again on every pass, so a channel appended by a
    // callback is handled too.
    for (i32 i = 0; i < net.netWorkerQueue.GetSize(); ++i) {
      // A reference of its own keeps the channel alive should the callback change the queue.
      CRefPtr<CNetChannel> channel = net.netWorkerQueue[i];
      if (channel) channel->OnSendComplete(net.netPeer.get());
    }
    net.netWorkerQueue.RemoveAll();
  }
}

CNetSession& NetSession() {
  // Made on the first call, which C++ makes thread-safe; its destructor closes the session at
  // exit.
  static CNetSession session;
  return session;
}

bool StartNetSession(u32 mode, u32 reserved) { return NetSession().Start(mode, reserved); }
u32 CloseNetSession() { return NetSession().Close(); }
void LockNetSession() { NetSession().Lock(); }
void UnlockNetSession() { NetSession().Unlock(); }
bool IsNetSessionActive() { return NetSession().IsActive(); }

bool IsNetworkTransportAvailable() { return true; }
