// The network session's recording fake: each call is logged under the name the shell's tests
// expect, then the placeholder runs.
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
  void ComputeParameterFingerprint() override {
    calllog::Record("ComputeParameterFingerprint");
    INetSession::ComputeParameterFingerprint();
  }
};

}  // namespace testing_support
