// The kept network status text and its lock, and its way onto the status line.
#include "hud/network_status.h"

#include <mutex>

#include "hud/status_text.h"

namespace {

std::mutex& StatusLock() {
  static std::mutex lock;
  return lock;
}

CWideString& KeptText() {
  static CWideString text;
  return text;
}

}  // namespace

bool SetNetworkStatusText(const CWideString& text) {
  // An own copy: the caller's body is never shared across the two threads.
  const CWideString copy(text.Text(), text.Length());
  {
    std::lock_guard<std::mutex> hold(StatusLock());
    if (KeptText() == copy) return false;
    KeptText() = copy;
  }
  // As the line's default: a passing message over it comes back to the wait or pause text.
  SetStatusBarText(copy.Text(), 1);
  return true;
}

CWideString NetworkStatusText() {
  std::lock_guard<std::mutex> hold(StatusLock());
  return CWideString(KeptText().Text(), KeptText().Length());
}
