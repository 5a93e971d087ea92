// What a trial of a network game reads beside the game itself: a text record of every step this
// peer delivered (its number, the logic clock then and the step's length in passes; per command the game player, size, CRC-32 and first bytes), every
// change of the network status text and, now and then, the lock-step's figures. Peers of one
// game compare their records line by line to tell a lock-step fault from a simulation fault.
// The record is off until opened; the figures always count.
#pragma once

#include <atomic>

#include "core/strings.h"
#include "net/command_packet.h"
#include "platform/types.h"

class CNetSession;

struct CLockStepFigures {
  std::atomic<u32> stepsWaited{0};     // steps whose end the logic reached before their marker
  std::atomic<u32> resends{0};         // command messages sent again
  std::atomic<u32> resendRequests{0};  // kind-13 requests sent
  u32 lastWaitedStep = 0xFFFFFFFF;     // a step waited on counts once
};

// The file (a game path) starts empty; false when it cannot be written.
bool OpenStepRecord(const char* gamePath);
void CloseStepRecord();

// Called as a step is delivered, before its commands reach the game; step counts from 1.
void RecordDeliveredStep(CNetSession& net, u32 step, const CCommandPacketArray& commands);
// Called whenever the shown status text changes.
void RecordStatusText(CNetSession& net, const CWideString& text);
