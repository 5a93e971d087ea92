// The recording fake of the script runtime's start-up and shutdown.
#pragma once

#include "support/call_log.h"
#include "script/script_runtime.h"

namespace testing_support {

class RecordedScriptRuntime : public IScriptRuntime {
 public:
  void RegisterScriptNatives() override {
    calllog::Record("RegisterScriptNatives");
    IScriptRuntime::RegisterScriptNatives();
  }
  void ReleaseScriptTypes() override {
    calllog::Record("ReleaseScriptTypes");
    IScriptRuntime::ReleaseScriptTypes();
  }
};

}  // namespace testing_support
