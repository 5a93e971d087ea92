// SPDX-License-Identifier: GPL-3.0-or-later
// The recorded loss of the display: one claim of a fixed buffer, then one release store.
#include "platform/display_loss.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

constexpr int kReasonChars = 256;

char lossReason[kReasonChars] = {};
std::atomic<bool> lossClaimed{false};
std::atomic<bool> lossRecorded{false};

}  // namespace

void NoteDisplayLost(const char* reason) {
  if (lossClaimed.exchange(true)) return;
  std::snprintf(lossReason, sizeof lossReason, "%s", reason != nullptr ? reason : "");
  lossRecorded.store(true, std::memory_order_release);
}

const char* DisplayLossReason() { return lossRecorded.load(std::memory_order_acquire) ? lossReason : nullptr; }

}  // namespace platform
