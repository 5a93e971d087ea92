// The network session's recording fake: each call is logged under the name the shell's tests
// expect, then the session's own step or close runs.
#pragma once

#include "support/call_log.h"
#include "net/net_session.h"

namespace testing_support {

class RecordedNetSession : public INetSession {
 public:
  void NetworkFrameStep() override {
    calllog::Record("NetworkFrameStep");
    INetSession::NetworkFrameStep();
  }
  void CloseNetSession() override {
    calllog::Record("CloseNetSession");
    INetSession::CloseNetSession();
  }
};

}  // namespace testing_support
