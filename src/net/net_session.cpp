// Placeholder network session: the schedule stays empty and nothing is sent.
#include "net/net_session.h"

CNetworkStepSchedule networkStepSchedule;
std::atomic<u32> netSessionState{0};

bool IsMultiplayerGameRunning() {
  u32 state = netSessionState.load();
  return (state & 0x6) != 0 || ((state & 0x400) != 0 && (state & 0x10000) == 0);
}

namespace {

std::atomic<u32> parameterFingerprint{0};

}  // namespace

CServiceSlot<INetSession> netSession("network session");

void INetSession::CloseNetSession() { netSessionState.store(0); }

void INetSession::ComputeParameterFingerprint() { parameterFingerprint.store(0); }

u32 GetParameterFingerprint() { return parameterFingerprint.load(); }

bool IsNetworkTransportAvailable() { return true; }
